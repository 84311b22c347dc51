// Age classes `ak`: the key `akprim` is composed of the typed class, class kind, bow class and
// gender by the key check.
#include "reference/ref_edit_form.h"
#include "reference/ref_grid.h"
#include "reference/sport_checks.h"

namespace reference {

using engine::Value;

namespace {

// The letters are stored in `akgesch`, compared in genderFlags and used as the last part of
// `akprim`, so changing one here affects all three.
Choices gender() {
    return {{QStringLiteral("Männlich"), Value(QStringLiteral("M"))},
            {QStringLiteral("Weiblich"), Value(QStringLiteral("W"))},
            {QStringLiteral("Beides"), Value(QStringLiteral("B"))}};
}

// `m_check_akprim`
CheckResult m_check_akprim(RefEditForm& form) {
    // Runs before a row is saved: it tests the class, composes the key from four fields, tests a
    // new row for duplicates and only then writes `akprim`. A refusal on the way leaves the old
    // key in place.
    const QString ak = keyText(form.value(QStringLiteral("ak")));
    if (ak.isEmpty())
        return {QStringLiteral("Klasse nicht angegeben.")};
    // "00" is the start value of a new row and must be typed over. So "7" and "00" are refused,
    // while "07" passes.
    if (ak.size() < 2 || ak == QLatin1String("00"))
        return {QStringLiteral("Klasse nicht erlaubt.")};
    // The order of the parts is part of the key's format, and rows of `mitglak` refer to the
    // result. Class "10", kind "0", bow "1" and gender "M" give "1001M".
    const QString key = ak + keyText(form.value(QStringLiteral("akgrp"))) +
                        keyText(form.value(QStringLiteral("akbogen"))) +
                        keyText(form.value(QStringLiteral("akgesch")));
    // Only a new row is tested: a changed key of an existing row is left to the commit.
    if (sport::isNewRow(form) && sport::keyTakenByOther(form, QStringLiteral("akprim"), Value(key)))
        return {QStringLiteral("Altersklasse bereits vorhanden.")};
    // Written only when it differs, so checking an unchanged row does not touch the field.
    if (keyText(form.value(QStringLiteral("akprim"))) != key)
        form.set(QStringLiteral("akprim"), Value(key));
    return {};
}

// The gender chosen by the user sets the two flags it implies; "beide" is left as it is.
void genderFlags(RefEditForm& form) {
    // "M" sets `akm` and clears `akw`, "W" does the reverse, and "B" sets both. Any other value
    // clears both.
    const QString g = keyText(form.value(QStringLiteral("akgesch")));
    form.set(QStringLiteral("akm"), Value(g == QLatin1String("M") || g == QLatin1String("B")));
    form.set(QStringLiteral("akw"), Value(g == QLatin1String("W") || g == QLatin1String("B")));
    // The flags were set in the row, not in their check boxes, so the form is redrawn to show
    // them.
    form.refresh();
}

// Returns an empty text rather than nullopt for a class that is too short: the value is still
// refused, but without a message of its own.
std::optional<QString> twoCharacters(RefEditForm&, const Value& v) {
    if (keyText(v).size() < 2)
        return QString();
    return std::nullopt;
}

// Describes the table in three parts: the list form with its columns, the edit form with its
// fields and start values, and the rules for key and deletion. Field names are plain strings that
// must match between these parts and the checks above.
RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("ak");
    d.listForm = QStringLiteral("frm_as_ak");
    d.listCaption = QStringLiteral("Altersklassen");
    // `mitglak` is opened as well because `deleteRefs` searches it before a class is deleted.
    d.opens = {{QStringLiteral("ak"), engine::Buffering::Table, QStringLiteral("ak")},
               {QStringLiteral("mitglak"), engine::Buffering::Row, {}}};
    // The two lists have opposite senses. For the bow class "1" means yes, but for `akgrp` "0"
    // means yes, since "0" is the standard class and "1" the special one.
    const Choices bow = {{QStringLiteral("Nein"), Value(QStringLiteral("0"))},
                         {QStringLiteral("Ja"), Value(QStringLiteral("1"))}};
    const Choices standard = {{QStringLiteral("Ja"), Value(QStringLiteral("0"))},
                              {QStringLiteral("Nein"), Value(QStringLiteral("1"))}};
    auto col = [](const char* header, const char* field) {
        GridColumn c;
        c.header = QString::fromUtf8(header);
        c.field = QLatin1String(field);
        return c;
    };
    GridColumn zus = col("Zusatz", "akzus"), kurz = col("Kurzbez.", "akkurz");
    zus.emptyMark = kurz.emptyMark = true;
    GridColumn bogen = col("Bogen", "akbogen"), grp = col("Standard", "akgrp");
    bogen.choices = bow;
    grp.choices = standard;
    d.columns = {col("AK", "ak"),
                 col("Alterklasse", "akbez"),
                 zus,
                 kurz,
                 col("EK1", "ake"),
                 col("EK2", "ake1"),
                 col("EK3", "ake2"),
                 col("Gesch", "akgesch"),
                 col("Von", "akug"),
                 col("Bis", "akog"),
                 bogen,
                 grp};

    // The form is looked up by this name, so its word order must stay as it is, although other
    // tables put "edit" last.
    d.editForm = QStringLiteral("frm_as_edit_ak");
    d.style = EditStyle::OwnBar;
    d.codeField = QStringLiteral("ak");
    d.nameField = QStringLiteral("akbez");
    // Labels are read as UTF-8 because some contain umlauts; field names are read as Latin-1, so
    // an umlaut in one would come out garbled here.
    auto text = [](const char* label, const char* field, Mask mask = Mask::None, int maxChars = 0) {
        EditField f;
        f.label = QString::fromUtf8(label);
        f.field = QLatin1String(field);
        f.mask = mask;
        f.maxChars = maxChars;
        return f;
    };
    auto check = [](const char* label, const char* field) {
        EditField f;
        f.label = QString::fromUtf8(label);
        f.field = QLatin1String(field);
        f.kind = ControlKind::Check;
        return f;
    };
    auto combo = [](const char* label, const char* field, Choices choices) {
        EditField f;
        f.label = QString::fromUtf8(label);
        f.field = QLatin1String(field);
        f.kind = ControlKind::Combo;
        f.choices = std::move(choices);
        return f;
    };
    EditField klasse = text("Klasse", "ak", Mask::AnyTwo);
    // Tests the length only, so the placeholder "00" can be left in the field; m_check_akprim
    // refuses it later.
    klasse.onLeave = twoCharacters;
    EditField zusatz = text("Zusatz", "akzus", Mask::None, 10),
              kurzbez = text("Kurzbezeichnung", "akkurz", Mask::None, 10);
    zusatz.emptyMark = kurzbez.emptyMark = true;
    EditField geschlecht = combo("Geschlecht", "akgesch", gender());
    // Keeps `akm` and `akw` in step with the gender the user picks.
    geschlecht.afterChange = genderFlags;
    EditField key = text("Schlüssel", "akprim");
    // Display only, because m_check_akprim composes the key and would overwrite anything typed.
    key.kind = ControlKind::Display;
    d.fields = {klasse,
                text("Bezeichnung", "akbez", Mask::None, 40),
                zusatz,
                kurzbez,
                geschlecht,
                check("männlich", "akm"),
                check("weiblich", "akw"),
                check("beide", "akb"),
                check("Klassenentscheid nach SpO", "akent"),
                text("Ersatzklasse 1", "ake", Mask::AnyTwo),
                text("Ersatzklasse 2", "ake1", Mask::AnyTwo),
                text("Ersatzklasse 3", "ake2", Mask::AnyTwo),
                text("Altersuntergrenze", "akug", Mask::Digits3),
                text("Altersobergrenze", "akog", Mask::Digits3),
                combo("Klassenart", "akgrp",
                      {{QStringLiteral("Standard"), Value(QStringLiteral("0"))},
                       {QStringLiteral("Sonderklasse"), Value(QStringLiteral("1"))}}),
                combo("Bogenklasse", "akbogen", bow),
                key};
    // Kind, bow class and gender start with valid parts of the key, so the class is the only part
    // the user has to supply. The values are text, as the choices above are, not numbers.
    d.startValues = {{QStringLiteral("ak"), Value(QStringLiteral("00"))},
                     {QStringLiteral("akgrp"), Value(QStringLiteral("0"))},
                     {QStringLiteral("akbogen"), Value(QStringLiteral("0"))},
                     {QStringLiteral("akgesch"), Value(QStringLiteral("B"))},
                     {QStringLiteral("ake"), Value(QStringLiteral("0"))},
                     {QStringLiteral("ake1"), Value(QStringLiteral("0"))},
                     {QStringLiteral("ake2"), Value(QStringLiteral("0"))}};
    d.focusField = QStringLiteral("ak");

    // The class is typed over the placeholder "00"; the key check composes `akprim`.
    d.keyField = QStringLiteral("akprim");
    d.scheme = KeyScheme::TypedPlaceholder;
    d.keyCheck = m_check_akprim;

    // References are matched on the whole composed key, not on the class alone: a member row with
    // "1000M" blocks that row but not "1000W".
    d.deleteRefs = {{QStringLiteral("mitglak"), QStringLiteral("akprim")}};
    d.deleteRefusal = QStringLiteral("Wird von anderer Tabelle gesperrt.");
    d.deleteCommit = engine::CommitScope::AllRows;
    return d;
}

} // namespace

const RefTableDef& tableAk() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
