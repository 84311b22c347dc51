// Address labels of the members on a stock sheet: the label wizard through its pages, the preview's
// "Drucken" on the road's PDF printer, the labels read back from the PDF (a sheet of 24 labels
// each, every member once with his street and place, the sender line on each label).
#include "roads/member_editor.h"
#include "roads/readers.h"

#include "lists/frm_etikett_print.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

ROAD_STEP(67, "labels of a stock sheet to PDF") {
    ASSERT_TRUE(road.menu({QStringLiteral("Listen"), QStringLiteral("Etiketten-Assistent")}));
    auto* w = qobject_cast<lists::FrmEtikettPrint*>(road.form(QStringLiteral("frm_etikett_print")));
    ASSERT_NE(w, nullptr);
    const auto pools = w->lstAdressPools->findItems(QStringLiteral("Mitglieder"), Qt::MatchExactly);
    ASSERT_FALSE(pools.isEmpty());
    w->lstAdressPools->setCurrentItem(pools.front());
    emit w->lstAdressPools->itemClicked(pools.front());
    while (w->page() < 4 && w->cmdWeiter->isEnabled())
        road.click(w, QStringLiteral("cmdWeiter"));
    ASSERT_EQ(w->page(), 4);
    const QString sheet = QStringLiteral("A4 3 x 8 Etiketten 70 x 36 mm");
    const auto sheets = w->lstEtiketten->findItems(sheet, Qt::MatchExactly);
    ASSERT_FALSE(sheets.isEmpty()) << "no sheet " << sheet.toStdString();
    w->lstEtiketten->setCurrentItem(sheets.front());
    emit w->lstEtiketten->itemClicked(sheets.front(), 0);
    const QString sender = QStringLiteral("SV Holzhausen, Am Schießstand 1");
    road.type(w->txtAbsender, sender);

    // "Fertig" shows the labels; its "Drucken" asks for the printer, the road's PDF printer.
    ASSERT_TRUE(road.printThroughPreview(w, QStringLiteral("cmdFertig"))) << "no preview of the labels";
    road.click(w, QStringLiteral("cmdClose"));

    const int members = road.areaValue(QStringLiteral("SELECT count(*) FROM mitgl")).toInt();
    EXPECT_EQ(road::readers::pdfPages(road.printed()), (members + 23) / 24);
    const QString labels = road::readers::pdfText(road.printed());
    EXPECT_EQ(labels.count(QStringLiteral("35041 Holzhausen")), members) << labels.toStdString();
    EXPECT_EQ(labels.count(sender), members);
    for (const road::Member& m : road::clubMembers()) {
        const QString name = QString::fromUtf8(m.vname) + u' ' + QString::fromUtf8(m.fname);
        EXPECT_TRUE(labels.contains(name)) << "no label of " << name.toStdString();
        EXPECT_TRUE(labels.contains(QString::fromUtf8(m.strasse))) << "no street of " << name.toStdString();
    }
}
