// The rows of a spreadsheet file as xlrd (python3-xlrd) reads them: per sheet a line "# <name>",
// then one line per row with the cells joined by "|" (whole numbers without ".0").
#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace ctest {

inline QStringList xlsRows(const QString& file) {
    const char* script = "import sys, xlrd\n"
                         "book = xlrd.open_workbook(sys.argv[1])\n"
                         "def cell(c):\n"
                         "    v = c.value\n"
                         "    if isinstance(v, float) and v == int(v):\n"
                         "        return str(int(v))\n"
                         "    return str(v)\n"
                         "for sheet in book.sheets():\n"
                         "    print('# ' + sheet.name)\n"
                         "    for r in range(sheet.nrows):\n"
                         "        print('|'.join(cell(c) for c in sheet.row(r)))\n";
    QProcess p;
    p.start(QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                  : QStringLiteral("python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), file});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

} // namespace ctest
