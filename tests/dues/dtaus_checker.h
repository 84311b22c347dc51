// An independent reader of DTAUS debit files for the tests, written from the record layout alone:
// it walks the 128-byte parts, checks every field's position, width and filling, recomputes the
// trailer's control sums from the C records and gives the records back for comparison.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace dtest {

struct DtausDebit {
    QString lang;       // C1
    QString blzPayer;   // C4, as written (may carry blanks)
    uint64_t konto = 0; // C5
    uint64_t cents = 0; // C12
    QString name;       // C14a, trailing blanks removed
    QString payee;      // C15
    QStringList lines;  // C16, then every used extension text
    int parts = 0;      // 2 or 3
};

struct DtausFileContent {
    QString blzHouse, payee, date;
    uint64_t kontoHouse = 0;
    std::vector<DtausDebit> debits;
};

// Checks the whole file; every fault is reported through a gtest failure naming its byte
// position. Answers what it could read.
DtausFileContent checkDtaus(const QByteArray& file);
// The same for a file on disk.
DtausFileContent checkDtausFile(const QString& path);

} // namespace dtest
