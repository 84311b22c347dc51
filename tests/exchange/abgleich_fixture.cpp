/*
 * Drives the synchronisation form the way a user would and builds the two packages the tests feed
 * it. A test fills the area with importFirst, opens the form through the menu, hands it a path
 * from write in choose and starts the run with runToEnd. Expected dialogs are queued before the
 * click that raises them, and the queue is checked right after it, so a missing box fails at that
 * step. The print hook collects the laid-out text in printed and prints, which tests read together
 * with the stored protocol.
 */
#include "exchange/abgleich_fixture.h"

#include "app/mainwindow.h"
#include "exchange/first_import.h"
#include "exchange/frm_abgleich.h"
#include "forms/report_direct.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace xtest {

void AbgleichTest::SetUp() {
    ExchangeTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the hook would be installed over a half-built fixture.
    if (HasFatalFailure())
        return;
    // The hook captures this, so it must not outlive the fixture; TearDown takes it out again.
    forms::setDirectPreviewHook([this](const QString&, const report::Document& d) {
        ++prints;
        // Only the last print's lines are kept, while prints goes on counting over the whole test.
        printed.clear();
        for (const report::Page& page : d.pages)
            for (const report::Item& item : page.items)
                if (const auto* t = std::get_if<report::TextItem>(&item))
                    printed << t->text;
    });
}

void AbgleichTest::TearDown() {
    // An empty function removes the hook before the base class tears down, so that no later print
    // can reach a destroyed fixture through the captured pointer.
    forms::setDirectPreviewHook({});
    ExchangeTest::TearDown();
}

// The assertions leave only this function, so a test goes on after a failed import unless it
// checks for a fatal failure itself.
void AbgleichTest::importFirst(const TestPackage& package) {
    QDir(home()).mkpath(QStringLiteral("erst"));
    const QString zip = homeFile(QStringLiteral("erst/erst.zip"));
    ASSERT_TRUE(package.write(zip));
    const auto unpacked = exchange::m_entpacke_zip(zip);
    ASSERT_TRUE(unpacked);
    const auto out = exchange::run_first_import(db(), *unpacked, app().venr, {});
    ASSERT_EQ(out.kind, exchange::ImportOutcome::Kind::Done) << out.text.toStdString();
    // The import gets the database and the club number but not the application object, so the
    // competition year it found is carried over by hand.
    app().nwkjahr = out.wkjahr;
}

// A function that returns a value can't use ASSERT, hence EXPECT: the path comes back even when
// writing failed. Packages written under the same name share one path, so a test that needs
// several at once must name them.
QString AbgleichTest::write(const TestPackage& package, const QString& name) {
    QDir(home()).mkpath(QStringLiteral("abgleich"));
    const QString zip = homeFile(QStringLiteral("abgleich/") + name);
    EXPECT_TRUE(package.write(zip));
    return zip;
}

exchange::FrmAbgleich* AbgleichTest::openForm() {
    app().loadMenu(QStringLiteral("mv_menu"));
    QAction* entry = nullptr;
    // Ampersands mark the keyboard shortcuts in menu texts and are removed before comparing, so
    // moving a shortcut does not break the search.
    for (QAction* pad : app().window()->menuBar()->actions())
        if (QString(pad->text()).remove(u'&') == QStringLiteral("Datenbank") && pad->menu())
            for (QAction* a : pad->menu()->actions())
                if (QString(a->text()).remove(u'&') == QStringLiteral("Datenabgleich"))
                    entry = a;
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return nullptr;
    entry->trigger();
    QApplication::processEvents();
    // The cast gives null when no such form is registered or it has another type, so callers
    // assert the pointer before using it.
    return qobject_cast<exchange::FrmAbgleich*>(
        ui::FormRegistry::instance().find(QStringLiteral("frm_abgleich")));
}

// An empty refusal means that the choice must pass silently: no message is queued for it.
void AbgleichTest::choose(exchange::FrmAbgleich* form, const QString& path, const QString& refusal) {
    dialogs.expectOpenFile(QStringLiteral("Mitglieder"), path);
    if (!refusal.isEmpty())
        dialogs.expectMessage(refusal, QStringLiteral("Hinweis")).withIcon(ui::Icon::Information);
    button(form, "getFile")->click();
    dialogs.verifyAllConsumed();
}

void AbgleichTest::runToEnd(exchange::FrmAbgleich* form) {
    dialogs.expectMessage(QStringLiteral("Abgleich beendet"), QStringLiteral("Datenabgleich"))
        .withIcon(ui::Icon::Information);
    button(form, "cmdAbgleich")->click();
    dialogs.verifyAllConsumed();
}

QPushButton* AbgleichTest::button(QWidget* form, const char* name) {
    return form->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Neither this nor button's callers test for null, so a misspelt object name crashes the test
// instead of failing an expectation.
QString AbgleichTest::text(QWidget* form, const char* name) {
    return form->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

// The marker row keeps a missing table apart from an empty protocol, which gives an empty list.
QStringList AbgleichTest::protocol() {
    if (!db().hasTable(engine::kSysSchema, QStringLiteral("tbl_prot")))
        return {QStringLiteral("(no table)")};
    return rows(QStringLiteral("SELECT mkqnr, fname, vname, ptext FROM sys.tbl_prot ORDER BY rowid"));
}

TestPackage firstPackage() {
    TestPackage p;
    p.lines("lvve") << QStringLiteral(
        "1003;SV Alt;Schützenverein Alt;Schützenverein Alt 1900;;;;;;;Altweg 1;D;80331;"
        "München;;;;;München;5;2;");
    return p;
}

// Index 0 of a file's lines is its header, so [1] replaces the first data line and << appends
// further ones. The edits rely on what the first import left in the area, so a change in the
// shared package can shift the expected protocol.
TestPackage laterPackage() {
    TestPackage p(QStringLiteral("9999"), 2026);
    p.lines("exp_info")[1] = QStringLiteral("9999;2026;20.06.2024");
    // Members: a surname, a postcode, a birthplace and a nation changed; the local member
    // Neu, Nina now with her number; one new member.
    QStringList& m = p.lines("mitgl");
    m[1] = QStringLiteral(
        "KQ0000000001;Herr;Möller;Hans;Hauptstraße 1;D;10117;Berlin;;;12.05.1970;m;01.01.2024;D;;"
        "01.03.1990;;;1;Potsdam;MLR;HNS");
    m[2] = QStringLiteral(
        "KQ0000000002;Frau;Schäfer;Anna;Ringstraße 5;D;80331;München;;;03.11.1985;W;01.01.2024;A;;"
        "15.06.2001;Dr.;;1;Köln;SFR;ANN");
    // The blanks around " Prof. " and " Bonn " are deliberate: the area stores both without them,
    // so a second run of this package reports them as differences.
    m << QStringLiteral("KQ0000000003;Frau;Neu;Nina;Neuweg 3;D;10115;Berlin;;;01.02.2000;W;01.01.2024;D;;"
                        "01.01.2020;;;1;Berlin;N;NN")
      << QStringLiteral("KQ0000000005;Frau;Fremd;Frida;Fremdweg 5;D;10115;Berlin;;;05.05.1955;w;01.01.2024;D;"
                        "01.01.1980;01.01.1981; Prof. ;;1; Bonn ;FRM;FRD");
    // Memberships: a status changed, a new one, the local member's under her number.
    QStringList& ve = p.lines("mitglve");
    ve[1] = QStringLiteral("KQ0000000001;9999;01.03.1990;;P;T;F");
    ve << QStringLiteral("KQ0000000002;1001;01.01.2024;;A;F;F")
       << QStringLiteral("KQ0000000003;9999;01.01.2020;;A;T;F")
       << QStringLiteral("KQ0000000005;9999;01.01.2024;;A;T;F");
    // Competition data: a start right withdrawn, a new member's, a stranger's.
    QStringList& wk = p.lines("mitglwk");
    wk[1] = QStringLiteral("KQ0000000001;P123;;T;F;F;;;A;F;2025;T;2025;F;F;F;F;T;;F;;;F;;");
    // KQ0000000009 has no line in the member file, which makes these competition data a
    // stranger's.
    wk << QStringLiteral("KQ0000000003;P300;;T;F;T;;;A;F;2025;T;2025;F;F;F;F;T;;F;;;F;;")
       << QStringLiteral("KQ0000000009;P900;;T;F;T;;;A;F;2025;T;2025;F;F;F;F;T;;F;;;F;;");
    // Start permissions: one released, one new, one blocked.
    QStringList& dz = p.lines("mitgldz");
    dz[1] = QStringLiteral("KQ0000000001;9999;1.10;;T;T;T;0");
    dz << QStringLiteral("KQ0000000001;9999;1.20;;T;T;T;0")
       << QStringLiteral("KQ0000000002;9999;1.11;;T;T;F;0");
    // Honours: a year changed, a new one.
    p.set("mitgleh",
          {"mkqnr;eh;ehjahr;erfdat", "KQ0000000001;101;2021;01.05.2020", "KQ0000000002;102;2024;"});
    // Offices: the chair held by another member, a treasurer the area does not know.
    p.set("mitglfkt", {"venr;fkt;mkqnr;vondat;bisdat;orgebene;aktiv", "9999;1;KQ0000000001;01.01.2020;;VE;T",
                       "9999;10;KQ0000000002;01.01.2024;;VE;T", "9999;20;KQ0000000002;01.01.2024;;VE;T"});
    p.set("mitglli", {"venr;mkqnr;li;lidz;wkjahr;eintragdat", "9999;KQ0000000003;1;11;2026;01.02.2026"});
    p.set("mitglak", {"mkqnr;akprim;hauptak;wahlak;dateintr;datwahl;hinweis",
                      "KQ0000000001;1100W;T;T;01.01.2026;;", "KQ0000000003;1100W;T;F;01.01.2026;;"});
    p.set("mitglbh", {"mkqnr;dzgruppe;sagruppe;wert", "KQ0000000002;Gewehr;SG1;stehend"});
    // Reference rows: a class renamed, a discipline added, the clubs renamed, added and dissolved.
    p.lines("ak")[1] = QStringLiteral("10;;;;Herrenklasse;;HK;M;40;21;1;T;F;F;F;0;0;1000M");
    p.lines("dz") << QStringLiteral("1.20;KK-Gewehr;;KK;1;Ringe;T;T");
    p.set("lvve", {"venr;kurzbez1;kurzbez2;langbez;anrede;titel;fname;vname;zusatz1;zusatz2;straße;land;plz;"
                   "ort;fax;email;bsbnr;"
                   "telefon;vereinsort;sk;sb;internet",
                   "9999;SV Test;Schützenverein Test;Schützenverein Test e.V.;;;;;;;Hauptstraße "
                   "1;D;10115;Berlin;;;;;Berlin;5;"
                   "2;",
                   "1001;SG Nord;Schützengilde Nord;Schützengilde Nord 1850 e.V.;;;;;;;Am Markt "
                   "2;D;80331;München;;;;;München;"
                   "5;2;www.sg-nord.de",
                   "1002;SG Neu;Schützengilde Neu;Schützengilde Neu 2024;;;;;;;Neumarkt "
                   "1;D;80331;München;;;;;München;5;2;"});
    // Honour 103 belongs to "Verein", not to an association, and is there to be left out of the
    // reference table.
    p.lines("eh") << QStringLiteral("102;Ehrennadel Silber;ZORV;2020;Für Verdienste")
                  << QStringLiteral("103;Vereinsnadel;Verein;2020;");
    // A country file with only its header keeps the countries.
    p.set("la", {"la;labez"});
    return p;
}

} // namespace xtest
