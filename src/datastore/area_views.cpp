// The nine local views of an area database. Each is a real SQLite view over the area's own tables
// (unqualified names, so the view works in whichever schema the container is attached under).
//
// Text comparisons between fields of different widths, and with the parameters, run only as far as
// the shorter operand reaches, on the fixed-width (padded) values: the fields are padded to their
// widths before short_eq sees them, so "12" stored in a C(12) field does not match the parameter
// "1234", while the 12-character owner key "1234" matches the 4-character club number "1234".
#include "datastore/area_schema.h"
#include "datastore/gen_mv_dbc.h"

#include <QStringList>

namespace datastore {

namespace {

// The fixed-width value of a text column: padded with blanks to its width (NULL stays NULL).
QString padded(const QString& column, int width) {
    return QStringLiteral("substr(%1 || '%2', 1, %3)").arg(column, QString(width, u' ')).arg(width);
}

// Every field of a table as "<alias>.<field>", one field renamed where `renames` says so.
QStringList allFields(const QString& table, const QString& alias,
                      const std::vector<std::pair<QString, QString>>& renames = {}) {
    QStringList out;
    for (const auto& f : area_table(table)->fields) {
        QString item = alias + '.' + f.name;
        for (const auto& [from, to] : renames)
            if (f.name == from)
                item += QStringLiteral(" AS ") + to;
        out << item;
    }
    return out;
}

std::vector<QString> fieldNamesExcept(const QString& table, const QStringList& excluded) {
    std::vector<QString> out;
    for (const auto& f : area_table(table)->fields)
        if (!excluded.contains(f.name))
            out.push_back(f.name);
    return out;
}

engine::ViewDef vmitglve() {
    engine::ViewDef v;
    v.name = QStringLiteral("vmitglve");
    v.select = QStringLiteral("SELECT %1 || ' - ' || CASE WHEN l.kurzbez1 IS NULL THEN trim(l.kurzbez2)"
                              " ELSE trim(l.kurzbez1) || ' ' || trim(l.kurzbez2) END AS verein,"
                              " l.venr AS venr, m.mkqnr AS mkqnr"
                              " FROM lvve l JOIN mitglve m ON m.venr = l.venr")
                   .arg(padded(QStringLiteral("l.venr"), 4));
    return v;
}

engine::ViewDef vmitgleh() {
    engine::ViewDef v;
    v.name = QStringLiteral("vmitgleh");
    v.select = QStringLiteral("SELECT m.mkqnr AS mkqnr, m.eh AS eh, m.ehjahr AS ehjahr, m.erfdat AS erfdat,"
                              " e.ehbez AS ehbez, e.vb AS vb FROM mitgleh m JOIN eh e ON e.eh = m.eh");
    v.orderBy = QStringLiteral("mkqnr, ehjahr");
    return v;
}

engine::ViewDef vdtaus_prot() {
    engine::ViewDef v;
    v.name = QStringLiteral("vdtaus_prot");
    const QStringList fields = allFields(QStringLiteral("a_satz"), QStringLiteral("a"), {{"id", "id_a"}}) +
                               allFields(QStringLiteral("c_satz"), QStringLiteral("c"), {{"id", "id_b"}}) +
                               QStringList{QStringLiteral("b.blz AS blz"), QStringLiteral("b.bank AS bank")};
    v.select = QStringLiteral("SELECT %1 FROM a_satz a JOIN c_satz c ON c.a_id = a.id"
                              " JOIN blz b ON b.blz = c.c_blz_za")
                   .arg(fields.join(QStringLiteral(", ")));
    v.params = {{QStringLiteral("Lastschrift"), QStringLiteral("id_a = :Lastschrift")}};
    v.orderBy = QStringLiteral("id_a");
    return v;
}

engine::ViewDef vfunktionen() {
    engine::ViewDef v;
    v.name = QStringLiteral("vfunktionen");
    // An empty short name gives the long name as stored; a NULL short name gives NULL.
    v.select =
        QStringLiteral("SELECT m.venr AS venr, m.fkt AS fkt, f.orgebene AS orgebene, f.bez AS bez,"
                       " CASE WHEN l.kurzbez1 IS NULL THEN NULL WHEN trim(l.kurzbez1) = '' THEN l.kurzbez2"
                       " ELSE trim(l.kurzbez1) || ' ' || trim(l.kurzbez2) END AS verein"
                       " FROM fkt f JOIN mitglfkt m ON m.fkt = f.fkt JOIN lvve l ON l.venr = m.venr");
    return v;
}

engine::ViewDef v_wkmitgl() {
    engine::ViewDef v;
    v.name = QStringLiteral("v_wkmitgl");
    v.select = QStringLiteral(
        "SELECT g.fname AS fname, g.vname AS vname, w.wkpass AS wkpass, g.nation AS nation,"
        " w.wk_aktiv AS wk_aktiv, w.akwahl_j AS akwahl_j, w.mkqnr AS mkqnr, w.wk_start AS wk_start,"
        " w.wk_start_j AS wk_start_j, w.startber AS startber, w.a_start_be AS a_start_be,"
        " w.a_start_ak AS a_start_ak, g.mnr AS mnr, v.venr AS venr, v.stve AS stve, g.aendat AS aendat,"
        " g.geboren AS geboren, g.geschlecht AS geschlecht, w.behindert AS behindert,"
        " w.klassenent AS klassenent, w.passnr AS passnr, g.mid AS mid"
        " FROM mitglwk w JOIN mitgl g ON g.mkqnr = w.mkqnr JOIN mitglve v ON v.mkqnr = g.mkqnr"
        " WHERE w.wkpass = 1 AND v.stve = 1");
    v.orderBy = QStringLiteral("fname COLLATE UNIQWT, vname COLLATE UNIQWT");
    // Only the competition data have a key of their own; the member and membership fields that
    // the view marks updatable are not written back.
    v.updatable = true;
    v.updateTable = QStringLiteral("mitglwk");
    v.keyFields = {QStringLiteral("mkqnr")};
    v.updatableFields = {"wkpass",   "wk_aktiv",   "akwahl_j",   "mkqnr",     "wk_start",   "wk_start_j",
                         "startber", "a_start_be", "a_start_ak", "behindert", "klassenent", "passnr"};
    return v;
}

engine::ViewDef v_wbk_eintr() {
    engine::ViewDef v;
    v.name = QStringLiteral("v_wbk_eintr");
    v.select =
        QStringLiteral("SELECT %1 FROM wbkeintr e")
            .arg(allFields(QStringLiteral("wbkeintr"), QStringLiteral("e")).join(QStringLiteral(", ")));
    v.params = {{QStringLiteral("MainID"), QStringLiteral("wbk_id = :MainID")}};
    v.updatable = true;
    v.updateTable = QStringLiteral("wbkeintr");
    v.keyFields = {QStringLiteral("id")};
    v.updatableFields = fieldNamesExcept(QStringLiteral("wbkeintr"), {QStringLiteral("id")});
    return v;
}

engine::ViewDef v_vevorstand() {
    engine::ViewDef v;
    v.name = QStringLiteral("v_vevorstand");
    // The order is by the office code, which is not an output field, so the view's own select
    // carries it; the opener adds only the club condition.
    v.select = QStringLiteral(
        "SELECT m.venr AS venr, m.vondat AS vondat, m.bisdat AS bisdat, m.aktiv AS aktiv, f.bez AS bez,"
        " m.mkqnr AS mkqnr, g.fname AS fname, g.vname AS vname"
        " FROM mitglfkt m JOIN fkt f ON f.fkt = m.fkt JOIN mitgl g ON g.mkqnr = m.mkqnr"
        " ORDER BY m.fkt, m.venr");
    v.params = {{QStringLiteral("wahlVE"),
                 QStringLiteral("short_eq(%1, :wahlVE)").arg(padded(QStringLiteral("venr"), 4))}};
    return v;
}

// The cards of one owner with the owner's two names: the club form joins the association's club
// directory on the club number, the member form the members on the member number (first name as
// kurzbez1, surname as kurzbez2).
engine::ViewDef wbkOwnerView(bool club) {
    engine::ViewDef v;
    v.name = QStringLiteral("v_wbk_ve");
    const QString cards = allFields(QStringLiteral("wbk"), QStringLiteral("w")).join(QStringLiteral(", "));
    if (club)
        v.select =
            QStringLiteral("SELECT %1, l.kurzbez1 AS kurzbez1, l.kurzbez2 AS kurzbez2"
                           " FROM wbk w JOIN lvve l ON short_eq(%2, %3)")
                .arg(cards, padded(QStringLiteral("w.mkqnr_venr"), 12), padded(QStringLiteral("l.venr"), 4));
    else
        v.select = QStringLiteral("SELECT %1, m.vname AS kurzbez1, m.fname AS kurzbez2"
                                  " FROM wbk w JOIN mitgl m ON m.mkqnr = w.mkqnr_venr")
                       .arg(cards);
    v.params = {{QStringLiteral("v_venr"),
                 QStringLiteral("short_eq(%1, :v_venr)").arg(padded(QStringLiteral("mkqnr_venr"), 12))}};
    v.updatable = true;
    v.updateTable = QStringLiteral("wbk");
    v.keyFields = {QStringLiteral("id")};
    v.updatableFields = fieldNamesExcept(QStringLiteral("wbk"), {QStringLiteral("id")});
    return v;
}

engine::ViewDef v_wbk_ve() {
    return wbkOwnerView(true);
}

engine::ViewDef v_ligadz() {
    engine::ViewDef v;
    v.name = QStringLiteral("v_ligadz");
    v.select = QStringLiteral("SELECT d.lidz AS lidz, d.lidzbez AS lidzbez, l.libez AS libez"
                              " FROM li l JOIN lidz d ON d.li = l.li");
    return v;
}

} // namespace

const std::vector<engine::ViewDef>& area_views() {
    static const std::vector<engine::ViewDef> views{vmitglve(),     vmitgleh(),  vdtaus_prot(),
                                                    vfunktionen(),  v_wkmitgl(), v_wbk_eintr(),
                                                    v_vevorstand(), v_wbk_ve(),  v_ligadz()};
    return views;
}

std::optional<engine::ViewDef> v_wbk_ve_form(const QString& kind) {
    if (kind == u"V" || kind == u"M")
        return wbkOwnerView(kind == u"V");
    return std::nullopt;
}

const engine::ViewDef* area_view(const QString& name) {
    for (const auto& v : area_views())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

} // namespace datastore
