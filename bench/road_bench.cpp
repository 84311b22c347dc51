// The club's year of tests/roads with a large club: the area is made and its first members are
// entered through the program as the road does, then the club grows to N members (written raw, as
// an imported stock would be), and each step of the year that works over all members is timed
// through the program's menus and forms against the raw SQLite work on the same rows:
//
//   start       the program's start with its opening and reorganisation | PRAGMA quick_check + REINDEX
//   member      one new member saved in the member editor              | the same rows INSERTed raw
//   charging    "Sollstellung" of the year over every member            | INSERT … SELECT of the postings
//   debit       "Lastschrift" of the open postings into the DTAUS file  | SELECT of the debits + UPDATE
//   csv list    the list wizard's member short list to CSV             | SELECT of the same rows
//   backup      "Sichern"                                              | sqlite3 backup API copy
//   reorganise  "Reorganisieren" (its own backup included)             | REINDEX
//
//   build/bench/road_bench [--gtest_filter=...]   (sizes 1 000 and 10 000; VARENO_ROAD_BENCH_SIZES
//   overrides them, e.g. "2000,20000")
#include "roads/member_editor.h"
#include "roads/readers.h"
#include "roads/road.h"

#include "app/app.h"
#include "app/constants.h"
#include "lists/frm_listen_print.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

using Clock = QElapsedTimer;

double ms(const Clock& c) {
    return double(c.nsecsElapsed()) / 1e6;
}

// Raw SQL on a file through a connection of its own; answers the milliseconds it took.
double rawMs(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_create_collation(db, "UNIQWT", SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                                 const int c = std::memcmp(a, b, size_t(std::min(la, lb)));
                                 return c != 0 ? c : la - lb;
                             });
    Clock clock;
    clock.start();
    sqlite3_stmt* st = nullptr;
    const char* tail = sql;
    while (tail && *tail) {
        if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK || !st)
            break;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                (void)sqlite3_column_bytes(st, c);
        sqlite3_finalize(st);
    }
    const double took = ms(clock);
    sqlite3_close(db);
    return took;
}

double rawBackupMs(const QString& from, const QString& to) {
    sqlite3 *src = nullptr, *dst = nullptr;
    sqlite3_open(from.toUtf8().constData(), &src);
    sqlite3_open(to.toUtf8().constData(), &dst);
    Clock clock;
    clock.start();
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (b) {
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
    }
    const double took = ms(clock);
    sqlite3_close(src);
    sqlite3_close(dst);
    return took;
}

// The club grows to `members` with rows as the member editor writes them for a new member:
// the member, his membership, his competition row, an age class and his new member's report.
void grow(const QString& area, int members) {
    const QString sql =
        QStringLiteral(
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT (SELECT max(mid) FROM mitgl) + 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < %1) INSERT INTO mitgl (mid, mkqnr, anrede, vname, fname, \"straße\", plz, ort, land, "
            "geschlecht, "
            "geboren, nation, eintritt, austritt, beitragid, beitrag, betragges, bankeinzug, blz, kontonr, "
            "zahler, "
            "erfdat) SELECT i, CAST(i AS TEXT), 'Herr', 'Vorname' || (i % 97), 'Mitglied' || i, 'Weg ' || (i "
            "% 50), "
            "'35041', 'Holzhausen', 'D', CASE i % 2 WHEN 0 THEN 'M' ELSE 'W' END, (1950 + i % 50) || "
            "'-03-15', 'D', "
            "'2020-01-01', '', 1, 1200000, 1200000, 1, '70050000', CAST(2000000 + i AS TEXT), 0, "
            "'2020-01-01' FROM n;"
            "INSERT INTO mitglwk (mkqnr) SELECT mkqnr FROM mitgl WHERE mkqnr NOT IN (SELECT mkqnr FROM "
            "mitglwk);"
            "INSERT INTO mitglak (mkqnr, akprim, hauptak, wahlak) SELECT mkqnr, '2000B', 1, 1 FROM mitgl "
            "WHERE mkqnr NOT IN (SELECT mkqnr FROM mitglak);"
            "INSERT INTO mldg (mid, grund_kz, status, grund, erstellt, vermerk) SELECT mid, 41, 0, "
            "'Neumeldung (KA 41)', "
            "'2020-01-01', '*kein Vermerk*' FROM mitgl WHERE mid NOT IN (SELECT mid FROM mldg);"
            "COMMIT;")
            .arg(members);
    (void)rawMs(area, sql.toUtf8().constData());
}

struct Row {
    QString step;
    double program = 0;
    double raw = 0;
};
std::map<int, std::vector<Row>> results;

void printResults() {
    std::printf("\n%-12s", "step");
    for (const auto& [size, rows] : results)
        std::printf(" | %8d: program ms   raw ms   ratio", size);
    std::printf(" | growth\n");
    const std::vector<Row>& first = results.begin()->second;
    for (size_t i = 0; i < first.size(); ++i) {
        std::printf("%-12s", qPrintable(first[i].step));
        double before = 0, last = 0;
        for (const auto& [size, rows] : results) {
            const Row& r = rows[i];
            std::printf(" |         %12.1f %8.1f %7.1f", r.program, r.raw,
                        r.raw > 0 ? r.program / r.raw : 0.0);
            before = before == 0 ? r.program : before;
            last = r.program;
        }
        std::printf(" | %5.1fx\n", before > 0 ? last / before : 0.0);
    }
}

class RoadBench : public road::Road, public testing::WithParamInterface<int> {};

TEST_P(RoadBench, AYearOfALargeClub) {
    const int size = GetParam();
    std::vector<Row>& out = results[size];
    // The first start, the club area and its tables, the first members: the road's own steps.
    for (const road::Step& step : road::steps()) {
        if (step.number > 30)
            break;
        step.run(*this);
        dialogs.verifyAllConsumed();
        ASSERT_FALSE(HasFailure()) << "step " << step.number;
    }
    stop();
    grow(areaFile(), size);

    // start: the opening with its reorganisation over the whole club.
    Clock clock;
    whenModal(QStringLiteral("frmLogin"), [this](QWidget* login) {
        type(login, QStringLiteral("txtBenutzer"), QStringLiteral("Kassiererin"), false);
        type(login, QStringLiteral("txtKennwort"), QStringLiteral("Schützen1"), false);
        click(login, QStringLiteral("cmdOK"));
    });
    clock.start();
    ASSERT_EQ(start(), app::DB_OK);
    const double started = ms(clock);
    const QString copy = dataFolder() + QStringLiteral("/bench-copy.dbc");
    QFile::remove(copy);
    (void)rawBackupMs(areaFile(), copy);
    out.push_back({QStringLiteral("start"), started, rawMs(copy, "PRAGMA quick_check; REINDEX;")});

    // member: one more saved in the editor.
    QWidget* editor = road::openMemberEditor(*this);
    ASSERT_NE(editor, nullptr);
    click(editor, QStringLiteral("cmdAddNew"));
    ASSERT_TRUE(
        road::memberPage(*this, {QStringLiteral("Einzelansicht"), QStringLiteral("Adresse, pers. Daten")}));
    type(editor, QStringLiteral("txtVname"), QStringLiteral("Neu"));
    type(editor, QStringLiteral("txtFname"), QStringLiteral("Zugang"));
    type(editor, QStringLiteral("txtStrasse"), QStringLiteral("Am Ende 1"));
    type(editor, QStringLiteral("txtPlz"), QStringLiteral("35041"));
    road::choose(*this, child<QComboBox>(editor, QStringLiteral("cboGeschlecht")),
                 QStringLiteral("Weiblich"));
    type(editor, QStringLiteral("txtGeboren"), QStringLiteral("01021999"));
    road::choose(*this, child<QComboBox>(editor, QStringLiteral("cboNation")), QStringLiteral("Deutschland"));
    type(editor, QStringLiteral("txtEintritt"), QStringLiteral("01012020"));
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"),
                          ui::Answer::Yes);
    dialogs.expectMessage(QString(), QStringLiteral("Mitglied")).textContaining(QStringLiteral("Neumeldung"));
    dialogs.expectMessage(QStringLiteral("Mitgliedschaft hinzugefügt."), QStringLiteral("Mitglied"));
    clock.restart();
    click(editor, QStringLiteral("cmdSave"));
    const double saved = ms(clock);
    dialogs.verifyAllConsumed();
    click(editor, QStringLiteral("Command3"));
    out.push_back(
        {QStringLiteral("member"), saved,
         rawMs(copy, "BEGIN; INSERT INTO mitgl (mkqnr, vname, fname) VALUES ('x1', 'Neu', 'Zugang');"
                     "INSERT INTO mitglwk (mkqnr) VALUES ('x1'); INSERT INTO mitglak (mkqnr, akprim) "
                     "VALUES ('x1', '2000B'); INSERT INTO mldg (mid, grund_kz) VALUES (last_insert_rowid(), "
                     "41); COMMIT;")});

    // charging: "Beitrag" > "Sollstellung" of the year for every member.
    const QString year = QString::number(QDate::currentDate().year());
    const QString kSoll = QStringLiteral("Sollstellung"), kLast = QStringLiteral("Lastschrift");
    ASSERT_TRUE(menu({QStringLiteral("Beitrag"), kSoll}));
    QWidget* soll = form(QStringLiteral("frm_beitrag_soll"));
    ASSERT_NE(soll, nullptr);
    type(soll, QStringLiteral("txt_BuchJahr"), year);
    typeDate(soll, QStringLiteral("txt_SollDat"), QDate(QDate::currentDate().year(), 3, 1));
    child<QCheckBox>(soll, QStringLiteral("chkB1"))->click();
    child<QCheckBox>(soll, QStringLiteral("chkBankeinzug"))->click();
    dialogs.expectMessage(QString(), kSoll, ui::Answer::Ok).textContaining(QStringLiteral("durchführen?"));
    dialogs.expectMessage(QStringLiteral("Sollstellung durchgeführt."), kSoll);
    clock.restart();
    click(soll, QStringLiteral("cmdDo"));
    const double charged = ms(clock);
    dialogs.verifyAllConsumed();
    click(soll, QStringLiteral("cmdClose"));
    // Every member with a rate is charged (the one added in the editor has none).
    EXPECT_EQ(areaValue(QStringLiteral("SELECT count(*) FROM mitglbu")),
              areaValue(QStringLiteral("SELECT count(*) FROM mitgl WHERE betragges > 0")));
    out.push_back(
        {QStringLiteral("charging"), charged,
         rawMs(copy,
               QStringLiteral(
                   "BEGIN; INSERT INTO mitglbu (buchjahr, buchmonat, buchdat, solldat, betrag_s, betrag_h, "
                   "betragsart, buchtext, offen, einzug, konto, gkonto, mid, stoplast, fuer_mitgl, "
                   "aus_feld, fuer_mid) SELECT %1, 3, date('now'), '%1-03-01', m.betragges, 0, "
                   "'Mitgliedsbeitrag', 'Beitrag %1', 1, 0, 0, 0, CASE WHEN m.zahler > 0 THEN m.zahler "
                   "ELSE m.mid END, 0, '', 0, CASE WHEN m.zahler > 0 AND m.zahler <> m.mid THEN m.mid "
                   "ELSE 0 END FROM mitgl m WHERE coalesce(m.austritt, '') = ''; COMMIT;")
                   .arg(year)
                   .toUtf8()
                   .constData())});

    // debit: "Beitrag" > "Lastschrift" of the open postings of the payers with a mandate.
    ASSERT_TRUE(menu({QStringLiteral("Beitrag"), kLast}));
    QWidget* last = form(QStringLiteral("frm_lastschrift"));
    ASSERT_NE(last, nullptr);
    type(last, QStringLiteral("txt_konto"), QStringLiteral("4711"));
    type(last, QStringLiteral("txt_blz"), QStringLiteral("70050000"));
    type(last, QStringLiteral("txt_bank"), QStringLiteral("Landesbank Süd"));
    type(last, QStringLiteral("txt_empfaenger"), QStringLiteral("SV Tell Holzhausen"));
    type(last, QStringLiteral("txt_vw1"), QStringLiteral("Beitrag ") + year);
    typeDate(last, QStringLiteral("txt_ZahlDat"), QDate(QDate::currentDate().year(), 3, 15));
    road::choose(*this, child<QComboBox>(last, QStringLiteral("lstBetragArt")),
                 QStringLiteral("Mitgliedsbeitrag"));
    dialogs.expectMessage(QString(), kLast, ui::Answer::Ok).textContaining(QStringLiteral("durchführen?"));
    dialogs.expectMessage(QStringLiteral("Lastschrift durchgeführt."), kLast);
    clock.restart();
    click(last, QStringLiteral("cmdDo"));
    const double debited = ms(clock);
    dialogs.verifyAllConsumed();
    click(last, QStringLiteral("cmdClose"));
    EXPECT_EQ(
        areaValue(QStringLiteral("SELECT count(*) FROM mitglbu WHERE offen = 1 AND einzug = 0 AND mid IN "
                                 "(SELECT mid FROM mitgl WHERE bankeinzug = 1)")),
        QStringLiteral("0"));
    out.push_back(
        {QStringLiteral("debit"), debited,
         rawMs(copy, "BEGIN; SELECT b.id, b.betrag_s, m.blz, m.kontonr, m.bankinh, m.fname, m.vname "
                     "FROM mitglbu b JOIN mitgl m ON m.mid = b.mid WHERE b.offen = 1 AND m.bankeinzug = 1 "
                     "ORDER BY m.fname, m.vname; UPDATE mitglbu SET offen = 0, einzug = 1 WHERE offen = 1 "
                     "AND mid IN (SELECT mid FROM mitgl WHERE bankeinzug = 1); COMMIT;")});

    // csv list: the members' short list through the wizard.
    ASSERT_TRUE(menu({QStringLiteral("Listen"), QStringLiteral("Listen-Assistent")}));
    auto* w = qobject_cast<lists::FrmListenPrint*>(form(QStringLiteral("frm_listen_print")));
    ASSERT_NE(w, nullptr);
    auto pick = [](QListWidget* list, const QString& text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty());
        list->setCurrentItem(items.front());
        emit list->itemClicked(items.front());
    };
    pick(w->lstAdressPools, QStringLiteral("Mitglieder"));
    pick(w->lstTyp, QStringLiteral("Kurzliste"));
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    w->optAusrichten->button(2)->click();
    dialogs.expectMessage(QString(), QStringLiteral("Ausgabe")).textContaining(QStringLiteral("exportiert."));
    clock.restart();
    click(w, QStringLiteral("cmdFertig"));
    const double listed = ms(clock);
    dialogs.verifyAllConsumed();
    closeWindow(w);
    out.push_back(
        {QStringLiteral("csv list"), listed,
         rawMs(copy,
               "SELECT fname, vname, nation, geboren, eintritt, geschlecht, mkqnr, \"straße\", plz, ort "
               "FROM mitgl ORDER BY fname, vname")});

    // backup: "Sichern".
    dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
    clock.restart();
    ASSERT_TRUE(menu({QStringLiteral("Datenbank"), QStringLiteral("Datenbank-Dienstprogramme"),
                      QStringLiteral("Sichern")}));
    const double backedUp = ms(clock);
    const QString copy2 = dataFolder() + QStringLiteral("/bench-copy2.dbc");
    QFile::remove(copy2);
    out.push_back({QStringLiteral("backup"), backedUp, rawBackupMs(areaFile(), copy2)});

    // reorganise: "Reorganisieren".
    ASSERT_TRUE(menu({QStringLiteral("Datenbank"), QStringLiteral("Datenbank-Dienstprogramme"),
                      QStringLiteral("Reorganisieren")}));
    QWidget* reorg = form(QStringLiteral("a1_form"));
    ASSERT_NE(reorg, nullptr);
    dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
    dialogs.expectMessage(QStringLiteral("Reorganistaion durchgeführt."), QStringLiteral("Hinweis"));
    clock.restart();
    click(reorg, QStringLiteral("Command1"));
    const double reorganised = ms(clock);
    click(reorg, QStringLiteral("cmd_exit1"));
    out.push_back({QStringLiteral("reorganise"), reorganised, rawMs(copy, "REINDEX;")});
}

std::vector<int> sizes() {
    std::vector<int> out;
    for (const QString& s :
         qEnvironmentVariable("VARENO_ROAD_BENCH_SIZES", QStringLiteral("1000,10000")).split(u','))
        if (s.trimmed().toInt() > 30)
            out.push_back(s.trimmed().toInt());
    return out;
}

INSTANTIATE_TEST_SUITE_P(Members, RoadBench, testing::ValuesIn(sizes()));

class Report : public testing::Environment {
public:
    void TearDown() override {
        if (!results.empty())
            printResults();
    }
};
const testing::Environment* const report = testing::AddGlobalTestEnvironment(new Report);

} // namespace
