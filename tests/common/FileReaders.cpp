/*
 * Reads files for tests by running small Python scripts and capturing what they print. csvRows,
 * xlsRows, xlsTypedRows and htmlRows each supply a script and the file's path to pythonLines,
 * which starts the interpreter, waits for it and splits its output into lines. The two workbook
 * readers share one script template and differ only in the expression that formats a cell.
 */
#include "common/FileReaders.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace vtest {

namespace {

// The system's python3, which has the packages scripts/deps.sh installs (xlrd); another python3
// earlier on PATH may lack them.
QString python3() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// The rows of every sheet, each cell written by the script's `cell(c)`.
QString xlsScript(const char* cell) {
    // The template's single %1 receives a Python expression in c. Whole floats lose their
    // fraction, so 3.0 prints as "3" and 2.5 stays "2.5".
    return QStringLiteral("import sys, xlrd\n"
                          "book = xlrd.open_workbook(sys.argv[1])\n"
                          "names = {0: 'empty', 1: 'text', 2: 'number', 3: 'date', 4: 'bool', 5: 'error', "
                          "6: 'blank'}\n"
                          "def value(c):\n"
                          "    v = c.value\n"
                          "    if isinstance(v, float) and v == int(v):\n"
                          "        return str(int(v))\n"
                          "    return str(v)\n"
                          "def cell(c):\n"
                          "    return %1\n"
                          "for sheet in book.sheets():\n"
                          "    print('# ' + sheet.name)\n"
                          "    for r in range(sheet.nrows):\n"
                          "        print('|'.join(cell(c) for c in sheet.row(r)))\n")
        .arg(QString::fromUtf8(cell));
}

} // namespace

QStringList pythonLines(const char* script, const QStringList& arguments) {
    QProcess p;
    p.start(python3(), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    // The wait also returns false when the interpreter can't be started or is still busy after 60
    // seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python3 " << arguments.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        // Ends a script that ran into the time limit; it does nothing to one that has already
        // exited.
        p.kill();
        return {};
    }
    // Only the final line break goes, so a blank last row survives: "a\n\n" gives "a" and "".
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith(u'\n'))
        out.chop(1);
    // Splitting an empty string would give one empty row instead of none.
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

QStringList csvRows(const QString& file, QChar delimiter) {
    return pythonLines("import csv, sys\n"
                       "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                       "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                       "        print('|'.join(row))\n",
                       {file, QString(delimiter)});
}

QStringList xlsRows(const QString& file) {
    // The temporary byte array lives until the whole call returns, so the pointer into it stays
    // valid while the script runs.
    return pythonLines(xlsScript("value(c)").toUtf8().constData(), {file});
}

QStringList xlsTypedRows(const QString& file) {
    return pythonLines(xlsScript("names[c.ctype] + ':' + value(c)").toUtf8().constData(), {file});
}

QStringList htmlRows(const QString& file) {
    // Text is gathered only between a cell's start and end tags, and is appended because it may
    // arrive in pieces. A row holding the cells "a" and "b &amp; c" prints as "a|b & c". A cell
    // outside any row makes the script fail.
    return pythonLines("import sys\n"
                       "from html.parser import HTMLParser\n"
                       "class P(HTMLParser):\n"
                       "    rows = []\n"
                       "    cell = None\n"
                       "    def handle_starttag(self, tag, attrs):\n"
                       "        if tag == 'tr': self.rows.append([])\n"
                       "        if tag in ('td', 'th'): self.cell = ''\n"
                       "    def handle_endtag(self, tag):\n"
                       "        if tag in ('td', 'th'):\n"
                       "            self.rows[-1].append(self.cell)\n"
                       "            self.cell = None\n"
                       "    def handle_data(self, data):\n"
                       "        if self.cell is not None: self.cell += data\n"
                       "p = P(convert_charrefs=True)\n"
                       "p.feed(open(sys.argv[1], encoding='cp1252').read())\n"
                       "for r in p.rows: print('|'.join(r))\n",
                       {file});
}

} // namespace vtest
