// The output road of the area's fixed lists (dues protocols, rate tables, statistics): a PDF of a
// fixed name in the area's lists folder, opened afterwards, while the program's PDF printer is
// ready; otherwise the report preview. Their layouts print the club record `ve` and `_ve`.
#pragma once

#include "report/DataSource.h"

#include <QString>

namespace engine {
class Database;
}

namespace forms {

// The club context of the lists: the record `ve` (the area's club row, the first in `venr` order)
// and `_ve`, its trimmed long name. Without an open area or club row both are empty.
report::ReportContext clubContext(engine::Database& db);

// Runs `report` (the layout's bare name) over `data`: into `pdfName` in oApp.c_listen_pfad through
// printpdf when oApp.pdf_printer_treiber_ok, else in the preview (asking for the printer when
// printing from it with `printPrompt`). Messages as printpdf gives them; a layout that cannot be
// run in the preview shows the standard error box. Answers false when nothing was output.
bool printList(const QString& report, const QString& pdfName, const report::DataSource& data,
               const report::ReportContext& context, bool printPrompt = true);

} // namespace forms
