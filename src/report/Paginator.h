// Runs a layout over a data source: groups, totals, columns and page breaks, into pages of
// primitives.
//
// Page model: the first page starts with the title band; every page starts at its top margin
// with the page header and one column header per column and ends with one column footer per
// column and the page footer, which stands at the bottom margin. Group headers, details and
// group footers flow in between: down each column and then to the next column, or across the
// columns row by row when the header's fill order is across (group bands then take a whole row).
// A band that does not fit the rest of the column moves on; a group header moves on together
// with its group's first detail. A band whose stretching text makes it taller than the rest of
// the column (down the columns) starts where it is and is cut between lines of that text; the
// rest goes on in the next column or page, below that page's header bands, as often as needed. Totals count
// every row and reset at the end of their group, page or the report. _pagetotal makes the run lay the pages
// out twice. An object that reaches below its band is clipped to the band or moved up into it (BandFit.h).
#pragma once

#include "report/DataSource.h"
#include "report/Document.h"
#include "report/Layout.h"
#include "report/Status.h"

#include <functional>

namespace report {

Status paginate(const Layout& layout, const DataSource& data, const ReportContext& context, Document& out);

// The same, handing each page to `sink` as soon as it is laid out (where the layout needs the page
// count, in the second of its two runs); a page handed out keeps its place in `out` but not its
// items. A sink that answers false stops the run: the rows after it are not laid out.
using PageSink = std::function<bool(const Page& page, const Document& document)>;
Status paginate(const Layout& layout, const DataSource& data, const ReportContext& context, Document& out,
                const PageSink& sink);

} // namespace report
