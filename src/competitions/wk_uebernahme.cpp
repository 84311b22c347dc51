/*
 * Lists members for a competition entry, checks a picked member's class, and turns the member into
 * rows of `wkmeldg` and `wkausw`. Nothing is remembered between these steps: each reads the
 * database anew, so m_move_to_meldungen() looks up the member and the permission itself instead of
 * relying on an earlier check. person(), erlaubnis() and waffenrechtAlter() supply the facts to
 * decide on. Database failures come back as an error status, whereas a refusal is an ordinary
 * result with a text. Writing happens in m_move_to_meldungen() alone, inside one transaction.
 */
#include "competitions/wk_uebernahme.h"

#include "competitions/texts.h"
#include "competitions/wk_meldungen.h"
#include "engine/Transaction.h"
#include "forms/altersklasse.h"
#include "forms/clock.h"

#include <optional>

namespace competitions::wk {

using engine::Result;
using engine::Row;
using engine::Status;
using engine::Value;

namespace {

const QString kPlatzhalterNr = QStringLiteral("KQ0");

// Decides which class row of a member counts, both for the list and for m_check_mitglied(); "610"
// gives true, "110" false.
bool istBogen(const QString& dz) {
    return dz.trimmed().startsWith(u'6');
}

// What the checks read of a member.
struct Person {
    // Empty when the stored text is no readable date; waffenrechtAlter() then refuses.
    engine::Date geboren;
    QString geschlecht;
    QString nation;
    QString fname;
    QString vname;
    // Competition data (all false without a row).
    bool startber = false;
    bool behindert = false;
    bool klassenent = false;
    bool a_start_ak = false;
    bool a_start_be = false;
    bool soerl = false;
    bool soerlkk = false;

    bool deutsch() const { return nation == u"D"; }
};

// Takes the first `mitgl` row and the first `mitglwk` row by rowid. Without the former the result
// is nullopt, which is no error; without the latter the competition flags stay false.
Result<std::optional<Person>> person(const engine::Database& db, const QString& mkqnr) {
    auto rows = db.query(QStringLiteral("SELECT geboren, geschlecht, nation, fname, vname FROM area.mitgl "
                                        "WHERE mkqnr = ? ORDER BY rowid LIMIT 1"),
                         {Value(mkqnr)});
    if (!rows)
        return rows.status();
    if (rows->empty())
        return std::optional<Person>();
    const Row& r = rows->front();
    Person p;
    p.geboren = engine::Date::fromStorage(r[0].toText()).value_or(engine::Date::empty());
    p.geschlecht = r[1].toText().trimmed();
    p.nation = r[2].toText().trimmed();
    p.fname = r[3].toText();
    p.vname = r[4].toText();
    auto wk =
        db.query(QStringLiteral("SELECT startber, behindert, klassenent, a_start_ak, a_start_be, soerl, "
                                "soerlkk FROM area.mitglwk WHERE mkqnr = ? ORDER BY rowid LIMIT 1"),
                 {Value(mkqnr)});
    if (!wk)
        return wk.status();
    if (!wk->empty()) {
        const Row& w = wk->front();
        p.startber = w[0].toBool();
        p.behindert = w[1].toBool();
        p.klassenent = w[2].toBool();
        p.a_start_ak = w[3].toBool();
        p.a_start_be = w[4].toBool();
        p.soerl = w[5].toBool();
        p.soerlkk = w[6].toBool();
    }
    return std::optional<Person>(p);
}

// The member's first start permission for the discipline, of any club, in table order.
struct Erlaubnis {
    QString venr;
    int werttyp = 0;
};
Result<std::optional<Erlaubnis>> erlaubnis(const engine::Database& db, const QString& mkqnr,
                                           const QString& dz) {
    auto rows =
        db.query(QStringLiteral("SELECT venr, ifnull(werttyp, 0) FROM area.mitgldz WHERE mkqnr = ? AND "
                                "dz = ? ORDER BY rowid LIMIT 1"),
                 {Value(mkqnr), Value(dz)});
    if (!rows)
        return rows.status();
    if (rows->empty())
        return std::optional<Erlaubnis>();
    return std::optional<Erlaubnis>(Erlaubnis{rows->front()[0].toText(), int(rows->front()[1].toInt())});
}

// The weapons-law ages: the start right and the age flag together (both true unless refused).
bool waffenrechtAlter(const engine::Database& db, const Person& p, const QString& dz, int wkjahr,
                      Status& status) {
    if (!p.geboren.hasValue())
        return false; // without a birth date no age can be reckoned: refused
    // The age is the difference of the years, whatever the birthday: born in December 2010,
    // competition year 2024, gives 14. From 15 on no rule is looked up.
    const int alter = wkjahr - p.geboren.qdate().year();
    if (alter > 14)
        return true;
    auto rules =
        db.query(QStringLiteral("SELECT kennung, ifnull(miterl, 0) FROM area.erlwaffg WHERE "
                                "instr(ifnull(disz, ''), ?) > 0 AND kennung IN (12, 14) ORDER BY rowid"),
                 {Value(dz)});
    if (!rules) {
        // The returned false does not tell a refusal from a failed query, so the caller has to
        // test `status` first.
        status = rules.status();
        return false;
    }
    bool ok = false;
    bool found = false;
    // A row of kennung 12 settles the matter at whatever age, and one granting row is enough, as
    // nothing sets `ok` back. With `miterl` set and no `soerl`, age 11 is refused and age 12
    // passes.
    for (const Row& r : *rules)
        if (r[0].toInt() == 12) {
            found = true;
            if (!r[1].toBool() || p.soerl || alter >= 12)
                ok = true;
        }
    // Rows of kennung 14 are consulted for ages 12 and 13 when there was none of kennung 12; with
    // `miterl` set they ask for `soerlkk`.
    if (!found && (alter == 12 || alter == 13)) {
        for (const Row& r : *rules)
            if (r[0].toInt() == 14) {
                found = true;
                if (!r[1].toBool() || p.soerlkk)
                    ok = true;
            }
    }
    // Age 14 is the one that can pass here, since older members returned above. Without a matching
    // row, younger members stay refused.
    if (!found && alter > 13)
        ok = true;
    return ok;
}

Result<bool> exists(const engine::Database& db, const QString& sql, const std::vector<Value>& params) {
    auto v = db.queryValue(QStringLiteral("SELECT EXISTS (%1)").arg(sql), params);
    if (!v)
        return v.status();
    return v->toBool();
}

} // namespace

MitgliedZeile platzhalter() {
    return {QStringLiteral("Keine Mitglieder"), engine::Date::empty(), QStringLiteral(" "), kPlatzhalterNr};
}

bool istPlatzhalter(const QString& mkqnr) {
    return mkqnr.trimmed().isEmpty() || mkqnr.trimmed() == kPlatzhalterNr;
}

// Builds the text; the caller binds the class key `keys` times. The "?" sits inside the reusable
// fragment `klasse`, so `keys` must equal the number of times the fragment is used.
QString mitgliederSql(Anzeige anzeige, const QString& dz, const QString& dzkenn, int& keys) {
    // Sets of member numbers rather than a correlated test per member: the class key alone picks
    // the class rows through its index, whatever the planner knows of the tables.
    const QString klasse = QStringLiteral("m.mkqnr IN (SELECT mkqnr FROM area.mitglak WHERE akprim = ?%1)");
    QString where;
    keys = 0;
    if (anzeige == Anzeige::PassendeKlasse) {
        if (istBogen(dz)) {
            where = klasse.arg(QString());
            keys = 1;
        } else if (dzkenn.trimmed() == u"3") {
            where =
                QStringLiteral("m.mkqnr IN (SELECT mkqnr FROM area.mitglwk) AND (%1 OR (m.mkqnr IN (SELECT "
                               "mkqnr FROM area.mitglwk WHERE behindert) AND %2))")
                    .arg(klasse.arg(QStringLiteral(" AND wahlak")),
                         klasse.arg(QStringLiteral(" AND hauptak AND NOT wahlak")));
            // The key occurs in both halves: a member with a `mitglwk` row is listed through a
            // chosen class row, a disabled one also through a main class row that is not chosen.
            keys = 2;
        } else {
            where = klasse.arg(QStringLiteral(" AND wahlak"));
            keys = 1;
        }
        where.prepend(QStringLiteral(" WHERE "));
    }
    return QStringLiteral(
               "SELECT m.fname, m.vname, m.geboren, m.geschlecht, m.mkqnr FROM area.mitgl m%1 ORDER BY "
               "m.fname COLLATE UNIQWT, m.vname COLLATE UNIQWT")
        .arg(where);
}

Result<std::vector<MitgliedZeile>> mitglieder(const engine::Database& db, Anzeige anzeige, const QString& dz,
                                              const QString& dzkenn, const QString& akprim) {
    // A blank class key gives an empty list without a query; for all classes it does not matter,
    // because no key is bound.
    if (anzeige == Anzeige::PassendeKlasse && akprim.trimmed().isEmpty())
        return std::vector<MitgliedZeile>{};
    int keys = 0;
    const QString sql = mitgliederSql(anzeige, dz, dzkenn, keys);
    const std::vector<Value> params(size_t(keys), Value(akprim.trimmed()));
    auto rows = db.query(sql, params);
    if (!rows)
        return rows.status();
    std::vector<MitgliedZeile> out;
    out.reserve(rows->size());
    for (const Row& r : *rows)
        out.push_back({r[0].toText().trimmed() + QStringLiteral(", ") + r[1].toText().trimmed(),
                       engine::Date::fromStorage(r[2].toText()).value_or(engine::Date::empty()),
                       r[3].toText(), r[4].toText()});
    return out;
}

Result<Empfaenger> m_get_mldg_ve(const engine::Database& db, const QString& areaKind) {
    auto rows =
        db.query(QStringLiteral("SELECT ifnull(sb, 0), ifnull(sk, 0) FROM area.ve ORDER BY rowid LIMIT 1"));
    if (!rows)
        return rows.status();
    const int sb = rows->empty() ? 0 : int(rows->front()[0].toInt());
    const int sk = rows->empty() ? 0 : int(rows->front()[1].toInt());
    Empfaenger e;
    // The district as digits, the circle as two: a district of 10 or more gives five characters,
    // of which the entry keeps four.
    e.mldg_ve = QStringLiteral("0") + QString::number(sb) +
                (sk > 0 ? QStringLiteral("%1").arg(sk, 2, 10, QLatin1Char('0')) : QStringLiteral("00"));
    // A kind outside these four leaves `ebene` at 0; "BE" replaces the number built from the row
    // by a fixed one.
    const QString kind = areaKind.trimmed().toUpper();
    if (kind == u"VE")
        e.ebene = 4;
    else if (kind == u"KR")
        e.ebene = 3;
    else if (kind == u"BE") {
        e.ebene = 2;
        e.mldg_ve = QStringLiteral("1000");
    } else if (kind == u"LV")
        e.ebene = 1;
    // District 5 with circle 3 gives "0503" and stays whole; district 12 with circle 3 gives
    // "01203" and is cut to "0120".
    e.mldg_ve = e.mldg_ve.left(4);
    return e;
}

// The limit is compared as text: "89999" is below it, "90000" is not. The ascending order puts the
// smallest key first.
Result<QString> m_get_wertungsklasse(const engine::Database& db, const QString& mkqnr) {
    auto v =
        db.queryValue(QStringLiteral("SELECT akprim FROM area.mitglak WHERE mkqnr = ? AND akprim < '90000' "
                                     "ORDER BY akprim, hauptak, wahlak LIMIT 1"),
                      {Value(mkqnr.trimmed())});
    if (!v)
        return v.status();
    return engine::rtrimBlanks(v->toText());
}

// Compares the member's own class first with the one computed from birth date and sex, then with
// the chosen one. `ok` starts as false, so a placeholder or unknown number comes back as not
// allowed, without a text.
Result<Pruefung> m_check_mitglied(const engine::Database& db, forms::Altersklasse& rechner,
                                  const QString& mkqnr, const Wahl& wahl) {
    Pruefung out;
    if (istPlatzhalter(mkqnr))
        return out;
    const QString nr = mkqnr.trimmed();
    auto p = person(db, nr);
    if (!p)
        return p.status();
    if (!*p)
        return out;
    auto dzRow = erlaubnis(db, nr, wahl.dz);
    if (!dzRow)
        return dzRow.status();
    const int werttyp = *dzRow ? (*dzRow)->werttyp : -1;
    const Person& m = **p;
    // The warning does not end the check: a foreigner can come back with this text and `ok` true.
    if (!m.deutsch() && !m.a_start_be && !m.a_start_ak && werttyp < 1)
        out.warnung = text::kNichtStartberechtigt;

    const bool bogen = istBogen(wahl.dz);
    // For bow the own class is the first row with '1' as fourth character of the key, otherwise
    // the first chosen row. The inserted condition is one of two fixed texts.
    auto row =
        db.query(QStringLiteral("SELECT akprim, wahlak FROM area.mitglak WHERE mkqnr = ? AND %1 "
                                "ORDER BY rowid LIMIT 1")
                     .arg(bogen ? QStringLiteral("substr(akprim, 4, 1) = '1'") : QStringLiteral("wahlak")),
                 {Value(nr)});
    if (!row)
        return row.status();
    const QString eigene = row->empty() ? QString() : row->front()[0].toText();
    const bool gewaehlt = !row->empty() && row->front()[1].toBool();
    const QString berechnet = bogen ? rechner.bogenklasse(m.geboren, m.geschlecht, wahl.wkjahr)
                                    : rechner.altersklasse(m.geboren, m.geschlecht, wahl.wkjahr);
    // A differing class stops members who are neither disabled nor marked `klassenent`. With
    // `klassenent` it stops them if the row is not a chosen one: computed "10", own class "12"
    // passes when `wahlak` is set. A disabled member without `klassenent` goes on despite the
    // difference.
    if (eigene.left(2) != berechnet && ((!m.behindert && !m.klassenent) || (m.klassenent && !gewaehlt))) {
        out.klassenInfo = text::klasseBerechnet(berechnet) + u' ' + text::kKeineUebereinstimmung;
        return out;
    }
    if (wahl.anzeige == Anzeige::AlleKlassen) {
        out.klasse = eigene;
        out.ok = true;
        return out;
    }
    if (eigene.left(2) != wahl.akprim.left(2)) {
        out.klassenInfo = text::kKeineUebereinstimmung;
        // The mismatch text stays, yet a disabled member may be taken over at marker "3" if the
        // chosen class code is "50" or higher as text; "49" is not enough.
        out.ok = m.behindert && wahl.dzkenn.trimmed() == u"3" && wahl.akprim.left(2) >= QStringLiteral("50");
        return out;
    }
    out.ok = true;
    return out;
}

// Goes through the refusals, then works out start right and flags, then writes. Callers must test
// `gemacht`, since a placeholder or unknown member returns with neither an entry nor a refusal
// text. A lost start right is no refusal: the entry is still stored, with `mldg_chk3` false.
Result<Uebernommen> m_move_to_meldungen(engine::Database& db, const Uebernahme& u) {
    Uebernommen out;
    const QString nr = u.mkqnr.trimmed();
    const QString dz = u.dz.trimmed();
    if (istPlatzhalter(nr))
        return out;
    // Member "123" in discipline "110" gets "123110"; the class is not part of it, so choosing
    // another class does not allow a second entry.
    const QString id = mldgId(nr, dz);
    auto doppelt = exists(db, QStringLiteral("SELECT 1 FROM area.wkmeldg WHERE mldgid = ?"), {Value(id)});
    if (!doppelt)
        return doppelt.status();
    if (*doppelt) {
        out.ablehnung = text::kBereitsErfasst;
        return out;
    }
    // Two separate conditions: a home club somewhere, and further down a membership in the area's
    // club, which need not be the home club.
    auto stamm =
        exists(db, QStringLiteral("SELECT 1 FROM area.mitglve WHERE mkqnr = ? AND stve"), {Value(nr)});
    if (!stamm)
        return stamm.status();
    if (!*stamm) {
        out.ablehnung = text::kKeinStammverein;
        return out;
    }
    auto mitgliedschaft =
        db.query(QStringLiteral("SELECT ifnull(stve, 0) FROM area.mitglve WHERE mkqnr = ? AND "
                                "venr = ? ORDER BY rowid LIMIT 1"),
                 {Value(nr), Value(u.venr.trimmed())});
    if (!mitgliedschaft)
        return mitgliedschaft.status();
    if (mitgliedschaft->empty()) {
        out.ablehnung = text::kKeineMitgliedschaft;
        return out;
    }
    const bool hierStamm = mitgliedschaft->front()[0].toBool();

    auto p = person(db, nr);
    if (!p)
        return p.status();
    if (!*p)
        return out;
    const Person& m = **p;
    auto dzRow = erlaubnis(db, nr, dz);
    if (!dzRow)
        return dzRow.status();
    const int werttyp = *dzRow ? (*dzRow)->werttyp : 0;

    QString akprim = u.akprim.trimmed();
    QString ak = akprim.left(2);
    bool startrecht = true;
    // A round competition skips the club tests, but the age test further down still applies to it.
    if (!u.rundenwettkampf) {
        // With `startber` set and a permission row present, that row decides: a permission for
        // another club takes the start right away even from a member whose home club is here.
        if (m.startber && *dzRow) {
            startrecht = (*dzRow)->venr.trimmed() == u.venr.trimmed();
            // The member's own smallest class key replaces the chosen one, so the stored class and
            // the id of the evaluation row can differ from `u.akprim`. Without an own key the
            // choice stands.
            if (startrecht && m.behindert && werttyp >= 20) {
                auto wk = m_get_wertungsklasse(db, nr);
                if (!wk)
                    return wk.status();
                if (!wk->isEmpty()) {
                    akprim = *wk;
                    ak = akprim.left(2);
                }
            }
        } else {
            // Otherwise the start right rests on the home club, and a disabled member gets none.
            startrecht = hierStamm && !m.behindert;
        }
    }
    // Stays true when the start right was already lost, because the age is then not tested;
    // `mldg_chk4` false therefore means that the age test refused.
    bool alter = true;
    if (startrecht) {
        Status s;
        alter = waffenrechtAlter(db, m, dz, u.wkjahr, s);
        if (!s)
            return s.error();
        startrecht = alter;
    }

    auto empfaenger = m_get_mldg_ve(db, u.areaKind);
    if (!empfaenger)
        return empfaenger.status();
    auto eigene = db.queryValue(QStringLiteral("SELECT venr FROM area.ve ORDER BY rowid LIMIT 1"));
    if (!eigene)
        return eigene.status();
    const QString abVe = eigene->toText();

    bool chk1 = m.a_start_ak;
    bool chk2 = m.a_start_be;
    if (!m.deutsch() && !u.rundenwettkampf && (werttyp == 1 || werttyp == 2)) {
        chk1 = false;
        chk2 = true;
    }
    // Germans and foreigners with one of the two flags follow `startrecht`, which includes the age
    // test; for other foreigners `werttyp` decides, with 0 also standing for a missing permission
    // row.
    const bool valid = (m.deutsch() || m.a_start_ak || m.a_start_be) ? startrecht : werttyp > 0;
    const QString jahr = QString::number(u.wkjahr);
    const Value ergebnis(u.ergebnis);

    // The member data has been read by now, so the transaction stays short. A return before
    // commit() drops the entry as well, so it is not left without its evaluation row.
    engine::Transaction tx(db);
    if (Status s = tx.begun(); !s)
        return s.error();
    if (Status s = insertRow(db, kWkmeldg,
                             {{QStringLiteral("mldgid"), Value(id)},
                              {QStringLiteral("mkqnr"), Value(nr)},
                              {QStringLiteral("dz_mldg"), Value(dz)},
                              {QStringLiteral("ak_mldg"), Value(ak)},
                              {QStringLiteral("dzak_mldg"), Value(dz + ak)},
                              {QStringLiteral("dzak_wa_e"), Value(akprim)},
                              {QStringLiteral("mldg_ve"), Value(empfaenger->mldg_ve)},
                              {QStringLiteral("ebene"), Value(u.rundenwettkampf ? 9 : empfaenger->ebene)},
                              {QStringLiteral("mldg_dat"), Value(forms::today())},
                              {QStringLiteral("mldg_wkj"), Value(jahr)},
                              {QStringLiteral("mldg_ab_ve"), Value(abVe)},
                              {QStringLiteral("st_venr"), Value(abVe)},
                              {QStringLiteral("man_nr"), Value(0)},
                              {QStringLiteral("man_mldg"), Value(false)},
                              {QStringLiteral("ergm_mldg"), Value(0)},
                              {QStringLiteral("erge_mldg"), ergebnis},
                              {QStringLiteral("ergs_mldg"), ergebnis},
                              {QStringLiteral("fname"), Value(m.fname)},
                              {QStringLiteral("vname"), Value(m.vname)},
                              {QStringLiteral("mldg_chk1"), Value(chk1)},
                              {QStringLiteral("mldg_chk2"), Value(chk2)},
                              {QStringLiteral("mldg_chk3"), Value(startrecht)},
                              {QStringLiteral("mldg_chk4"), Value(alter)},
                              {QStringLiteral("wkstand"), Value(m.nation)},
                              {QStringLiteral("mldg_valid"), Value(valid)}});
        !s)
        return s.error();
    const QString aid = auswId(id, ak);
    // An evaluation row already present under this id is left as it is, with its result; just a
    // missing one is added, holding the result as Money.
    auto auswertung = exists(db, QStringLiteral("SELECT 1 FROM area.wkausw WHERE auswid = ?"), {Value(aid)});
    if (!auswertung)
        return auswertung.status();
    if (!*auswertung)
        if (Status s = insertRow(db, kWkausw,
                                 {{QStringLiteral("auswid"), Value(aid)},
                                  {QStringLiteral("mkqnr"), Value(nr)},
                                  {QStringLiteral("venr"), Value(abVe)},
                                  {QStringLiteral("wkjahr"), Value(jahr)},
                                  {QStringLiteral("dz"), Value(dz)},
                                  {QStringLiteral("ak"), Value(ak)},
                                  {QStringLiteral("dzak_e"), Value(dz + ak)},
                                  {QStringLiteral("dzak_m"), Value(QString())},
                                  {QStringLiteral("man_nr"), Value(0)},
                                  {QStringLiteral("ergebnis_e"), Value(engine::Money::fromWhole(u.ergebnis))},
                                  {QStringLiteral("ergebnis_m"), Value(engine::Money())},
                                  {QStringLiteral("platz_e"), Value(0)},
                                  {QStringLiteral("platz_m"), Value(0)}});
            !s)
            return s.error();
    if (Status s = tx.commit(); !s)
        return s.error();
    out.gemacht = true;
    return out;
}

} // namespace competitions::wk
