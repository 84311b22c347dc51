// A list query's rows written as a file, each row as the query gives it (nothing is copied into
// a result cursor first): comma-separated text with a header line (the report layer's mail-merge
// file: Windows-1252, CR LF, texts quoted, dates TT.MM.JJJJ, amounts with a decimal comma,
// logical values Ja/Nein) or an Excel 5.0 workbook with a header row (texts as labels, numbers
// and money as numbers, dates as text TT.MM.JJJJ, logical values Ja/Nein as in the text file).
// Both replace the target only when everything is written.
#pragma once

#include "engine/Database.h"
#include "lists/list_queries.h"
#include "report/Status.h"

#include <QString>
#include <functional>

namespace lists {

enum class ExportKind { Csv, Xls };

// How an export ended.
struct ExportRun {
    enum class End {
        Written,     // the file holds every row
        NoRows,      // the query found nothing; nothing written
        Stopped,     // beforeWrite said no; nothing written
        QueryFailed, // the query failed (queryError); the target as it was
        WriteFailed, // the file could not be written (writeError); the target as it was
    };
    End end = End::Written;
    int rows = 0; // rows written
    engine::EngineError queryError;
    report::Status writeError;
};

// Runs the list's query and writes its columns into `path`. `beforeWrite`, when given, is asked
// once the query has found a row and before the target is touched (the query's read ends while
// it asks); false stops the export.
ExportRun exportList(const engine::Database& db, const ListQuery& list, ExportKind kind, const QString& path,
                     const std::function<bool()>& beforeWrite = {});

} // namespace lists
