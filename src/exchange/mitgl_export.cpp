/*
 * Builds the member export: the chosen fields and the filter become one SELECT over the member
 * table, whose rows are then folded into a grid with one row per member when contact kinds exist.
 * buildExport runs exportQuery, runExportQuery and m_create_grid in that order. While the fields
 * are walked, a QueryBuilder gathers columns, parameters, sort keys and joins; the SQL is put
 * together only after the filter's tables are known. The positions of the contact value and kind
 * travel with the query and its result, so the last step can spread several telephone rows over
 * separate columns.
 */
#include "exchange/mitgl_export.h"

#include "datastore/area_schema.h"
#include "engine/Sql.h"
#include "forms/pool_expressions.h"

#include <QHash>
#include <QSet>

namespace exchange {

namespace {

using engine::FieldDef;
using engine::FieldType;
using engine::quoteIdent;
using engine::Value;

const QString kPool = QStringLiteral("Mitglieder");
// Compared with the result of key(), so it has to be in capitals.
const QString kTelephoneKind = QStringLiteral("MITGLTEL.TELBEZ_ID");

engine::EngineError failure(const QString& message, const QString& detail = {}) {
    return {engine::ErrGeneric, message, detail};
}

// Brings a field's short name to the form in which the special cases of exportQuery are compared:
// " mitgl.abt_id " becomes "MITGL.ABT_ID".
QString key(const QString& feldKurz) {
    return engine::rtrimBlanks(feldKurz.trimmed()).toUpper();
}

// The alias is the bare table name, which lets column() address the table without its schema.
QString areaTable(const QString& table) {
    return engine::qualified(engine::kAreaSchema, table) + QStringLiteral(" AS ") + quoteIdent(table);
}

QString column(const QString& table, const QString& name) {
    return quoteIdent(table) + u'.' + quoteIdent(name);
}

// Null for an unknown table as well as for an unknown field; exportQuery relies on this to refuse
// a field it can't export.
const FieldDef* tableField(const QString& table, const QString& name) {
    const engine::TableDef* def = datastore::area_table(table);
    return def ? def->field(name) : nullptr;
}

// The computed columns: the pseudo field, its column in the result.
struct Computed {
    // Must be in capitals, since it is compared with key().
    const char* pseudo;
    const char* column;
};
const Computed kComputed[] = {
    {"MIALTER", "Alter"},   {"MIGEBMO", "Geburtsmonat"}, {"MIGEBDAY", "Geburtstag"},
    {"JAHREVE", "JahreVE"}, {"JAHREDSB", "JahreDSB"},    {"JAHREZORV", "JahreZORV"},
};

// The member table's flags, shown as "ja" and "nein" in the file.
bool isFlag(const QString& name) {
    // The names are stored in lower case to match the lowered argument. The name alone doesn't
    // make a flag: m_create_grid also asks for a Logical field.
    static const QSet<QString> flags = {"bankeinzug", "markiert", "mitgl_buch", "wk_pass"};
    return flags.contains(name.toLower());
}

// What the query selects and orders by, built column by column.
class QueryBuilder {
public:
    // Adds a selected column; returns its alias.
    QString select(const QString& sql, const FieldDef& def, const std::vector<Value>& params = {}) {
        // The number in the alias is the column's index in query_.columns, because both lists grow
        // by one per call: the first column is c0, the next c1.
        const QString alias = QStringLiteral("c%1").arg(selects_.size());
        selects_ << sql + QStringLiteral(" AS ") + alias;
        // Parameters are kept in the order of their columns, which is the order of the
        // placeholders in the SELECT list.
        for (const Value& v : params)
            selectParams_.push_back(v);
        query_.columns.push_back(def);
        return alias;
    }
    // Sorting by the alias avoids repeating the expression, and with it its parameter. Text uses
    // the collation UNIQWT, which must be registered on the connection, or SQLite refuses the
    // statement.
    void orderBy(const QString& alias, const FieldDef& def) {
        const bool text = def.type == FieldType::Char || def.type == FieldType::Memo;
        order_ << (text ? alias + QStringLiteral(" COLLATE UNIQWT") : alias);
    }
    void join(const QString& table) { joins_.insert(table); }
    bool joins(const QString& table) const { return joins_.contains(table); }

    ExportQuery& query() { return query_; }
    int columnCount() const { return int(query_.columns.size()); }

    // Puts the statement together from what was gathered, so it must run after the last select,
    // orderBy and join. LEFT JOIN keeps members without a telephone, department or status; a
    // member with three telephone entries gives three rows. Only `mitgltel`, `abt` and `status`
    // are recognised here, so a join to another table needs its own branch.
    QString sql(const engine::Filter& filter) const {
        QString from = areaTable(QStringLiteral("mitgl"));
        if (joins_.contains(QStringLiteral("mitgltel")))
            from += QStringLiteral(" LEFT JOIN %1 ON %2 = %3 LEFT JOIN %4 ON %5 = %6")
                        .arg(areaTable(QStringLiteral("mitgltel")),
                             column(QStringLiteral("mitgltel"), QStringLiteral("mkqnr")),
                             column(QStringLiteral("mitgl"), QStringLiteral("mkqnr")),
                             areaTable(QStringLiteral("telbez")),
                             column(QStringLiteral("mitgltel"), QStringLiteral("telbez_id")),
                             column(QStringLiteral("telbez"), QStringLiteral("id")));
        if (joins_.contains(QStringLiteral("abt")))
            from += QStringLiteral(" LEFT JOIN %1 ON %2 = %3")
                        .arg(areaTable(QStringLiteral("abt")),
                             column(QStringLiteral("mitgl"), QStringLiteral("abt_id")),
                             column(QStringLiteral("abt"), QStringLiteral("abt_id")));
        if (joins_.contains(QStringLiteral("status")))
            from += QStringLiteral(" LEFT JOIN %1 ON %2 = %3")
                        .arg(areaTable(QStringLiteral("status")),
                             column(QStringLiteral("mitgl"), QStringLiteral("status")),
                             column(QStringLiteral("status"), QStringLiteral("status")));
        // The internal number comes first and isn't in query_.columns, so each listed column
        // stands one place further right in the result.
        QString sql = QStringLiteral("SELECT ") + column(QStringLiteral("mitgl"), QStringLiteral("mid")) +
                      QStringLiteral(", ") + selects_.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                      from;
        if (!filter.isEmpty())
            sql += QStringLiteral(" WHERE ") + filter.sql();
        // The member's own number last, so that rows equal in every chosen field keep one order.
        sql += QStringLiteral(" ORDER BY ") +
               (order_.isEmpty() ? QString() : order_.join(QStringLiteral(", ")) + QStringLiteral(", ")) +
               column(QStringLiteral("mitgl"), QStringLiteral("mid"));
        return sql;
    }
    std::vector<Value> params(const engine::Filter& filter) const {
        // The SELECT list stands before WHERE in the text, so its parameters have to come before
        // those of the filter.
        std::vector<Value> all = selectParams_;
        all.insert(all.end(), filter.params().begin(), filter.params().end());
        return all;
    }

private:
    QStringList selects_;
    std::vector<Value> selectParams_;
    QStringList order_;
    QSet<QString> joins_;
    ExportQuery query_;
};

FieldDef def(const QString& name, FieldType type, int width = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.width = width;
    return f;
}

// The table a pool expression reads ("mitgltel.telbez_id" → "mitgltel").
QString tableOf(const forms::PoolExpression& e) {
    return e.column.section(u'.', 0, 0);
}

} // namespace

QStringList ExportResult::columnNames() const {
    QStringList out;
    for (const FieldDef& f : columns)
        out << f.name;
    return out;
}

// Money is wrapped in its own type instead of going through toVariant, so the receiver can still
// recognise an amount. Row and column are not checked.
QVariant ExportResult::value(int row, int column) const {
    const Value& v = rows[size_t(row)][size_t(column)];
    if (v.kind() == Value::Kind::Money)
        return QVariant::fromValue(v.toMoney());
    return v.toVariant();
}

// Pairs the name of a contact kind with its column in the grid. The kind must match the text in
// `telbez` exactly, including case, after trimming.
const std::vector<std::pair<QString, QString>>& contactColumns() {
    static const std::vector<std::pair<QString, QString>> all = {
        {"Telefonnummer", "tel_p"},       {"Handynummer", "handy_p"},     {"EMailAdresse", "email_p"},
        {"Faxnummer", "fax_p"},           {"Telefonnummer (d)", "tel_d"}, {"Handynummer (d)", "handy_d"},
        {"EMailAdresse (d)", "email_d"},  {"Faxnummer (d)", "fax_d"},     {"Telefon/Fax (p)", "tel_fax_p"},
        {"Telefon/fax (d)", "tel_fax_d"},
    };
    return all;
}

engine::Result<ExportQuery> exportQuery(const MitglExportChoice& choice) {
    if (choice.fields.empty())
        return failure(QStringLiteral("Keine Ausgabewerte ausgewählt."));
    const auto pool = forms::PoolExpressions::of(kPool, datastore::area_table);
    if (!pool)
        return failure(QStringLiteral("Der Datenpool %1 ist nicht bekannt.").arg(kPool));
    auto filter = forms::piecesFilter(choice.filter, *pool, choice.currentYear);
    if (!filter)
        return filter.error();

    QueryBuilder q;
    const FieldDef* mkqnr = tableField(QStringLiteral("mitgl"), QStringLiteral("mkqnr"));
    // Selected first in every export, chosen or not, so it is c0. It takes part in the sorting
    // only when the user picks it.
    const QString mkqnrAlias = q.select(column(QStringLiteral("mitgl"), QStringLiteral("mkqnr")), *mkqnr);
    const std::vector<Value> year = {Value(int64_t(choice.currentYear))};

    for (const forms::FilterField& field : choice.fields) {
        const QString k = key(field.feld_kurz);
        const Computed* computed = nullptr;
        for (const Computed& c : kComputed)
            if (k == QLatin1String(c.pseudo))
                computed = &c;
        if (computed) {
            const forms::PoolExpression* e = pool->find(k);
            const FieldDef d = def(QString::fromLatin1(computed->column), FieldType::Integer);
            // The year is passed only when the expression has a placeholder for it; one value too
            // many or too few would shift the parameters that follow.
            q.orderBy(q.select(e->sql, d, e->yearDifference() ? year : std::vector<Value>{}), d);
            continue;
        }
        if (k == kTelephoneKind) {
            // Brings in `telbez` as well, since sql() joins the two tables together.
            q.join(QStringLiteral("mitgltel"));
            const FieldDef value = *tableField(QStringLiteral("mitgltel"), QStringLiteral("tel_email"));
            const FieldDef kind = *tableField(QStringLiteral("telbez"), QStringLiteral("bezeichn"));
            // Noted before the select, so it is the index the next column will get. If only the
            // member number stands so far, the value becomes column 1 and the kind column 2.
            q.query().telEmail = q.columnCount();
            q.orderBy(q.select(column(QStringLiteral("mitgltel"), QStringLiteral("tel_email")), value),
                      value);
            q.query().telKind = q.columnCount();
            q.orderBy(q.select(column(QStringLiteral("telbez"), QStringLiteral("bezeichn")), kind), kind);
            continue;
        }
        if (k == QLatin1String("MITGL.ABT_ID")) {
            // The file shows the department's name in place of its number, hence the join; the
            // status below is treated the same way.
            q.join(QStringLiteral("abt"));
            const FieldDef d = *tableField(QStringLiteral("abt"), QStringLiteral("abteilung"));
            q.orderBy(q.select(column(QStringLiteral("abt"), QStringLiteral("abteilung")), d), d);
            continue;
        }
        if (k == QLatin1String("STATUS")) {
            q.join(QStringLiteral("status"));
            const FieldDef d = *tableField(QStringLiteral("status"), QStringLiteral("statusbez"));
            q.orderBy(q.select(column(QStringLiteral("status"), QStringLiteral("statusbez")), d), d);
            continue;
        }
        const forms::PoolExpression* e = pool->find(field.feld_kurz.trimmed());
        const FieldDef* d = e ? tableField(tableOf(*e), e->column.section(u'.', 1)) : nullptr;
        if (!d)
            return failure(
                QStringLiteral("Das Feld %1 kann nicht exportiert werden.").arg(field.feld_kurz.trimmed()),
                field.feld_lang);
        // A second select would put the number into the file twice, so only its place in the sort
        // order is added.
        if (e->column == QLatin1String("mitgl.mkqnr")) {
            q.orderBy(mkqnrAlias, *mkqnr); // the member number stands first already
            continue;
        }
        if (tableOf(*e) != QLatin1String("mitgl"))
            q.join(tableOf(*e));
        q.orderBy(q.select(e->sql, *d), *d);
    }
    // The tables the filter reads are joined too.
    for (const QString& f : filter.value().fields()) {
        const QString table = f.section(u'.', 0, 0);
        if (table != QLatin1String("mitgl"))
            q.join(table == QLatin1String("telbez") ? QStringLiteral("mitgltel") : table);
    }
    ExportQuery out = q.query();
    // SQL and parameters come from the same filter and the same builder state, so placeholders and
    // values match.
    out.sql = q.sql(filter.value());
    out.params = q.params(filter.value());
    return out;
}

// Reads all rows into memory. `members` and `rows` are filled in step, so index r means the same
// result row in both.
engine::Result<ExportResult> runExportQuery(const engine::Database& db, const ExportQuery& query) {
    auto stmt = db.prepare(query.sql);
    if (!stmt)
        return stmt.error();
    if (auto s = stmt.value().bindAll(query.params); !s)
        return s.error();
    ExportResult out;
    out.columns = query.columns;
    out.telEmail = query.telEmail;
    out.telKind = query.telKind;
    const int n = int(query.columns.size());
    for (;;) {
        auto more = stmt.value().step();
        if (!more)
            return more.error();
        if (!more.value())
            break;
        out.members.push_back(stmt.value().columnInt(0));
        std::vector<Value> row;
        row.reserve(size_t(n));
        // Place 0 holds the internal number, so column c of the query is read at c + 1.
        for (int c = 0; c < n; ++c)
            row.push_back(stmt.value().column(c + 1, query.columns[size_t(c)]));
        out.rows.push_back(std::move(row));
    }
    return out;
}

// Answers 9 when the contact kinds can't be read, 0 when there are none and 1 when the grid was
// laid out. With 9 and 0 `cur` stays as the query gave it, including the contact value and kind
// columns.
int m_create_grid(const engine::Database& db, ExportResult& cur, bool tMitKontaktDaten) {
    auto kinds = db.query(QStringLiteral("SELECT bezeichn FROM %1")
                              .arg(engine::qualified(engine::kAreaSchema, QStringLiteral("telbez"))));
    if (!kinds)
        return 9;
    if (kinds.value().empty())
        return 0;

    // The laid-out columns: the query's but the contact value and kind, flags as text of 5.
    ExportResult grid;
    // from[i] is the source column of grid column i, and flag[i] tells whether it becomes "ja" or
    // "nein". Contact columns follow after these and have no entry in either list.
    std::vector<int> from;
    std::vector<bool> flag;
    for (int c = 0; c < int(cur.columns.size()); ++c) {
        if (c == cur.telEmail || c == cur.telKind)
            continue;
        FieldDef f = cur.columns[size_t(c)];
        const bool isFlagColumn = isFlag(f.name) && f.type == FieldType::Logical;
        if (isFlagColumn) {
            f.type = FieldType::Char;
            f.width = 5;
        }
        grid.columns.push_back(f);
        from.push_back(c);
        flag.push_back(isFlagColumn);
    }
    // The contact columns, in the order of the contact kinds; each name once.
    QHash<QString, int> contactColumn; // kind name → column of the grid
    if (tMitKontaktDaten) {
        for (const auto& r : kinds.value()) {
            const QString name = r[0].toText().trimmed();
            if (contactColumn.contains(name))
                continue;
            // A kind without a counterpart in contactColumns gets no column, and its values are
            // left out of the grid below.
            for (const auto& [kind, columnName] : contactColumns())
                if (name == kind) {
                    contactColumn.insert(name, int(grid.columns.size()));
                    grid.columns.push_back(def(columnName, FieldType::Char, 100));
                }
        }
    }

    const int width = int(grid.columns.size());
    // New rows are appended at a member's first appearance, so the grid keeps the sort order of
    // the query.
    QHash<int64_t, int> rowOf; // member → its row of the grid
    rowOf.reserve(int(cur.rows.size()));
    for (size_t r = 0; r < cur.rows.size(); ++r) {
        const std::vector<Value>& raw = cur.rows[r];
        const int64_t member = cur.members[r];
        auto found = rowOf.constFind(member);
        int row;
        if (found == rowOf.constEnd()) {
            row = int(grid.rows.size());
            rowOf.insert(member, row);
            std::vector<Value> out;
            out.reserve(size_t(width));
            for (size_t c = 0; c < from.size(); ++c) {
                const Value& v = raw[size_t(from[c])];
                out.push_back(flag[c] ? Value(v.toBool() ? QStringLiteral("ja") : QStringLiteral("nein"))
                                      : v);
            }
            // Appends default values for the contact columns; they stay so where the member has no
            // contact of that kind.
            out.resize(size_t(width));
            grid.rows.push_back(std::move(out));
            grid.members.push_back(member);
        } else {
            // A further row of a known member repeats its fields and is used only for its contact.
            // Member 12 with a "Telefonnummer" row and a "Handynummer" row ends up as one grid row
            // with tel_p and handy_p filled.
            row = found.value();
        }
        if (!tMitKontaktDaten || cur.telEmail < 0)
            continue;
        const Value& contact = raw[size_t(cur.telEmail)];
        if (contact.isNull())
            continue;
        const auto column = contactColumn.constFind(raw[size_t(cur.telKind)].toText().trimmed());
        // With two contacts of one kind the later row overwrites the earlier, so the one the query
        // sorts last remains.
        if (column != contactColumn.constEnd())
            grid.rows[size_t(row)][size_t(column.value())] = contact;
    }
    cur = std::move(grid);
    return 1;
}

// Errors in building or running the query are returned as such, but a layout answer of 0 or 9 is
// not: the caller then gets the plain query rows and can tell only from `grid`, which may be null.
engine::Result<ExportResult> buildExport(const engine::Database& db, const MitglExportChoice& choice,
                                         int* grid) {
    auto query = exportQuery(choice);
    if (!query)
        return query.error();
    auto cur = runExportQuery(db, query.value());
    if (!cur)
        return cur.error();
    bool withContacts = false;
    // Uses the same test as exportQuery, so contact columns are laid out exactly when the query
    // selected the contact value and kind.
    for (const forms::FilterField& f : choice.fields)
        withContacts = withContacts || key(f.feld_kurz) == kTelephoneKind;
    const int answer = m_create_grid(db, cur.value(), withContacts);
    if (grid)
        *grid = answer;
    return cur;
}

} // namespace exchange
