// The Excel 5.0 writer read back by an independent reader (xlrd): sheets past 16,384 rows with
// the header repeated, texts cut at 255 characters, Windows-1252 texts, numbers, and a workbook
// large enough to need the compound file's extra FAT index sectors.
#include "platform/Biff5Writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sheet names, row counts and the given cells (sheet, row, col) as [type, value] per sheet.
QJsonArray readBack(const QString& path, const QString& cells) {
    const QString script =
        "import json, sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "cells = json.loads(sys.argv[2])\n"
        "print(json.dumps([[s.name, s.nrows, s.ncols] for s in b.sheets()] + "
        "[[b.sheet_by_index(c[0]).cell(c[1], c[2]).ctype, b.sheet_by_index(c[0]).cell(c[1], "
        "c[2]).value] for c in cells]))\n";
    QProcess p;
    // The interpreter that the Debian package python3-xlrd installs its module for.
    p.start(QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                  : QStringLiteral("python3"),
            {"-c", script, path, cells});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

TEST(Biff5Writer, RowsPastOneSheetGoOnInTheNextWithTheHeader) {
    QTemporaryDir dir;
    platform::Biff5Writer book({"Name", "Betrag", QString::fromUtf8("Straße")});
    const int rows = 2 * (platform::Biff5Writer::kMaxSheetRows - 1) + 5;
    for (int r = 0; r < rows; ++r)
        book.addRow({QString::fromUtf8("Müller %1").arg(r), r + 0.5,
                     r == 0 ? QVariant(QString(300, u'x')) : QVariant()});
    EXPECT_EQ(book.sheetCount(), 3);
    const QString path = dir.filePath("liste.xls");
    ASSERT_TRUE(book.save(path));
    const QJsonArray got =
        readBack(path, "[[0,0,2],[0,1,0],[0,1,1],[0,1,2],[1,0,0],[1,1,0],[2,5,1],[0,2,2]]");
    ASSERT_EQ(got.size(), 3 + 8) << QJsonDocument(got).toJson().toStdString();
    EXPECT_EQ(got[0], (QJsonArray{"Tabelle1", 16384, 3}));
    EXPECT_EQ(got[1], (QJsonArray{"Tabelle2", 16384, 3}));
    EXPECT_EQ(got[2], (QJsonArray{"Tabelle3", 1 + 5, 3}));
    EXPECT_EQ(got[3], (QJsonArray{1, QString::fromUtf8("Straße")}));
    EXPECT_EQ(got[4], (QJsonArray{1, QString::fromUtf8("Müller 0")}));
    EXPECT_EQ(got[5], (QJsonArray{2, 0.5}));
    EXPECT_EQ(got[6], (QJsonArray{1, QString(255, u'x')}));
    EXPECT_EQ(got[7], (QJsonArray{1, "Name"}));
    EXPECT_EQ(got[8], (QJsonArray{1, QString::fromUtf8("Müller 16383")}));
    EXPECT_EQ(got[9], (QJsonArray{2, double(rows - 1) + 0.5}));
    EXPECT_EQ(got[10], (QJsonArray{0, ""})); // a null value: no cell written
}

TEST(Biff5Writer, ALargeWorkbookAndASmallOneAreBothReadable) {
    QTemporaryDir dir;
    // More than 109 FAT sectors (about 7 MB) need DIFAT sectors in the compound file.
    platform::Biff5Writer big({"Text"});
    for (int r = 0; r < 40000; ++r)
        big.addRow({QString(200, QChar(u'a' + r % 26))});
    const QString bigPath = dir.filePath("gross.xls");
    ASSERT_TRUE(big.save(bigPath));
    EXPECT_GT(QFileInfo(bigPath).size(), 8'000'000);
    const QJsonArray got = readBack(bigPath, "[[2,7000,0]]");
    ASSERT_EQ(got.size(), 3 + 1);
    EXPECT_EQ(got[2], (QJsonArray{"Tabelle3", 1 + 40000 - 2 * 16383, 1}));
    EXPECT_EQ(got[3][1].toString(), QString(200, QChar(u'a' + (2 * 16383 + 6999) % 26)));

    platform::Biff5Writer small({"Nur Kopf"});
    const QString smallPath = dir.filePath("klein.xls");
    ASSERT_TRUE(small.save(smallPath));
    EXPECT_EQ(readBack(smallPath, "[]"), (QJsonArray{QJsonArray{"Tabelle1", 1, 1}}));
}

TEST(Biff5Writer, AFailedSaveLeavesTheExistingFileWhole) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("datei"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    platform::Biff5Writer book({"A"});
    QString error;
    EXPECT_FALSE(book.save(dir.filePath("datei/liste.xls"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A target that is a folder is not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkpath("ordner.xls/inhalt"));
    EXPECT_FALSE(book.save(dir.filePath("ordner.xls"), &error));
    EXPECT_TRUE(QFileInfo(dir.filePath("ordner.xls/inhalt")).isDir());
}

} // namespace
