// Fixture of the member export tests: an open club area without rows but these, the shipped field
// catalogue and the program's wiring. Four members (the third without a status row, the fourth a
// leaver) with their contacts: none; two of one kind and one other; one of a kind no column takes;
// one of the kind spelt "Telefon/Fax (d)" and one of "Telefon/fax (d)".
#pragma once

#include "common/AreaTest.h"
#include "exchange/mitgl_export.h"

#include <QStringList>

namespace xtest {

class MitglExportTest : public vtest::AreaTest {
protected:
    void SetUp() override;

    // A catalogue row of the pool "Mitglieder" by its field expression (compared without case).
    forms::FilterField field(const QString& feldKurz) const;
    // The run's rows as "a|b|c" texts (empty for an empty value), with the column names first.
    static QStringList lines(const exchange::ExportResult& rows);
    // The run over the chosen field expressions and filter, pivot included.
    exchange::ExportResult run(const QStringList& fields, const std::vector<forms::FilterPiece>& filter = {});

    // Independent readers (python3 with xlrd and html.parser): every sheet of a workbook as a line
    // "# <name>" and its rows with each cell as "<xlrd type>:<value>"; the header and data cells of
    // an HTML file's table, one row a line, cells joined by "|".
    static QStringList xlsCells(const QString& file);
    static QStringList htmlCells(const QString& file);

    std::vector<forms::FilterField> catalogue;
};

} // namespace xtest
