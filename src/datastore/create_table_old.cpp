// The older table layouts and their creator.
#include "datastore/create_table_old.h"

#include "datastore/area_schema.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"

#include <QFileInfo>

namespace datastore {

namespace {

using namespace engine;

// Fields of the older layout: plain builders refuse NULL, the *n variants accept it.
FieldDef c(const QString& name, int width) {
    return C(name, width, false);
}
FieldDef cn(const QString& name, int width) {
    return C(name, width, true);
}
FieldDef i(const QString& name) {
    return I(name, false);
}
FieldDef in(const QString& name) {
    return I(name, true);
}
FieldDef l(const QString& name) {
    return L(name, false);
}
FieldDef dn(const QString& name) {
    return D(name, true);
}
FieldDef nn(const QString& name, int p, int s) {
    return N(name, p, s, true);
}

// A primary key: the field's own tag, named like the field.
TagDef key(const QString& field) {
    return tag(field.toLower(), {part(field)}, Collation::Machine, TagKind::Primary);
}
TagDef plain(const QString& field) {
    return tag(field.toLower(), {part(field)}, Collation::Machine);
}

struct OldTable {
    const char* name; // as CreateTable takes it
    TableDef def;
};

// Tables whose first field is the primary key and that have no other tag.
TableDef keyed(const QString& table, std::vector<FieldDef> fields) {
    const QString first = fields.front().name;
    return TableDef{table, std::move(fields), {key(first)}};
}

// A present layout with other field widths, every tag in collation MACHINE.
TableDef narrowed(const QString& table, const std::vector<std::pair<QString, int>>& widths) {
    const TableDef* present = area_table(table);
    TableDef def = present ? *present : TableDef{table, {}, {}};
    for (const auto& [field, width] : widths)
        for (FieldDef& f : def.fields)
            if (f.name == field) {
                f.type = FieldType::Char;
                f.width = width;
            }
    for (TagDef& t : def.tags)
        t.collation = Collation::Machine;
    return def;
}

std::vector<OldTable> build() {
    std::vector<OldTable> t;
    t.push_back({"BLZ", {"blz", {c("BLZ", 8), c("Bank", 30)}, {key("BLZ"), plain("Bank")}}});
    t.push_back({"AKHG", keyed("akhg", {i("AKHG"), cn("AKHGBez", 15), i("AKHGUG"), i("AKHGOG")})});
    // AKHG refers to the key of akhg; links between tables live in the code only.
    t.push_back({"AK", keyed("ak", {c("AK", 2), cn("AKE", 2), cn("AKE1", 2), cn("AKE2", 2), cn("AKBez", 40),
                                    cn("AKZus", 10), cn("AKKurz", 10), cn("AKGesch", 1), i("AKOG"), i("AKUG"),
                                    i("AKHG"), l("AKM"), l("AKW"), l("AKB"), l("AKEnt")})});
    t.push_back({"AS", keyed("as", {i("AS"), i("ASUG"), i("ASOG"), cn("ASBez", 50)})});
    t.push_back({"DZ", keyed("dz", {c("DZ", 10), cn("DZBez", 40), cn("DZZus", 10), cn("DZKurz", 10),
                                    cn("DZKenn", 1), cn("DZEH", 10), l("DZPass"), l("DZWK")})});
    t.push_back(
        {"EH", keyed("eh", {i("EH"), cn("EHBez", 50), cn("EHVB", 50), i("EHJahr"), cn("EHUKBez", 50)})});
    t.push_back({"LA", keyed("la", {c("LA", 3), cn("LABez", 50)})});
    t.push_back({"LI", keyed("li", {i("LI"), cn("LIBez", 50)})});
    t.push_back({"LIDZ", {"lidz", {i("LIDZ"), cn("LIDZBez", 50), i("LI")}, {}}});
    t.push_back({"PLZ",
                 {"plz",
                  {i("PLZID"), c("PLZ", 5), c("PLZORT", 50), cn("PLZBEREICH", 50), cn("LA", 3)},
                  {plain("PLZID"), plain("PLZ"), plain("PLZORT")}}});
    t.push_back({"SK", keyed("sk", {i("SK"), cn("SKBez", 30), i("SB")})});
    t.push_back({"SB", keyed("sb", {i("SB"), cn("SBBez", 30)})});
    t.push_back({"VB", keyed("vb", {c("VB", 15), cn("VBBez", 50)})});
    t.push_back({"FK", keyed("fk", {i("FK"), cn("FKBez", 30), cn("OE", 2)})});
    t.push_back({"OE", keyed("oe", {c("OE", 2), cn("OEBez", 30)})});
    // The older user accounts kept a plain password column; it is not carried over: passwords are
    // kept only as salted hashes, in the present users table.
    t.push_back({"BEN", keyed("ben", {i("BENID"), c("BENBEZ", 50), i("BENGRPID")})});
    t.push_back({"BENGRP", keyed("bengrp", {i("BENGRPID"), c("BENGRPBEZ", 50), c("BENGRPR", 20)})});
    t.push_back(
        {"WA", keyed("wa", {i("WID"), cn("WArt", 30), cn("WMUN", 30), cn("WMOD", 100), dn("WANSCHDAT"),
                            i("WEIGENT"), i("MID"), i("UID"), cn("WHERST", 50), dn("WABGDAT")})});
    t.push_back({"UEB", keyed("ueb", {i("UID"), cn("UNAME1", 30), cn("UNAME2", 30), cn("USTR", 30),
                                      cn("UPLZ", 5), cn("UOrt", 30), cn("UTelefon", 30)})});
    t.push_back({"ORDER", {"order", {c("cALIAS", 50), c("cTag", 10)}, {}}});
    t.push_back(
        {"FKT", keyed("fkt", {i("FKT"), cn("BEZ", 30), cn("ORGEBENE", 4), l("MFZUORD"), l("LV_MLDG")})});
    t.push_back({"ORG", keyed("org", {c("ORGEBENE", 4), cn("BEZ", 30)})});
    t.push_back({"WKORT",
                 {"wkort",
                  {c("VE", 4), cn("BEZ", 100), cn("STR", 30), in("PLZID"), cn("FAX", 20), cn("MAIL", 50),
                   cn("TELEFON", 50)},
                  {}}});
    t.push_back({"LVVE",
                 {"lvve",
                  {c("VENR", 4), cn("KURZBEZ1", 8), cn("KURZBEZ2", 30), cn("LANGBEZ", 100),
                   cn("KONTAKTP", 50), cn("STR", 30), cn("PLZ", 5), cn("ORT", 30), cn("FAX", 20),
                   cn("MAIL", 50), cn("BSBNR", 6), cn("TELEFON", 50), cn("VEORT", 30), in("SK"), in("SB")},
                  {}}});
    t.push_back({"FKTZU", keyed("fktzu", {i("ID"), in("MID"), cn("VENR", 4), in("FKT"), cn("KQNR", 12)})});
    t.push_back({"VE",
                 {"ve",
                  {c("VENR", 4),       cn("KURZBEZ1", 8),  cn("KURZBEZ2", 30),
                   cn("LANGBEZ", 100), cn("KONTAKTP", 50), cn("STR", 30),
                   cn("PLZ", 5),       cn("ORT", 30),      cn("FAX", 20),
                   cn("MAIL", 50),     cn("ERSTGRDG", 4),  cn("NEUGRDG", 4),
                   cn("BSBNR", 6),     cn("KTOBEZ", 50),   cn("KTONR", 12),
                   cn("BLZ", 8),       cn("BANKBEZ", 50),  l("BANKEZ"),
                   cn("LANDKR", 30),   l("REGISTR"),       cn("GERICHT", 20),
                   l("GEMEINNTZ"),     dn("FREISTDAT"),    in("SK"),
                   in("SB"),           l("BOGENABT"),      cn("KONTAKTKQNR", 12),
                   l("EIGENST"),       cn("TELEFON", 50),  cn("VEORT", 30),
                   i("VEAP"),          dn("AENDAT"),       M("SONSTIG", true)},
                  {}}});

    std::vector<FieldDef> mitgl = {
        i("MID"),         cn("MNR", 12),   cn("MKQNR", 12),     cn("MNAME", 45),  cn("MVNAME", 30),
        cn("MSTR", 35),   cn("LA", 3),     cn("PLZ", 5),        cn("MORT", 50),   cn("MTORT", 50),
        dn("MGEBDAT"),    cn("MGESCH", 1), dn("MAENDAT"),       cn("MNAT", 3),    dn("MEINDAT"),
        cn("MTITEL", 20), cn("MTELP", 20), cn("MFAX", 20),      cn("MMOBIL", 30), cn("MEMAIl", 100),
        cn("MTELD", 20),  dn("MAUSDAT"),   l("MBANKEZ"),        cn("MKTO", 12),   cn("BLZ", 8),
        in("MBEITRAGID"), dn("MEZDAT"),    nn("MBEITRAG", 8, 2)};
    for (int n = 1; n <= 4; ++n)
        mitgl.push_back(nn(QStringLiteral("MBETRAG%1").arg(n), 8, 2));
    for (int n = 1; n <= 5; ++n)
        mitgl.push_back(dn(QStringLiteral("MEZDAT%1").arg(n)));
    for (FieldDef f :
         {nn("MBETRAGG", 8, 2), cn("MBANKINH", 50), in("MZAHLER"), cn("MSTATUS", 1), cn("MGEBORT", 45)})
        mitgl.push_back(f);
    for (int n = 1; n <= 3; ++n)
        mitgl.push_back(cn(QStringLiteral("MTEXT%1").arg(n), 50));
    for (int n = 1; n <= 3; ++n)
        mitgl.push_back(nn(QStringLiteral("MZAHL%1").arg(n), 8, 2));
    mitgl.push_back(l("MMARK"));
    mitgl.push_back(M("MSONST", false));
    t.push_back({"MITGL", keyed("mitgl", std::move(mitgl))});

    t.push_back({"MITGLWK",
                 keyed("mitglwk", {i("MID"),         cn("MKQNR", 12),      cn("AK", 2),        cn("MAKT", 1),
                                   cn("MPNR", 10),   dn("MFREIDAT"),       l("MPASS"),         l("MBUCH"),
                                   dn("MEINDATDSB"), dn("MEINDATKQ"),      l("MAKENT"),        l("MSTBER"),
                                   dn("MPASSDAT"),   dn("MPASSOKDAT"),     cn("MPASSSTAT", 1), l("MBEH"),
                                   cn("MAKWAHL", 2), nn("MAKWAHLJ", 4, 0), l("MWKT"),          cn("MWKTJ", 4),
                                   l("MFWKT"),       l("MNSTART"),         l("MNSTARTAK")})});
    t.push_back(
        {"MIVE",
         {"mitglve",
          {c("MKQNR", 12), c("VENR", 4), dn("EINDAT"), dn("AUSDAT"), cn("STATUS", 1), l("STVE"), l("MIBUCH")},
          {plain("MKQNR"), plain("VENR"), tag("venrmnr", {part("VENR"), part("MKQNR")})}}});
    t.push_back({"MIDZ",
                 {"mitgldz",
                  {c("MKQNR", 12), c("VENR", 4), c("DZ", 10), cn("VNAMEEXT", 30), l("DZPass"), l("DZWK")},
                  {tag("dzmkqnr", {part("MKQNR")}), tag("dzvenr", {part("VENR")}),
                   tag("venrmnrdz", {part("VENR"), part("MKQNR"), part("DZ")})}}});
    t.push_back({"MIEH",
                 {"mitgleh",
                  {c("MKQNR", 12), i("EH"), in("EHJahr")},
                  {tag("ehmkqnr", {part("MKQNR")}), tag("mnreh", {part("MKQNR"), digits("EH", 4)})}}});
    t.push_back({"MILI",
                 {"mitglli",
                  {c("MKQNR", 12), c("VENR", 4), i("LI"), i("LIDZ"), c("WKJAHR", 4), dn("EINTRDAT")},
                  {tag("limkqnr", {part("MKQNR")}),
                   tag("mnrli", {part("MKQNR"), digits("LI", 4), digits("LIDZ", 4)})}}});
    t.push_back({"WKMELDG", narrowed("wkmeldg", {{"mldgid", 15},
                                                 {"dz_mldg", 3},
                                                 {"dzak_mldg", 5},
                                                 {"dzak_st_e", 5},
                                                 {"dzak_st_m", 5},
                                                 {"dzak_wa_e", 5},
                                                 {"dzak_wa_m", 5}})});
    t.push_back({"WKAUSW", narrowed("wkausw", {{"auswid", 17}, {"dz", 3}, {"dzak_e", 5}, {"dzak_m", 5}})});
    return t;
}

const std::vector<OldTable>& oldTables() {
    static const std::vector<OldTable> tables = build();
    return tables;
}

void setError(EngineError* out, const EngineError& e) {
    if (out)
        *out = e;
}

} // namespace

QStringList old_table_names() {
    QStringList names;
    for (const OldTable& t : oldTables())
        names << QString::fromLatin1(t.name);
    return names;
}

std::optional<TableDef> old_table_layout(const QString& tableName) {
    for (const OldTable& t : oldTables())
        if (tableName == QLatin1String(t.name))
            return t.def;
    return std::nullopt;
}

bool CreateTable(Database& db, const QString& tableName, const QString& folder, EngineError* error,
                 const QString& schema) {
    const std::optional<TableDef> def = old_table_layout(tableName);
    if (!def)
        return false;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        setError(error, EngineError{ErrFileNotFound,
                                    QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(folder),
                                    tableName});
        return false;
    }
    Transaction tx(db);
    if (!tx.begun()) {
        setError(error, tx.begun().error());
        return false;
    }
    if (tableName == QLatin1String("WKAUSW") && db.hasTable(schema, def->name)) {
        // The older wkausw replaces the one there, with its deleted rows and its indexes.
        for (const QString& table : {def->name, shadowTableName(def->name)}) {
            if (Status s = db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(qualified(schema, table)));
                !s) {
                setError(error, s.error());
                return false;
            }
        }
    }
    if (Status s = db.createTable(schema, *def); !s) {
        setError(error, s.error());
        return false;
    }
    if (Status s = tx.commit(); !s) {
        setError(error, s.error());
        return false;
    }
    return true;
}

} // namespace datastore
