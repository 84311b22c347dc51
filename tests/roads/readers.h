// The road's own readers of what the program writes: none of them uses program code.
#pragma once

#include "common/FileReaders.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace road::readers {

// The rows of a query on an SQLite file, through a read-only connection of its own: columns
// joined by "|", NULL as "NULL". A failure fails the running test and gives no rows.
QStringList sqlRows(const QString& file, const QString& sql);

// The text of a PDF file (pdftotext -layout); empty and failed when it cannot be read.
QString pdfText(const QString& file);
// Its number of pages (pdfinfo).
int pdfPages(const QString& file);

// The CSV, Excel 5.0 and HTML readers through python3 (tests/common/FileReaders.h).
using vtest::csvRows;
using vtest::htmlRows;
using vtest::xlsRows;

// The text of an RTF file (unrtf --text, its header lines dropped).
QString rtfText(const QString& file);

// A DTAUS direct-debit file: the A record, every C record and the E record.
struct DtausC {
    QString blz;   // bank code of the payer (C field 4)
    QString konto; // account of the payer (C field 6)
    QString key;   // text key, "05000" for a direct debit
    int64_t cents = 0;
    QString name;         // payer (C field 14a)
    QStringList purposes; // purpose lines (field 15 and the extension parts of kind 02)
};
struct Dtaus {
    bool ok = false;
    QString error;
    QString kind;      // "LK" direct debits, "GK" credits
    QString senderBlz; // A field 4
    QString senderKonto;
    std::vector<DtausC> c;
    int eCount = 0;        // E field 3
    int64_t eSumCents = 0; // E field 7
    int64_t eSumKonto = 0; // E field 5
    int64_t eSumBlz = 0;   // E field 6
};
Dtaus readDtaus(const QString& file);

} // namespace road::readers
