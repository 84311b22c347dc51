// Excel 5.0 workbooks (.XLS): a BIFF5 "Book" stream inside an OLE2 compound file, code page 1252.
//
// Rows go into worksheets "Tabelle1", "Tabelle2", …; a sheet holds at most kMaxSheetRows rows,
// the header row included, and every sheet starts with the header row, so no row is cut. Text
// cells are LABEL records (at most 255 characters, longer texts are cut there), numbers NUMBER
// records; an empty cell is not written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace platform {

class Biff5Writer {
public:
    static constexpr int kMaxSheetRows = 16384;
    static constexpr int kMaxLabelLength = 255;

    explicit Biff5Writer(QStringList header);

    // One row; a double or integer is a number, any other valid value its text (toString),
    // an invalid or null value an empty cell.
    void addRow(const QVariantList& cells);
    int sheetCount() const;

    // The whole compound file.
    QByteArray workbook() const;
    // Writes the workbook to `path` through a temporary file that replaces the target only when
    // everything is written; an existing file stays whole otherwise. `error` gets the reason.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    void startSheet();
    void finishSheet();
    void put(const QVariant& cell, int row, int col);

    QStringList header_;
    std::vector<QByteArray> sheets_; // cell records of each sheet
    std::vector<int> sheetRows_;
    int cols_ = 0;
};

// An OLE2 compound file (version 3, 512-byte sectors) holding one stream `name`; streams shorter
// than 4096 bytes are padded with zeros so that they sit in regular sectors.
QByteArray compoundFile(const QString& name, QByteArray stream);

} // namespace platform
