/*
 * Holds the fixed lists that tie table and form names to what the explorer may show or open, and
 * the lookups over them. The SELECT texts are put together from small helpers on first use, and
 * the lists do not change afterwards. Pointers returned by the lookups point into these lists and
 * so stay valid while the program runs; null means the name or code is not listed.
 */
#include "reference/explorer_tables.h"

#include "engine/Database.h"

namespace reference {

namespace {

// A field as a label part: trimmed, a number as its digits, no value as an empty text.
QString p(const char* field) {
    // In SQL a null operand makes the whole || chain null, so one missing part would wipe out the
    // label. With coalesce, `vb` "A" and no `ehbez` still give "A - ".
    return QStringLiteral("coalesce(trim(\"%1\"), '')").arg(QString::fromUtf8(field));
}

// The text goes between the quotes as it is, so it must not contain an apostrophe.
QString lit(const char* text) {
    return QStringLiteral("'%1'").arg(QString::fromUtf8(text));
}

QString join(std::initializer_list<QString> parts) {
    QStringList all(parts);
    return all.join(QStringLiteral(" || "));
}

// SELECT key, master1, master2, label FROM area.<table> [WHERE …] ORDER BY …
QString select(const char* table, const char* key, const QString& label, const char* order,
               const char* master1 = nullptr, const char* master2 = nullptr, const char* where = nullptr) {
    // A master that is not given becomes the constant NULL, so each statement yields the same four
    // columns in the same places.
    auto col = [](const char* f) {
        return f ? QStringLiteral("CAST(\"%1\" AS TEXT)").arg(QString::fromUtf8(f)) : QStringLiteral("NULL");
    };
    // This form of arg() fills all places in one pass, so a percent sign inside a label expression
    // is not taken for another place. Trimming turns a numeric key into text and the masters are
    // cast to text, so group 7 reads "7" both as the key of its own row and as the master of its
    // addresses.
    QString sql =
        QStringLiteral("SELECT coalesce(trim(\"%1\"), ''), %2, %3, %4 FROM area.\"%5\"")
            .arg(QString::fromUtf8(key), col(master1), col(master2), label, QString::fromUtf8(table));
    if (where)
        sql += QStringLiteral(" WHERE ") + QString::fromUtf8(where);
    return sql + QStringLiteral(" ORDER BY ") + QString::fromUtf8(order);
}

// The codes ascend through the list, and a master stands before the tables nested in it, as 15
// does before 16. Statements with COLLATE UNIQWT run only on a connection that knows this
// collation.
std::vector<TreeTable> build() {
    const QString dash = lit(" - ");
    const QString blank = lit(" ");
    // For tables with a node of their own: the master code stays empty, and their SELECT is given
    // no master column.
    auto t = [](const char* code, const char* table, QString sql, bool carries = false) {
        return TreeTable{QString::fromUtf8(code), QString::fromUtf8(table), Hang::TableNode, {}, carries,
                         std::move(sql)};
    };
    // The master code passed here has to fit the master columns in the SELECT. Table 27 names
    // master 25 but yields both `sb` and `sk`, and its condition leaves out clubs where either is
    // missing or not above 0.
    auto nested = [](const char* code, const char* table, Hang hang, const char* master, QString sql,
                     bool carries = false) {
        return TreeTable{
            QString::fromUtf8(code), QString::fromUtf8(table), hang, QString::fromUtf8(master), carries,
            std::move(sql)};
    };
    // Text orders follow the tables' tags (binary); "by vb, then ehbez" and "by orgebene, then bez"
    // sort the way lists of the program sort text.
    return {
        t("11", "blz", select("blz", "blz", join({p("blz"), dash, p("bank")}), "\"blz\"")),
        t("12", "eh",
          select("eh", "eh", join({p("vb"), dash, p("ehbez")}),
                 "\"vb\" COLLATE UNIQWT, \"ehbez\" COLLATE UNIQWT, rowid")),
        t("13", "la", select("la", "la", p("labez"), "rowid")),
        // plzid is the row identity, so the stored order is the order by plzid.
        t("14", "plz",
          select("plz", "plzid", join({p("la"), blank, p("plz"), blank, p("plzort"), dash, p("plzbereich")}),
                 "rowid")),
        t("15", "grp", select("grp", "grp_id", p("grp_bez"), "\"grp_id\""), true),
        nested("16", "adr", Hang::UnderRow, "15",
               select("adr", "adr_id", p("adresse"), "\"adr_id\"", "grp_id")),
        t("17", "status", select("status", "status", p("statusbez"), "\"status\"")),
        t("21", "fkt",
          select("fkt", "fkt", join({p("orgebene"), dash, p("bez")}),
                 "trim(\"orgebene\") COLLATE UNIQWT, \"bez\" COLLATE UNIQWT, \"fkt\"")),
        t("22", "abt", select("abt", "abt_id", p("abteilung"), "\"abt_id\"")),
        t("23", "vb", select("vb", "vb", join({p("vb"), dash, p("vbbez")}), "rowid")),
        t("24", "org", select("org", "orgebene", join({p("orgebene"), dash, p("bez")}), "\"orgebene\"")),
        t("25", "sb", select("sb", "sb", p("sbbez"), "\"sb\""), true),
        nested("26", "sk", Hang::UnderRow, "25",
               select("sk", "sk", join({p("sk"), dash, p("skbez")}), "\"sk\"", "sb"), true),
        // A club without kurzbez1 shows kurzbez2 alone.
        nested("27", "lvve", Hang::UnderCircle, "25",
               select("lvve", "venr",
                      QStringLiteral("CASE WHEN \"kurzbez1\" IS NULL THEN %1 ELSE %2 END")
                          .arg(p("kurzbez2"), join({p("kurzbez1"), blank, p("kurzbez2")})),
                      "\"venr\"", "sb", "sk", "\"sb\" > 0 AND \"sk\" > 0")),
        t("31", "akhg", select("akhg", "akhg", p("akhgbez"), "\"akhg\"")),
        t("32", "ak", select("ak", "akprim", join({p("ak"), dash, p("akbez")}), "\"ak\", rowid")),
        t("33", "as", select("as", "as", p("asbez"), "\"as\"")),
        t("34", "dz", select("dz", "dz", join({p("dz"), dash, p("dzbez")}), "\"dz\"")),
        t("35", "li", select("li", "li", p("libez"), "\"li\""), true),
        nested("36", "lidz", Hang::UnderRow, "35", select("lidz", "lidz", p("lidzbez"), "\"lidz\"", "li")),
    };
}

} // namespace

// The static is filled on the first call and shared by later ones; C++ makes that first fill
// happen once even with several threads.
const std::vector<TreeTable>& treeTables() {
    static const std::vector<TreeTable> all = build();
    return all;
}

// Blanks around the name and its case do not matter, so " ADR " finds `adr`.
const TreeTable* treeTableByName(const QString& table) {
    for (const TreeTable& t : treeTables())
        if (t.table.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Codes are compared exactly, unlike names: " 16" finds nothing.
const TreeTable* treeTableByCode(const QString& code) {
    for (const TreeTable& t : treeTables())
        if (t.code == code)
            return &t;
    return nullptr;
}

// Both conditions are needed because two tables hang from master 25: UnderRow gives 26 (`sk`),
// UnderCircle gives 27 (`lvve`).
const TreeTable* nestedTable(const QString& masterCode, Hang hang) {
    for (const TreeTable& t : treeTables())
        if (t.hang == hang && t.masterCode == masterCode)
            return &t;
    return nullptr;
}

const std::vector<ExplorerTable>& explorerTables() {
    static const std::vector<ExplorerTable> all = [] {
        const QString area = engine::kAreaSchema;
        // Rows made here are buffered and lie in the area schema. `ve` is written out because it
        // is opened unbuffered, `tblview` because it belongs to the system schema. Without a
        // second argument the table keeps its stored order.
        auto row = [&area](const char* table, const char* order = "") {
            return ExplorerTable{area, QString::fromUtf8(table), true, QString::fromUtf8(order)};
        };
        return std::vector<ExplorerTable>{
            row("abt", "abt"), row("grp", "grp_id"), row("akhg", "akhg"), row("ak", "ak"), row("as", "as"),
            row("blz", "blz"), row("dz", "dz"), row("la"), row("li", "li"), row("sb", "sb"), row("sk", "sk"),
            row("lidz", "lidz"), row("org", "orgebene"), row("adr", "adr_id"), row("mitgltel"),
            // plz: the stored order is the order of its row identity plzid.
            row("plz"), row("status", "status"), row("vb"), row("eh", "eh"), row("fkt", "fkt"),
            row("lvve", "venr"), row("telbez"),
            ExplorerTable{area, QStringLiteral("ve"), false, QStringLiteral("venr")},
            ExplorerTable{engine::kSysSchema, QStringLiteral("tblview"), true, {}}};
    }();
    return all;
}

const std::vector<DetailForm>& detailForms() {
    // `frm_adr` watches two tables because its contact lines are edited along with the entry;
    // `frm_status` watches its own table alone.
    static const std::vector<DetailForm> all = {
        {QStringLiteral("frm_status"), QStringLiteral("status"), QStringLiteral("<status>"),
         QStringLiteral("status"), QStringLiteral("N")},
        {QStringLiteral("frm_adr"), QStringLiteral("adr"), QStringLiteral("<adr><mitgltel>"),
         QStringLiteral("adr_id"), QStringLiteral("N")}};
    return all;
}

// The name is matched as in treeTableByName, trimmed and without regard to case.
const DetailForm* detailForm(const QString& name) {
    for (const DetailForm& f : detailForms())
        if (f.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace reference
