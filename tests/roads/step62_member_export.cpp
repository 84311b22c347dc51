// The member export: the women paying by direct debit, chosen with a filter of two conditions,
// written as an Excel workbook and as an HTML page through the wizard of "Datenbank" > "Export",
// each read back and compared with the road's own query.
#include "roads/readers.h"
#include "roads/road.h"

#include "exchange/frm_mitgl_export.h"
#include "forms/filter_builder.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

void pick(QListWidget* list, const QString& text) {
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    list->setCurrentItem(items.front());
    emit list->itemClicked(items.front());
}

// One condition as the user builds it: the field, the comparison, and the value typed or
// taken from the value list.
void condition(road::Road& road, forms::FilterBuilder* b, const QString& field, const QString& value,
               bool fromList) {
    pick(b->lst_felder, field);
    pick(b->lst_vergleiche, QStringLiteral("gleich"));
    if (fromList) {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < b->lst_werte->topLevelItemCount(); ++i)
            if (b->lst_werte->topLevelItem(i)->text(0) == value)
                found = b->lst_werte->topLevelItem(i);
        ASSERT_NE(found, nullptr) << value.toStdString();
        emit b->lst_werte->itemClicked(found, 0);
    } else {
        road.type(b->txt_wert, value);
    }
    b->cmdOK->click();
}

// "..." with the path chosen, then "Fertig  " and its message.
void exportTo(road::Road& road, exchange::FrmMitglExport* w, int format, const QString& path,
              const QString& message, const QString& caption) {
    w->lst_ausgabe->setCurrentIndex(format);
    emit w->lst_ausgabe->activated(format);
    road.dialogs.expectSaveFile(QStringLiteral("Speichern unter"), path);
    road.click(w, QStringLiteral("cmdGetPath"));
    road.dialogs.expectMessage(message, caption);
    road.click(w, QStringLiteral("cmdDo"));
    road.dialogs.verifyAllConsumed();
}

} // namespace

ROAD_STEP(62, "member export with a two-condition filter to XLS and HTML") {
    ASSERT_TRUE(road.menu(
        {QStringLiteral("Datenbank"), QStringLiteral("Export"), QStringLiteral("Mitgliederdaten")}));
    auto* w = qobject_cast<exchange::FrmMitglExport*>(road.form(QStringLiteral("frm_mitgl_export")));
    ASSERT_NE(w, nullptr) << "the export wizard did not open";
    pick(w->lstAdressPools, QStringLiteral("Mitglieder"));
    road.click(w, QStringLiteral("cmdNext"));
    condition(road, w->builder, QStringLiteral("Geschlecht"), QStringLiteral("W"), false);
    w->builder->cmdUND->click();
    condition(road, w->builder, QStringLiteral("Bankeinzug"), QStringLiteral(".T."), true);
    EXPECT_EQ(w->builder->filterText(),
              QStringLiteral("mitgl.geschlecht == 'W' AND mitgl.bankeinzug == .T."));
    road.click(w, QStringLiteral("cmdNext"));
    for (const char* field : {"Name", "Vorname", "Geburtsdatum", "Ort"}) {
        pick(w->lstAllFields, QString::fromUtf8(field));
        road.click(w, QStringLiteral("cmdAdd"));
    }
    road.click(w, QStringLiteral("cmdNext"));

    // The road's own query: the same members with the same columns, in the reader's text form.
    QStringList expected;
    for (const QString& row : road.area(QStringLiteral("SELECT mkqnr, fname, vname, geboren, ort FROM mitgl "
                                                       "WHERE geschlecht = 'W' AND bankeinzug = 1"))) {
        QStringList cells = row.split(u'|');
        cells[3] = QDate::fromString(cells[3], Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
        expected << cells.join(u'|');
    }
    ASSERT_FALSE(expected.isEmpty());
    expected.sort();

    const QString xls = QDir(road.dataFolder()).filePath(QStringLiteral("Export/mitglieder.xls"));
    exportTo(road, w, 0, xls, QStringLiteral("Daten nach \n\n") + xls + QStringLiteral("\n\nexportiert."),
             QStringLiteral("Ausgabe"));
    QStringList sheet = road::readers::xlsRows(xls);
    ASSERT_GE(sheet.size(), 2);
    EXPECT_EQ(sheet.value(0), QStringLiteral("# Tabelle1"));
    EXPECT_EQ(sheet.value(1), QStringLiteral("mkqnr|fname|vname|geboren|ort"));
    sheet = sheet.mid(2);
    sheet.sort();
    EXPECT_EQ(sheet, expected);

    const QString html = QDir(road.dataFolder()).filePath(QStringLiteral("Export/mitglieder.html"));
    exportTo(road, w, 1, html,
             QStringLiteral("HTML-Dokument unter \n\n") + html + QStringLiteral("\n\ngespeichert."),
             QStringLiteral("Export"));
    QStringList table = road::readers::htmlRows(html);
    ASSERT_GE(table.size(), 1);
    EXPECT_EQ(table.value(0), QStringLiteral("Mkqnr|Fname|Vname|Geboren|Ort"));
    table = table.mid(1);
    table.sort();
    EXPECT_EQ(table, expected);
    road.closeWindow(w);
}
