// The completion steps of the legacy import: rows derived from the source members and clubs, and
// the fixed rows a new area needs.
#include "exchange/legacy_run.h"

#include "engine/Sql.h"
#include "exchange/address_seed.h"
#include "forms/altersklasse.h"

#include <QStringList>

#include <algorithm>
#include <set>
#include <utility>

namespace exchange::legacy {

using engine::EngineError;
using engine::Status;
using engine::Value;

namespace {

// Null, empty and whitespace-only values all count as missing, so the steps below treat a field of
// spaces like one never filled.
bool blank(const Value& v) {
    return v.isNull() || v.toText().trimmed().isEmpty();
}

// The columns of a view the step needs, or the error naming the first missing one.
engine::Result<std::vector<int>> columns(const ViewRows& rows, std::initializer_list<const char*> names) {
    // Positions come back in the order of the names asked for, so callers address them as (*c)[0],
    // (*c)[1] and so on; reordering the names in a call means renumbering its uses. A missing
    // column ends the step before it has written a row.
    std::vector<int> out;
    for (const char* name : names) {
        auto c = rows.required(QString::fromUtf8(name));
        if (!c)
            return c.error();
        out.push_back(*c);
    }
    return out;
}

// A text cut to the width of its field.
engine::Result<Value> textFor(engine::Database& db, const QString& table, const QString& field,
                              const QString& text) {
    auto def = db.tableDef(engine::kAreaSchema, table);
    if (!def)
        return def.error();
    // The field must exist in the table, because the lookup result is dereferenced at once. An
    // error of the conversion is passed on to the caller rather than replaced by a default.
    return engine::forField(*def->field(field), Value(text));
}

} // namespace

// Runs the steps strictly in list order and stops at the first failure. Nothing is undone here:
// the caller holds the transaction and rolls back. The order carries dependencies: the rates must
// be in area.beitrag before SetBeitragInMitgl looks them up, and AppendGruppen must fill grpIds_
// before AppendTmpAdressen uses it.
Status Run::complete(bool beitrag, const std::function<void(const QString&)>& say) {
    struct Step {
        const char* text;
        // Null marks the status step, because AppendStatus takes a text and so does not fit this
        // pointer type.
        Status (Run::*run)();
        bool only_beitrag = false;
    };
    const std::vector<Step> steps = {
        {"Setze Status in Tabelle...MITGL", nullptr},
        {"Import Beitragstabelle...", &Run::Import_Beitrag, true},
        {"Aktualisiere Beitrag in Mitgliedertabelle...", &Run::SetBeitragInMitgl, true},
        {"Altersklassen für Mitglieder berechnen...", &Run::AppendMitglAK},
        {"Anfügen der Banken in Tabelle...BLZ", &Run::AppendBanken},
        {"Standard-Vorbelegung in Tabelle...TELBEZ", &Run::AppendTelefonBezeichnung},
        {"Anfügen von Telefon / EMail... an Tabelle MITGLTEL", &Run::AppendMitglTel},
        {"Import der Daten aus Tabelle...Bezirk", &Run::AddSBRecords},
        {"Bereinige Mitgliedschaften...", &Run::DelMitgliedschaftenDummy},
        {"Aktualisiere KQ-Mitglieds-Nr...", &Run::SetFehlendeMitgliedsNr},
        {"Aktualisiere Organisationen-Tabelle...", &Run::AddOrgRecords},
        {"Adressgruppen anfügen...", &Run::AppendGruppen},
        {"Vorbelegung von Adressen...", &Run::AppendTmpAdressen},
    };
    for (const Step& step : steps) {
        // The dues steps need the program database's view, which only the dues option makes.
        if (step.only_beitrag && (!beitrag || !view(QStringLiteral("beitrag"))))
            continue;
        if (say)
            say(QString::fromUtf8(step.text));
        // The one entry with a null pointer writes the fixed status "Mitglied"; every other entry
        // is called through its member pointer on this run.
        const Status s = step.run ? (this->*step.run)() : AppendStatus(QStringLiteral("Mitglied"));
        if (!s)
            return s;
    }
    return {};
}

Status Run::AppendStatus(const QString& text) {
    // The text is fitted to statusbez first, and a failed fit ends the step without an insert.
    auto v = textFor(db_, QStringLiteral("status"), QStringLiteral("statusbez"), text);
    if (!v)
        return v.status();
    return db_.exec(QStringLiteral("INSERT INTO area.status (statusbez) VALUES (?)"), {*v});
}

Status Run::Import_Beitrag() {
    auto rates = rows(QStringLiteral("beitrag"));
    if (!rates)
        return rates.status();
    // The names differ between source and target: the source column beitrag holds the rate's name
    // and goes to bezeichn, while betrag is the amount in both.
    auto c = columns(**rates, {"bid", "beitrag", "betrag"});
    if (!c)
        return c.status();
    auto def = db_.tableDef(engine::kAreaSchema, QStringLiteral("beitrag"));
    if (!def)
        return def.status();
    for (const auto& row : (*rates)->rows) {
        // Index 1 is the rate's name. A rate without one is left out, so members carrying its code
        // find no rate later and keep their dues fields unchanged.
        if (blank(row[size_t((*c)[1])]))
            continue;
        std::vector<Value> values;
        // The number is the position in the column list above, and the order of the pairs is the
        // order of the placeholders in the INSERT. Both must be changed together.
        for (const auto& [i, field] :
             {std::pair{0, "bid"}, std::pair{1, "bezeichn"}, std::pair{2, "betrag"}}) {
            auto v = engine::forField(*def->field(QString::fromLatin1(field)), row[size_t((*c)[size_t(i)])]);
            if (!v)
                return v.status();
            values.push_back(*v);
        }
        if (Status s = db_.exec(
                QStringLiteral("INSERT INTO area.beitrag (bid, bezeichn, betrag) VALUES (?, ?, ?)"), values);
            !s)
            return s;
    }
    return {};
}

// Links each member to its rate by looking up the source row's dues code in area.beitrag. It
// therefore relies on Import_Beitrag having run, and on the members having been transferred
// already, since it only updates rows.
Status Run::SetBeitragInMitgl() {
    auto members = rows(QStringLiteral("mitgl"));
    if (!members)
        return members.status();
    auto c = columns(**members, {"mibeitragskz", "mimitglnr"});
    if (!c)
        return c.status();
    for (size_t r = 0; r < (*members)->rows.size(); ++r) {
        const Value& code = (*members)->rows[r][size_t((*c)[0])];
        if (code.isNull())
            continue;
        // If several rates share a code, the lowest rowid decides, which keeps the choice the same
        // for every member with that code.
        auto rate = db_.query(
            QStringLiteral("SELECT id, betrag FROM area.beitrag WHERE bid = ? ORDER BY rowid LIMIT 1"),
            {code});
        if (!rate)
            return rate.status();
        // A code without a rate is no error: the member simply stays without a rate from this
        // step.
        if (rate->empty())
            continue;
        const Value id = rate->front()[0];
        const Value betrag = rate->front()[1];
        // The first member with the row's number; a row without number gives its own member, which
        // is numbered later. The rate's amount is copied as stored (ten-thousandths).
        const Value& number = (*members)->rows[r][size_t((*c)[1])];
        // memberMids_ runs parallel to the source rows, so index r must stay the row's own index.
        // A position beyond its end counts as 0, meaning no target member is known.
        const int64_t own = r < memberMids_.size() ? memberMids_[r] : 0;
        if (number.isNull() && own <= 0)
            continue;
        // A numbered row is matched by its trimmed number, " 4711 " as "4711". If two source rows
        // carry the same number, both update the member with the lowest mid, and the later row's
        // rate remains.
        const Status s =
            number.isNull()
                ? db_.exec(QStringLiteral("UPDATE area.mitgl SET beitragid = ?, beitrag = ?, betragges = ? "
                                          "WHERE mid = ?"),
                           {id, betrag, betrag, Value(own)})
                : db_.exec(
                      QStringLiteral("UPDATE area.mitgl SET beitragid = ?, beitrag = ?, betragges = ? "
                                     "WHERE mid = (SELECT mid FROM area.mitgl WHERE mkqnr = ? ORDER BY mid "
                                     "LIMIT 1)"),
                      {id, betrag, betrag, Value(number.toText().trimmed())});
        if (!s)
            return s;
    }
    return {};
}

// Works in three passes over the same source rows: calculate the classes, apply the member's class
// decision, then apply the disabled class. Each later pass overrides flags set before it, so a
// member with both marks ends with the disabled class as the only chosen one.
Status Run::AppendMitglAK() {
    auto members = rows(QStringLiteral("mitgl"));
    if (!members)
        return members.status();
    const ViewRows& m = **members;
    auto c = columns(m, {"mimitglnr", "migeschlecht", "migebdat", "miklassenentscheid", "mivaltersklaskz",
                         "mibehindertenklasse", "mialtersklaskz"});
    if (!c)
        return c.status();
    // The names follow the order of the column list above; inserting a column there shifts every
    // name after it.
    const auto& [nr, sex, born, decision, chosen, disabled, klasse] =
        std::tuple((*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4], (*c)[5], (*c)[6]);

    forms::Altersklasse calculator(db_);
    for (size_t r = 0; r < m.rows.size(); ++r) {
        const auto& row = m.rows[r];
        // The key is worked out from the row and its index in the same way in all three passes, so
        // they address the same mitglak rows. An empty key means the row has no member to attach
        // classes to.
        const QString key = memberKey(m, r, nr);
        if (key.isEmpty())
            continue;
        calculator.add_altersklassen(key, row[size_t(sex)].toText().toUpper(), row[size_t(born)].toDate(),
                                     wkjahr_);
        // The calculator reports failures through its status, so it is asked after every member;
        // otherwise a failed write would pass unnoticed into the next passes.
        if (Status s = calculator.status(); !s)
            return s;
    }
    // The class decision: the chosen class only.
    for (size_t r = 0; r < m.rows.size(); ++r) {
        const auto& row = m.rows[r];
        const QString key = memberKey(m, r, nr);
        if (!row[size_t(decision)].toBool() || key.isEmpty())
            continue;
        const Value& klassenent = row[size_t(chosen)];
        // One statement both sets and clears the flag. With the chosen code "40", a class "4000B"
        // gets 1 and "5000B" gets 0. A null code makes the comparison null, which coalesce turns
        // into 0, so the member then has no chosen class.
        if (Status s = db_.exec(
                QStringLiteral("UPDATE area.mitglak SET wahlak = coalesce(substr(akprim, 1, 2) = ?, 0) "
                               "WHERE mkqnr = ?"),
                {klassenent.isNull() ? Value() : Value(klassenent.toText().trimmed()), Value(key)});
            !s)
            return s;
    }
    // The disabled class: the member's class code with "00B" becomes the only chosen class.
    for (size_t r = 0; r < m.rows.size(); ++r) {
        const auto& row = m.rows[r];
        const QString key = memberKey(m, r, nr);
        if (!row[size_t(disabled)].toBool() || key.isEmpty())
            continue;
        // A class code "40" becomes "4000B", then is fitted to the field. The fitted value is used
        // for both the lookup and the write below, so a shortened code still finds its own row.
        auto code = textFor(db_, QStringLiteral("mitglak"), QStringLiteral("akprim"),
                            row[size_t(klasse)].toText().trimmed() + QStringLiteral("00B"));
        if (!code)
            return code.status();
        // Clearing all flags first is what makes the disabled class the only chosen one; the
        // statements below set just a single class.
        if (Status s =
                db_.exec(QStringLiteral("UPDATE area.mitglak SET wahlak = 0 WHERE mkqnr = ?"), {Value(key)});
            !s)
            return s;
        auto has =
            db_.queryValue(QStringLiteral("SELECT count(*) FROM area.mitglak WHERE mkqnr = ? AND akprim = ?"),
                           {Value(key), *code});
        if (!has)
            return has.status();
        // An existing row is changed and a missing one added, so the member does not get the same
        // class twice. Either way hauptak is 0: the class is chosen but is not marked as the main
        // class.
        const Status s =
            has->toInt() > 0
                ? db_.exec(
                      QStringLiteral("UPDATE area.mitglak SET hauptak = 0, wahlak = 1 WHERE mkqnr = ? AND "
                                     "akprim = ?"),
                      {Value(key), *code})
                : db_.exec(
                      QStringLiteral("INSERT INTO area.mitglak (mkqnr, akprim, hauptak, wahlak, dateintr, "
                                     "datwahl) VALUES (?, ?, 0, 1, '', '')"),
                      {Value(key), *code});
        if (!s)
            return s;
    }
    return {};
}

// The bank details come from the members for kind M and from the clubs otherwise. Both column
// lists put the code first and the name second, so the rest of the step need not know the kind.
Status Run::AppendBanken() {
    const bool m = kind_ == Kind::M;
    auto source = rows(m ? QStringLiteral("mitgl") : QStringLiteral("ve"));
    if (!source)
        return source.status();
    auto c =
        m ? columns(**source, {"mibankblz", "mibankbez"}) : columns(**source, {"veblz", "vekreditinstitut"});
    if (!c)
        return c.status();
    // The set removes repeated pairs and sorts them, which makes the result independent of the
    // order of the source rows.
    std::set<std::pair<QString, QString>> pairs;
    for (const auto& row : (*source)->rows) {
        const Value& code = row[size_t((*c)[0])];
        if (blank(code))
            continue;
        pairs.emplace(code.toText().trimmed(), row[size_t((*c)[1])].toText().trimmed());
    }
    // In order of code and name: of several names for one code, the first wins.
    for (const auto& [code, name] : pairs) {
        // Code and name are fitted before the existence check, so two long codes that become equal
        // by cutting also count as one.
        auto blz = textFor(db_, QStringLiteral("blz"), QStringLiteral("blz"), code);
        auto bank = textFor(db_, QStringLiteral("blz"), QStringLiteral("bank"), name);
        if (!blz || !bank)
            return blz ? bank.status() : blz.status();
        // For the pairs ("10010010", "A") and ("10010010", "B") the first inserts "A" and the
        // second finds the code and does nothing. Codes already in the table keep their name too.
        if (Status s =
                db_.exec(QStringLiteral("INSERT INTO area.blz (blz, bank) SELECT ?, ? WHERE NOT EXISTS "
                                        "(SELECT 1 FROM area.blz WHERE blz = ?)"),
                         {*blz, *bank, *blz});
            !s)
            return s;
    }
    return {};
}

// The ids are positions in this list plus one, and AppendMitglTel writes them as plain numbers.
// Moving an entry would silently relabel the imported numbers; a new entry belongs at the end,
// with the loop bound raised.
Status Run::AppendTelefonBezeichnung() {
    const char* kinds[] = {"Telefon (P)", "Telefon (D)", "Fax (P)",   "Fax (D)",      "EMail (P)",
                           "EMail (D)",   "Mobil (P)",   "Mobil (D)", "Internetseite"};
    for (int i = 0; i < 9; ++i)
        if (Status s = db_.exec(QStringLiteral("INSERT INTO area.telbez (id, bezeichn) VALUES (?, ?)"),
                                {Value(i + 1), Value(QString::fromUtf8(kinds[i]))});
            !s)
            return s;
    return {};
}

Status Run::AppendMitglTel() {
    auto members = rows(QStringLiteral("mitgl"));
    if (!members)
        return members.status();
    const ViewRows& m = **members;
    auto nr = m.required(QStringLiteral("mimitglnr"));
    if (!nr)
        return nr.status();
    auto def = db_.tableDef(engine::kAreaSchema, QStringLiteral("mitgltel"));
    if (!def)
        return def.status();
    const engine::FieldDef& field = *def->field(QStringLiteral("tel_email"));
    // Prepared once and reused for every value, since each member can contribute up to five rows.
    auto insert = db_.prepare(
        QStringLiteral("INSERT INTO area.mitgltel (mkqnr, telbez_id, tel_email) VALUES (?, ?, ?)"));
    if (!insert)
        return insert.status();
    // The numbers are the ids from AppendTelefonBezeichnung: 1 is "Telefon (P)", 2 "Telefon (D)",
    // 3 "Fax (P)", 5 "EMail (P)" and 7 "Mobil (P)". The remaining kinds get no rows from the
    // source.
    const std::pair<const char*, int> passes[] = {
        {"mitel", 1}, {"mitelefondienst", 2}, {"mifax", 3}, {"miemail", 5}, {"mimobil", 7}};
    for (const auto& [column, type] : passes) {
        auto c = m.required(QString::fromLatin1(column));
        if (!c)
            return c.status();
        for (size_t r = 0; r < m.rows.size(); ++r) {
            const Value& v = m.rows[r][size_t(*c)];
            const QString key = memberKey(m, r, *nr);
            // An empty field produces no row at all, and a row without a member key is skipped
            // because its entry could not be assigned.
            if (blank(v) || key.isEmpty())
                continue;
            auto text = engine::forField(field, Value(v.toText().trimmed()));
            if (!text)
                return text.status();
            if (Status s = insert->bindAll({Value(key), Value(type), *text}); !s)
                return s;
            if (Status s = insert->run(); !s)
                return s;
            // The statement must be reset before the next values are bound to it.
            insert->rewind();
        }
    }
    return {};
}

// Reads nothing from the source: it writes five fixed rows, from 1 with "Bezirk - 1" to 5 with
// "Bezirk - 5".
Status Run::AddSBRecords() {
    for (int i = 1; i <= 5; ++i)
        if (Status s = db_.exec(QStringLiteral("INSERT INTO area.sb (sb, sbbez) VALUES (?, ?)"),
                                {Value(i), Value(QStringLiteral("Bezirk - %1").arg(i))});
            !s)
            return s;
    return {};
}

// Removes memberships that carry no number or whose number no member has. Members still without a
// number match nothing here, because a comparison with null is not true.
Status Run::DelMitgliedschaftenDummy() {
    return db_.exec(QStringLiteral("DELETE FROM area.mitglve WHERE mkqnr IS NULL OR NOT EXISTS "
                                   "(SELECT 1 FROM area.mitgl WHERE mitgl.mkqnr = mitglve.mkqnr)"));
}

// Gives each unnumbered member a number made from its mid, so mid 12 becomes "UB-12". Existing
// numbers are not touched.
Status Run::SetFehlendeMitgliedsNr() {
    return db_.exec(QStringLiteral("UPDATE area.mitgl SET mkqnr = 'UB-' || mid WHERE mkqnr IS NULL"));
}

// Fixed rows for the four levels, inserted from the club upward. The first three codes are the
// same texts the version check of a kind V import looks for.
Status Run::AddOrgRecords() {
    const std::pair<const char*, const char*> levels[] = {
        {"VE", "Verein"}, {"KR", "Kreis"}, {"BE", "Bezirk"}, {"LV", "Landesverband"}};
    for (const auto& [level, name] : levels)
        if (Status s = db_.exec(QStringLiteral("INSERT INTO area.org (orgebene, bez) VALUES (?, ?)"),
                                {Value(QString::fromLatin1(level)), Value(QString::fromLatin1(name))});
            !s)
            return s;
    return {};
}

Status Run::AppendGruppen() {
    auto ids = append_address_groups(db_);
    if (!ids)
        return ids.status();
    // Kept in the run because the placeholder addresses are linked to these ids in the next step.
    // On an error the step returns before this, leaving the earlier list in place.
    grpIds_ = std::move(ids).value();
    return {};
}

Status Run::AppendTmpAdressen() {
    // The n-th placeholder belongs to the n-th group of this run (groups 1 to 7 in a new area).
    return append_placeholder_addresses(db_, grpIds_);
}

} // namespace exchange::legacy
