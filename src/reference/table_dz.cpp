// Disciplines `dz`: a typed key shown through "X.XXX" (the point is not stored); three columns can
// be edited in the list form's grid.
#include "reference/ref_edit_form.h"
#include "reference/ref_grid.h"
#include "reference/sport_checks.h"

namespace reference {

using engine::Value;

namespace {

// `m_check_dz`
CheckResult m_check_dz(RefEditForm& form) {
    const Value dz = form.value(QStringLiteral("dz"));
    const QString code = keyText(dz);
    // Tested before the length, since an empty code would also fail that test and get the less
    // fitting message.
    if (code.isEmpty())
        return {QStringLiteral("Disziplin nicht angegeben.")};
    // "000" is the placeholder set in make(), so a row whose key was never typed is refused. "12"
    // fails on its length, "000" on the comparison, and "110" goes on to the duplicate lookup.
    if (code.size() < 3 || code == QLatin1String("000"))
        return {QStringLiteral("Disziplin nicht erlaubt.")};
    // The lookup comes last, when the code is known to have an acceptable form, and runs for new
    // rows alone.
    if (sport::isNewRow(form) && sport::keyTakenByOther(form, QStringLiteral("dz"), dz))
        return {QStringLiteral("Disziplin bereits vorhanden.")};
    return {};
}

// Refuses with an empty text, which differs from std::nullopt, the answer that accepts the value.
// Two characters are enough to leave the field, but m_check_dz asks for three, so "12" passes here
// and is refused there.
std::optional<QString> twoCharacters(RefEditForm&, const Value& v) {
    if (keyText(v).size() < 2)
        return QString();
    return std::nullopt;
}

RefTableDef make() {
    RefTableDef d;
    d.table = QStringLiteral("dz");
    d.listForm = QStringLiteral("frm_as_dz");
    d.listCaption = QStringLiteral("Disziplinen");
    // `mitgldz` is opened beside the table itself because deleteRefs names it below.
    d.opens = {{QStringLiteral("dz"), engine::Buffering::Table, QStringLiteral("dz")},
               {QStringLiteral("mitgldz"), engine::Buffering::Row, {}}};
    GridColumn code{QStringLiteral("DZ"), QStringLiteral("dz")};
    // The mask affects the display alone: a code shown as "1.234" is held as "1234", so the
    // lengths tested in the checks do not count the point.
    code.mask = Mask::DottedDz;
    code.click = HeaderClick::OrderByTag;
    code.orderTag = QStringLiteral("dz");
    GridColumn name{QStringLiteral("Disziplin"), QStringLiteral("dzbez")};
    name.click = HeaderClick::OrderByName;
    GridColumn zus{QStringLiteral("Zusatz"), QStringLiteral("dzzus")};
    // "Alle" stands for a default-constructed Value and not for a text of its own. The edit form's
    // combo has the same two stored values, so a change here must be made there too.
    zus.choices = {{QStringLiteral("Alle"), Value()},
                   {QStringLiteral("Behindert"), Value(QStringLiteral("9"))}};
    GridColumn kurz{QStringLiteral("Kurzbez."), QStringLiteral("dzkurz")};
    kurz.editable = kurz.emptyMark = true;
    GridColumn kenn{QStringLiteral("Kennung"), QStringLiteral("dzkenn")};
    kenn.editable = true;
    // The codes are stored as text, not as numbers. The edit form lists the same three for
    // `dzkenn`; a code added to one list alone could be chosen in the grid but not in the form, or
    // the other way round.
    kenn.choices = {{QStringLiteral("Ringe"), Value(QStringLiteral("1"))},
                    {QStringLiteral("Anzahl 10er 9er..."), Value(QStringLiteral("2"))},
                    {QStringLiteral("Ringe u. 10er"), Value(QStringLiteral("3"))}};
    GridColumn eh{QStringLiteral("EH"), QStringLiteral("dzeh")};
    eh.editable = true;
    d.columns = {code, name, zus, kurz, kenn, eh};

    d.editForm = QStringLiteral("frm_as_dz_edit");
    d.style = EditStyle::OwnBar;
    d.codeField = QStringLiteral("dz");
    d.nameField = QStringLiteral("dzbez");
    EditField fdz{QStringLiteral("Disziplin"), QStringLiteral("dz")};
    fdz.mask = Mask::DottedDz;
    fdz.onLeave = twoCharacters;
    EditField fbez{QStringLiteral("Bezeichnung"), QStringLiteral("dzbez")};
    fbez.maxChars = 40;
    EditField fzus{QStringLiteral("Zusatz"), QStringLiteral("dzzus"), ControlKind::Combo};
    fzus.choices = {{QStringLiteral("Alle"), Value()},
                    {QStringLiteral("Behinderte"), Value(QStringLiteral("9"))}};
    EditField fkurz{QStringLiteral("Kurzbezeichnung"), QStringLiteral("dzkurz")};
    fkurz.maxChars = 10;
    fkurz.emptyMark = true;
    EditField feh{QStringLiteral("Einheit"), QStringLiteral("dzeh")};
    feh.maxChars = 10;
    EditField fkenn{QStringLiteral("Kennung"), QStringLiteral("dzkenn"), ControlKind::Combo};
    fkenn.choices = {{QStringLiteral("Ringe"), Value(QStringLiteral("1"))},
                     {QStringLiteral("Anzahl 10er 9er..."), Value(QStringLiteral("2"))},
                     {QStringLiteral("Ringe u. Innen10er"), Value(QStringLiteral("3"))}};
    // Neither this field nor the next has a visible control to set it, so a new row takes both
    // from startValues: `dzwk` true and `dzpass` false.
    EditField fwk{QStringLiteral("Wettkampf DZ"), QStringLiteral("dzwk"), ControlKind::HiddenCheck};
    EditField fpass{QStringLiteral("Pass-Disziplin"), QStringLiteral("dzpass"), ControlKind::HiddenCheck};
    d.fields = {fdz, fbez, fzus, fkurz, feh, fkenn, fwk, fpass};
    d.startValues = {{QStringLiteral("dzwk"), Value(true)}, {QStringLiteral("dzpass"), Value(false)}};
    d.focusField = QStringLiteral("dz");

    d.keyField = QStringLiteral("dz");
    d.scheme = KeyScheme::TypedPlaceholder;
    // Must stay equal to the literal that m_check_dz compares with. If one of them changed alone,
    // an untouched placeholder could pass as a real key.
    d.placeholder = Value(QStringLiteral("000"));
    d.keyCheck = m_check_dz;

    d.keyMissing = QStringLiteral("Disziplin nicht angegeben.");
    // A discipline is held as long as a row of `mitgldz` carries its code in `dz`.
    d.deleteRefs = {{QStringLiteral("mitgldz"), QStringLiteral("dz")}};
    d.deleteRefusal = QStringLiteral("Wert wird ist von anderer Tabelle gesperrt.");
    d.deleteCommit = engine::CommitScope::CurrentRow;
    return d;
}

} // namespace

const RefTableDef& tableDz() {
    static const RefTableDef def = make();
    return def;
}

} // namespace reference
