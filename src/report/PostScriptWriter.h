// The PostScript back end: Cairo's PostScript surface with the report fonts embedded, so the
// text of the file (and of a PDF made from it by Ghostscript) is exactly the report's text.
#pragma once

#include "report/Document.h"
#include "report/Status.h"

namespace report {

// Writes all pages to path; an existing file is replaced only when writing succeeded.
Status writePostScript(const Document& document, const QString& path);

} // namespace report
