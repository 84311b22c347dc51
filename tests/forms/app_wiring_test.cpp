// The print pieces on the application object: the start-up printer step, the form by its name, and
// printpdf with the application's folders.
#include "app/app.h"
#include "common/AppTest.h"
#include "forms/forms_fixture.h"
#include "forms/frm_print_env.h"
#include "forms/install_printer.h"
#include "forms/pdf_output.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "platform/WorkingFolder.h"
#include "ui/FormRegistry.h"

#include <QDoubleSpinBox>
#include <QFileInfo>

namespace {

class AppWiringTest : public vtest::AppTest {
protected:
    // The order matters: the base class comes first, then the working folder is set up from the
    // paths, and only then is the App built on them. The former global application is remembered
    // for TearDown.
    void SetUp() override {
        vtest::AppTest::SetUp();
        // The outcome of the printer check outlives a single test, so it is dropped here and again
        // in TearDown.
        forms::forgetPdfPrinterCheck();
        paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
        ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
        app = std::make_unique<app::App>(*paths);
        ASSERT_TRUE(app->ok());
        before = app::setOApp(app.get());
    }
    void TearDown() override {
        // The registry is cleared while the application still exists, so its forms do not outlive
        // it.
        ui::FormRegistry::instance().reset();
        app.reset();
        app::setOApp(before);
        forms::forgetPdfPrinterCheck();
        vtest::AppTest::TearDown();
    }
    std::unique_ptr<platform::AppPaths> paths;
    std::unique_ptr<app::App> app;
    // Not owned; it is only put back as the global application.
    app::App* before = nullptr;
};

TEST_F(AppWiringTest, StartUpStepSetsTheApplicationsFlag) {
    ASSERT_FALSE(app->pdf_printer_treiber_ok);
    forms::m_install_pdf_printer();
    EXPECT_TRUE(app->pdf_printer_treiber_ok);
    EXPECT_TRUE(ftest::filesIn(homeFile("GS")).isEmpty());
}

// The form reads its margins on opening, so the file is written first. "3,5" with a decimal comma
// must arrive as 3.5, and the upper-case name must find frm_print_env.
TEST_F(AppWiringTest, PrintMarginFormOpensByNameOnTheReportsFolder) {
    platform::IniFile ini(app->akt_report_dir + "/print_rnd.ini");
    ASSERT_TRUE(ini.write(u"Druckrand", u"LINKS", u"3,5"));
    forms::registerFrmPrintEnv();
    QWidget* form = ui::FormRegistry::instance().doform("FRM_PRINT_ENV");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frm_print_env");
    auto* links = form->findChild<QDoubleSpinBox*>("txt_links1");
    ASSERT_NE(links, nullptr);
    EXPECT_DOUBLE_EQ(links->value(), 3.5);
    form->close();
}

// printpdf gets only the bare name "wbk", so it must find wbk.json in the application's reports
// folder by itself.
TEST_F(AppWiringTest, PrintPdfUsesTheApplicationsReportsFolder) {
    ASSERT_TRUE(ftest::saveListLayout(app->akt_report_dir + "/wbk.json", "Wettbewerb"));
    report::TableSource rows({"name"});
    rows.appendRow({QStringLiteral("Gößweinstein")});
    QStringList opened;
    // Catches the request to open the finished PDF and records its path instead of starting a
    // viewer.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const QString pdf = homeFile("wbk.pdf");
    EXPECT_TRUE(forms::printpdf(QStringLiteral("wbk"), pdf, true, rows));
    EXPECT_EQ(opened, QStringList{pdf});
    EXPECT_TRUE(ftest::pdfText(pdf).contains("Gößweinstein"));
}

} // namespace
