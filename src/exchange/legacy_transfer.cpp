// The transfer of the legacy import: the views' rows and the fixed mapping of source columns to
// the fields of each target table.
#include "exchange/legacy_run.h"

#include "engine/Sql.h"
#include "frame/ben_table.h"
#include "frame/password_hash.h"

#include <QSet>
#include <sqlite3.h>

#include <algorithm>
#include <tuple>

namespace exchange::legacy {

using engine::EngineError;
using engine::Status;
using engine::Value;

namespace {

// How a field's value is made from a source row.
enum class Op {
    // Col passes a null on as a null. The ops below differ mainly in what they do with null, blank
    // or odd input, so the choice of op decides what the target field holds for an incomplete
    // source row.
    Col,         // the column as it is
    Const,       // a fixed value
    Upper,       // the column in capitals
    TrimOrEmpty, // the column trimmed; a null gives the empty text
    OrText,      // the column; the fixed text when it is null or blank
    Anrede,      // "Herr" when the column (the sex) in capitals is "M", else "Frau"
    AkPrim,      // the column, "00" and the second column
    Year,        // a number as it is, the year of a date
};

// The values are bits: OnlyM is 1, OnlyV is 2 and Both is 3, their union. transferRows keeps a
// rule when its bits overlap those of the run's kind, so Both passes for either kind.
enum Kinds { Both = 3, OnlyM = 1, OnlyV = 2 };

// The rules are written as positional initializers, so the order of these members must stay as it
// is. `column` is null for a fixed value, `constant` holds either that value or the fallback of
// OrText, and `column2` is read by AkPrim alone.
struct FieldRule {
    const char* field;
    Op op;
    const char* column = nullptr;
    Value constant = {};
    Kinds kinds = Both;
    const char* column2 = nullptr;
};

// A run of Kind::M uses keyM, otherwise keyV applies. The key column must exist in the source even
// when no field takes its value, as with MIID for `mitgl`; if it is missing, the transfer ends
// before a row is written.
struct TargetRule {
    const char* target;
    const char* keyM; // the row key: a row whose key is null gives no row
    const char* keyV;
    std::vector<FieldRule> fields;
};

FieldRule col(const char* field, const char* column, Kinds k = Both) {
    return {field, Op::Col, column, {}, k};
}
// Leaves `column` null, so the bound index stays -1 and evaluate takes the constant. Such a rule
// asks nothing of the source table.
FieldRule fixed(const char* field, Value v, Kinds k = Both) {
    return {field, Op::Const, nullptr, std::move(v), k};
}

// Shared by the targets `lvve` and `ve`, so a change here reaches both and both tables must have
// the field. A null or blank VEABK gives `kurzbez1` a single space through OrText, not a null.
std::vector<FieldRule> lvveFields() {
    return {col("venr", "VEVereinsNr"),
            {"kurzbez1", Op::OrText, "VEABK", Value(" ")},
            col("kurzbez2", "VEABKNAME"),
            col("langbez", "VEBez"),
            col("zusatz1", "VEAnsprechpartner"),
            col("straße", "VEStr"),
            col("plz", "VEPLZ"),
            col("ort", "VEOrt"),
            col("fax", "VEFax"),
            col("email", "VEEMail"),
            col("bsbnr", "VEBSBNr"),
            col("telefon", "VETelefon"),
            col("vereinsort", "VEVereinsort"),
            col("sk", "VESKREISKZ"),
            col("sb", "VESBEZIRKKZ")};
}

// Extends the common list. `veap` has two rules whose kinds exclude each other: an M run copies
// VEAP, while a V run writes 0 and does not need that column in its source.
std::vector<FieldRule> veFields() {
    std::vector<FieldRule> f = lvveFields();
    const std::vector<FieldRule> more = {col("gruend1", "VEGründung1"), col("gruend2", "VEGründung2"),
                                         col("kontoname", "VEKtoName"), col("kontonr", "VEKtoNr"),
                                         col("blz", "VEBLZ"),           col("bank", "VEKreditinstitut"),
                                         col("bankeinz", "VEBankEZ"),   col("landkreis", "VELandkreis"),
                                         col("eintrag", "VEReg"),       col("gericht", "VEAmtsgericht"),
                                         col("gemeinntz", "VEGemein"),  col("freistdat", "VEFreistellung"),
                                         col("bogenabt", "VEBogenabt"), col("eigenst", "VEEigenständig"),
                                         col("veap", "VEAP", OnlyM),    fixed("veap", Value(0), OnlyV),
                                         col("aendat", "VEAenderDat")};
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

// A field that depends on the kind has one OnlyM and one OnlyV rule, so exactly one of the pair is
// used in a run. Overlapping kinds would name the field twice in the INSERT. `mnr` comes from
// MITGLNR in an M run and from MIMITGLNR in a V run, while `mkqnr` reads MIMITGLNR in both.
std::vector<FieldRule> mitglFields() {
    const Value empty(engine::Date::empty());
    return {
        col("mnr", "MITGLNR", OnlyM),
        col("mnr", "MIMITGLNR", OnlyV),
        col("mkqnr", "MIMITGLNR"),
        col("fname", "MINAME"),
        col("vname", "MIVORNAME"),
        col("straße", "MISTRAßE"),
        col("land", "MILAND"),
        col("plz", "MIPLZ"),
        col("ort", "MIORT"),
        col("geboren", "MIGEBDAT"),
        {"geschlecht", Op::Upper, "MIGESCHLECHT"},
        col("aendat", "MIAENDERDAT"),
        col("nation", "MINATIONAL"),
        col("eintritt", "MIEINTRITT", OnlyM),
        col("eintritt", "MIEINTRITTZORV", OnlyV),
        col("eintrdsb", "MIEINTRITTDSB"),
        col("eintrzorv", "MIEINTRITTZORV"),
        {"titel", Op::TrimOrEmpty, "MITITEL"},
        col("markiert", "MIXAusw"),
        col("austritt", "MIAustritt", OnlyM),
        fixed("austritt", empty, OnlyV),
        col("bankeinzug", "MIBank", OnlyM),
        fixed("bankeinzug", Value(false), OnlyV),
        col("kontonr", "MIBankKTO", OnlyM),
        fixed("kontonr", Value(" "), OnlyV),
        col("blz", "MIBankBLZ", OnlyM),
        fixed("blz", Value(" "), OnlyV),
        col("beitragid", "MIBEITRAGSKZ", OnlyM),
        fixed("beitragid", Value(0), OnlyV),
        col("einzdat", "MIBeitragJan", OnlyM),
        fixed("einzdat", empty, OnlyV),
        fixed("einzdat1", empty),
        fixed("einzdat2", empty),
        fixed("einzdat3", empty),
        fixed("einzdat4", empty),
        fixed("einzdat5", empty),
        col("bankinh", "MiBankInhaber", OnlyM),
        fixed("bankinh", Value(" "), OnlyV),
        col("zahler", "MIZahler", OnlyM),
        fixed("zahler", Value(0), OnlyV),
        {"gebort", Op::TrimOrEmpty, "MIGEBORT"},
        fixed("status", Value(1)),
        {"anrede", Op::Anrede, "MIGESCHLECHT"},
    };
}

// Built on the first call and kept until the program ends, so pointers to its rules stay valid.
// transferRows resolves the rules against the table definition and the source columns, and stops
// at the first name it can't find. `user`, `ben`, `plz` and `beitrag` have no entry because
// ImpDataFromTable handles them before it looks here.
const std::vector<TargetRule>& targetRules() {
    // `mitgl` is the one target whose key differs by kind. An M run skips rows without MIID and so
    // can take in a member whose MIMITGLNR is null; a V run skips exactly those members.
    static const std::vector<TargetRule> rules = {
        {"ak",
         "AKKlasKZ",
         "AKKlasKZ",
         {col("ak", "AKKlasKZ"), col("ake", "AKErsatz"), col("ake1", "AKErsatz1"), col("ake2", "AKErsatz2"),
          col("akbez", "AKKlasBez"), col("akzus", "AKZusatz"), col("akkurz", "AKKurz"),
          col("akgesch", "AKGeschlecht"), col("akog", "AKOben"), col("akug", "AKUnten"), col("akhg", "AKHG"),
          col("akm", "AKFlagM"), col("akw", "AKFlagW"), col("akb", "AKFlagB"), col("akent", "AKKlEnt"),
          fixed("akgrp", Value("0")), fixed("akbogen", Value("0")),
          FieldRule{"akprim", Op::AkPrim, "AKKlasKZ", {}, Both, "AKGeschlecht"}}},
        {"akhg",
         "AKHGID",
         "AKHGID",
         {col("akhg", "AKHGID"), col("akhgbez", "AKHGBEZ"), col("akhgug", "AKUNTEN"),
          col("akhgog", "AKOBEN")}},
        {"as",
         "ASID",
         "ASID",
         {col("as", "ASID"), col("asbez", "ASText"), col("asug", "ASMin"), col("asog", "ASMax")}},
        {"dz",
         "DZDisziplKZ",
         "DZDisziplKZ",
         {col("dz", "DZDisziplKZ"), col("dzbez", "DZDisziplinBez"), col("dzzus", "DZZusatz"),
          col("dzkurz", "DZKurz"), col("dzkenn", "DZKennung"), col("dzeh", "DZEinheit"),
          col("dzpass", "DZPass"), col("dzwk", "DZWK")}},
        {"wkort",
         "VEVereinsNr",
         "VEVereinsNr",
         {col("ve", "VEVereinsNr"), col("bez", "VEBez"), col("str", "VEStr"), col("plzid", "VEPLZID"),
          col("fax", "VEFax"), col("mail", "VEEMail"), col("telefon", "VETelefon")}},
        {"mitglfkt",
         "VFVereinsNr",
         "VFVereinsNr",
         {col("venr", "VFVereinsNr"), col("fkt", "VFFunktionHier"), col("mkqnr", "VFMitglNr"),
          col("orgebene", "VBereich", OnlyM), fixed("orgebene", Value("VE"), OnlyV),
          fixed("aktiv", Value(true))}},
        {"eh",
         "EHNR",
         "EHNR",
         {col("eh", "EHNR"), col("ehbez", "EHName"), FieldRule{"vb", Op::OrText, "EHVerband", Value("ZORV")},
          col("ehjahr", "EHJahre"), col("ehukbez", "EHUrkundeText", OnlyM)}},
        {"la", "LKZ", "LKZ", {col("la", "LKZ"), col("labez", "LAND")}},
        {"li", "LIID", "LIID", {col("li", "LIID"), col("libez", "Liga")}},
        {"lidz", "LIDZID", "LIDZID", {col("lidz", "LIDZID"), col("lidzbez", "LigaDZ"), col("li", "LIID")}},
        {"fkt",
         "VFunktionHier",
         "VFunktionHier",
         {col("fkt", "VFunktionHier"), col("bez", "VFunktion"), col("orgebene", "VBereich", OnlyM),
          fixed("orgebene", Value("VE"), OnlyV)}},
        {"sk", "SKreis", "SKreis", {col("sk", "SKreis"), col("skbez", "SKreisBez"), col("sb", "SBezirk")}},
        {"vb", "Verband", "Verband", {col("vb", "Verband")}},
        {"wa",
         "WID",
         "WID",
         {col("wid", "WID"), col("wart", "WArt"), col("wmun", "WMunition"), col("wmod", "WModell"),
          col("wanschdat", "WErwerbDatum"), col("weigent", "WEigentümer"), col("mid", "MitglID"),
          col("uid", "UID"), col("wherst", "WHerstellerNr"), col("wabgdat", "WAbgabeDatum")}},
        {"ueb",
         "UID",
         "UID",
         {col("uid", "UID"), col("uname1", "UName1"), col("uname2", "UName2"), col("ustr", "UStrasse"),
          col("uplz", "UPLZ"), col("uort", "UOrt"), col("utelefon", "UTelefon")}},
        {"lvve", "VEVereinsNr", "VEVereinsNr", lvveFields()},
        {"ve", "VEVereinsNr", "VEVereinsNr", veFields()},
        {"mitgl", "MIID", "MIMITGLNR", mitglFields()},
        {"mitglwk",
         "MIMITGLNR",
         "MIMITGLNR",
         {col("mkqnr", "MIMITGLNR"), col("passnr", "MIPassNr"), col("freigabe", "MIFreigdat"),
          col("wkpass", "MIPass"), col("klassenent", "MIKlassenentscheid"),
          col("startber", "MIStartberechtigung"), col("passdat", "MIPassAusgestelltAm"),
          col("passguelt", "MIPassGültigBis"), col("passstatus", "MIPassAktuell"),
          col("behindert", "MIBehindertenklasse"), col("akwahl_j", "MIJKlassenentscheid"),
          col("wk_start", "MIWKTeilnahme"), col("wk_start_j", "MIWKTeilnahmeJahr"),
          col("wk_fern", "MIFernWK"), col("a_start_be", "MINatStart"), col("a_start_ak", "MINatStartAK"),
          col("wk_liga", "MILiga"), col("wk_aktiv", "MIPass")}},
        {"mitglve",
         "MTMitglNr",
         "MTMitglNr",
         {col("mkqnr", "MTMitglNr"), col("venr", "MTVereinsNr"), col("eindat", "MTEintritt"),
          col("stve", "MTStammverein"), col("status", "MTAktuell"), col("mibuch", "MTBuch"),
          col("ausdat", "MTAustrittdat")}},
        {"mitgldz",
         "MDMitglNr",
         "MDMitglNr",
         {col("mkqnr", "MDMitglNr"), col("venr", "MDVereinsNr"), col("dz", "MDDisziplinKZ"),
          col("vnameext", "MDExtLVVerein"), col("dzpass", "MDPass"), col("dzwk", "MDWK"),
          col("dzfreigabe", "MDFREI")}},
        {"mitgleh",
         "EHMitglNr",
         "EHMitglNr",
         {col("mkqnr", "EHMitglNr"), col("eh", "EHNR"), FieldRule{"ehjahr", Op::Year, "EHDATUM"}}},
        {"mitglli",
         "MiMitglNr",
         "MiMitglNr",
         {col("mkqnr", "MiMitglNr"), col("venr", "VeVereinsNR"), col("li", "liid"), col("lidz", "lidzid"),
          col("wkjahr", "wkjahr"), col("eintragdat", "EingetragenAm")}},
    };
    return rules;
}

// The comparison is case-sensitive, so targets are passed in lower case as the rules spell them.
// Null means that there is no mapping, which ImpDataFromTable treats as nothing to do and not as
// an error.
const TargetRule* targetRule(const QString& target) {
    for (const TargetRule& r : targetRules())
        if (target == QLatin1String(r.target))
            return &r;
    return nullptr;
}

// Only a null or a text of white space is blank. A number 0 or a date counts as a value, so OrText
// keeps it.
bool blank(const Value& v) {
    return v.isNull() || (v.isText() && v.toText().trimmed().isEmpty());
}

// A field rule bound to the columns of a view.
struct Bound {
    // Borrowed from the table definition, which has to outlive the bound rules.
    const engine::FieldDef* field;
    Op op;
    // -1 means that no source column is bound. Other values come from ViewRows::required and index
    // straight into a row.
    int column = -1;
    int column2 = -1;
    Value constant;
};

// Works on one row without checking indexes: it relies on the columns having been resolved against
// the same view the row comes from.
Value evaluate(const Bound& b, const std::vector<Value>& row) {
    // For OrText `v` is the column and b.constant remains free as the fallback; for a fixed value
    // `v` is already the constant.
    const Value& v = b.column >= 0 ? row[size_t(b.column)] : b.constant;
    switch (b.op) {
    case Op::Col:
    case Op::Const:
        return v;
    // A null stays null here, unlike in TrimOrEmpty, so an unknown sex is not stored as an empty
    // text.
    case Op::Upper:
        return v.isNull() ? v : Value(v.toText().toUpper());
    case Op::TrimOrEmpty:
        return Value(v.isNull() ? QString() : v.toText().trimmed());
    // With the fallback "ZORV" for `vb`, an EHVerband of two spaces gives "ZORV", while " DSB " is
    // kept with its spaces, since only the test trims.
    case Op::OrText:
        return blank(v) ? b.constant : v;
    // " m " is trimmed and raised to "M" and gives "Herr"; "W", an empty text or any other letter
    // gives "Frau".
    case Op::Anrede:
        return Value(v.toText().trimmed().toUpper() == QLatin1String("M") ? QStringLiteral("Herr")
                                                                          : QStringLiteral("Frau"));
    // The parts are joined untrimmed: "10" in AKKlasKZ and "M" in AKGeschlecht give "1000M".
    case Op::AkPrim:
        return Value(v.toText() + QStringLiteral("00") + row[size_t(b.column2)].toText());
    // A date of 3 May 1998 gives 1998 and an empty date gives a null. A value that isn't a date is
    // passed on, so a source column that already holds 1998 works too.
    case Op::Year:
        if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime) {
            const engine::Date d = v.toDate();
            return d.hasValue() ? Value(d.qdate().year()) : Value();
        }
        return v;
    }
    return v;
}

// A source value in the form of its field: numbers also fill text fields (an Access number column
// where the program keeps text).
engine::Result<Value> fieldValue(const engine::FieldDef& f, const Value& v) {
    // The number is turned into text before forField sees it. An integer 4711 for a Char field
    // becomes "4711", with no decimal part.
    if (f.type == engine::FieldType::Char && v.isNumeric())
        return engine::forField(f, Value(v.kind() == Value::Kind::Integer ? QString::number(v.toInt())
                                                                          : QString::number(v.toDouble())));
    return engine::forField(f, v);
}

// Keeps the error number and detail of the failed conversion and wraps only its message, so
// callers can still tell the kind of error while the user sees which field and table it concerns.
EngineError valueError(const QString& target, const engine::FieldDef& f, const EngineError& e) {
    return EngineError{e.number,
                       QStringLiteral("Der Wert für das Feld %1 der Tabelle %2 passt nicht: %3")
                           .arg(f.name.toUpper(), target.toUpper(), e.message),
                       e.detail};
}

} // namespace

// Works only because rows() fills `index` with lower-case names; a name stored there in mixed case
// would never be found.
int ViewRows::column(const QString& name) const {
    return index.value(name.toLower(), -1);
}

// Turns the -1 of column() into an error, so callers may use the result as an index without a
// further test.
engine::Result<int> ViewRows::required(const QString& name) const {
    const int i = column(name);
    if (i < 0)
        return EngineError{
            engine::ErrNotFound,
            QStringLiteral("Die Spalte %1 fehlt in der Tabelle %2 der Import-Datenbank.").arg(name, table),
            table};
    return i;
}

Run::Run(engine::Database& db, Kind kind, int bid) : db_(db), kind_(kind), bid_(bid) {}

// Takes the connection over. A second one under the same name replaces the first, and pointers
// handed out for that name then refer to the new connection.
void Run::addConnection(const QString& dsn, platform::OdbcConnection connection) {
    connections_[dsn] = std::move(connection);
}

// The pointer is borrowed. Entries of a std::map don't move, so it stays valid when connections
// for other sources are added.
platform::OdbcConnection* Run::connection(const QString& dsn) {
    const auto it = connections_.find(dsn);
    return it == connections_.end() ? nullptr : &it->second;
}

// With two views for one target the first added wins. The pointer leads into a vector, so a later
// addView may invalidate it; it should not be kept across that call.
const View* Run::view(const QString& target) const {
    for (const View& v : views_)
        if (v.target == target)
            return &v;
    return nullptr;
}

// Looks by target first, then by source and table, and queries the source only when both miss. The
// returned pointer is borrowed from the maps and lives as long as the Run. A failed read stores
// nothing, so the next call for the target tries again.
engine::Result<const ViewRows*> Run::rows(const QString& target) {
    if (auto it = read_.find(target); it != read_.end())
        return it->second.get();
    const View* v = view(target);
    if (!v)
        return EngineError{
            engine::ErrNotFound, QStringLiteral("Die Ansicht r%1 ist nicht angelegt.").arg(target), {}};
    // The tab keeps the two parts apart, and the lower-case table name lets "Mitglieder" and
    // "MITGLIEDER" of one source share an entry.
    const QString tableKey = v->source + u'\t' + v->table.toLower();
    if (auto it = readTables_.find(tableKey); it != readTables_.end()) {
        read_[target] = it->second;
        return it->second.get();
    }
    platform::OdbcConnection* c = connection(v->source);
    if (!c)
        return EngineError{engine::ErrGeneric,
                           QStringLiteral("Die ODBC-Datenquelle \"%1\" ist nicht verbunden.").arg(v->source),
                           {}};
    // A table name can't be bound as a parameter and has to stand in the SQL text, so the
    // connection quotes it by the rules of its own driver.
    auto table = c->quoteIdentifier(v->table);
    if (!table)
        return EngineError{engine::ErrGeneric, table.error().message, v->table};
    auto result = c->query(QStringLiteral("SELECT * FROM %1").arg(*table));
    if (!result)
        return EngineError{engine::ErrGeneric, result.error().message, result.error().diagnostics};
    auto out = std::make_shared<ViewRows>();
    out->table = v->table;
    for (const platform::OdbcColumn& column : result->columns) {
        // The position is the column count before the append, so the first column gets 0. If two
        // names differ only in case, the later one takes over the entry.
        out->index.insert(column.name.toLower(), int(out->columns.size()));
        out->columns << column.name;
    }
    out->rows.reserve(result->rows.size());
    for (auto& row : result->rows) {
        std::vector<Value> values;
        values.reserve(row.size());
        for (const QVariant& x : row)
            values.push_back(Value::fromVariant(x));
        out->rows.push_back(std::move(values));
        // Frees the source values row by row, so a large table is not held twice in full while it
        // is converted.
        row.clear();
    }
    // Taken before `out` is moved into the second map, because the move leaves `out` empty.
    const ViewRows* held = out.get();
    read_[target] = out;
    readTables_[tableKey] = std::move(out);
    return held;
}

// Entry point for one target. Most targets read their view and go through the general mapping;
// `user` and `ben` have their own methods because they write to the main schema, not to the area.
Status Run::ImpDataFromTable(const QString& target) {
    // The postcodes are made from the members, the dues rates by their completion step.
    if (target == QLatin1String("plz"))
        return transferPlz();
    if (target == QLatin1String("beitrag"))
        return {};
    // Reading comes before the search for a mapping, so a source table that can't be read is
    // reported even for a target that takes nothing from it.
    auto rows = this->rows(target);
    if (!rows)
        return rows.status();
    if (target == QLatin1String("user"))
        return transferUser(**rows);
    if (target == QLatin1String("ben"))
        return transferBen(**rows);
    if (!targetRule(target))
        return {}; // a target without a mapping reads its view and takes nothing
    return transferRows(target, **rows);
}

// Resolves the rules to fields and column positions once, prepares one INSERT and then runs it for
// each row. The target must have a rule, since the lookup is dereferenced untested;
// ImpDataFromTable makes sure of that. An error leaves the rows inserted so far in place, so
// undoing them is up to the caller's transaction.
Status Run::transferRows(const QString& target, const ViewRows& rows) {
    const TargetRule& rule = *targetRule(target);
    auto def = db_.tableDef(engine::kAreaSchema, target);
    if (!def)
        return def.status();
    auto key = rows.required(QLatin1String(kind_ == Kind::M ? rule.keyM : rule.keyV));
    if (!key)
        return key.status();
    const int want = kind_ == Kind::M ? OnlyM : OnlyV;
    std::vector<Bound> bound;
    QStringList names, marks;
    for (const FieldRule& f : rule.fields) {
        // Rules of the other kind are dropped before their columns are looked up. That is why a V
        // source may lack columns such as MIBankKTO.
        if (!(f.kinds & want))
            continue;
        // The names are UTF-8 literals, some with letters outside ASCII such as "straße", so they
        // need fromUtf8 and not a Latin-1 conversion.
        const engine::FieldDef* field = def->field(QString::fromUtf8(f.field));
        if (!field)
            return EngineError{engine::ErrNotFound,
                               QStringLiteral("Das Feld %1 fehlt in der Tabelle %2.")
                                   .arg(QString::fromUtf8(f.field), target),
                               target};
        // The constant is copied even when a column follows, because OrText needs both.
        Bound b{field, f.op, -1, -1, f.constant};
        if (f.column) {
            auto c = rows.required(QString::fromUtf8(f.column));
            if (!c)
                return c.status();
            b.column = *c;
        }
        if (f.column2) {
            auto c = rows.required(QString::fromUtf8(f.column2));
            if (!c)
                return c.status();
            b.column2 = *c;
        }
        // `bound`, `names` and `marks` grow together: entry i belongs to parameter i + 1. A step
        // that adds to only one of them would shift values into the wrong fields.
        bound.push_back(b);
        names << engine::quoteIdent(field->name);
        marks << QStringLiteral("?");
    }
    auto insert = db_.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(engine::qualified(engine::kAreaSchema, target), names.join(u','), marks.join(u',')));
    if (!insert)
        return insert.status();
    const bool members = target == QLatin1String("mitgl");
    // One slot for each source row, including rows skipped later, so memberKey can use the source
    // row's index directly. The assignment also clears the numbers of an earlier transfer.
    if (members)
        memberMids_.assign(rows.rows.size(), 0);
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const std::vector<Value>& row = rows.rows[r];
        // The row gives no record, and for `mitgl` its slot stays 0.
        if (row[size_t(*key)].isNull())
            continue;
        for (size_t i = 0; i < bound.size(); ++i) {
            auto v = fieldValue(*bound[i].field, evaluate(bound[i], row));
            if (!v)
                return valueError(target, *bound[i].field, v.error());
            if (Status s = insert->bind(int(i) + 1, *v); !s)
                return s;
        }
        if (Status s = insert->run(); !s)
            return s;
        insert->rewind();
        // SQLite reports the latest insert on the connection, so the number has to be fetched
        // before another statement inserts a row.
        if (members)
            memberMids_[r] = sqlite3_last_insert_rowid(db_.handle());
    }
    return {};
}

Status Run::transferUser(const ViewRows& rows) {
    auto year = rows.required(QStringLiteral("wkjahr"));
    if (!year)
        return year.status();
    // The column was checked first, so a source without `wkjahr` fails even when it has no rows.
    // With the column but no rows, the year stays unset and the user record unchanged.
    if (rows.rows.empty())
        return {};
    // Only the first row counts. Its value is kept as a number for wkjahr() and written as it came
    // to the user record of this area.
    const Value v = rows.rows.front()[size_t(*year)];
    wkjahr_ = int(v.toInt());
    return db_.exec(QStringLiteral("UPDATE %1 SET o_wkjahr = ? WHERE o_bid = ?")
                        .arg(engine::qualified(engine::kMainSchema, QStringLiteral("user"))),
                    {v, Value(bid_)});
}

// Adds users but never changes one: a name that exists keeps its record and its password. The
// three columns are checked before the table is touched, and a row without a USERID is skipped.
Status Run::transferBen(const ViewRows& rows) {
    auto key = rows.required(QStringLiteral("USERID"));
    auto name = rows.required(QStringLiteral("USERNAME"));
    auto password = rows.required(QStringLiteral("PASSWORT"));
    for (const auto* r : {&key, &name, &password})
        if (!*r)
            return r->status();
    if (Status s = frame::ben_rows::ensure(db_); !s)
        return s;
    // Names the area has already (its default user among them) are not taken again.
    QSet<QString> known;
    auto existing = db_.query(QStringLiteral("SELECT b_name FROM main.ben WHERE o_bid = ?"), {Value(bid_)});
    if (!existing)
        return existing.status();
    for (const engine::Row& r : *existing)
        known.insert(r[0].toText().trimmed());
    const engine::FieldDef* nameField = frame::ben_table().field(QStringLiteral("b_name"));
    for (const auto& row : rows.rows) {
        if (row[size_t(*key)].isNull())
            continue;
        // The name goes through forField first, so the comparison with the known names uses the
        // form that will be stored.
        auto user = engine::forField(*nameField, Value(row[size_t(*name)].toText().trimmed()));
        if (!user)
            return valueError(QStringLiteral("ben"), *nameField, user.error());
        const QString b_name = user->toText();
        if (b_name.isEmpty() || known.contains(b_name))
            continue;
        // Makes a repeat within the source count as known too: of two rows named "anna" the first
        // is taken. The set is case-sensitive, so "Anna" would be a separate user.
        known.insert(b_name);
        // The login is bound to the open area; the password is kept only as its salted hash.
        const QString typed = row[size_t(*password)].toText().trimmed();
        const QString stored = typed.isEmpty() ? QString() : frame::password::hash(typed);
        if (Status s =
                db_.exec(QStringLiteral("INSERT INTO main.ben (o_bid, b_name, b_kwort) VALUES (?, ?, ?)"),
                         {Value(bid_), Value(b_name), Value(stored)});
            !s)
            return s;
    }
    return {};
}

// Derives the postcodes from the rows of `mitgl`, which rows() returns from its store if that view
// was read before. It needs the source rows only, not the members already transferred.
Status Run::transferPlz() {
    auto members = rows(QStringLiteral("mitgl"));
    if (!members)
        return members.status();
    const ViewRows& m = **members;
    auto land = m.required(QStringLiteral("miland"));
    auto plz = m.required(QStringLiteral("miplz"));
    auto ort = m.required(QStringLiteral("miort"));
    for (const auto* r : {&land, &plz, &ort})
        if (!*r)
            return r->status();
    std::vector<std::tuple<QString, QString, QString>> triples;
    for (const auto& row : m.rows) {
        const Value& l = row[size_t(*land)];
        const Value& p = row[size_t(*plz)];
        const Value& o = row[size_t(*ort)];
        // The country must hold text, while postcode and town only have to be non-null.
        if (blank(l) || p.isNull() || o.isNull())
            continue;
        triples.emplace_back(l.toText().trimmed(), p.toText().trimmed(), o.toText().trimmed());
    }
    // std::unique removes only neighbours, so the sort must come first. Two members in "D",
    // "80331", "München" then leave one row, and since the parts were trimmed, "80331 " counts as
    // the same postcode.
    std::sort(triples.begin(), triples.end());
    triples.erase(std::unique(triples.begin(), triples.end()), triples.end());
    auto def = db_.tableDef(engine::kAreaSchema, QStringLiteral("plz"));
    if (!def)
        return def.status();
    auto insert = db_.prepare(QStringLiteral("INSERT INTO area.plz (plz, plzort, la) VALUES (?, ?, ?)"));
    if (!insert)
        return insert.status();
    for (const auto& [l, p, o] : triples) {
        // The order must match the column list of the INSERT (plz, plzort, la); it differs from
        // the order in the triple, which begins with the country.
        const std::vector<std::pair<const char*, QString>> values = {{"plz", p}, {"plzort", o}, {"la", l}};
        for (size_t i = 0; i < values.size(); ++i) {
            const engine::FieldDef& f = *def->field(QString::fromLatin1(values[i].first));
            auto v = engine::forField(f, Value(values[i].second));
            if (!v)
                return valueError(QStringLiteral("plz"), f, v.error());
            if (Status s = insert->bind(int(i) + 1, *v); !s)
                return s;
        }
        if (Status s = insert->run(); !s)
            return s;
        insert->rewind();
    }
    return {};
}

// Meaningful only after `mitgl` has been transferred, since that fills memberMids_; before that
// every row gives an empty key. numberColumn is used unchecked and has to be a valid position in
// `members`.
QString Run::memberKey(const ViewRows& members, size_t row, int numberColumn) const {
    // A source row that gave no member (its row key was null) gives no member rows either.
    const int64_t mid = row < memberMids_.size() ? memberMids_[row] : 0;
    if (mid <= 0)
        return {};
    const Value& number = members.rows[row][size_t(numberColumn)];
    // A null number on a row whose member got the internal number 17 gives "UB-17"; a source
    // number " 4711 " gives "4711".
    return number.isNull() ? QStringLiteral("UB-%1").arg(mid) : number.toText().trimmed();
}

} // namespace exchange::legacy
