// The secretary backs up the area. Then its file is damaged: the next start moves it aside and
// repairs the area from the checked system copy of the last start; the restore of the backup brings
// back every row the year has written.
#include "roads/readers.h"
#include "roads/road.h"

#include "app/constants.h"

#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

namespace {

// What the year wrote: the rows of the member and dues tables, their names and amounts.
QStringList snapshot(road::Road& road) {
    QStringList out;
    for (const char* table : {"mitgl", "mitglve", "mitglwk", "mitglak", "mitglfkt", "mitgldz", "mldg",
                              "mitglbu", "buchung", "plz", "la", "dz", "ak", "blz", "grp", "beitrag", "ve"})
        out << QString::fromLatin1(table) + u'=' +
                   road.areaValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)));
    out << road.area(QStringLiteral("SELECT group_concat(mid || ' ' || vname || ' ' || fname || ' ' || "
                                    "coalesce(austritt, ''), ', ') FROM (SELECT * FROM mitgl ORDER BY mid)"));
    out << road.area(
        QStringLiteral("SELECT coalesce(sum(betrag_s), 0), coalesce(sum(betrag_h), 0) FROM mitglbu"));
    return out;
}

// The login of the protected area, as each opening asks it.
void login(road::Road& road) {
    road.whenModal(QStringLiteral("frmLogin"), [&road](QWidget* form) {
        road.type(form, QStringLiteral("txtBenutzer"), QStringLiteral("Kassiererin"), false);
        road.type(form, QStringLiteral("txtKennwort"), QStringLiteral("Schützen1"), false);
        road.click(form, QStringLiteral("cmdOK"));
    });
}

} // namespace

ROAD_STEP(80, "backup, a damaged area file repaired at the start, the backup restored") {
    const QStringList year = snapshot(road);
    ASSERT_NE(year.value(0), QStringLiteral("mitgl=0"));

    // "Datenbank" > "Datenbank-Dienstprogramme" > "Sichern".
    road.dialogs.expectMessage(QStringLiteral("Sichern erfolgreich."), QStringLiteral("Sichern"));
    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Datenbank-Dienstprogramme"),
                           QStringLiteral("Sichern")}));
    road.dialogs.verifyAllConsumed();
    ASSERT_TRUE(QFileInfo(road.dataFolder() + QStringLiteral("/Backup1/mv9999.dbc")).isFile());

    // The program ends; the area file is damaged in its header.
    road.stop();
    const QStringList copied =
        road::readers::sqlRows(road.dataFolder() + QStringLiteral("/SysBackup/mv9999.dbc"),
                               QStringLiteral("SELECT count(*) FROM mitgl"));
    EXPECT_EQ(copied, QStringList{QStringLiteral("0")});
    {
        QFile file(road.areaFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, '\x5a'));
    }
    const QString aside = road.areaFile() + QStringLiteral(".defekt-") +
                          QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    road.dialogs.expectMessage(QString(), QStringLiteral("Fehler"))
        .textContaining(QStringLiteral("Fehler Nr.: "));
    road.dialogs.expectMessage(
        QStringLiteral("Die Datenbank\n") + road.areaFile() +
            QStringLiteral("\nkonnte nicht geöffnet werden und wurde aus der Systemsicherung "
                           "wiederhergestellt.\nDie beschädigte Datei ist als\n") +
            aside + QStringLiteral("\naufbewahrt."),
        QStringLiteral("OpenBereich"));
    login(road);
    ASSERT_EQ(road.start(), app::DB_OK);
    road.dialogs.verifyAllConsumed();
    EXPECT_TRUE(QFileInfo(aside).isFile());
    // The area is the system copy of the last start (in this road: before the members).
    EXPECT_EQ(road.area(QStringLiteral("SELECT count(*) FROM mitgl")), copied);

    // "Wiederherstellen" of the backup: every row of the year is back.
    road.whenModal(QStringLiteral("frm_restore"), [&road](QWidget* form) {
        auto* list = road.child<QListWidget>(form, QStringLiteral("lstBackups"));
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->count(), 1);
        list->setCurrentRow(0);
        road.dialogs.expectMessage(QString(), QStringLiteral("Wiederherstellen"), ui::Answer::Yes)
            .textContaining(QStringLiteral("Sicherung 1 vom "));
        road.dialogs.expectMessage(QStringLiteral("Daten sind wieder hergestellt."),
                                   QStringLiteral("Wiederherstellen"));
        login(road);
        road.click(form, QStringLiteral("cmdAusfuehren"));
        road.click(form, QStringLiteral("cmdSchliessen"));
    });
    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Datenbank-Dienstprogramme"),
                           QStringLiteral("Wiederherstellen")}));
    road.dialogs.verifyAllConsumed();
    EXPECT_EQ(snapshot(road), year);
}
