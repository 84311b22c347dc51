// The HTML back end: each page as a block of absolutely placed text, lines, boxes and pictures
// (pictures embedded), in the positions and fonts of the printout.
#pragma once

#include "report/Document.h"
#include "report/Status.h"

namespace report {

QString toHtml(const Document& document);
// Writes the page as UTF-8; an existing file is replaced only when writing succeeded.
Status writeHtml(const Document& document, const QString& path);

} // namespace report
