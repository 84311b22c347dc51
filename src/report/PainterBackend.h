// The QPainter back end: pages onto images (preview, tests) and printers.
#pragma once

#include "report/Document.h"

#include <QImage>

class QPainter;
class QPrinter;

namespace report {

// Draws a page; scale is device pixels per layout unit, the painter's origin the paper corner.
void paintPage(QPainter& painter, const Page& page, double scale);

// A page on white at the given resolution (dots per inch).
QImage renderPage(const Document& document, int pageIndex, double dpi);

// Prints pages from..to (1-based, inclusive; 0 for the last page) on the printer, which the
// caller has chosen; paper size and orientation follow the document. False when the printer
// cannot be opened.
bool printDocument(const Document& document, QPrinter& printer, int from = 1, int to = 0);

} // namespace report
