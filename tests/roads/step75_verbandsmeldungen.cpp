// The association reports of the year: "Datenbank" > "Export" > "Verbandsmeldungen" writes every
// open report into the report file, read back here as the association reads it (python's csv
// module, Windows-1252, ";"), marks them as reported and prints the protocol of the day; then the
// signature groups of the certificates are kept in urk.ini, opened by name as the certificate
// forms open them.
#include "app/app.h"
#include "roads/readers.h"
#include "roads/road.h"
#include "ui/FormRegistry.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

const QString kVerbandsmeldungen = QStringLiteral("Verbandsmeldungen");

} // namespace

ROAD_STEP(75, "the association report file and the signature settings") {
    const QStringList open = road.area(QStringLiteral("SELECT mid FROM mldg WHERE status = 0 ORDER BY mldg"));
    ASSERT_FALSE(open.isEmpty());
    ASSERT_TRUE(road.menu({QStringLiteral("Datenbank"), QStringLiteral("Export"), kVerbandsmeldungen}));
    QWidget* form = road.form(QStringLiteral("frm_vb_mldg"));
    ASSERT_NE(form, nullptr);
    const QString file = road.homeFile(QStringLiteral("Export/VM_1234.txt"));
    road.type(form, QStringLiteral("txt_meldedatei"), file);
    road.dialogs.expectMessage(QStringLiteral("Meldedatei erstellt."), QStringLiteral("Verbandsmeldung"),
                               ui::Answer::Ok);
    road.dialogs.expectMessage(QStringLiteral("Meldesätze aktualisiert."), kVerbandsmeldungen);
    road.dialogs.expectMessage(QStringLiteral("Soll das Meldeprotokoll angezeigt/gedruckt werden?"),
                               kVerbandsmeldungen, ui::Answer::Ok);
    road.click(form, QStringLiteral("cmdCreateDatei"));
    road.dialogs.verifyAllConsumed();

    // The file as the association reads it: the header of 32 names, then every open report once,
    // in the order raised, each value followed by ";" (so python sees an empty 33rd field).
    const QStringList rows = road::readers::csvRows(file);
    ASSERT_EQ(rows.size(), open.size() + 1);
    const QStringList header = rows.first().split(u'|');
    EXPECT_EQ(header.size(), 32);
    EXPECT_EQ(header.first(), QStringLiteral("MIID"));
    EXPECT_EQ(header.at(9), QStringLiteral("MISTRAßE"));
    EXPECT_EQ(header.last(), QStringLiteral("MLZUS1"));
    QStringList mids;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList values = rows.at(i).split(u'|');
        ASSERT_EQ(values.size(), 33) << rows.at(i).toStdString();
        EXPECT_EQ(values.last(), QString());
        EXPECT_EQ(values.at(1), QStringLiteral("0"));
        EXPECT_EQ(values.at(3), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        mids << values.at(0);
    }
    EXPECT_EQ(mids, open);
    const QString huber = road.areaValue(QStringLiteral("SELECT mid FROM mitgl WHERE vname = 'Josef'"));
    const qsizetype josef = mids.indexOf(huber) + 1;
    ASSERT_GT(josef, 0);
    const QStringList line = rows.at(josef).split(u'|');
    EXPECT_EQ(line.at(7), QStringLiteral("Huber"));
    EXPECT_EQ(line.at(9), QStringLiteral("Hauptstraße 1"));
    EXPECT_EQ(line.at(13), QStringLiteral("12.03.1975"));

    // Marked, with the member's data as it was sent.
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mldg WHERE status = 0")),
              QStringLiteral("0"));
    EXPECT_EQ(road.areaValue(QStringLiteral("SELECT count(*) FROM mldg WHERE status = 1 AND gemeldet = '%1'")
                                 .arg(QDate::currentDate().toString(Qt::ISODate))),
              QString::number(open.size()));
    EXPECT_EQ(road.area(QStringLiteral("SELECT fname, vname, geboren FROM mldg WHERE status = 1 AND mid = %1")
                            .arg(huber)),
              QStringList{QStringLiteral("Huber|Josef|12.03.1975")});

    // The protocol of the day went out as a PDF.
    ASSERT_FALSE(road.shownFiles.isEmpty());
    EXPECT_TRUE(road.shownFiles.last().endsWith(QStringLiteral("vbmldg.pdf")))
        << road.shownFiles.last().toStdString();
    EXPECT_TRUE(road::readers::pdfText(road.shownFiles.last()).contains(QStringLiteral("Huber")));
    road.click(form, QStringLiteral("cmdClose"));
    road.settle();
    EXPECT_EQ(road.form(QStringLiteral("frm_vb_mldg")), nullptr);

    // The signature group of the club's certificates.
    road.whenModal(QStringLiteral("frm_us"), [&road](QWidget* us) {
        road.type(us, QStringLiteral("txt_bez1"), QStringLiteral("Vereinsmeisterschaft"));
        road.type(us, QStringLiteral("txt_osm1uz"), QStringLiteral("Josef Huber"));
        road.dialogs.expectMessage(QStringLiteral("Daten gespeichert"), QStringLiteral("Hinweis"));
        road.click(us, QStringLiteral("cmdSave"));
        road.click(us, QStringLiteral("cmdExit"));
    });
    EXPECT_TRUE(ui::FormRegistry::instance()
                    .doformreturnvalue(QStringLiteral("frm_us"), {road.app().cprogdir, road.dataFolder()})
                    .has_value());
    QFile ini(QDir(road.dataFolder()).filePath(QStringLiteral("urk.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QStringList keys = QString::fromLatin1(ini.readAll()).split(QStringLiteral("\r\n"));
    for (const char* expected : {"[Urkunde1]", "BEZ=Vereinsmeisterschaft", "OSMUZ=Josef Huber", "SPLUZ=leer",
                                 "OBEN=12,5", "UNTEN=1,0", "LINKS=2,5", "RECHTS=2,5", "[Urkunde3]"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(expected))) << expected;
}
