// Label sheets: the geometry derived from a sheet (dimension text, rows per sheet in decimal
// arithmetic, the width rule), the stock sheets, and the sheet dialog opened from the menu with
// its saves, refusals, deletion and close questions.
#include "lists/lists_fixture.h"

#include "common/TypeText.h"
#include "forms/controls.h"
#include "frame/menu_builder.h"
#include "lists/etikett.h"
#include "lists/frm_etikett_sel.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

namespace ltest {
namespace {

using lists::Etikett;

// Measures are whole ten-thousandths of a centimetre, so 70000 is 7.00 cm; the fields not passed
// keep their defaults.
Etikett sheet(qint64 breit, qint64 hoch, qint64 links, qint64 oben, qint64 leerS, qint64 leerZ, int spalten) {
    Etikett e;
    e.e_breit = breit;
    e.e_hoch = hoch;
    e.e_links = links;
    e.e_oben = oben;
    e.e_leer_s = leerS;
    e.e_leer_z = leerZ;
    e.e_spalten = spalten;
    return e;
}

TEST(EtikettGeometry, DimensionTextRightAlignsTwoDecimalsWithTheRegionalSeparator) {
    const QLocale german(QLocale::German), english(QLocale::English);
    // Each number is rounded to two decimals and padded to five characters: 12345 is 1.2345 cm and
    // gives " 1,23", 12355 is 1.2355 cm and gives " 1,24", while 10.50 fills the width by itself.
    EXPECT_EQ(lists::_get_abmessung(70000, 37000, german), " 7,00 cm x  3,70 cm");
    EXPECT_EQ(lists::_get_abmessung(105000, 29700, english), "10.50 cm x  2.97 cm");
    EXPECT_EQ(lists::_get_abmessung(12345, 12355, german), " 1,23 cm x  1,24 cm");
    EXPECT_EQ(lists::_get_abmessung(0, 0, german), " 0,00 cm x  0,00 cm");
}

TEST(EtikettGeometry, RowsPerSheetCountDecimalQuotientsThatAreWholeAsWhole) {
    struct Case {
        qint64 oben, hoch, leerZ;
        int rows;
    };
    const Case cases[] = {
        {0, 27000, 0, 11},      // 29.7 / 2.7: just below 11 in floating point
        {0, 9000, 0, 33},       // 29.7 / 0.9
        {15000, 37000, 0, 7},   // 28.2 / 3.7 = 7.62
        {3000, 29000, 1000, 9}, // 29.4 / 3.0 = 9.8
        {0, 29701, 0, 10},      // 9.99966 rounds to 10.000
        {0, 29710, 0, 9},       // 9.9966 rounds to 9.997
        {0, 0, 0, 0},           // no pitch
        {297000, 10000, 0, 0},  // no room
        {300000, 10000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.oben << " " << c.hoch << " " << c.leerZ);
        const Etikett e = sheet(70000, c.hoch, 0, c.oben, 0, c.leerZ, 3);
        EXPECT_EQ(lists::rowsPerSheet(e), c.rows);
        EXPECT_EQ(lists::fitsOneRow(e), lists::rowsPerSheet(e) >= 1);
    }
}

// The rule is left margin + columns * (width + gap) <= 21.00 cm, with the gap after the last
// column counted too: 0.72 + 3 * (6.35 + 0.25) = 20.52 fits, 3 * (7 + 0.01) = 21.03 does not. A
// sum of exactly 21.00 still fits, which whole units compare without rounding.
TEST(EtikettGeometry, WidthRuleCountsTheGapOfEveryColumn) {
    struct Case {
        qint64 breit, links, leerS;
        int spalten;
        bool fits;
    };
    const Case cases[] = {
        {70000, 0, 0, 3, true},        // 21.00 exactly
        {70000, 0, 100, 3, false},     // 21.03
        {100000, 0, 115000, 1, false}, // one column of 10 with a gap of 11.5: 21.5
        {63500, 7200, 2500, 3, true},  // 20.52
        {100000, 10000, 0, 2, true},   // 21.00 with a left margin
        {100000, 10001, 0, 2, false},  // 21.0001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.breit << " " << c.links << " " << c.leerS << " " << c.spalten);
        EXPECT_EQ(lists::fitsSheetWidth(sheet(c.breit, 30000, c.links, 0, c.leerS, 0, c.spalten)), c.fits);
    }
}

TEST(EtikettGeometry, TypedMeasuresAreExactDecimalsOfTheInputMask) {
    // Comma and point both separate, and at most two digits may stand before and four after the
    // separator. Empty text counts as 0, but a lone separator is no number and gives no value.
    EXPECT_EQ(lists::parseMeasure("3,7"), 37000);
    EXPECT_EQ(lists::parseMeasure("3.70"), 37000);
    EXPECT_EQ(lists::parseMeasure("12,3456"), 123456);
    EXPECT_EQ(lists::parseMeasure(",5"), 5000);
    EXPECT_EQ(lists::parseMeasure(""), 0);
    for (const char* bad : {"123", "1,23456", "a", "1,2,3", ","})
        EXPECT_FALSE(lists::parseMeasure(bad).has_value()) << bad;
}

// Triggers the menu entry and fetches the form from the registry, so the path from menu to dialog
// is tested along with it. The fixture owns the form: TearDown deletes it before the base class
// ends, and deleting a null f after a failed SetUp does nothing.
class EtikettDialog : public ListsTest {
protected:
    lists::FrmEtikettSel* f = nullptr;

    void SetUp() override {
        ListsTest::SetUp();
        app().loadMenu(QStringLiteral("mv_menu"));
        QAction* entry = nullptr;
        // Looks for the caption among the first six entries instead of at a fixed position, with
        // the access key marks taken out before comparing.
        for (int i = 1; i <= 6 && !entry; ++i) {
            QAction* a = frame::menus::barOf(QStringLiteral("listen"), i);
            if (a && a->text().remove(u'&') == QLatin1String("Etikette bearbeiten"))
                entry = a;
        }
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QApplication::processEvents();
        f = qobject_cast<lists::FrmEtikettSel*>(ui::FormRegistry::instance().find("frm_etikett_sel"));
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override {
        delete f;
        ListsTest::TearDown();
    }
    // One string per row with the columns joined by '|'; ordering by e_id puts the sheet added
    // last at the end.
    QStringList stored() {
        return rows("SELECT e_name, e_abmess, e_breit, e_hoch, e_links, e_oben, e_leer_s, e_leer_z, e_spalten"
                    " FROM etikett ORDER BY e_id");
    }
    // Types the measures into a new sheet's edit window.
    void typeNew(const QString& name, const QString& breit, const QString& hoch, const QString& links,
                 const QString& leerS, int spalten) {
        // Begins a fresh sheet; the name box is cleared and each measure box selected first, so
        // that typing replaces what is there. The top margin is not touched and keeps the value a
        // new sheet has.
        f->cmdNeu->click();
        f->txt_e_name->clear();
        vtest::typeText(f->txt_e_name, name);
        for (auto [box, text] : {std::pair{f->txt_e_breit, breit},
                                 {f->txt_e_hoch, hoch},
                                 {f->txt_e_links, links},
                                 {f->txt_e_leer_s, leerS}}) {
            box->selectAll();
            vtest::typeText(box, text);
        }
        f->spn_e_spalten->setValue(spalten);
    }
};

TEST_F(EtikettDialog, StockSheetsAreSeededOnceAndEachFitsTheSheet) {
    const QStringList seeded = stored();
    ASSERT_GE(seeded.size(), 4);
    EXPECT_EQ(f->lstEtiketten->topLevelItemCount(), seeded.size());
    EXPECT_EQ(f->windowTitle(), "Etiketten...");
    auto sheets = lists::etikett_rows(db());
    ASSERT_TRUE(sheets.ok());
    for (const Etikett& e : *sheets) {
        SCOPED_TRACE(e.e_name.toStdString());
        EXPECT_TRUE(lists::fitsSheetWidth(e));
        EXPECT_GE(lists::rowsPerSheet(e), 7);
    }
    // Seeding happens only into an empty table: a user's own rows are kept as they are.
    sql("DELETE FROM etikett WHERE e_id > 1");
    // With one row left the call must add nothing, even though the other stock sheets are gone.
    ASSERT_TRUE(lists::ensure_etikett(db()).ok());
    EXPECT_EQ(stored().size(), 1);
}

TEST_F(EtikettDialog, NewSheetIsSavedWithItsDimensionTextAndTheWidthRuleRefusesTooWide) {
    const int before = int(stored().size());
    f->cmdNeu->click();
    EXPECT_EQ(f->windowTitle(), "Etikettendefinition bearbeiten...");
    EXPECT_EQ(f->txt_e_name->text(), "<Bezeichner eingeben>");
    EXPECT_EQ(f->txt_e_abmess->text(), "0,00 cm * 0,00 cm");
    EXPECT_FALSE(f->_edit_etikett);
    // Measures other than width and height leave the dimension text alone.
    vtest::typeText(f->txt_e_links, "1");
    EXPECT_EQ(f->txt_e_abmess->text(), "0,00 cm * 0,00 cm");

    // The dimension text follows the running locale, so the expected text is built with its
    // separator; the stored numbers compared below keep the point.
    const QString sep = QLocale().decimalPoint();
    const QString dimension =
        QStringLiteral(" 7") + sep + QStringLiteral("00 cm x  3") + sep + QStringLiteral("70 cm");
    typeNew("Drei breit", "7", "3,7", "0", "0,01", 3);
    EXPECT_EQ(f->txt_e_abmess->text(), dimension);
    // 3 * (7 + 0.01) = 21.03 cm is too wide. The refused save leaves the edit window open with the
    // typed text and writes no row; with the gap at 0 the sheet is exactly 21.00 cm wide and is
    // saved.
    dialogs.expectMessage("Die Breite eines A4-Blattes (21.00 cm) ist überschritten.", "Fehler")
        .withIcon(ui::Icon::Information);
    f->cmdSpeichern->click();
    EXPECT_TRUE(f->editing());
    EXPECT_EQ(f->txt_e_leer_s->text(), "0,01");
    EXPECT_EQ(int(stored().size()), before);

    f->txt_e_leer_s->selectAll();
    vtest::typeText(f->txt_e_leer_s, "0");
    f->cmdSpeichern->click();
    EXPECT_FALSE(f->editing());
    ASSERT_EQ(int(stored().size()), before + 1);
    EXPECT_EQ(stored().last(), "Drei breit|" + dimension + "|7|3.7|0|0|0|0|3");
    EXPECT_EQ(f->current()->e_name, "Drei breit");
}

TEST_F(EtikettDialog, SheetsWithoutRoomForOneRowAreRefused) {
    const int before = int(stored().size());
    // Three columns of 7 cm pass the width rule, so only the height can refuse: first a pitch of
    // 0, then 29.7 - 28 = 1.7 cm of room for labels 3 cm high.
    typeNew("Null hoch", "7", "0", "0", "0", 3);
    dialogs.expectMessage("Das Etikett passt nicht auf ein A4-Blatt.", "Fehler")
        .withIcon(ui::Icon::Information);
    f->cmdSpeichern->click();
    EXPECT_TRUE(f->editing());

    f->txt_e_hoch->selectAll();
    vtest::typeText(f->txt_e_hoch, "3");
    f->txt_e_oben->selectAll();
    vtest::typeText(f->txt_e_oben, "28");
    dialogs.expectMessage("Das Etikett passt nicht auf ein A4-Blatt.", "Fehler");
    f->cmdSpeichern->click();
    EXPECT_EQ(int(stored().size()), before);

    f->cmdAbbrechen->click();
    EXPECT_FALSE(f->editing());
    EXPECT_EQ(int(stored().size()), before);
}

TEST_F(EtikettDialog, EditingOverwritesTheCurrentRowAndDeletingAsksFirst) {
    f->lstEtiketten->setCurrentItem(f->lstEtiketten->topLevelItem(1));
    // The id is kept because the list is indexed by position; the later queries by id prove that
    // the selected row is the one overwritten and then deleted.
    const qint64 id = f->current()->e_id;
    f->cmdBearbeiten->click();
    EXPECT_TRUE(f->_edit_etikett);
    f->txt_e_name->selectAll();
    vtest::typeText(f->txt_e_name, "Umbenannt");
    f->cmdSpeichern->click();
    EXPECT_EQ(rows("SELECT e_name FROM etikett WHERE e_id = ?", {engine::Value(id)}),
              QStringList{"Umbenannt"});

    const int before = int(stored().size());
    f->lstEtiketten->setCurrentItem(f->lstEtiketten->topLevelItem(1));
    dialogs.expectMessage("Etikett wirklich löschen?", "Löschen", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    f->cmdLoeschen->click();
    EXPECT_EQ(int(stored().size()), before);
    dialogs.expectMessage("Etikett wirklich löschen?", "Löschen", ui::Answer::Ok);
    f->cmdLoeschen->click();
    EXPECT_EQ(int(stored().size()), before - 1);
    EXPECT_TRUE(rows("SELECT e_name FROM etikett WHERE e_id = ?", {engine::Value(id)}).isEmpty());
    EXPECT_EQ(f->lstEtiketten->topLevelItemCount(), before - 1);
}

TEST_F(EtikettDialog, CloseBoxAsksWhileTheCloseButtonLeavesAtOnce) {
    f->show();
    f->lstEtiketten->setCurrentItem(f->lstEtiketten->topLevelItem(2));
    dialogs.expectMessage("Formular wirklich schließen?", "Schließen", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    // close() returns false when the form ignores the close event, and the selection must survive
    // the cancelled question.
    EXPECT_FALSE(f->close());
    EXPECT_EQ(f->lstEtiketten->indexOfTopLevelItem(f->lstEtiketten->currentItem()), 2);
    // The edit window has no close box.
    f->cmdNeu->click();
    // No answer is queued here: the edit window refuses the close without asking.
    EXPECT_FALSE(f->close());
    f->cmdAbbrechen->click();
    dialogs.expectMessage("Formular wirklich schließen?", "Schließen", ui::Answer::Ok);
    EXPECT_TRUE(f->close());
    f->show();
    f->cmdClose->click(); // no question
    EXPECT_FALSE(f->isVisible());
}

} // namespace
} // namespace ltest
