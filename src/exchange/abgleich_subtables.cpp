// The member sub-tables of the synchronisation (steps 24 to 29, 31 and 42).
#include "exchange/abgleich_run.h"

#include "engine/Sql.h"

#include <QStringList>

namespace exchange {

using engine::Row;
using engine::Status;
using engine::Value;

namespace {

// A null on either side counts as no difference, so a value missing from the package does not by
// itself cause an update or a protocol line. "A" against "P" differs; "A" against null does not.
bool differs(const Value& a, const Value& b) {
    return !a.isNull() && !b.isNull() && a.toText() != b.toText();
}

// The prefix stays outside the quotes: "p." and venr give p."venr", an alias followed by a column,
// and not one quoted name containing a dot.
QString quoted(const QStringList& fields, const QString& prefix = {}) {
    QStringList out;
    for (const QString& f : fields)
        out << prefix + engine::quoteIdent(f);
    return out.join(QStringLiteral(", "));
}

// The values as the table takes them: NULL in a field that refuses it becomes the field's
// initial value.
engine::Result<std::vector<Value>> forTable(const engine::Database& db, const QString& table,
                                            const QStringList& fields, std::vector<Value> values) {
    auto def = db.tableDef(engine::kAreaSchema, table);
    if (!def)
        return def.error();
    // Values and fields are paired by position. A null stays null if the field allows it or is not
    // found in the table's definition.
    for (size_t i = 0; i < values.size() && i < size_t(fields.size()); ++i)
        if (values[i].isNull())
            if (const engine::FieldDef* f = def->field(fields[int(i)]); f && !f->nullable)
                values[i] = Value::initial(*f);
    return values;
}

// The values must stand in the order of fields. The SQL text depends only on the table and the
// field list, so run.exec finds the same prepared statement again for every row of a step.
Status insertRow(SyncRun& run, const QString& table, const QStringList& fields, std::vector<Value> values) {
    auto v = forTable(run.db, table, fields, std::move(values));
    if (!v)
        return v.error();
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << QStringLiteral("?");
    return run.exec(QStringLiteral("INSERT INTO area.%1 (%2) VALUES (%3)")
                        .arg(engine::quoteIdent(table), quoted(fields), marks.join(u',')),
                    *v);
}

// Every listed field is written, including those where the package holds null. differs() ignores
// nulls when deciding whether to update, but once an update happens they replace the area's
// values.
Status updateRow(SyncRun& run, const QString& table, const QStringList& fields, std::vector<Value> values,
                 const Value& rowid) {
    auto v = forTable(run.db, table, fields, std::move(values));
    if (!v)
        return v.error();
    QStringList sets;
    for (const QString& f : fields)
        sets << engine::quoteIdent(f) + QStringLiteral(" = ?");
    // The rowid is appended after forTable has run, because its placeholder is the last one in the
    // statement and it has no counterpart in fields.
    v->push_back(rowid);
    return run.exec(QStringLiteral("UPDATE area.%1 SET %2 WHERE rowid = ?")
                        .arg(engine::quoteIdent(table), sets.join(QStringLiteral(", "))),
                    *v);
}

// INSERT INTO area.<table> (fields) SELECT the same fields of the staging table (NULL in a field
// that refuses it as the field's initial value) WHERE `where`, in the package's order.
Status insertFromPackage(SyncRun& run, const QString& table, const QStringList& fields,
                         const QString& where) {
    auto def = run.db.tableDef(engine::kAreaSchema, table);
    if (!def)
        return def.error();
    QStringList exprs;
    // One parameter is added for each coalesce, in the order in which the placeholders appear in
    // the SELECT list. The condition passed in where is not given any parameters, so it must not
    // contain a placeholder of its own.
    std::vector<Value> params;
    for (const QString& f : fields) {
        const engine::FieldDef* field = def->field(f);
        if (field && !field->nullable) {
            exprs << QStringLiteral("coalesce(p.%1, ?)").arg(engine::quoteIdent(f));
            params.push_back(Value::initial(*field));
        } else {
            exprs << QStringLiteral("p.") + engine::quoteIdent(f);
        }
    }
    // The staging table has the alias p here, and the where text of the callers relies on that
    // name. Ordering by p.rowid gives the new rows the sequence they have in the package.
    return run.db.exec(
        QStringLiteral("INSERT INTO area.%1 (%2) SELECT %3 FROM temp.%4 p WHERE %5 ORDER BY p.rowid")
            .arg(engine::quoteIdent(table), quoted(fields), exprs.join(QStringLiteral(", ")),
                 engine::quoteIdent(QStringLiteral("r_") + table), where),
        params);
}

// For steps that have deleted rows; the reindex follows only if the pack succeeded.
Status packed(SyncRun& run, const QString& table) {
    if (Status s = run.db.pack(engine::kAreaSchema, table); !s)
        return s;
    return run.db.reindex(engine::kAreaSchema, table);
}

// The package member's names by number (subselects on the staging members).
const QString kPackageNames =
    QStringLiteral("(SELECT m.fname FROM temp.r_mitgl m WHERE m.mkqnr = p.mkqnr ORDER BY +m.rowid LIMIT 1), "
                   "(SELECT m.vname FROM temp.r_mitgl m WHERE m.mkqnr = p.mkqnr ORDER BY +m.rowid LIMIT 1)");

// CompareTable_MITGLVE reads these by position: p[3] is stve, p[4] is status, and the two names
// selected after the seven fields are p[7] and p[8]. A change of order or length has to be carried
// over there.
const QStringList kVeFields{"mkqnr", "venr", "eindat", "stve", "status", "mibuch", "ausdat"};

// mkqnr has to stay first, since CompareTable_MITGLWK takes the member number from p[0]; it finds
// the other fields it compares by name.
const QStringList kWkFields{"mkqnr",      "passnr",     "freigabe",   "wkpass",    "klassenent", "startber",
                            "passdat",    "passguelt",  "passstatus", "behindert", "akwahl_j",   "wk_fern",
                            "a_start_be", "a_start_ak", "wk_liga",    "wk_aktiv",  "freigabenr", "soerlkk",
                            "soerlkkab",  "soerlkkbis", "soerl",      "soerlab",   "soerlbis"};

// CompareTable_MITGLDZ uses the first three as the key and p[5] as dzfreigabe, so these positions
// are fixed; the names follow behind the last field.
const QStringList kDzFields{"mkqnr", "venr", "dz", "vnameext", "dzpass", "dzfreigabe", "dzwk", "werttyp"};

} // namespace

// Works in two passes. The first goes through the package and adds or updates memberships in the
// area, the second goes through the area and handles those the package lacks. Only the second pass
// deletes.
Status CompareTable_MITGLVE(SyncRun& run) {
    if (Status s = run.walk(
            QStringLiteral("SELECT %1, %2 FROM temp.r_mitglve p ORDER BY p.rowid")
                .arg(quoted(kVeFields, QStringLiteral("p.")), kPackageNames),
            [&](const Row& p) -> Status {
                // The member number finds the rows through its index. The club, discipline,
                // honour and office codes have few values each (most rows are of the own club),
                // so the other keys are written "+key": SQLite, without statistics, would
                // otherwise walk one of their indexes and read most of the table for every row.
                auto area = run.select(
                    QStringLiteral("SELECT rowid, status, stve FROM area.mitglve WHERE mkqnr = ? AND "
                                   "+venr = ? ORDER BY +rowid LIMIT 1"),
                    {p[0], p[1]});
                if (!area)
                    return area.error();
                // Cuts the two name columns off the end, leaving exactly the values that belong to
                // kVeFields.
                const std::vector<Value> values(p.begin(), p.begin() + kVeFields.size());
                if (area->empty()) {
                    if (Status s = run.protokoll(p[0], p[7], p[8],
                                                 padded(p[1], 4) + QStringLiteral(" - Neue Mitgliedschaft."));
                        !s)
                        return s;
                    if (Status s = insertRow(run, QStringLiteral("mitglve"), kVeFields, values); !s)
                        return s;
                    return {};
                }
                const Row& a = area->front();
                // Only status and stve decide whether the membership has changed. If just eindat
                // or ausdat is different, the area's row stays as it is; if one of the two
                // deciding fields differs, all seven fields are overwritten.
                if (differs(a[1], p[4]) || differs(a[2], p[3])) {
                    if (Status s =
                            run.protokoll(p[0], p[7], p[8],
                                          padded(p[1], 4) + QStringLiteral(" - Geänderte Mitgliedschaft."));
                        !s)
                        return s;
                    if (Status s = updateRow(run, QStringLiteral("mitglve"), kVeFields, values, a[0]); !s)
                        return s;
                }
                return {};
            });
        !s)
        return s;
    // The area's memberships the package does not hold.
    const Value own(run.s.venr);
    // The left join keeps memberships that have no member, recognisable by a null mid. Taking the
    // smallest mid gives one member at most, so a number that occurs twice in mitgl does not
    // return the membership twice.
    if (Status s = run.walk(
            QStringLiteral("SELECT v.rowid, v.mkqnr, v.venr, m.mid, m.fname, m.vname FROM area.mitglve v "
                           "LEFT JOIN area.mitgl m ON m.mid = (SELECT min(x.mid) FROM area.mitgl x WHERE "
                           "x.mkqnr = v.mkqnr) "
                           "WHERE NOT EXISTS (SELECT 1 FROM temp.r_mitglve p WHERE p.mkqnr = v.mkqnr AND "
                           "p.venr = v.venr) "
                           "ORDER BY v.rowid"),
            [&](const Row& v) -> Status {
                // Three cases follow. A member's membership in the own club is only reported and
                // stays; a member's membership in another club is reported and deleted; a
                // membership without a member is deleted without a protocol line.
                const bool member = !v[3].isNull();
                const bool ownClub = !v[2].isNull() && v[2].toText() == run.s.venr.trimmed();
                if (member && ownClub) {
                    if (Status s = run.protokoll(
                            v[1], v[4], v[5],
                            padded(v[2], 4) + QStringLiteral(" - Mitglied nicht im LV-Bestand gefunden."));
                        !s)
                        return s;
                    return {};
                }
                if (member)
                    if (Status s = run.protokoll(v[1], v[4], v[5],
                                                 padded(v[2], 4) + padded(own, 4) +
                                                     QStringLiteral(" - Mitgliedschaft gelöscht."));
                        !s)
                        return s;
                if (Status s = run.exec(QStringLiteral("DELETE FROM area.mitglve WHERE rowid = ?"), {v[0]});
                    !s)
                    return s;
                return {};
            });
        !s)
        return s;
    if (Status s = packed(run, QStringLiteral("mitglve")); !s)
        return s;
    // Club areas are finished here. For the others the leaving dates must come after the deletions
    // above: a removed membership with status 'A' would otherwise still count as active and clear
    // the member's date.
    if (run.s.kind.trimmed() == QStringLiteral("VE"))
        return {};
    // Outside club areas the leaving date follows the active memberships; a date once set stays.
    return run.db.exec(
        QStringLiteral(
            "UPDATE area.mitgl SET austritt = CASE WHEN EXISTS (SELECT 1 FROM area.mitglve v WHERE "
            "v.mkqnr = mitgl.mkqnr AND v.status = 'A') THEN '' WHEN austritt IS NULL OR austritt = '' "
            "THEN ? ELSE austritt END"),
        {Value(run.s.today)});
}

// Each package row is matched to the area's first row with the same member number and either
// inserted or written over it. Nothing is deleted: competition data whose number does not occur in
// the package remains.
Status CompareTable_MITGLWK(SyncRun& run) {
    const int names = int(kWkFields.size());
    // Gives a field's position in the row from its name. The name must be in kWkFields, because
    // indexOf answers -1 for an unknown one and the cast would turn that into a huge index.
    auto at = [](const QString& f) { return size_t(kWkFields.indexOf(f)); };
    if (Status s = run.walk(
            QStringLiteral("SELECT %1, %2 FROM temp.r_mitglwk p ORDER BY p.rowid")
                .arg(quoted(kWkFields, QStringLiteral("p.")), kPackageNames),
            [&](const Row& p) -> Status {
                const Value& nr = p[0];
                // The area's own members are asked, not the package's. A number unknown there gets
                // a protocol line with empty names, and its data is not taken over.
                auto member =
                    run.select(QStringLiteral("SELECT 1 FROM area.mitgl WHERE mkqnr = ? LIMIT 1"), {nr});
                if (!member)
                    return member.error();
                if (member->empty()) {
                    if (Status s = run.protokoll(nr, Value(QString()), Value(QString()),
                                                 QStringLiteral("Nicht in Tabelle Mitglieder"));
                        !s)
                        return s;
                    return {};
                }
                auto area = run.select(
                    QStringLiteral("SELECT rowid, passstatus, klassenent, akwahl_j, startber, "
                                   "behindert, a_start_be, a_start_ak FROM area.mitglwk WHERE mkqnr = ? "
                                   "ORDER BY +rowid LIMIT 1"),
                    {nr});
                if (!area)
                    return area.error();
                const std::vector<Value> values(p.begin(), p.begin() + names);
                auto line = [&](const QString& text) {
                    return run.protokoll(nr, p[size_t(names)], p[size_t(names) + 1], text);
                };
                if (area->empty()) {
                    if (Status s = line(QStringLiteral("Wettkampfdaten des Mitglieds wurden hinzugefügt."));
                        !s)
                        return s;
                    if (Status s = insertRow(run, QStringLiteral("mitglwk"), kWkFields, values); !s)
                        return s;
                    return {};
                }
                const Row& a = area->front();
                // Each group gives at most one line, even if both of its fields differ, but one
                // member can get lines from several groups. The indexes a[1] to a[7] follow the
                // column order of the SELECT above.
                const std::pair<bool, const char*> groups[] = {
                    {differs(a[1], p[at("passstatus")]), "Geänderter Wettkampfstatus"},
                    {differs(a[2], p[at("klassenent")]) || differs(a[3], p[at("akwahl_j")]),
                     "Geänderter Klassenentscheid"},
                    {differs(a[4], p[at("startber")]), "Geänderte Startberechtigung"},
                    {differs(a[5], p[at("behindert")]), "Geänderter Behindertenstatus"},
                    {differs(a[6], p[at("a_start_be")]) || differs(a[7], p[at("a_start_ak")]),
                     "Geänderte Ausländerstatus"},
                };
                for (const auto& [changed, text] : groups)
                    if (changed)
                        if (Status s = line(QString::fromUtf8(text)); !s)
                            return s;
                // The update runs even when no group has changed. Fields outside the groups, such
                // as passnr or wkpass, thus take the package's values without a protocol line.
                if (Status s = updateRow(run, QStringLiteral("mitglwk"), kWkFields, values, a[0]); !s)
                    return s;
                return {};
            });
        !s)
        return s;
    return {};
}

// Adds disciplines the area lacks, updates those whose release has changed and finally removes
// those missing from the package. The walk leaves out package rows whose number is not among the
// package's own members.
Status CompareTable_MITGLDZ(SyncRun& run) {
    const size_t names = size_t(kDzFields.size());
    if (Status s = run.walk(
            QStringLiteral("SELECT %1, %2 FROM temp.r_mitgldz p WHERE EXISTS (SELECT 1 FROM "
                           "temp.r_mitgl m WHERE m.mkqnr = p.mkqnr) ORDER BY p.rowid")
                .arg(quoted(kDzFields, QStringLiteral("p.")), kPackageNames),
            [&](const Row& p) -> Status {
                auto area = run.select(
                    QStringLiteral("SELECT rowid, dzfreigabe FROM area.mitgldz WHERE mkqnr = ? AND "
                                   "+venr = ? AND +dz = ? ORDER BY +rowid LIMIT 1"),
                    {p[0], p[1], p[2]});
                if (!area)
                    return area.error();
                const std::vector<Value> values(p.begin(), p.begin() + kDzFields.size());
                const QString dz = padded(p[2], 10);
                if (area->empty()) {
                    if (Status s = run.protokoll(p[0], p[names], p[names + 1],
                                                 dz + QStringLiteral("Disziplin wurde aufgenommen"));
                        !s)
                        return s;
                    if (Status s = insertRow(run, QStringLiteral("mitgldz"), kDzFields, values); !s)
                        return s;
                    return {};
                }
                const Row& a = area->front();
                // Only dzfreigabe is compared. A row where it is equal, or null on either side, is
                // left alone even if dzpass, dzwk or another field differs.
                if (!differs(a[1], p[5]))
                    return {};
                // Only a withdrawn release is protocolled; a newly granted one is written without
                // a line. The text puts a dot after the first character of the padded code, so
                // "110" becomes "1.10" followed by seven blanks.
                if (!p[5].toBool())
                    if (Status s = run.protokoll(p[0], p[names], p[names + 1],
                                                 dz.left(1) + u'.' + dz.mid(1) +
                                                     QStringLiteral("Disziplin gepserrt!"));
                        !s)
                        return s;
                if (Status s = updateRow(run, QStringLiteral("mitgldz"), kDzFields, values, a[0]); !s)
                    return s;
                return {};
            });
        !s)
        return s;
    // The keys are compared with =, which does not hold for null, so an area row with a null in
    // one of the three fields counts as missing from the package and is removed.
    if (Status s = run.db.exec(QStringLiteral(
            "DELETE FROM area.mitgldz WHERE NOT EXISTS (SELECT 1 FROM temp.r_mitgldz p WHERE p.mkqnr = "
            "mitgldz.mkqnr AND p.venr = mitgldz.venr AND p.dz = mitgldz.dz)"));
        !s)
        return s;
    return packed(run, QStringLiteral("mitgldz"));
}

// These rows have no key apart from their whole content, so there is nothing to update:
// combinations the area lacks are inserted, and those the package lacks are deleted. No protocol
// lines are written.
Status CompareTable_MitglBH(SyncRun& run) {
    // IS is used instead of = so that two nulls count as equal. The same text serves both
    // statements, so each has to name the area's table a and the staging table p.
    const QString same = QStringLiteral("a.mkqnr IS p.mkqnr AND a.dzgruppe IS p.dzgruppe AND a.sagruppe IS "
                                        "p.sagruppe AND a.wert IS p.wert");
    // The comparison with min(q.rowid) admits only the first of several identical package rows,
    // because NOT EXISTS alone looks at the area before the insert and would let all of them
    // through.
    if (Status s = insertFromPackage(
            run, QStringLiteral("mitglbh"), {"mkqnr", "dzgruppe", "sagruppe", "wert"},
            QStringLiteral(
                "NOT EXISTS (SELECT 1 FROM area.mitglbh a WHERE %1) AND p.rowid = (SELECT min(q.rowid) "
                "FROM temp.r_mitglbh q WHERE q.mkqnr IS p.mkqnr AND q.dzgruppe IS p.dzgruppe AND "
                "q.sagruppe IS p.sagruppe AND q.wert IS p.wert)")
                .arg(same));
        !s)
        return s;
    return run.db.exec(
        QStringLiteral(
            "DELETE FROM area.mitglbh AS a WHERE NOT EXISTS (SELECT 1 FROM temp.r_mitglbh p WHERE %1)")
            .arg(same));
}

// The league entries are replaced as a whole, without comparison or protocol. Entries whose number
// has no member in the area are left out of the reload.
Status CompareTable_MITGLLI(SyncRun& run) {
    if (Status s = run.db.exec(QStringLiteral("DELETE FROM area.mitglli")); !s)
        return s;
    return insertFromPackage(run, QStringLiteral("mitglli"),
                             {"mkqnr", "venr", "li", "lidz", "wkjahr", "eintragdat"},
                             QStringLiteral("EXISTS (SELECT 1 FROM area.mitgl m WHERE m.mkqnr = p.mkqnr)"));
}

Status CompareTable_MITGLEH(SyncRun& run) {
    // The honours before the step: an honour new to the member is protocolled.
    if (Status s = run.db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.abgl_mitgleh_vorher")); !s)
        return s;
    // The copy has to be made before the delete below. Afterwards the honours under 300 are gone
    // from the area, and each one reloaded from the package would look new and be protocolled
    // again.
    if (Status s = run.db.exec(QStringLiteral(
            "CREATE TEMP TABLE abgl_mitgleh_vorher AS SELECT DISTINCT mkqnr, eh FROM area.mitgleh"));
        !s)
        return s;
    // Looked up once for every honour of the package.
    if (Status s = run.db.exec(
            QStringLiteral("CREATE INDEX temp.abgl_mitgleh_vorher__k ON abgl_mitgleh_vorher (mkqnr, eh)"));
        !s)
        return s;
    // Codes from 300 upwards, and rows without a code, survive this delete. That is why the walk
    // below still has to look for an existing row before it inserts.
    if (Status s = run.db.exec(QStringLiteral("DELETE FROM area.mitgleh WHERE eh < 300")); !s)
        return s;
    if (Status s = packed(run, QStringLiteral("mitgleh")); !s)
        return s;
    const QStringList fields{"mkqnr", "eh", "ehjahr"};
    // The join drops honours whose number has no member in the area, and the smallest mid keeps a
    // number held by two members from returning the honour twice. The last column tells whether
    // the honour was there before the step.
    if (Status s = run.walk(
            QStringLiteral("SELECT p.mkqnr, p.eh, p.ehjahr, m.fname, m.vname, EXISTS "
                           "(SELECT 1 FROM temp.abgl_mitgleh_vorher o WHERE "
                           "o.mkqnr = p.mkqnr AND o.eh = p.eh) FROM temp.r_mitgleh p JOIN "
                           "area.mitgl m ON m.mid = (SELECT min(x.mid) "
                           "FROM area.mitgl x WHERE x.mkqnr = p.mkqnr) ORDER BY p.rowid"),
            [&](const Row& p) -> Status {
                auto area = run.select(
                    QStringLiteral(
                        "SELECT rowid FROM area.mitgleh WHERE mkqnr = ? AND +eh = ? ORDER BY +rowid LIMIT 1"),
                    {p[0], p[1]});
                if (!area)
                    return area.error();
                const std::vector<Value> values{p[0], p[1], p[2]};
                // An honour 150 that the area already had was deleted above and is inserted again,
                // while an honour 300 is updated in place. If the package lists the same honour
                // twice, the second row updates the first, so its ehjahr remains.
                if (Status s = area->empty() ? insertRow(run, QStringLiteral("mitgleh"), fields, values)
                                             : updateRow(run, QStringLiteral("mitgleh"), fields, values,
                                                         area->front()[0]);
                    !s)
                    return s;
                if (!p[5].toBool()) {
                    // For an honour without a code the text stays unset, and the protocol then
                    // uses its own wording for an unknown entry.
                    std::optional<QString> text;
                    if (!p[1].isNull())
                        text = QString::number(p[1].toInt()) + QStringLiteral(" Ehrung wurde aufgenommen.");
                    if (Status s = run.protokoll(p[0], p[3], p[4], text); !s)
                        return s;
                }
                return {};
            });
        !s)
        return s;
    return run.db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.abgl_mitgleh_vorher"));
}

// With optnewfkt at 1 the area's offices are emptied and filled from the package. Otherwise both
// sides are only compared and the differences protocolled, with no office added, removed or given
// to another member.
Status CompareTable_MitglFKT(SyncRun& run) {
    // The code is right-aligned to two places, so 9 becomes " 9" and 10 stays "10"; a null gives
    // an empty text.
    auto code = [](const Value& fkt) {
        return fkt.isNull() ? QString() : QString::number(fkt.toInt()).rightJustified(2, u' ');
    };
    // These lines are about an office and not a member, so the protocol's number holds a fixed
    // entry, while the two name fields carry the club number and the office code.
    auto line = [&](const Value& venr, const Value& fkt, const QString& text) {
        return run.protokoll(Value(QStringLiteral("KQ9999999999")), venr, Value(code(fkt)), text);
    };
    if (run.s.optnewfkt == 1) {
        if (Status s = run.db.exec(QStringLiteral("DELETE FROM area.mitglfkt")); !s)
            return s;
        if (Status s = packed(run, QStringLiteral("mitglfkt")); !s)
            return s;
        if (Status s = run.walk(QStringLiteral("SELECT venr, fkt, mkqnr FROM temp.r_mitglfkt ORDER BY rowid"),
                                [&](const Row& p) -> Status {
                                    // The lookup sees the rows inserted earlier in this walk, so a
                                    // repeated package row is added once. IS makes this work for
                                    // rows with null fields too, where = would not find a match.
                                    auto there = run.select(
                                        QStringLiteral(
                                            "SELECT 1 FROM area.mitglfkt WHERE +venr IS ? AND mkqnr IS ? AND "
                                            "+fkt IS ? LIMIT 1"),
                                        {p[0], p[2], p[1]});
                                    if (!there)
                                        return there.error();
                                    if (there->empty())
                                        if (Status s = insertRow(run, QStringLiteral("mitglfkt"),
                                                                 {"venr", "fkt", "mkqnr", "aktiv"},
                                                                 {p[0], p[1], p[2], Value(true)});
                                            !s)
                                            return s;
                                    return {};
                                });
            !s)
            return s;
    } else {
        // Each row of one side against the first row of the other with the same club and office.
        auto compare = [&](const QString& rowsSql, const QString& otherSql,
                           const QString& missing) -> Status {
            if (Status s = run.walk(rowsSql,
                                    [&](const Row& r) -> Status {
                                        // Whatever query is passed in must take club and office as
                                        // its two parameters, in this order, and answer the member
                                        // number in its first column.
                                        auto other = run.select(otherSql, {r[0], r[1]});
                                        if (!other)
                                            return other.error();
                                        // The text stays empty, and no line is written, when the
                                        // member numbers agree or one of them is null. An office
                                        // that is absent on the other side gets the missing text
                                        // instead.
                                        QString text;
                                        if (other->empty())
                                            text = missing;
                                        else if (differs(other->front()[0], r[2]))
                                            text = QStringLiteral("Funktion - Unterschiedliche Mitglieder.");
                                        if (!text.isEmpty())
                                            if (Status s = line(r[0], r[1], text); !s)
                                                return s;
                                        return {};
                                    });
                !s)
                return s;
            return {};
        };
        // The area's offices by club and office, looked up once for every office of the package: a
        // copy with an index of its own (the area's table has none on both).
        if (Status s = run.db.exec(QStringLiteral(
                "DROP TABLE IF EXISTS temp.abgl_mitglfkt; CREATE TEMP TABLE abgl_mitglfkt AS SELECT rowid "
                "AS rid, venr, fkt, mkqnr FROM area.mitglfkt; CREATE INDEX temp.abgl_mitglfkt__k ON "
                "abgl_mitglfkt (venr, fkt, rid)"));
            !s)
            return s;
        // From the package every office code is checked; only rows in which all three fields are
        // null are left out.
        if (Status s = compare(
                QStringLiteral("SELECT venr, fkt, mkqnr FROM temp.r_mitglfkt WHERE venr IS NOT NULL "
                               "OR fkt IS NOT NULL OR mkqnr IS NOT NULL ORDER BY rowid"),
                QStringLiteral("SELECT mkqnr FROM temp.abgl_mitglfkt WHERE venr = ? AND fkt = ? ORDER "
                               "BY rid LIMIT 1"),
                QStringLiteral("Funktion nicht in Datenbestand gefunden."));
            !s)
            return s;
        // The way back covers only the five listed codes. An office 10 held by different members
        // on the two sides is therefore protocolled twice, once from each direction, whereas a
        // differing office 11 appears once, from the package's side.
        if (Status s = compare(
                QStringLiteral("SELECT venr, fkt, mkqnr FROM area.mitglfkt WHERE fkt IN (10, 20, 30, "
                               "40, 50) AND (venr IS NOT NULL OR mkqnr IS NOT NULL) ORDER BY rowid"),
                QStringLiteral("SELECT mkqnr FROM temp.r_mitglfkt WHERE venr = ? AND fkt = ? ORDER BY "
                               "+rowid LIMIT 1"),
                QStringLiteral("Funktion nicht in ZORV-Bestand gefunden."));
            !s)
            return s;
        if (Status s = run.db.exec(QStringLiteral("DROP TABLE temp.abgl_mitglfkt")); !s)
            return s;
    }
    // Runs after both branches, and the reload depends on it, since its insert does not set
    // orgebene. BETWEEN includes both ends, so 9 and 59 are set and 60 is not.
    return run.db.exec(QStringLiteral("UPDATE area.mitglfkt SET orgebene = 'VE' WHERE fkt BETWEEN 9 AND 59"));
}

// Replaces the class data of the members the package names and keeps that of the others. The table
// is opened here because the step table has no opening step of its own for mitglak.
Status CompareTable_MitglAK(SyncRun& run) {
    if (Status s = OpenMVTables(run, QStringLiteral("mitglak")); !s)
        return s;
    auto count = run.select(QStringLiteral("SELECT count(*) FROM temp.r_mitglak"));
    if (!count)
        return count.error();
    run.showBar(true);
    // Only the range is set. The rows are inserted by a single statement, so there is no point
    // between them at which the bar could advance.
    run.range(int(count->front()[0].toInt()));
    if (Status s = run.db.exec(QStringLiteral("DELETE FROM area.mitglak WHERE mkqnr IN (SELECT mkqnr FROM "
                                              "temp.r_mitglak WHERE mkqnr IS NOT NULL)"));
        !s)
        return s;
    if (Status s = packed(run, QStringLiteral("mitglak")); !s)
        return s;
    // The condition mirrors the delete above: rows without a number were not used to clear
    // anything, so they are not inserted either. Several package rows for one member all go in.
    return insertFromPackage(run, QStringLiteral("mitglak"),
                             {"mkqnr", "akprim", "hauptak", "wahlak", "dateintr", "datwahl", "hinweis"},
                             QStringLiteral("p.mkqnr IS NOT NULL"));
}

} // namespace exchange
