#include "lists/list_queries.h"

#include "datastore/area_schema.h"
#include "engine/Sql.h"
#include "lists/sort_fields.h"

#include <QHash>

namespace lists {

namespace {

using engine::FieldDef;
using engine::FieldType;
using engine::Value;

// A piece of SQL with the values its "?" marks take, in order.
struct Frag {
    QString sql;
    std::vector<Value> params;
    Frag() = default;
    Frag(QString s, std::vector<Value> p = {}) : sql(std::move(s)), params(std::move(p)) {}
    Frag& operator+=(const Frag& o) {
        sql += o.sql;
        params.insert(params.end(), o.params.begin(), o.params.end());
        return *this;
    }
    friend Frag operator+(Frag a, const Frag& b) { return a += b; }
};

Frag sqlText(const QString& literal) {
    QString s = literal;
    s.replace(u'\'', QStringLiteral("''"));
    return Frag(u'\'' + s + u'\'');
}

// A label: literal text and {kind:name} pieces. Kinds: col (the value as it is), pad (text at its
// full field width), trim (a number without blanks), n10 (a number right-aligned in ten places),
// month and wday (the German month and weekday names of a date).
struct LabelRule {
    const char* codes; // "|"-separated, compared ignoring case; "*" any other code
    const char* label;
};

struct Spec {
    const char* name;  // the builder's name without "m_" / "m_g_"
    const char* from;  // source and joins
    const char* fixed; // fixed row condition, or nullptr
    const char* columns;
    const char* groupedColumns; // nullptr: the columns with GroupField before rptCaption
    const char* others;         // "column=table" (or "=table.column") where a name is not mitgl's
    const char* defaultOrder;   // plain builder without sort fields
    const char* groupedLastKey; // grouped builder: a last key, always ascending
    bool plainNeedsMitgl;       // user condition only when the filter table is mitgl
    bool groupedNeedsMitgl;
    const char* caption;
    const char* groupedCaption;
    std::vector<LabelRule> labels;
};

#define MEMBER_STATUS " LEFT JOIN \"status\" ON \"mitgl\".\"status\" = \"status\".\"status\""
#define MEMBER_PHONES                                                                                        \
    " LEFT JOIN \"mitgltel\" ON \"mitgl\".\"mkqnr\" = \"mitgltel\".\"mkqnr\""                                \
    " LEFT JOIN \"telbez\" ON \"mitgltel\".\"telbez_id\" = \"telbez\".\"id\""
#define OFFICES                                                                                              \
    "\"mitgl\" JOIN \"mitglfkt\" ON \"mitgl\".\"mkqnr\" = \"mitglfkt\".\"mkqnr\""                            \
    " JOIN \"lvve\" ON \"mitglfkt\".\"venr\" = \"lvve\".\"venr\""                                            \
    " JOIN \"fkt\" ON \"mitglfkt\".\"fkt\" = \"fkt\".\"fkt\""
#define OFFICE_OTHERS                                                                                        \
    "venr=mitglfkt bez=fkt orgebene=fkt kurzbez1=lvve kurzbez2=lvve sb=lvve sk=lvve "                        \
    "tel_email=mitgltel vermerk=mitgltel bezeichn=telbez"
#define COMPETITION_OTHERS                                                                                   \
    "passnr=mitglwk freigabe=mitglwk wkpass=mitglwk klassenent=mitglwk startber=mitglwk "                    \
    "passguelt=mitglwk behindert=mitglwk wk_fern=mitglwk wk_start=mitglwk a_start_be=mitglwk "               \
    "a_start_ak=mitglwk wk_liga=mitglwk wk_aktiv=mitglwk wahlak=mitglak hauptak=mitglak "                    \
    "kurzbez1=lvve kurzbez2=lvve sb=lvve sk=lvve"
#define AGE_LABEL "{n10:alter} - Jahr"
#define CLUB_LABEL "{pad:venr} {pad:lvve.kurzbez1} {pad:lvve.kurzbez2}"

const std::vector<Spec>& specs() {
    // The office lists' labels ("alter" is offered by the birthday list only).
    const std::vector<LabelRule> officeLabels = {{"lvve.sb", "Bezirk - {trim:lvve.sb}"},
                                                 {"lvve.sk", "Kreis - {trim:lvve.sk}"},
                                                 {"mitglfkt.fkt", "{trim:mitglfkt.fkt} - {pad:fkt.bez}"},
                                                 {"alter", AGE_LABEL},
                                                 {"migebmo", "tt.{n10:MiGebMo}.jjjj"},
                                                 {"migebday", "{n10:MiGebDay}.mm.jjjj"},
                                                 {"*", "{col:*}"}};
    static const std::vector<Spec> all = {
        {"kurzliste",
         "\"mitgl\"" MEMBER_STATUS,
         nullptr,
         "fname vname nation geboren alter eintritt geschl MiGebMo MiGebDay mkqnr straße plz ort statusbez "
         "rptCaption",
         "fname vname nation geboren alter eintritt MiGebMo MiGebDay geschl plz ort straße mkqnr statusbez "
         "GroupField rptCaption",
         "statusbez=status status=status.statusbez",
         nullptr,
         nullptr,
         true,
         true,
         "Kurzliste",
         "Kurzliste",
         {{"geboren|alter", AGE_LABEL},
          {"migebmo", "{month:geboren}"},
          {"migebday", "{n10:MiGebDay} - {wday:geboren}"},
          {"*", "{col:*}"}}},
        {"adrliste",
         "\"mitgl\"" MEMBER_STATUS,
         nullptr,
         "anrede titel fname vname zusatz1 zusatz2 straße land plz ort geboren geschlecht statusbez "
         "rptCaption",
         "anrede titel fname vname zusatz1 zusatz2 straße land plz ort statusbez GroupField rptCaption",
         "statusbez=status status=status.statusbez",
         nullptr,
         nullptr,
         true,
         true,
         "Adressliste",
         "Adressliste",
         {{"plz", "{pad:plz} {pad:ort}"}, {"*", "{col:*}"}}},
        {"telefonliste",
         "\"mitgl\"" MEMBER_PHONES MEMBER_STATUS,
         nullptr,
         "mid titel vname fname zusatz1 zusatz2 straße land plz ort geschlecht nation geboren alter MiGebDay "
         "tel_email bezeichn vermerk MiGebMo statusbez rptCaption",
         nullptr,
         "statusbez=status status=status.statusbez tel_email=mitgltel vermerk=mitgltel bezeichn=telbez",
         "mid",
         "mid",
         true,
         true,
         "Kurzliste",
         "Kurzliste",
         {{"plz", "{pad:plz} {pad:ort}"}, {"geboren", AGE_LABEL}, {"*", "{col:*}"}}},
        {"funktionen", OFFICES, "\"mitglfkt\".\"aktiv\" <> 0",
         "fname vname nation geboren alter eintritt geschl MiGebMo straße land plz ort titel zusatz1 zusatz2 "
         "MiGebDay venr bez orgebene kurzbez1 kurzbez2 sb sk rptCaption",
         nullptr, OFFICE_OTHERS, "lvve.sb lvve.sk mitglfkt.venr mitglfkt.fkt", nullptr, false, false,
         "Kurzliste", "Kurzliste", officeLabels},
        {"funktionen_tel", OFFICES MEMBER_PHONES, "\"mitglfkt\".\"aktiv\" <> 0",
         "fname vname nation geboren alter eintritt geschl MiGebMo straße land plz ort titel zusatz1 zusatz2 "
         "MiGebDay tel_email bezeichn vermerk mid venr bez orgebene kurzbez1 kurzbez2 sb sk rptCaption",
         "fname vname nation geboren alter eintritt geschl MiGebMo straße land plz ort titel zusatz1 zusatz2 "
         "mid "
         "MiGebDay tel_email bezeichn vermerk venr bez orgebene kurzbez1 kurzbez2 sb sk GroupField "
         "rptCaption",
         OFFICE_OTHERS, "lvve.sb lvve.sk mitglfkt.venr mitglfkt.fkt", nullptr, false, false, "Kurzliste",
         "Kurzliste", officeLabels},
        {"ligen",
         "\"mitgl\" JOIN \"mitglli\" ON \"mitgl\".\"mkqnr\" = \"mitglli\".\"mkqnr\""
         " JOIN \"lvve\" ON \"mitglli\".\"venr\" = \"lvve\".\"venr\""
         " JOIN \"lidz\" ON \"mitglli\".\"lidz\" = \"lidz\".\"lidz\""
         " JOIN \"li\" ON \"lidz\".\"li\" = \"li\".\"li\"",
         nullptr,
         "fname vname nation geboren geschl anrede titel zusatz1 zusatz2 straße land plz ort li lidz lidzbez "
         "libez venr kurzbez1 kurzbez2 rptCaption",
         nullptr,
         "li=mitglli lidz=mitglli lidzbez=lidz libez=li venr=lvve kurzbez1=lvve kurzbez2=lvve",
         nullptr,
         nullptr,
         false,
         false,
         "Kurzliste",
         "Ligaschützen",
         {{"mitglli.li", "{trim:mitglli.li} {pad:li.libez}"},
          {"mitglli.lidz", "{trim:mitglli.lidz} {pad:lidz.lidzbez}"},
          {"mitglli.venr", "{pad:mitglli.venr} {pad:lvve.kurzbez1} {pad:lvve.kurzbez2}"},
          {"*", "{col:*}"}}},
        {"ehrungen",
         "\"mitgl\" JOIN \"mitgleh\" ON \"mitgl\".\"mkqnr\" = \"mitgleh\".\"mkqnr\""
         " JOIN \"eh\" ON \"mitgleh\".\"eh\" = \"eh\".\"eh\"",
         nullptr,
         "mid anrede fname vname zusatz1 zusatz2 straße land plz ort nation geboren geschl ehjahr eh ehbez "
         "vb "
         "rptCaption",
         nullptr,
         "ehjahr=mitgleh eh=eh ehbez=eh vb=eh",
         nullptr,
         nullptr,
         false,
         false,
         "Kurzliste",
         "Kurzliste",
         {{"mitgleh.eh", "{trim:mitgleh.eh} {pad:eh.ehbez}"}, {"*", "{col:*}"}}},
        {"mitgliedschaften",
         "\"mitglve\" JOIN \"mitgl\" ON \"mitglve\".\"mkqnr\" = \"mitgl\".\"mkqnr\""
         " JOIN \"lvve\" ON \"mitglve\".\"venr\" = \"lvve\".\"venr\"",
         nullptr,
         "mid anrede fname vname zusatz1 zusatz2 straße land plz ort nation geboren geschl eindat ausdat "
         "status "
         "stve venr kurzbez1 kurzbez2 sb sk rptCaption",
         nullptr,
         "eindat=mitglve ausdat=mitglve status=mitglve stve=mitglve venr=mitglve kurzbez1=lvve kurzbez2=lvve "
         "sb=lvve sk=lvve",
         nullptr,
         nullptr,
         false,
         false,
         "Kurzliste",
         "Kurzliste",
         {{"mitglve.venr", CLUB_LABEL}, {"*", "{col:*}"}}},
        {"wettkampf",
         "\"mitgl\" JOIN \"mitglwk\" ON \"mitgl\".\"mkqnr\" = \"mitglwk\".\"mkqnr\""
         " JOIN \"mitglak\" ON \"mitglwk\".\"mkqnr\" = \"mitglak\".\"mkqnr\""
         " JOIN \"mitglve\" ON \"mitglwk\".\"mkqnr\" = \"mitglve\".\"mkqnr\""
         " JOIN \"lvve\" ON \"mitglve\".\"venr\" = \"lvve\".\"venr\""
         " JOIN \"ak\" ON \"mitglak\".\"akprim\" = \"ak\".\"akprim\"",
         "\"mitglak\".\"wahlak\" <> 0",
         "mid anrede fname vname zusatz1 zusatz2 straße land plz ort nation geboren geschl alter AK passnr "
         "freigabe wkpass klassenent startber passguelt behindert wahlak wk_fern wk_start a_start_be "
         "a_start_ak "
         "wk_liga wk_aktiv akbez venr kurzbez1 kurzbez2 sk sb rptCaption",
         "mid anrede fname vname zusatz1 zusatz2 straße land plz ort nation geboren geschl alter AK passnr "
         "freigabe wkpass klassenent startber passguelt behindert wahlak hauptak wk_fern wk_start a_start_be "
         "a_start_ak wk_liga wk_aktiv akbez venr kurzbez1 kurzbez2 sk sb GroupField rptCaption",
         COMPETITION_OTHERS " akbez=ak venr=mitglve",
         nullptr,
         nullptr,
         false,
         false,
         "Kurzliste",
         "Kurzliste",
         {{"sb", "Bezirk - {trim:sb}"},
          {"sk", "Kreis - {trim:sk}"},
          {"mitglve.venr", CLUB_LABEL},
          {"*", "{col:*}"}}},
        {"startberechtigung",
         "\"mitgl\" JOIN \"mitglwk\" ON \"mitgl\".\"mkqnr\" = \"mitglwk\".\"mkqnr\""
         " JOIN \"mitglak\" ON \"mitglwk\".\"mkqnr\" = \"mitglak\".\"mkqnr\""
         " JOIN \"mitgldz\" ON \"mitglak\".\"mkqnr\" = \"mitgldz\".\"mkqnr\""
         " JOIN \"lvve\" ON \"lvve\".\"venr\" = \"mitgldz\".\"venr\""
         " JOIN \"dz\" ON \"mitgldz\".\"dz\" = \"dz\".\"dz\"",
         "\"mitglak\".\"wahlak\" <> 0",
         "mid anrede fname vname zusatz1 zusatz2 straße land plz ort nation geboren geschl alter AK passnr "
         "freigabe wkpass klassenent startber passguelt behindert wahlak hauptak wk_fern wk_start a_start_be "
         "a_start_ak wk_liga wk_aktiv kurzbez1 kurzbez2 sk sb venr dzbez dz dzfreigabe rptCaption",
         nullptr,
         COMPETITION_OTHERS " venr=mitgldz dz=mitgldz dzfreigabe=mitgldz dzbez=dz",
         nullptr,
         nullptr,
         false,
         false,
         "Kurzliste",
         "Kurzliste",
         {{"sb", "Bezirk - {trim:sb}"},
          {"sk", "Kreis - {trim:sk}"},
          {"mitgldz.dz", "{pad:mitgldz.dz} {pad:dz.dzbez}"},
          {"*", "{col:*}"}}},
        {"mitgliedseit",
         "\"mitgl\"",
         nullptr,
         "fname vname nation geboren alter JahreVE JahreDSB JahreZORV geschl eintritt rptCaption",
         nullptr,
         "",
         nullptr,
         nullptr,
         false,
         true,
         "Kurzliste",
         "Kurzliste",
         {{"JahreVE", "{trim:JahreVE} - Jahre"},
          {"JahreDSB", "{trim:JahreDSB} - Jahre"},
          {"JahreZORV", "{trim:JahreZORV} - Jahre"},
          {"*", "{col:*}"}}},
    };
    return all;
}

struct Choice {
    const char* pool;
    const char* type;
    const char* builder;
    const char* exportBuilder; // nullptr: the same
    const char* layout;
};

const Choice kChoices[] = {
    {"Mitglieder", "Kurzliste", "kurzliste", nullptr, "kurz_liste"},
    {"Mitglieder", "Adressliste", "adrliste", nullptr, "adr_liste"},
    {"Mitglieder", "Geburtstagsliste", "kurzliste", nullptr, "kurz_liste"},
    {"Mitglieder", "Telefonliste", "telefonliste", nullptr, "tel_liste"},
    {"Funktionsträger", "Kurzliste", "funktionen", nullptr, "kurz_liste_fkt"},
    {"Funktionsträger", "Adressliste", "funktionen", nullptr, "adr_liste_fkt"},
    {"Funktionsträger", "Geburtstagsliste", "funktionen", nullptr, "kurz_gebliste_fkt"},
    {"Funktionsträger", "Telefonliste", "funktionen_tel", "funktionen", "tel_liste_fkt"},
    {"Ligaschützen", "Kurzliste", "ligen", nullptr, "kurz_liste_li"},
    {"Mitgliederehrungen", "Kurzliste", "ehrungen", nullptr, "kurz_liste_eh"},
    {"Mitgliedschaften", "Kurzliste", "mitgliedschaften", nullptr, "kurz_liste_ms"},
    {"Wettkampfdaten", "Kurzliste", "wettkampf", nullptr, "kurz_liste_wk"},
    {"Startberechtigungen", "Kurzliste", "startberechtigung", nullptr, "kurz_liste_dz"},
    {"Mitgliedsjahre", "Kurzliste", "mitgliedseit", nullptr, "kurz_liste_ja"},
};

struct Resolved {
    Frag expr;
    FieldDef def;
};

QString blanks(int n) {
    return QString(n, u' ');
}

class Builder {
public:
    Builder(const Spec& spec, const ListChoices& c) : spec_(spec), c_(c) {
        for (const QString& pair : QString::fromUtf8(spec.others).split(u' ', Qt::SkipEmptyParts)) {
            const QStringList kv = pair.split(u'=');
            others_.insert(kv[0].toLower(), kv[1]);
        }
    }

    engine::Result<Resolved> resolve(const QString& name) const {
        const QString n = name.trimmed().toLower();
        const Frag year(QStringLiteral("?"), {Value(c_.currentYear)});
        auto yearsSince = [&](const char* field) {
            return Frag(QStringLiteral("(")) + year +
                   Frag(QStringLiteral(" - zyear(\"mitgl\".\"%1\"))").arg(QLatin1String(field)));
        };
        if (n == u"alter")
            return Resolved{yearsSince("geboren"), engine::I(n)};
        if (n == u"migebmo")
            return Resolved{Frag(QStringLiteral("zmonth(\"mitgl\".\"geboren\")")), engine::I(n)};
        if (n == u"migebday")
            return Resolved{Frag(QStringLiteral("zday(\"mitgl\".\"geboren\")")), engine::I(n)};
        if (n == u"geschl")
            return Resolved{Frag(QStringLiteral("vupper(\"mitgl\".\"geschlecht\")")), engine::C(n, 1)};
        if (n == u"jahreve")
            return Resolved{yearsSince("eintritt"), engine::I(n)};
        if (n == u"jahredsb")
            return Resolved{yearsSince("eintrdsb"), engine::I(n)};
        if (n == u"jahrezorv")
            return Resolved{yearsSince("eintrzorv"), engine::I(n)};
        if (n == u"ak")
            return Resolved{Frag(QStringLiteral("substr(\"mitglak\".\"akprim\", 1, 2)")), engine::C(n, 2)};
        QString table = QStringLiteral("mitgl");
        QString column = n;
        if (n.contains(u'.')) {
            table = n.section(u'.', 0, 0);
            column = n.section(u'.', 1);
        } else if (others_.contains(n)) {
            const QString o = others_.value(n);
            table = o.section(u'.', 0, 0);
            if (o.contains(u'.'))
                column = o.section(u'.', 1);
        }
        const engine::TableDef* def = datastore::area_table(table);
        const FieldDef* f = def ? def->field(column) : nullptr;
        if (!f || !QString::fromUtf8(spec_.from).contains(engine::quoteIdent(table)))
            return engine::EngineError{
                engine::ErrNotFound,
                QStringLiteral("Das Feld %1 ist in dieser Liste nicht vorhanden.").arg(name), name};
        return Resolved{Frag(engine::quoteIdent(table) + u'.' + engine::quoteIdent(f->name)), *f};
    }

    engine::Result<Frag> label(const QString& code) const {
        const LabelRule* rule = nullptr;
        for (const LabelRule& r : spec_.labels) {
            const QStringList codes = QString::fromUtf8(r.codes).split(u'|');
            if (!rule &&
                (codes.contains(code.trimmed(), Qt::CaseInsensitive) || codes.contains(QStringLiteral("*"))))
                rule = &r;
        }
        if (!rule)
            return engine::EngineError{
                engine::ErrNotFound,
                QStringLiteral("Das Sortierfeld %1 ist für diese Liste nicht vorgesehen.").arg(code), code};
        Frag out;
        const QString text = QString::fromUtf8(rule->label);
        int i = 0;
        bool first = true;
        auto append = [&](const Frag& f) {
            if (!first)
                out += Frag(QStringLiteral(" || "));
            out += f;
            first = false;
        };
        while (i < text.size()) {
            const int open = text.indexOf(u'{', i);
            if (open != i) {
                append(sqlText(text.mid(i, open < 0 ? -1 : open - i)));
                if (open < 0)
                    break;
            }
            const int close = text.indexOf(u'}', open);
            const QString kind = text.mid(open + 1, close - open - 1).section(u':', 0, 0);
            QString name = text.mid(open + 1, close - open - 1).section(u':', 1);
            if (name == u"*")
                name = code;
            auto r = resolve(name);
            if (!r)
                return r.error();
            append(piece(kind, *r));
            i = close + 1;
        }
        return out;
    }

    engine::Result<Frag> orderKey(const QString& code, bool descending) const {
        auto r = resolve(code);
        if (!r)
            return r.error();
        Frag k = r->expr;
        if (r->def.type == FieldType::Char || r->def.type == FieldType::Memo)
            k += Frag(QStringLiteral(" COLLATE UNIQWT"));
        if (descending)
            k += Frag(QStringLiteral(" DESC"));
        return k;
    }

private:
    static Frag piece(const QString& kind, const Resolved& r) {
        const Frag& e = r.expr;
        auto nullOr = [&](const Frag& value) {
            return Frag(QStringLiteral("CASE WHEN ")) + e + Frag(QStringLiteral(" IS NULL THEN NULL ELSE ")) +
                   value + Frag(QStringLiteral(" END"));
        };
        if (kind == u"pad")
            return Frag(QStringLiteral("substr(")) + e +
                   Frag(QStringLiteral(" || '%1', 1, %2)").arg(blanks(r.def.width)).arg(r.def.width));
        if (kind == u"trim")
            return r.def.type == FieldType::Char
                       ? Frag(QStringLiteral("trim(")) + e + Frag(QStringLiteral(")"))
                       : Frag(QStringLiteral("CAST(")) + e + Frag(QStringLiteral(" AS TEXT)"));
        if (kind == u"n10")
            return nullOr(Frag(QStringLiteral("printf('%10d', ")) + e + Frag(QStringLiteral(")")));
        if (kind == u"month") {
            QString names = QStringLiteral("CASE zmonth(%1)").arg(e.sql);
            const char* months[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                    "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
            for (int m = 0; m < 12; ++m)
                names += QStringLiteral(" WHEN %1 THEN '%2'").arg(m + 1).arg(QString::fromUtf8(months[m]));
            names += QStringLiteral(" ELSE '' END");
            return nullOr(
                Frag(QStringLiteral("substr(") + names + QStringLiteral(" || '%1', 1, 12)").arg(blanks(12)),
                     e.params));
        }
        if (kind == u"wday") {
            QString names = QStringLiteral("CASE zdow(%1)").arg(e.sql);
            const char* days[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                  "Donnerstag", "Freitag", "Samstag"};
            for (int d = 0; d < 7; ++d)
                names += QStringLiteral(" WHEN %1 THEN '%2'").arg(d + 1).arg(QLatin1String(days[d]));
            names += QStringLiteral(" ELSE '' END");
            return nullOr(Frag(names, e.params));
        }
        return e; // col
    }

    const Spec& spec_;
    const ListChoices& c_;
    QHash<QString, QString> others_;
};

const Spec* specNamed(const QString& name) {
    for (const Spec& s : specs())
        if (name == QString::fromUtf8(s.name))
            return &s;
    return nullptr;
}

} // namespace

engine::Result<ListQuery> buildListQuery(const ListChoices& c) {
    const QString pool = c.pool.trimmed();
    const Choice* choice = nullptr;
    for (const Choice& ch : kChoices)
        if (pool == QString::fromUtf8(ch.pool) && c.listType.trimmed() == QString::fromUtf8(ch.type))
            choice = &ch;
    if (!choice)
        return engine::EngineError{engine::ErrNotFound, QStringLiteral("Unbekannte Listenart."),
                                   pool + QStringLiteral(" / ") + c.listType};

    // Sort and group keys only from the sort fields the pool and list type offer.
    const std::vector<SortField> offered = sort_fields(pool, c.listType.trimmed());
    auto isOffered = [&](const QString& key) {
        return std::any_of(offered.begin(), offered.end(),
                           [&](const SortField& f) { return f.key.compare(key, Qt::CaseInsensitive) == 0; });
    };
    QStringList keys = c.sortKeys;
    if (c.grouped)
        keys.prepend(c.groupKey);
    for (const QString& k : keys)
        if (!isOffered(k))
            return engine::EngineError{
                engine::ErrNotFound,
                QStringLiteral("Das Sortierfeld %1 ist für diese Liste nicht vorgesehen.").arg(k), k};
    if (c.grouped && c.groupKey.trimmed().isEmpty())
        return engine::EngineError{engine::ErrNotFound, QStringLiteral("Gruppierung unvollständig."), {}};

    const QString specName =
        QString::fromUtf8(c.forExport && choice->exportBuilder ? choice->exportBuilder : choice->builder);
    const Spec& spec = *specNamed(specName);
    const Builder b(spec, c);

    ListQuery out;
    out.builder = (c.grouped ? QStringLiteral("m_g_") : QStringLiteral("m_")) + specName;
    out.layout = QString::fromUtf8(choice->layout) + (c.grouped ? QStringLiteral("_g") : QString());
    QString columns = QString::fromUtf8(spec.columns);
    if (c.grouped)
        columns = spec.groupedColumns ? QString::fromUtf8(spec.groupedColumns)
                                      : columns.replace(QStringLiteral(" rptCaption"),
                                                        QStringLiteral(" GroupField rptCaption"));
    out.columns = columns.split(u' ', Qt::SkipEmptyParts);

    const QString title = c.title.trimmed();
    const QString caption =
        title.isEmpty() ? QString::fromUtf8(c.grouped ? spec.groupedCaption : spec.caption) : title;

    Frag sql(QStringLiteral("SELECT "));
    for (int i = 0; i < out.columns.size(); ++i) {
        const QString& name = out.columns[i];
        if (i > 0)
            sql += Frag(QStringLiteral(", "));
        if (name == u"rptCaption") {
            sql += Frag(QStringLiteral("?"), {Value(caption)});
            out.query.fields.push_back(engine::C(name.toLower(), std::max<int>(1, int(caption.size()))));
        } else if (name == u"GroupField") {
            auto l = b.label(c.groupKey);
            if (!l)
                return l.error();
            sql += *l;
        } else {
            auto r = b.resolve(name);
            if (!r)
                return r.error();
            sql += r->expr;
            if (!r->expr.sql.startsWith(u'"'))
                out.query.fields.push_back(r->def);
        }
        sql += Frag(QStringLiteral(" AS ") + engine::quoteIdent(name));
    }
    sql += Frag(QStringLiteral(" FROM ") + QString::fromUtf8(spec.from));

    // The user condition as one term, so that its OR never lifts the fixed condition.
    const bool needsMitgl = c.grouped ? spec.groupedNeedsMitgl : spec.plainNeedsMitgl;
    const bool useCondition =
        !c.condition.isEmpty() && (!needsMitgl || c.filterTable.trimmed() == QLatin1String("mitgl"));
    if (useCondition)
        sql += Frag(QStringLiteral(" WHERE (") + c.condition.sql() + u')', c.condition.params());
    if (spec.fixed)
        sql += Frag((useCondition ? QStringLiteral(" AND (") : QStringLiteral(" WHERE (")) +
                    QString::fromUtf8(spec.fixed) + u')');

    QStringList orderCodes;
    if (c.grouped) {
        orderCodes << c.groupKey;
        for (const QString& k : c.sortKeys)
            if (k.compare(c.groupKey, Qt::CaseInsensitive) != 0)
                orderCodes << k;
    } else {
        orderCodes = c.sortKeys;
    }
    const bool descending = c.direction == 2;
    std::vector<Frag> order;
    for (const QString& code : orderCodes) {
        auto k = b.orderKey(code, descending);
        if (!k)
            return k.error();
        order.push_back(*k);
    }
    if (!c.grouped && orderCodes.isEmpty() && spec.defaultOrder)
        for (const QString& code : QString::fromUtf8(spec.defaultOrder).split(u' '))
            order.push_back(*b.orderKey(code, false));
    if (c.grouped && spec.groupedLastKey)
        order.push_back(*b.orderKey(QString::fromUtf8(spec.groupedLastKey), false));
    for (size_t i = 0; i < order.size(); ++i)
        sql += Frag(i == 0 ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ")) + order[i];

    out.query.sql = sql.sql;
    out.query.params = sql.params;
    // Names of the result columns as they are listed.
    for (FieldDef& f : out.query.fields)
        f.name = f.name.toLower();
    return out;
}

} // namespace lists
