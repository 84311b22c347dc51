// The entries export: the entries file read back by a small reader (header, rows, the changes made
// only in the exported copy, texts with quotes and commas, the file forms of numbers, dates and
// logical values under a German locale), the overwrite question, no valid entry, a target that
// cannot be written, and the form opened through the entries toolbar and menu.
#include "competitions/csv_reader.h"
#include "competitions/export_fixture.h"
#include "competitions/frm_copy_mdax.h"
#include "competitions/mldg_export.h"
#include "competitions/texts.h"
#include "competitions/texts_export.h"
#include "engine/Money.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace ctest {
namespace {

namespace text = competitions::text;
using competitions::frm_copy_mdax;

// Works on the file at the default path; a test that picks another target has to look there
// itself. Expected messages are queued on dialogs before the click that raises them, and
// verifyAllConsumed() then proves that they were shown.
class FrmCopyMdax : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        // A German default locale writes a decimal comma and day-first dates. Any number or date
        // that the export formats through the default locale would therefore differ from the
        // expected file forms.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        // The default locale belongs to the whole process, so without this the tests that run
        // later in the same executable would start with German formatting.
        QLocale::setDefault(QLocale::c());
        ExportTest::TearDown();
    }
    frm_copy_mdax* form() { return qobject_cast<frm_copy_mdax*>(set()->form("frm_copy_mdax")); }
    QString path() const { return dataFolder + "/WK/MELDG1234.TXT"; }
    // Runs "Ausführen".
    void run() { form()->cmdDo->click(); }
    // The file's rows as maps of column to value.
    std::vector<std::map<QString, QString>> fileRows(QStringList* header = nullptr) {
        // Reads the file anew on each call, so a call after a second run sees the new content.
        // readCsv() drops a last line without CR LF, so a file holding just "alt" counts as having
        // no lines.
        const auto lines = readCsv(fileBytes(path()));
        std::vector<std::map<QString, QString>> out;
        // A missing, empty or unterminated file ends here, before lines[0] is touched; the
        // caller's header then stays as it was.
        if (lines.empty())
            return out;
        if (header)
            *header = lines[0];
        for (size_t i = 1; i < lines.size(); ++i) {
            std::map<QString, QString> row;
            // Stops at the shorter of header and row. A column missing from a short row is absent
            // from the map, so at() throws in the test instead of yielding an empty value.
            for (qsizetype c = 0; c < lines[0].size() && c < lines[i].size(); ++c)
                row[lines[0][c]] = lines[i][c];
            out.push_back(row);
        }
        return out;
    }
};

// Q alone stands for a quoted empty text (""), while "" in an expected value stands for a field
// with nothing between the commas, as for an empty date.
const QString Q = QStringLiteral("\x01"); // marks a quoted field of the reader

TEST_F(FrmCopyMdax, FormStartsOnTheTextFileWithItsDefaultPath) {
    frm_copy_mdax* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(QFileInfo(dataFolder + "/WK").isDir());
    EXPECT_EQ(f->windowTitle(), "Meldungen exportieren");
    EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f->optMdb->isEnabled());
    EXPECT_TRUE(f->optTxt->isChecked());
    EXPECT_TRUE(f->optTxt->styleSheet().contains("0, 255, 0"));
    EXPECT_TRUE(f->optMdb->styleSheet().contains("192, 192, 192"));
    EXPECT_TRUE(f->txt_save_as->isReadOnly());
    EXPECT_EQ(f->txt_save_as->text(), path());

    // "...": a chosen path replaces it, cancelling keeps it; the text option sets it back.
    dialogs.expectSaveFile(text::kSpeichernUnter, "/tmp/anders/M.TXT").withText(path());
    f->cmd_GetFile->click();
    EXPECT_EQ(f->txt_save_as->text(), "/tmp/anders/M.TXT");
    dialogs.expectSaveFile(text::kSpeichernUnter, std::nullopt);
    f->cmd_GetFile->click();
    EXPECT_EQ(f->txt_save_as->text(), "/tmp/anders/M.TXT");
    // The text option is already checked, so this click changes no check state. The default path
    // has to come back from the click itself.
    f->optTxt->click();
    EXPECT_EQ(f->txt_save_as->text(), path());
    dialogs.verifyAllConsumed();
}

TEST_F(FrmCopyMdax, FileHoldsTheValidEntriesWithTheCopyOnlyChanges) {
    // One name holds a quote and a comma, the other a letter outside ASCII, to exercise quoting
    // and encoding. The change comes before make(), so that the entry is created with these texts.
    sql("UPDATE area.mitgl SET fname = 'O\"Neill, Jr', vname = 'Seán' WHERE mkqnr = ?", {kWeber});
    for (const QString& m : {kSchmid, kWeber, kFischer})
        make(m, "1.10", "3000M", 280);
    make(kMaier, "1.10", "3100W", 275);
    make(kLokal, "1.10", "3100W", 270);
    // Schmid's team may be passed on, Maier's may not; Lokal's entry is not reported.
    sql("UPDATE area.wkmeldg SET man_mldg = 1, man_nr = 1, man_chk = 1, ergm_mldg = 840, wkbid = 'T1', "
        "wkstand = 'D' WHERE mkqnr IN (?, ?, ?)",
        {kSchmid, kWeber, kFischer});
    // Same kind of team data as above but with man_chk = 0. In the file this entry must lose its
    // team: "F", number 0 and team result 0 instead of 545.
    sql("UPDATE area.wkmeldg SET man_mldg = 1, man_nr = 2, man_chk = 0, ergm_mldg = 545, wkbid = 'T2', "
        "abmldg_grd = 'weg' WHERE mkqnr = ?",
        {kMaier});
    sql("UPDATE area.wkmeldg SET mldg_valid = 0 WHERE mkqnr = ?", {kLokal});
    // 125000 units of 1/10000 are 12.5 and must appear as "12.5000". 2024-03-05 has a day and a
    // month that can be swapped, so "03/05/2024" proves the month comes first. The NULL date must
    // give an empty field.
    sql("UPDATE area.wkmeldg SET erge_wk = ?, mldg_wkt = '2024-03-05', mldg_dat = '2024-12-01', tag_wk = "
        "NULL WHERE mkqnr = ?",
        {engine::Money::fromUnits(125000), kSchmid});
    // Snapshot of all columns before the export. Comparing it at the end proves that the values
    // changed for the file were changed in a copy and not in the table.
    const QStringList stored = rows("SELECT * FROM area.wkmeldg ORDER BY rowid");

    dialogs.expectMessage(text::kMeldungenExportiert, text::kHinweis).withIcon(ui::Icon::Information);
    run();
    dialogs.verifyAllConsumed();

    QStringList header;
    const auto file = fileRows(&header);
    QStringList names;
    for (const engine::FieldDef& f : competitions::wkmeldgLayout().fields)
        names << f.name;
    // Equality with the bare field names also proves that the header is unquoted, since the reader
    // would put "\x01" before a quoted name.
    EXPECT_EQ(header, names);
    ASSERT_EQ(header.size(), 52);
    // Five entries were made and one was set invalid. The rows keep the order of creation: kSchmid
    // is row 0, kWeber 1, kFischer 2 and kMaier 3.
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file[0].at("mkqnr"), Q + kSchmid);
    EXPECT_EQ(file[1].at("fname"), Q + "O\"Neill, Jr");
    EXPECT_EQ(file[1].at("vname"), Q + "Seán");

    struct Case {
        size_t row;
        const char* column;
        QString value;
    };
    // Several values differ from the stored ones by design: row 0 is a valid entry yet has
    // mldg_valid "F", and its wkbid 'T1' and wkstand 'D' leave as quoted empty texts. In row 3 the
    // reason 'weg' is blanked too.
    const Case cases[] = {
        {0, "man_mldg", "T"},
        {0, "man_nr", "1"},
        {0, "ergm_mldg", "840"},
        {0, "mldg_valid", "F"},
        {0, "mldg_chk3", "F"},
        {0, "mldg_chk4", "F"},
        {0, "wkbid", Q},
        {0, "wkstand", Q},
        {0, "erge_mldg", "280"},
        {0, "erge_wk", "12.5000"},
        {0, "mldg_wkt", "03/05/2024"},
        {0, "tag_wk", ""},
        {0, "mldg_dat", "12/01/2024"},
        {0, "ebene", "4"},
        {0, "mldg_wkj", Q + "2024"},
        {0, "abmldg_dat", ""},
        {3, "man_mldg", "F"},
        {3, "man_nr", "0"},
        {3, "ergm_mldg", "0"},
        {3, "abmldg_grd", Q},
        {3, "erge_mldg", "275"},
        {3, "dzak_wa_e", Q + "3100W"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file[c.row].at(c.column), c.value) << c.row << " " << c.column;
    // Every line ends in CR LF and the file is Windows-1252.
    const QByteArray bytes = fileBytes(path());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // One header line and four entries. The byte check below tells the encodings apart:
    // Windows-1252 writes the accented letter as the single byte E1, UTF-8 would write C3 A1.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_TRUE(bytes.contains("Se\xe1n"));
    // The stored rows keep their values.
    EXPECT_EQ(rows("SELECT * FROM area.wkmeldg ORDER BY rowid"), stored);
}

TEST_F(FrmCopyMdax, OverwriteQuestionKeepsTheOldFileOnCancel) {
    make(kSchmid, "1.10", "3000M", 280);
    QDir().mkpath(dataFolder + "/WK");
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt\r\n");
    // Closing flushes the buffered bytes, so the old content is really on disk before the export
    // looks at the file.
    old.close();

    dialogs.expectMessage(text::dateiVorhanden(path()), text::kHinweis, ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    run(); // declined: no message at all
    dialogs.verifyAllConsumed();
    EXPECT_EQ(fileBytes(path()), QByteArray("alt\r\n"));

    dialogs.expectMessage(text::dateiVorhanden(path()), text::kHinweis, ui::Answer::Ok);
    dialogs.expectMessage(text::kMeldungenExportiert, text::kHinweis);
    run();
    dialogs.verifyAllConsumed();
    // The old file held a single line, which would count as a header with no rows. One row
    // therefore shows that the file was replaced.
    EXPECT_EQ(fileRows().size(), 1u);
}

TEST_F(FrmCopyMdax, NoValidEntryWritesNothingAndSaysSo) {
    make(kSchmid, "1.10", "3000M", 280);
    sql("UPDATE area.wkmeldg SET mldg_valid = 0");
    QFile old(path());
    // open() creates a file but no folder, so this relies on WK existing once the set is open. The
    // content has no line end and is compared byte for byte below.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    dialogs.expectMessage(text::dateiVorhanden(path()), text::kHinweis, ui::Answer::Ok);
    dialogs.expectMessage(text::kKeineGueltigenMeldungen, text::kHinweis).withIcon(ui::Icon::Information);
    run();
    dialogs.verifyAllConsumed();
    // OK at the question deleted nothing by itself.
    EXPECT_EQ(fileBytes(path()), QByteArray("alt"));
}

TEST_F(FrmCopyMdax, UnwritableTargetShowsTheErrorBoxThenTheFailure) {
    make(kSchmid, "1.10", "3000M", 280);
    // A regular file stands where the target path needs a folder, so blocker/sub cannot be
    // created. Unlike removed write permissions, this also fails for a privileged user.
    QFile blocker(dataFolder + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs.expectSaveFile(text::kSpeichernUnter, dataFolder + "/blocker/sub/M.TXT");
    form()->cmd_GetFile->click();
    // Two boxes in this order: first the error with its number, whose text depends on the system
    // and is matched in part, then the plain notice that the export failed.
    dialogs.expectMessage({}, text::kFehler).textContaining("Fehler Nr.: ");
    dialogs.expectMessage(text::kExportFehlgeschlagen, text::kHinweis);
    run();
    dialogs.verifyAllConsumed();
    EXPECT_FALSE(QFileInfo::exists(dataFolder + "/blocker/sub/M.TXT"));
}

TEST_F(FrmCopyMdax, ToolbarAndMenuShowTheFormAndCloseHidesIt) {
    ASSERT_NE(form(), nullptr);
    // The form exists as soon as the set is open, but hidden. Toolbar, close button and menu
    // switch the visibility of that one form, which is why form() can be used before it is shown.
    EXPECT_FALSE(form()->isVisible());
    toolbarButton("cmdExpMldg");
    EXPECT_TRUE(form()->isVisible());
    form()->cmd_exit1->click();
    EXPECT_FALSE(form()->isVisible());
    menuEntry("dalvenor", 5); // "Export"
    EXPECT_TRUE(form()->isVisible());
}

} // namespace
} // namespace ctest
