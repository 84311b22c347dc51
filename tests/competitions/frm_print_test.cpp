// The print form: "Auswerten" with its message or the error box (nothing changed), "Drucken"
// with and without a chosen list, the settings and certificate forms opened by name with their
// values, the club name of the certificates, and "Schließen".
#include "common/ProgramWiring.h"
#include "competitions/ergebnis_fixture.h"
#include "competitions/frm_print.h"
#include "competitions/texts.h"
#include "competitions/wk_listen.h"
#include "engine/DataSession.h"
#include "forms/print_report.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace ctest {
namespace {

using competitions::frm_print;
namespace text = competitions::text;

// Two entries in one discipline with no places yet. The form gets the year from a callback, and
// 2024 returns in the list title and in the values for the certificates.
class FrmPrint : public ErgebnisTest {
protected:
    void SetUp() override {
        ErgebnisTest::SetUp();
        session = std::make_unique<engine::DataSession>(db());
        form = std::make_unique<frm_print>(*session, [] { return QStringLiteral("2024"); });
        form->show();
        a = member(10, "Adam", "A");
        b = member(11, "Brandl", "B");
        // Added after the form is shown: "Auswerten" must take the rows as they are at the click.
        add({a, "1.10", "3000M", 280});
        add({b, "1.10", "3000M", 290});
    }
    std::unique_ptr<engine::DataSession> session;
    std::unique_ptr<frm_print> form;
    QString a, b;
};

TEST_F(FrmPrint, AuswertenRanksAndSaysSo) {
    EXPECT_EQ(form->windowTitle(), text::kPrintCaption);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    dialogs.expectMessage(text::kPlatzberechnung, text::kHinweis).withIcon(ui::Icon::Information);
    form->Command1->click();
    dialogs.verifyAllConsumed();
    // The higher result gets the better place: Brandl with 290 is first, Adam with 280 second.
    EXPECT_EQ(rows("SELECT mkqnr, platz_e FROM area.wkausw ORDER BY mkqnr"),
              (QStringList{a + "|2", b + "|1"}));
}

TEST_F(FrmPrint, AFailedAuswertenShowsTheErrorBoxAndChangesNothing) {
    failWrites(QStringLiteral("wkausw"));
    dialogs.expectMessage({}, text::kFehler).textContaining("Fehler Nr.: ").withIcon(ui::Icon::Information);
    EXPECT_FALSE(form->auswerten());
    dialogs.verifyAllConsumed();
    heal(QStringLiteral("wkausw"));
    // Place 0 with no result is the state of a row that was never evaluated, so nothing of the
    // failed run remains.
    EXPECT_EQ(rows("SELECT platz_e, ergebnis_e FROM area.wkausw"), (QStringList{"0|NULL", "0|NULL"}));
}

TEST_F(FrmPrint, DruckenPrintsTheChosenListOnly) {
    int shown = 0;
    // The print dialog is modal and holds up the click until it closes. The answer is therefore
    // queued before the click and runs once the dialog's own event loop turns.
    auto answer = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<forms::PrintReport*>(QApplication::activeModalWidget())) {
                ++shown;
                d->reject();
            }
        });
    };
    answer();
    form->cmdPrint->click(); // nothing chosen: nothing at all
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(form->optVariante->count(), 7);
    EXPECT_EQ(form->optVariante->item(6)->text(), "Ergebnisliste (Bogen) - Mannschaft");
    form->optVariante->setCurrentRow(0);
    EXPECT_EQ(form->value(), "1");
    answer();
    form->cmdPrint->click();
    EXPECT_EQ(shown, 1);
    // The temporary list must be closed again even though the dialog was left by reject().
    EXPECT_FALSE(session->isOpen(competitions::kTmpRpt));
    EXPECT_EQ(app().reportvars.value("_ListTitel").toString(), "Meldeliste kpl. - 2024");
}

TEST_F(FrmPrint, SettingsAndCertificateFormsGetTheirValues) {
    QVariantList urk, us;
    // Both forms are replaced by functions that only record their arguments and open no window, so
    // the test sees exactly what the buttons pass on.
    ui::FormRegistry::instance().registerForm("frm_urk", [&](const QVariantList& args) -> QWidget* {
        urk = args;
        return nullptr;
    });
    ui::FormRegistry::instance().registerForm("frm_us", [&](const QVariantList& args) -> QWidget* {
        us = args;
        return nullptr;
    });
    const QString data = QFileInfo(app().aktdb).absolutePath();
    form->Command2->click();
    EXPECT_EQ(us, (QVariantList{app().cprogdir, data}));
    form->Command3->click();
    // The certificate form depends on this order: program folder, data folder, club, year, event
    // and "MV".
    EXPECT_EQ(urk, (QVariantList{app().cprogdir, data, "SG Nord", "2024", "Vereinsmeisterschaft", "MV"}));
    // The recorder refers to local variables and must not outlive the test in the shared registry;
    // wireProgram then sets up the program's forms again.
    ui::FormRegistry::instance().unregisterForm("frm_urk");
    vtest::wireProgram();

    form->cmd_exit1->click();
    EXPECT_FALSE(form->isVisible());
}

// Both parts are trimmed and joined by one blank. If one is empty the other stands alone, without
// a blank at its edge.
TEST_F(FrmPrint, ClubNameOfTheCertificates) {
    const struct {
        const char* kurzbez1;
        const char* kurzbez2;
        const char* name;
    } cases[] = {{" SG ", " Nord ", "SG Nord"}, {"", "Nord", "Nord"}, {"SG", "", "SG"}};
    for (const auto& c : cases) {
        sql("UPDATE area.ve SET kurzbez1 = ?, kurzbez2 = ?", {c.kurzbez1, c.kurzbez2});
        EXPECT_EQ(competitions::urkundeVerein(db(), "1234"), QString::fromUtf8(c.name)) << c.kurzbez1;
    }
    // A club number with no row still gives a text, so a certificate never gets an empty name from
    // here.
    EXPECT_EQ(competitions::urkundeVerein(db(), "9999"), "Verein?");
}

} // namespace
} // namespace ctest
