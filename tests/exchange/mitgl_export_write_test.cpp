// Writing the member export: the workbook and the HTML page read back by independent readers
// (names, cell types, umlauts, a second sheet; headers in proper case, markup characters and a
// character Windows-1252 lacks), and the messages of the run: an empty path, no rows, the
// overwrite question answered both ways, a missing folder, a target that cannot be written.
#include "exchange/mitgl_export_fixture.h"

#include "exchange/mitgl_export_write.h"

#include <QDir>
#include <QFile>

namespace xtest {
namespace {

using exchange::m_export;

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST_F(MitglExportTest, TheWorkbookReadsBackWithItsCellTypes) {
    const auto rows = run({"mitgl.fname", "mitgl.vname", "mitgl.beitrag", "mitgl.geboren",
                           "MITGLTEL.TELBEZ_ID", "mitgl.bankeinzug"});
    const QString path = homeFile("Export/neu/mitgl.xls"); // the folders are made
    dialogs.expectMessage("Daten nach \n\n" + path + "\n\nexportiert.", "Ausgabe")
        .withIcon(ui::Icon::Information);
    ASSERT_TRUE(m_export(rows, "XLS", path));
    EXPECT_EQ(xlsCells(path),
              (QStringList{
                  "# Tabelle1",
                  "text:mkqnr|text:fname|text:vname|text:beitrag|text:geboren|text:bankeinzug|text:tel_p|"
                  "text:email_p|text:tel_fax_d",
                  "text:KQ04|text:Maier|text:Dora|number:0|empty:|text:ja|empty:|empty:|text:222",
                  "text:KQ01|text:Müller|text:Anna|number:12.5|text:15.05.1980|text:ja|empty:|empty:|empty:",
                  "text:KQ02|text:O'Neil & <Söhne> \"x\"|text:Bernd|number:0|text:28.02.1990|text:nein|"
                  "text:0801 2|text:b@x.de|empty:",
                  "text:KQ03|text:Zeh|text:Carl|number:30|text:29.02.2008|text:nein|empty:|empty:|empty:",
              }));
}

TEST_F(MitglExportTest, MoreRowsThanASheetHoldsGoOnInASecondSheet) {
    sql("INSERT INTO area.mitgl (mkqnr, fname) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
        " WHERE i < 16400) SELECT printf('X%05d', i), 'N' FROM n");
    const auto rows = run({"MITGL.MKQNR"});
    ASSERT_EQ(rows.rowCount(), 16404);
    const QString path = homeFile("viele.xls");
    dialogs.expectMessage("Daten nach \n\n" + path + "\n\nexportiert.", "Ausgabe");
    ASSERT_TRUE(m_export(rows, "XLS", path));
    const QStringList cells = xlsCells(path);
    const qsizetype second = cells.indexOf("# Tabelle2");
    ASSERT_GT(second, 0);
    EXPECT_EQ(second, 1 + 16384); // header and 16,383 rows on the first sheet
    EXPECT_EQ(cells.size() - second - 1, 1 + 16404 - 16383);
    EXPECT_EQ(cells[1], "text:mkqnr");
    EXPECT_EQ(cells[second + 1], "text:mkqnr");
    EXPECT_EQ(cells.back(), "text:X16400");
}

TEST_F(MitglExportTest, TheHtmlPageReadsBackEscapedInWindows1252) {
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (5, 'KQ05', 'Zz', 'Łukasz')");
    const auto rows = run({"mitgl.fname", "MITGLTEL.TELBEZ_ID", "mitgl.vname"});
    const QString path = homeFile("mitgl.HTML");
    dialogs.expectMessage("HTML-Dokument unter \n\n" + path + "\n\ngespeichert.", "Export")
        .withIcon(ui::Icon::Information);
    ASSERT_TRUE(m_export(rows, "HTML", path));
    EXPECT_EQ(htmlCells(path), (QStringList{
                                   "Mkqnr|Fname|Vname|Tel P|Email P|Tel Fax D",
                                   "KQ04|Maier|Dora|||222",
                                   "KQ01|Müller|Anna|||",
                                   "KQ02|O'Neil & <Söhne> \"x\"|Bernd|0801 2|b@x.de|",
                                   "KQ03|Zeh|Carl|||",
                                   "KQ05|Zz|Łukasz|||",
                               }));
    const QByteArray bytes = bytesOf(path);
    EXPECT_TRUE(bytes.contains("charset=windows-1252"));
    EXPECT_TRUE(bytes.contains("&#321;ukasz"));
    EXPECT_TRUE(bytes.contains("M\xFCller")); // ü as its Windows-1252 byte
    EXPECT_TRUE(bytes.contains("<TD></TD>"));
    EXPECT_TRUE(bytes.endsWith("</html>\r\n"));
    EXPECT_EQ(bytes.count('\n'), 1);
}

TEST_F(MitglExportTest, MessagesBeforeTheFileIsTouched) {
    const auto rows = run({"mitgl.fname"});
    dialogs.expectMessage("Ausgabepfad nicht angegeben.", "Export").withIcon(ui::Icon::Information);
    EXPECT_FALSE(m_export(rows, "XLS", "  "));

    // No rows: nothing written, but the missing folder is made first.
    exchange::ExportResult empty = rows;
    empty.rows.clear();
    dialogs.expectMessage("Keine Daten gefunden.", "Liste").withIcon(ui::Icon::Information);
    EXPECT_FALSE(m_export(empty, "XLS", homeFile("leer/mitgl.xls")));
    EXPECT_TRUE(QDir(homeFile("leer")).exists());
    EXPECT_FALSE(QFile::exists(homeFile("leer/mitgl.xls")));

    // An existing file: Cancel leaves it byte for byte, OK replaces it.
    const QString path = homeFile("alt.xls");
    ASSERT_TRUE(writeFile(path, "alter Inhalt"));
    const QString question = "Die Datei \n\n" + path + "\n\nist bereits vorhanden.\n\nÜberschreiben?";
    for (const char* format : {"XLS", "HTML"}) {
        dialogs.expectMessage(question, "Export", ui::Answer::Cancel)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::OkCancel);
        EXPECT_FALSE(m_export(rows, format, path));
        EXPECT_EQ(bytesOf(path), "alter Inhalt");
    }
    dialogs.expectMessage(question, "Export", ui::Answer::Ok);
    dialogs.expectMessage("Daten nach \n\n" + path + "\n\nexportiert.", "Ausgabe");
    EXPECT_TRUE(m_export(rows, "XLS", path));
    EXPECT_EQ(xlsCells(path).value(1), "text:mkqnr|text:fname");

    // No format chosen: nothing written and nothing shown.
    EXPECT_FALSE(m_export(rows, "", homeFile("ohne.xls")));
    EXPECT_FALSE(QFile::exists(homeFile("ohne.xls")));
}

TEST_F(MitglExportTest, ATargetThatCannotBeWritten) {
    const auto rows = run({"mitgl.fname"});
    // Tests run as root, so the folder is blocked by a file of the same name.
    ASSERT_TRUE(writeFile(homeFile("Sperre"), "keine Mappe"));
    const QString path = homeFile("Sperre/mitgl.xls");
    dialogs.expectMessage("", "Fehler")
        .textContaining("Die Datei " + path + " kann nicht geschrieben werden.");
    EXPECT_FALSE(m_export(rows, "XLS", path));
    // HTML keeps silent.
    EXPECT_FALSE(m_export(rows, "HTML", homeFile("Sperre/mitgl.html")));
    EXPECT_EQ(bytesOf(homeFile("Sperre")), "keine Mappe");
}

TEST_F(MitglExportTest, TheFormatsNotOfferedWriteTheWorkbookOrTheTextFile) {
    const auto rows = run({"mitgl.fname", "mitgl.beitrag"});
    // "CSV" is the same workbook under the chosen name.
    const QString csv = homeFile("mitgl.csv");
    dialogs.expectMessage("Daten nach \n\n" + csv + "\n\nexportiert.", "Ausgabe");
    EXPECT_TRUE(m_export(rows, "CSV", csv));
    EXPECT_EQ(xlsCells(csv).value(2), "text:KQ04|text:Maier|number:0");
    // "TXT": one line a row, text in the qualifier, the separator only ever data.
    const QString txt = homeFile("mitgl.txt");
    dialogs.expectMessage("Daten nach \n\n" + txt + "\n\nexportiert.", "Ausgabe");
    EXPECT_TRUE(m_export(rows, "TXT", txt, {QStringLiteral(";"), QStringLiteral("\"")}));
    const QByteArray text = bytesOf(txt);
    EXPECT_TRUE(text.startsWith("\"KQ04\";\"Maier\";0,00\r\n\"KQ01\";\"M\xFCller\";12,50\r\n"))
        << text.toStdString();
}

TEST_F(MitglExportTest, ContactKindsThatCannotBeReadAnswerNine) {
    auto cur = run({"mitgl.fname"});
    sql("DROP TABLE area.telbez");
    EXPECT_EQ(exchange::m_create_grid(db(), cur, false), 9);
}

} // namespace
} // namespace xtest
