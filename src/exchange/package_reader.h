// The text tables of the association's data package as the program reads them:
//   - Windows-1252 (valid UTF-8, with or without BOM, is read as UTF-8), CR LF or LF line ends;
//   - the first line is a header whose names are not read; empty lines carry nothing;
//   - fields separated by ";", not quoted, taken by position: one field per column of the staging
//     cursor, only its optional trailing columns may be missing;
//   - an empty field is NULL; dates dd.mm.yyyy, yyyy-mm-dd or yyyymmdd; logicals T/F, 1/0, -1/0,
//     J/N, true/false (case ignored); decimals with "," or "."; texts right-trimmed and no wider
//     than their column.
// Every fault is a refusal with the German text of the package texts.
#pragma once

#include "engine/EngineError.h"
#include "engine/TableDef.h"
#include "engine/Value.h"
#include "exchange/cur_def.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace exchange {

// The text of a table's bytes; nullopt when the character set is not readable (UTF-16 or UTF-32,
// NUL bytes, bytes that Windows-1252 leaves undefined in a file that is not valid UTF-8).
std::optional<QString> decode_package_text(const QByteArray& bytes);

// One field's value for its column in the column's storage form; nullopt when it does not convert
// or is too wide. An empty (or blank) field is NULL.
std::optional<engine::Value> package_value(const engine::FieldDef& field, QStringView raw);

struct TableRead {
    QString refusal;       // the German refusal; empty when the table was read
    engine::Status status; // the sink's failure
    int rows = 0;          // data lines handed to the sink

    bool ok() const { return refusal.isEmpty() && status.ok(); }
};

using RowSink = std::function<engine::Status(const std::vector<engine::Value>& row)>;

// Reads the data lines of a text table named `fileName` (for the messages) by the columns of
// `def`, handing each row to `sink` in file order; stops at the first fault.
TableRead read_package_table(const QByteArray& bytes, const QString& fileName, const CursorDef& def,
                             const RowSink& sink);

} // namespace exchange
