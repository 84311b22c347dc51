// The secretary's lists: the members' short list from the list wizard to a CSV file, an Excel
// workbook and a PDF file, each read back by a reader of its own.
#include "roads/readers.h"
#include "roads/road.h"

#include "lists/frm_listen_print.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

void pick(QListWidget* list, const QString& text) {
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    list->setCurrentItem(items.front());
    emit list->itemClicked(items.front());
}

// The wizard's output page with the members' short list sorted by name.
lists::FrmListenPrint* shortList(road::Road& road) {
    if (!road.menu({QStringLiteral("Listen"), QStringLiteral("Listen-Assistent")}))
        return nullptr;
    auto* w = qobject_cast<lists::FrmListenPrint*>(road.form(QStringLiteral("frm_listen_print")));
    if (!w) {
        ADD_FAILURE() << "the list wizard did not open";
        return nullptr;
    }
    pick(w->lstAdressPools, QStringLiteral("Mitglieder"));
    pick(w->lstTyp, QStringLiteral("Kurzliste"));
    w->cmdWeiter->click();
    w->cmdWeiter->click();
    pick(w->lstAllFields, QStringLiteral("Familienname"));
    w->cmdAdd->click();
    w->cmdWeiter->click();
    return w;
}

// "Fertig" with the output kind `kind` (2 CSV, 3 XLS): the file it says it exported.
QString exportList(road::Road& road, lists::FrmListenPrint* w, int kind) {
    w->optAusrichten->button(kind)->click();
    const QString path = w->outputPath();
    road.dialogs.expectMessage(QStringLiteral("Daten nach \n\n") + path + QStringLiteral("\n\nexportiert."),
                               QStringLiteral("Ausgabe"));
    road.click(w, QStringLiteral("cmdFertig"));
    road.dialogs.verifyAllConsumed();
    return path;
}

} // namespace

ROAD_STEP(60, "lists from the wizard to CSV, XLS and PDF") {
    lists::FrmListenPrint* w = shortList(road);
    ASSERT_NE(w, nullptr);
    const QString members = road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl"));
    const QDir folder(road.app().c_listen_pfad);

    // CSV: a line of field names, then one member a line in the order of their names.
    const QStringList lines = road::readers::csvRows(exportList(road, w, 2), QLatin1Char(','));
    ASSERT_EQ(QString::number(lines.size() - 1), members) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.value(0).startsWith(QLatin1String("fname|vname|"))) << lines.value(0).toStdString();
    EXPECT_TRUE(lines.value(1).startsWith(QLatin1String("Adler|Anna|"))) << lines.value(1).toStdString();
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Jäger|Jana|"))) << "umlauts through Windows-1252";

    // XLS: the same rows in the workbook.
    const QStringList sheet = road::readers::xlsRows(exportList(road, w, 3));
    ASSERT_EQ(QString::number(sheet.size() - 2), members) << sheet.join(u'\n').toStdString();
    EXPECT_TRUE(sheet.value(2).startsWith(QLatin1String("Adler|Anna|"))) << sheet.value(2).toStdString();

    // PDF: mitgl.pdf in the lists folder, handed to the desktop to show.
    w->optAusrichten->button(5)->click();
    road.shownFiles.clear();
    road.click(w, QStringLiteral("cmdFertig"));
    road.dialogs.verifyAllConsumed();
    const QString pdf = folder.filePath(QStringLiteral("mitgl.pdf"));
    EXPECT_EQ(road.shownFiles, QStringList{pdf});
    const QString text = road::readers::pdfText(pdf);
    for (const char* part : {"Mitglieder - Kurzliste", "Adler", "Zimmermann", "Schäfer"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    road.closeWindow(w);
}
