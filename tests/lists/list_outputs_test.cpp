// The wizard's "Fertig" over the small club: CSV and Excel exports (header, quoting, code page,
// the overwrite question, missing and unusable folders, read back with xlrd), the preview with
// the pool's plain or grouped layout, the HTML file named after the title inside TEMP, the PDF
// always as mitgl.pdf in the lists folder, and a run after a failed one.
#include "list_fixture_rows.h"

#include "engine/DataSession.h"
#include "forms/report_direct.h"
#include "lists/list_queries.h"
#include "platform/Shell.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace ltest {
namespace {

using lists::FrmListenPrint;

// Selecting an item from code does not emit itemClicked, so the signal is sent by hand as a real
// click would. A missing text ends only this helper; the calling test goes on with a recorded
// failure.
void pick(QListWidget* l, const QString& text) {
    const auto items = l->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    l->setCurrentItem(items.front());
    emit l->itemClicked(items.front());
}

// Waits up to 60 seconds. A timeout or a nonzero exit code is recorded as a failure, and whatever
// the program printed is still returned as UTF-8 text.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The interpreter that the Debian package python3-xlrd installs its module for.
QString xlrdPython() {
    // Another python3 that comes first in PATH may not see that module, so the fixed path is tried
    // first.
    return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                 : QStringLiteral("python3");
}

// Compared as a whole with the first CSV line, so a new, renamed or moved column of the short list
// has to be entered here too.
const QString kShortListHeader = "fname,vname,nation,geboren,alter,eintritt,geschl,MiGebMo,MiGebDay,mkqnr,"
                                 "straße,plz,ort,statusbez,rptCaption";

// Drives the wizard through its own widgets: prepare() walks to the output page, output() chooses
// the target, and a click on cmdFertig runs the list. condition() works on the filter page, so
// tests step back there first.
class ListOutputs : public ListRowsTest {
protected:
    // Owned by the fixture. It stays null when SetUp stops early, which delete in TearDown
    // accepts.
    FrmListenPrint* w = nullptr;
    QDir out;

    void SetUp() override {
        ListRowsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The club name that the preview test later finds in _ve and the PDF test on the printed
        // page.
        sql("INSERT INTO area.ve (venr, langbez) VALUES ('0815', 'Schützenverein Adorf e.V.')");
        w = openFromMenu();
        ASSERT_NE(w, nullptr);
        out = QDir(home());
    }
    void TearDown() override {
        // The preview test's hook refers to that test's local variables, so it must not outlive
        // the test.
        forms::setDirectPreviewHook({});
        // The window goes before the base fixture takes down what it works on.
        delete w;
        ListsTest::TearDown();
    }

    // Pool and type, the sort fields by caption, the group field, up to the output page.
    void prepare(const QString& pool, const QString& type, const QStringList& sort = {},
                 const QString& group = {}, bool descending = false) {
        // Going back to page 1 first lets a test call prepare() again after a finished run.
        while (w->page() > 1)
            w->cmdZurueck->click();
        pick(w->lstAdressPools, pool);
        pick(w->lstTyp, type);
        // Two steps lead from page 1 over the filter page to the sort page; the filter is left as
        // it is.
        w->cmdWeiter->click();
        w->cmdWeiter->click();
        for (const QString& s : sort) {
            pick(w->lstAllFields, s);
            w->cmdAdd->click();
        }
        if (descending)
            w->optAbsteigend->setChecked(true);
        // Grouping is switched on before its field is picked from the list.
        if (!group.isEmpty()) {
            w->optGroup->click();
            pick(w->lstGroupField, group);
        }
        w->cmdWeiter->click();
        ASSERT_EQ(w->page(), 4);
    }
    // A condition through the filter page (its field makes `mitgl` the filter table).
    void condition(const QString& field, const QString& value) {
        // The builder takes field, comparison and value in this order, and OK adds the finished
        // condition to the filter.
        pick(w->builder->lst_felder, field);
        pick(w->builder->lst_vergleiche, "gleich");
        w->builder->txt_wert->setText(value);
        w->builder->cmdOK->click();
    }
    // The kind is the button's id: 1 preview, 2 CSV, 3 Excel, 4 HTML, 5 PDF. An empty path leaves
    // the path field alone, while a path of blanks is written into it.
    void output(int kind, const QString& path = {}) {
        w->optAusrichten->button(kind)->click();
        if (!path.isEmpty())
            w->txt_Ausgabepfad->setText(path);
    }
    // Runs an export that must succeed. The success box is registered before the click, because it
    // comes up while the click is being handled. A test that also expects the overwrite question
    // registers that one before calling this.
    void exported(const QString& path) {
        dialogs.expectMessage("Daten nach \n\n" + path + "\n\nexportiert.", "Ausgabe")
            .withIcon(ui::Icon::Information);
        w->cmdFertig->click();
        dialogs.verifyAllConsumed();
        // The list cursor must be closed after the export, or the next run would meet it under the
        // same name.
        EXPECT_FALSE(app().datasession().isOpen(lists::kCurKurzListe));
    }
};

TEST_F(ListOutputs, CsvExportOfTheMemberShortListWithHeaderQuotingAndCodePage) {
    // A name with a comma and quotes needs both CSV rules: the field is quoted and each inner
    // quote doubled.
    sql("UPDATE mitgl SET fname = 'Meyer, \"Carl\"' WHERE mkqnr = 'K3'");
    prepare("Mitglieder", "Kurzliste", {"Familienname"});
    // A folder that does not exist yet is made.
    const QString path = out.filePath("neu/unter/liste.csv");
    output(2, path);
    exported(path);
    const QByteArray csv = bytes(path);
    const QList<QByteArray> lines = csv.split('\n');
    // Splitting at the line feed leaves the carriage return at the end of each line. Latin-1 turns
    // the ß of the header into the single byte DF.
    EXPECT_EQ(lines.value(0), kShortListHeader.toLatin1() + "\r");
    // Texts are quoted, dates are not. Sorting by family name puts Abel first, born on 31
    // December.
    EXPECT_TRUE(lines.value(1).startsWith("\"Abel\",\"Bernd\",\"D\",31.12.")) << lines.value(1).toStdString();
    EXPECT_TRUE(csv.contains("\"Meyer, \"\"Carl\"\"\"")) << csv.toStdString();
    // The literal is cut after DF because the following e is a hex digit too and would be read as
    // part of the escape.
    EXPECT_TRUE(csv.contains("\"Hauptstra\xDF"
                             "e 1\""))
        << csv.toStdString();
    EXPECT_TRUE(lines.value(5).endsWith(",\"Mitglieder - Kurzliste\"\r")) << lines.value(5).toStdString();
    // One header, five members, and the empty piece after the last line break.
    EXPECT_EQ(lines.size(), 1 + 5 + 1);

    // An existing file: Cancel leaves it byte for byte and shows nothing more; OK replaces it.
    write(path, "alt\r\n");
    const QString question = "Die Datei \n\n" + path + "\n\nist bereits vorhanden.\n\nÜberschreiben?";
    dialogs.expectMessage(question, "Export", ui::Answer::Cancel)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(bytes(path), "alt\r\n");
    dialogs.expectMessage(question, "Export", ui::Answer::Ok);
    exported(path);
    // The second export equals the first byte for byte, so nothing of the old content is left in
    // front or behind.
    EXPECT_EQ(bytes(path), csv);
}

TEST_F(ListOutputs, NothingFoundOrNoPathWritesNoFileAndAsksNothing) {
    prepare("Mitglieder", "Kurzliste");
    // Two steps back lead from the output page to the filter page.
    w->cmdZurueck->click();
    w->cmdZurueck->click();
    condition("Name", "Niemand");
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    const QString path = out.filePath("liste.csv");
    // With a file already at the target, a missing overwrite question shows that the empty result
    // is noticed first.
    write(path, "alt");
    for (int kind : {1, 2, 3, 4, 5}) {
        app().pdf_printer_treiber_ok = true;
        output(kind, path);
        dialogs.expectMessage("Keine Daten gefunden.", "Liste").withIcon(ui::Icon::Information);
        w->cmdFertig->click();
        dialogs.verifyAllConsumed();
    }
    EXPECT_EQ(bytes(path), "alt");
    // The PDF has a fixed place, so a stray file would show up there and not at the given path.
    EXPECT_FALSE(QFileInfo::exists(QDir(app().c_listen_pfad).filePath("mitgl.pdf")));
    // Blanks count as no path. The filter still finds nothing, yet only the path message is
    // expected, so the path is checked before the data.
    output(2, "   ");
    dialogs.expectMessage("Ausgabepfad nicht angegeben.", "Export").withIcon(ui::Icon::Information);
    w->cmdFertig->click();
}

TEST_F(ListOutputs, AnUnwritableTargetShowsTheErrorBoxAndKeepsWhatIsThere) {
    prepare("Mitglieder", "Adressliste");
    // The folder cannot be made: a regular file stands where it should be.
    write(out.filePath("datei"), "x");
    const QString blocked = out.filePath("datei/liste.csv");
    output(2, blocked);
    // The error text is matched only by the path it contains, in the platform's notation.
    dialogs.expectMessage("", "Fehler").textContaining(QDir::toNativeSeparators(blocked));
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    EXPECT_EQ(bytes(out.filePath("datei")), "x");
    // The target is a folder: the question, then the error box; the folder stays.
    ASSERT_TRUE(out.mkpath("ordner.xls/inhalt"));
    const QString folder = out.filePath("ordner.xls");
    output(3, folder);
    dialogs.expectMessage("Die Datei \n\n" + folder + "\n\nist bereits vorhanden.\n\nÜberschreiben?",
                          "Export", ui::Answer::Ok);
    dialogs.expectMessage("", "Fehler").textContaining(QDir::toNativeSeparators(folder));
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    // The folder has content, so an export that cleared its target away first would be noticed
    // here.
    EXPECT_TRUE(QFileInfo(folder + "/inhalt").isDir());
}

TEST_F(ListOutputs, XlsExportReadsBackWithItsCellTypes) {
    prepare("Wettkampfdaten", "Kurzliste", {"Familienname"});
    const QString path = out.filePath("wk.xls");
    output(3, path);
    exported(path);
    // Prints a list of sheets, each as its name and its rows, with a cell as the pair of type and
    // value. So sheets[0][1] below holds the rows of the first sheet.
    const QString script = "import json, sys, xlrd\n"
                           "b = xlrd.open_workbook(sys.argv[1])\n"
                           "print(json.dumps([[s.name, [[[c.ctype, c.value] for c in s.row(r)] "
                           "for r in range(s.nrows)]] for s in b.sheets()]))\n";
    const QJsonArray sheets =
        QJsonDocument::fromJson(run(xlrdPython(), {"-c", script, path}).toUtf8()).array();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0][0].toString(), "Tabelle1");
    const QJsonArray rows = sheets[0][1].toArray();
    // A header and six rows: Ernst with one class in two units, then Zeller with two classes in
    // two units. Abel's only class has wahlak 0 and gives no row.
    ASSERT_EQ(rows.size(), 1 + 6);
    // Finds a cell by its header text, so the checks do not depend on column positions. An unknown
    // column is recorded as a failure and gives an empty array.
    auto cell = [&](int row, const QString& column) {
        const QJsonArray header = rows[0].toArray();
        for (int i = 0; i < header.size(); ++i)
            if (header[i][1].toString() == column)
                return rows[row][i].toArray();
        ADD_FAILURE() << column.toStdString();
        return QJsonArray();
    };
    const QJsonArray header = rows[0].toArray();
    EXPECT_EQ(header[0][1].toString(), "mid");
    EXPECT_EQ(header[header.size() - 1][1].toString(), "rptCaption");
    // Texts are labels (type 1), numbers numbers (2), dates and logical values texts.
    EXPECT_EQ(cell(1, "fname"), (QJsonArray{1, "Ernst"}));
    EXPECT_EQ(cell(1, "alter"), (QJsonArray{2, double(year() - 1991)}));
    EXPECT_EQ(cell(1, "geboren"), (QJsonArray{1, "15.03.1991"}));
    EXPECT_EQ(cell(1, "wkpass"), (QJsonArray{1, "Nein"}));
    // Row 3 is the first Zeller row, after the two of Ernst.
    EXPECT_EQ(cell(3, "wkpass"), (QJsonArray{1, "Ja"}));
    EXPECT_EQ(cell(3, "kurzbez2")[1].toString().left(13), QString::fromUtf8("Schützenverei").left(13));
    EXPECT_EQ(cell(3, "rptCaption"), (QJsonArray{1, "Wettkampfdaten - Kurzliste"}));

    // The office holders' phone list exports the office list's columns, without phones.
    prepare("Funktionsträger", "Telefonliste");
    const QString csv = out.filePath("fkt.csv");
    output(2, csv);
    exported(csv);
    // The line break directly after rptCaption proves that no phone columns follow.
    EXPECT_TRUE(
        bytes(csv).startsWith("fname,vname,nation,geboren,alter,eintritt,geschl,MiGebMo,stra\xDF"
                              "e,land,plz,ort,titel,zusatz1,zusatz2,MiGebDay,venr,bez,orgebene,kurzbez1,"
                              "kurzbez2,sb,sk,rptCaption\r\n"));
}

TEST_F(ListOutputs, PreviewUsesThePlainOrTheGroupedLayoutOfThePool) {
    QStringList layouts;
    // Receives the layout file and the finished pages of each preview, in the order of the runs.
    forms::setDirectPreviewHook([&](const QString& file, const report::Document& d) {
        layouts << QFileInfo(file).fileName();
        EXPECT_FALSE(d.pages.empty());
    });
    prepare("Mitglieder", "Geburtstagsliste", {"Geburtsmonat"});
    output(1);
    w->cmdFertig->click();
    // The wizard still shows the output page; the controls of the sort page are changed directly
    // and count for the next run.
    w->optGroup->click();
    pick(w->lstGroupField, "Geburtsmonat");
    w->cmdFertig->click();
    prepare("Funktionsträger", "Telefonliste");
    output(1);
    w->cmdFertig->click();
    // The third layout is plain although grouping was on before, so choosing another pool starts
    // without it.
    EXPECT_EQ(layouts, (QStringList{"kurz_liste.json", "kurz_liste_g.json", "tel_liste_fkt.json"}));
    EXPECT_EQ(w->_ve, QString::fromUtf8("Schützenverein Adorf e.V."));
}

TEST_F(ListOutputs, HtmlFileIsNamedAfterTheTitleInsideTemp) {
    sql("UPDATE mitgl SET vname = '<b>&' WHERE mkqnr = 'K2'");
    prepare("Mitglieder", "Kurzliste");
    const QDir temp(paths->temp());
    struct Case {
        QString title, file;
    };
    for (const Case& k : std::vector<Case>{{"Mitglieder - Kurzliste", "Mitglieder - Kurzliste.HTML"},
                                           {"..\\Böse/Liste <1>:", "_Böse_Liste _1__.HTML"},
                                           {" .. ", "kurz_liste.HTML"}}) {
        // The path is given to show that the HTML output ignores it.
        output(4, out.filePath("anders.csv"));
        w->txt_listtitel->setText(k.title);
        dialogs.expectMessage("HTML-Bericht ist erstellt.", "HTML");
        w->cmdFertig->click();
        dialogs.verifyAllConsumed();
        const QString expected = temp.filePath(k.file);
        EXPECT_EQ(w->outputPath(), expected);
        const QString html = QString::fromUtf8(bytes(expected));
        EXPECT_TRUE(html.contains("&lt;b&gt;&amp;")) << k.file.toStdString();
        EXPECT_FALSE(html.contains("<b>&")) << k.file.toStdString();
    }
    // One file per title and nothing else in the folder.
    EXPECT_EQ(temp.entryList(QDir::Files).size(), 3);
}

TEST_F(ListOutputs, PdfGoesToMitglPdfInTheListsFolderAndReadsBack) {
    QStringList opened;
    // Catches the request to open the finished file, so no viewer starts, and reports success to
    // the wizard. It works until the end of the test.
    platform::ScopedOpenHandler handler([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    app().pdf_printer_treiber_ok = true;
    const QString pdf = QDir(app().c_listen_pfad).filePath("mitgl.pdf");
    prepare("Ligaschützen", "Kurzliste");
    output(5, out.filePath("woanders.pdf"));
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    ASSERT_EQ(opened, QStringList{pdf});
    // The wizard names the file it wrote.
    EXPECT_EQ(QDir::fromNativeSeparators(w->outputPath()), pdf);
    const QString plain = run("pdftotext", {"-layout", pdf, "-"});
    for (const char* part : {"Ligaschützen - Kurzliste", "Schützenverein Adorf e.V.", "Landesliga", "Zeller",
                             "Abel", "Luftgewehr Liga", "Seite 1"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(part))) << part << "\n" << plain.toStdString();

    // The second run replaces the same file without asking; no box is registered for it.
    prepare("Mitglieder", "Adressliste", {"Postleitzahl"}, "Postleitzahl");
    output(5);
    w->txt_listtitel->setText("Adressen nach Postleitzahl");
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    ASSERT_EQ(opened.size(), 2);
    const QString grouped = run("pdftotext", {"-layout", pdf, "-"});
    for (const char* part :
         {"Adressen nach Postleitzahl", "12345 Adorf", "54321 Bdorf", "Hauptstraße 1", "Straße"})
        EXPECT_TRUE(grouped.contains(QString::fromUtf8(part))) << part << "\n" << grouped.toStdString();
    // Group headings stand before their members.
    EXPECT_LT(grouped.indexOf("12345 Adorf"), grouped.indexOf("Zeller"));
    // Zeller lives in 12345, so the name has to stand between the two headings.
    EXPECT_LT(grouped.indexOf("Zeller"), grouped.indexOf("54321 Bdorf"));
}

TEST_F(ListOutputs, AfterAFailedRunTheNextStartsWithoutALeftOverCursor) {
    prepare("Mitglieder", "Kurzliste");
    w->cmdZurueck->click();
    w->cmdZurueck->click();
    // Makes mitgl the filter table; without that the member list would ignore the text typed in
    // next.
    condition("Name", "Zeller");
    // Valid for the phone list only: the short list's query has no contact entries.
    w->builder->txt_filter->setText("mitgltel.telbez_id IS NULL");
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    // The error box names the procedure that ran: the pool's print procedure, then the export.
    output(1);
    dialogs.expectMessage("", "Fehler").textContaining("in Programm: m_print_mitglieder\n");
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    // A failed query must not leave its cursor open either.
    EXPECT_FALSE(app().datasession().isOpen(lists::kCurKurzListe));
    const QString path = out.filePath("liste.csv");
    output(2, path);
    dialogs.expectMessage("", "Fehler").textContaining("Fehler Nr.: ");
    w->cmdFertig->click();
    dialogs.verifyAllConsumed();
    EXPECT_FALSE(app().datasession().isOpen(lists::kCurKurzListe));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(w->isVisible());
    // The filter is corrected in place while the wizard stays on the output page, and the next run
    // reads the new text.
    w->builder->txt_filter->setText("mitgl.fname == 'Zeller'");
    exported(path);
    // The header and the one matching member.
    EXPECT_EQ(bytes(path).count('\n'), 2);
}

} // namespace
} // namespace ltest
