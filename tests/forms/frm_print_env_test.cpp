// The print-margin form: print_rnd.ini read and written, the left margin in the listed layouts,
// the checks of the boxes.
#include "common/AppTest.h"
#include "forms/forms_fixture.h"
#include "forms/frm_print_env.h"
#include "platform/IniFile.h"
#include "report/Paginator.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>

namespace {

// Every test gets its own reports() folder, which holds both print_rnd.ini and the layouts. The
// helpers write and read those files directly, so the results of the form are checked on disk and
// not through the form.
class FrmPrintEnvTest : public vtest::AppTest {
protected:
    void SetUp() override {
        vtest::AppTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(reports()));
    }
    QString reports() const { return homeFile("reports"); }
    QString layoutPath(const QString& name) const { return reports() + "/" + name + ".json"; }
    // Loads the layout afresh on each call, so it sees what was last written. A layout without a
    // header gives -1, which no test expects as a margin.
    double hposOf(const QString& name) const {
        report::Layout layout;
        EXPECT_TRUE(layout.load(layoutPath(name)).ok()) << name.toStdString();
        return layout.header() ? layout.header()->hpos : -1;
    }
    // Values are texts with a decimal comma, written as they stand, so a test can also store
    // something that is no number.
    void writeIni(const QMap<QString, QString>& values) {
        platform::IniFile ini(reports() + "/print_rnd.ini");
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(ini.write(u"Druckrand", it.key(), it.value()));
    }
    static QDoubleSpinBox* box(QWidget& form, const char* name) {
        auto* b = form.findChild<QDoubleSpinBox*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static QPushButton* button(QWidget& form, const char* name) {
        auto* b = form.findChild<QPushButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
};

TEST_F(FrmPrintEnvTest, WithoutIniTheFormShowsTheDefaults) {
    forms::FrmPrintEnv form(reports());
    EXPECT_EQ(form.objectName(), "frm_print_env");
    EXPECT_EQ(form.windowTitle(), "Druckränder");
    EXPECT_DOUBLE_EQ(box(form, "txt_oben1")->value(), 0.5);
    EXPECT_DOUBLE_EQ(box(form, "txt_unten1")->value(), 0.5);
    EXPECT_DOUBLE_EQ(box(form, "txt_links1")->value(), 2.0);
    EXPECT_DOUBLE_EQ(box(form, "txt_rechts1")->value(), 1.0);
    // Only the left margin can be edited; the other three boxes merely show their values.
    EXPECT_TRUE(box(form, "txt_links1")->isEnabled());
    EXPECT_FALSE(box(form, "txt_oben1")->isEnabled());
    EXPECT_FALSE(box(form, "txt_unten1")->isEnabled());
    EXPECT_FALSE(box(form, "txt_rechts1")->isEnabled());
}

TEST_F(FrmPrintEnvTest, IniValuesAreReadWithDecimalCommaZeroMeaningDefault) {
    // OBEN missing, UNTEN "0,0" (default 0.5), LINKS "2,5", RECHTS not a number.
    writeIni({{"UNTEN", "0,0"}, {"LINKS", "2,5"}, {"RECHTS", "abc"}});
    forms::FrmPrintEnv form(reports());
    // A missing entry in an existing INI gives 0 and not the default 0.5 that appears when there
    // is no INI at all. Text that is no number gives 0 as well; only a written "0,0" turns into
    // the default.
    EXPECT_DOUBLE_EQ(box(form, "txt_oben1")->value(), 0.0);
    EXPECT_DOUBLE_EQ(box(form, "txt_unten1")->value(), 0.5);
    EXPECT_DOUBLE_EQ(box(form, "txt_links1")->value(), 2.5);
    EXPECT_DOUBLE_EQ(box(form, "txt_rechts1")->value(), 0.0);

    writeIni({{"LINKS", "0,0"}, {"RECHTS", "1,5"}});
    // Reads the INI again into the open form: LINKS "0,0" falls back to 2.0, and RECHTS now has a
    // usable value.
    form.m_read_ini();
    EXPECT_DOUBLE_EQ(box(form, "txt_links1")->value(), 2.0);
    EXPECT_DOUBLE_EQ(box(form, "txt_rechts1")->value(), 1.5);
}

TEST_F(FrmPrintEnvTest, FormatAndParseTable) {
    const struct {
        double cm;
        const char* text;
    } cases[] = {{2.0, "2,0"}, {0.5, "0,5"}, {2.5, "2,5"}, {10.0, "10,0"}, {0.0, "0,0"}};
    // Each pair is checked in both directions. Whole numbers keep one decimal, so 10 becomes
    // "10,0".
    for (const auto& c : cases) {
        EXPECT_EQ(forms::formatMargin(c.cm), c.text);
        EXPECT_DOUBLE_EQ(forms::parseMargin(c.text), c.cm);
    }
    EXPECT_DOUBLE_EQ(forms::parseMargin("2.0"), 0.0); // a point is no decimal separator here
    EXPECT_DOUBLE_EQ(forms::parseMargin(""), 0.0);
    // One centimetre is 3937 layout units: 2.0 gives 7874 and 2.5 gives 9842.5, so fractions of a
    // unit are kept.
    EXPECT_DOUBLE_EQ(forms::leftMarginUnits(2.0), 7874.0);
    EXPECT_DOUBLE_EQ(forms::leftMarginUnits(2.5), 9842.5);
}

TEST_F(FrmPrintEnvTest, SavingWritesTheIniAndTheLeftMarginOfEveryListedLayout) {
    const QStringList& listed = forms::printMarginLayouts();
    // Pins the length of the list, so adding or dropping a layout name has to be reflected here.
    ASSERT_EQ(listed.size(), 72);
    // The overview of the dues lists prints as betrag_ueb; the list names it beside beitrag_ueb.
    ASSERT_TRUE(listed.contains("betrag_ueb"));
    ASSERT_TRUE(listed.contains("beitrag_ueb"));
    for (const QString& name : listed)
        ASSERT_TRUE(ftest::saveListLayout(layoutPath(name), name, 1000));
    // Starts at the same 1000 as the listed layouts. If it still has 1000 after saving, the list
    // decided what was patched and not the folder's contents.
    ASSERT_TRUE(ftest::saveListLayout(layoutPath("unlisted"), "unlisted", 1000));

    forms::FrmPrintEnv form(reports());
    // Only this box is changed. The other three margins are saved as well, with the defaults they
    // were showing.
    box(form, "txt_links1")->setValue(2.5);
    dialogs.expectMessage("Daten gespeichert", "Hinweis").withIcon(ui::Icon::Information);
    button(form, "cmdSpeichern")->click();

    const platform::IniFile ini(reports() + "/print_rnd.ini");
    EXPECT_EQ(ini.keys(u"Druckrand"), (QStringList{"OBEN", "UNTEN", "LINKS", "RECHTS"}));
    EXPECT_EQ(ini.read(u"Druckrand", u"OBEN"), "0,5");
    EXPECT_EQ(ini.read(u"Druckrand", u"UNTEN"), "0,5");
    EXPECT_EQ(ini.read(u"Druckrand", u"LINKS"), "2,5");
    EXPECT_EQ(ini.read(u"Druckrand", u"RECHTS"), "1,0");
    for (const QString& name : listed)
        EXPECT_DOUBLE_EQ(hposOf(name), 9842.5) << name.toStdString();
    EXPECT_DOUBLE_EQ(hposOf("unlisted"), 1000);

    box(form, "txt_links1")->setValue(2.0);
    dialogs.expectMessage("Daten gespeichert", "Hinweis");
    button(form, "cmdSpeichern")->click();
    // The ini object from the first save is reused and still returns the new value.
    EXPECT_EQ(ini.read(u"Druckrand", u"LINKS"), "2,0");
    EXPECT_DOUBLE_EQ(hposOf("mitgl_stamm"), 7874);
    EXPECT_TRUE(form.isVisible() || !form.result()); // the form stays open
}

TEST_F(FrmPrintEnvTest, TheLeftMarginMovesThePrintedText) {
    ASSERT_TRUE(ftest::saveListLayout(layoutPath("kurz_liste"), "Kurzliste", 0));
    // The column has to be called name, since that is the expression of the field in the detail
    // band.
    report::TableSource rows({"name"});
    rows.appendRow({QStringLiteral("Jürgen")});
    // Loads and paginates the layout from disk on each call, so the same lambda measures the
    // position before and after the patch. If the text is not found, the test is marked as failed
    // and -1 is returned.
    auto firstTextX = [&] {
        report::Layout layout;
        EXPECT_TRUE(layout.load(layoutPath("kurz_liste")).ok());
        report::Document doc;
        EXPECT_TRUE(report::paginate(layout, rows, {}, doc).ok());
        for (const auto& item : doc.pages.at(0).items)
            if (const auto* t = std::get_if<report::TextItem>(&item); t && t->text == "Jürgen")
                return t->x;
        ADD_FAILURE() << "text not printed";
        return -1.0;
    };
    const double before = firstTextX();
    writeIni({{"LINKS", "3,0"}});
    EXPECT_EQ(forms::setPrintMargin(reports(), "kurz_liste"), forms::PatchResult::Patched);
    // The layout started with a margin of 0, so 3.0 cm must move the text by 3 * 3937 = 11811
    // units; the tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(firstTextX() - before, 3 * 3937.0, 0.01);
}

TEST_F(FrmPrintEnvTest, PatchSkipsMissingPiecesAndKeepsLayoutsWithoutHeader) {
    ASSERT_TRUE(ftest::saveListLayout(layoutPath("ak"), "ak", 500));
    // No INI yet: nothing changes.
    EXPECT_EQ(forms::setPrintMargin(reports(), "ak"), forms::PatchResult::Skipped);
    EXPECT_DOUBLE_EQ(hposOf("ak"), 500);
    writeIni({{"LINKS", "1,0"}});
    // A layout that does not exist is skipped and not treated as a failure.
    EXPECT_EQ(forms::setPrintMargin(reports(), "fehlt"), forms::PatchResult::Skipped);
    // The name may carry the extension .frx; the layout patched is still ak.json, now at 1.0 *
    // 3937.
    EXPECT_EQ(forms::setPrintMargin(reports(), "ak.frx"), forms::PatchResult::Patched);
    EXPECT_DOUBLE_EQ(hposOf("ak"), 3937);
    // A broken layout is reported, not half-written.
    QFile broken(layoutPath("as"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("kaputt");
    broken.close();
    QString error;
    EXPECT_EQ(forms::setPrintMargin(reports(), "as", &error), forms::PatchResult::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FrmPrintEnvTest, ZeroLeftMarginInTheIniGivesTheDefaultInLayoutsToo) {
    ASSERT_TRUE(ftest::saveListLayout(layoutPath("li"), "li", 500));
    writeIni({{"LINKS", "0,0"}});
    EXPECT_EQ(forms::setPrintMargin(reports(), "li"), forms::PatchResult::Patched);
    // "0,0" means the default of 2.0 cm here too, hence 7874, so form and layouts agree on the
    // same INI.
    EXPECT_DOUBLE_EQ(hposOf("li"), 7874);
}

TEST_F(FrmPrintEnvTest, ReapplyTouchesOnlyListedLayouts) {
    writeIni({{"LINKS", "3,0"}});
    ASSERT_TRUE(ftest::saveListLayout(layoutPath("wbk"), "wbk", 500));
    ASSERT_TRUE(ftest::saveListLayout(layoutPath("unlisted"), "unlisted", 500));
    // Takes the path of a layout, unlike setPrintMargin(), which takes folder and name.
    forms::reapplyPrintMargins(layoutPath("wbk"));
    forms::reapplyPrintMargins(layoutPath("unlisted"));
    // 3.0 cm times 3937 is 11811. The other layout keeps its 500 although the same INI lies beside
    // it.
    EXPECT_DOUBLE_EQ(hposOf("wbk"), 11811);
    EXPECT_DOUBLE_EQ(hposOf("unlisted"), 500);
}

TEST_F(FrmPrintEnvTest, PrintAreaChecksRefuseTooWideMargins) {
    ASSERT_TRUE(ftest::saveListLayout(layoutPath("sk"), "sk", 500));
    forms::FrmPrintEnv form(reports());
    form.show();
    // The check on leaving a box depends on focus changes, which need an active window.
    QApplication::setActiveWindow(&form);
    auto* links = box(form, "txt_links1");

    // Left 9.0 with right 1.0 leaves 11 cm: refused when the box is left, and on saving.
    links->setFocus();
    links->setValue(9.0);
    dialogs.expectMessage("Druckbereich muss mindestens 12.0 cm breit sein.", "Hinweis")
        .withIcon(ui::Icon::Information);
    // Moving the focus to the button is what leaves the box. The events are processed next, so
    // that a check that was queued has also run before the result is examined.
    button(form, "cmdSpeichern")->setFocus();
    QCoreApplication::processEvents();
    // Nothing pending means the announced message really was shown.
    EXPECT_EQ(dialogs.pending(), 0u);

    // The click that moved the focus saves nothing and does not repeat the message.
    button(form, "cmdSpeichern")->click();
    // Still the one message from leaving the box: this click neither repeats it nor writes the
    // INI.
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(QFile::exists(reports() + "/print_rnd.ini"));
    EXPECT_DOUBLE_EQ(hposOf("sk"), 500);

    // Saving without leaving the box checks as well.
    dialogs.expectMessage("Druckbereich muss mindestens 12.0 cm breit sein.", "Hinweis");
    button(form, "cmdSpeichern")->click();
    EXPECT_FALSE(QFile::exists(reports() + "/print_rnd.ini"));

    // Left 8.0 leaves exactly 12 cm: accepted.
    links->setValue(8.0);
    dialogs.expectMessage("Daten gespeichert", "Hinweis");
    button(form, "cmdSpeichern")->click();
    // With right 1.0 the limit itself is allowed: 8.0 and 1.0 leave 12 cm, where 9.0 left 11. The
    // layout gets 8 * 3937 = 31496.
    EXPECT_DOUBLE_EQ(hposOf("sk"), 8 * 3937.0);
}

TEST_F(FrmPrintEnvTest, CloseButtonClosesWithoutSaving) {
    forms::FrmPrintEnv form(reports());
    form.show();
    box(form, "txt_links1")->setValue(3.0);
    // No message is announced, so closing with a changed margin is expected to ask nothing; the
    // missing INI shows that the 3.0 was dropped.
    button(form, "cmd_exit1")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(QFile::exists(reports() + "/print_rnd.ini"));
}

} // namespace
