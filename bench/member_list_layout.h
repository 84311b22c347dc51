// The plain member list of the report benchmarks: an A4 list of 50 rows a page with a page header
// and footer, and generated member rows for it (German names with umlauts, dates, amounts).
#pragma once

#include "report/Layout.h"
#include "report/Paginator.h"

#include <QDate>

namespace bench {

using namespace report;

// Only the object type, band code and height are set; all other members keep the defaults of
// Record.
inline Record band(BandCode code, double height) {
    Record r;
    r.objtype = ObjType::Band;
    r.objcode = int(code);
    r.height = height;
    return r;
}

// Positions and widths are in the unit of the margins, where 3937 is 1 cm, so 10000 make an inch.
// The height of 1800 fits inside a 2000 detail row.
inline Record field(const QString& expr, double x, double y, double w, const QString& format = {},
                    int style = 0) {
    Record r;
    r.expr = expr;
    r.hpos = x;
    r.vpos = y;
    r.width = w;
    r.height = 1800;
    r.fontsize = 9;
    r.fontstyle = style;
    r.format = format;
    return r;
}

// A4 portrait, 1 cm margins; page header 6000, 50 detail rows of 2000, page footer 3000.
inline Layout memberList() {
    Layout l;
    Record h;
    h.objtype = ObjType::Header;
    h.objcode = HeaderCode;
    h.hpos = 3937;
    h.topmargin = 3937;
    h.bottommargin = 3937;
    // A4 is about 116929 units high. Less two margins of 3937, the header of 6000 and the footer
    // of 3055, that leaves 100000, which is exactly 50 rows of 2000. Changing any of these heights
    // changes the rows per page.
    h.rightmargin = 3937;
    l.records() << h << band(BandCode::PageHeader, 6000) << band(BandCode::Detail, 2000)
                << band(BandCode::PageFooter, 3055);
    Record title = field("_ve", 0, 0, 50000, {}, 1);
    title.fontsize = 14;
    title.height = 3000;
    l.records() << title;
    Record t;
    t.objtype = ObjType::Text;
    t.fontstyle = 1;
    t.fontsize = 9;
    t.height = 1800;
    t.vpos = 3500;
    const QList<QPair<QString, double>> heads = {{"Mitgl.-Nr.", 0}, {"Name", 9000},     {"Vorname", 25000},
                                                 {"Straße", 36000}, {"PLZ Ort", 52000}, {"Geboren", 64000}};
    // One record serves all captions: only text, position and width change between the appends. At
    // 3500 with height 1800 they end at 5300, below the title and within the header band of 6000.
    for (const auto& [caption, x] : heads) {
        t.expr = caption;
        t.hpos = x;
        t.width = 10000;
        l.records() << t;
    }
    // Vertical positions count through the bands in layout order: the header covers 0 to 6000, the
    // detail row 6000 to 8000, and the footer starts at 8000. A field's y therefore decides its
    // band.
    l.records() << field("mkqnr", 0, 6000, 8800) << field("fname", 9000, 6000, 15800)
                << field("vname", 25000, 6000, 10800) << field("strasse", 36000, 6000, 15800)
                << field("plz + ' ' + ort", 52000, 6000, 11800)
                << field("geboren", 64000, 6000, 7000, "dd.MM.yyyy");
    Record beitrag = field("beitrag", 71000, 6000, 3800, "9.999,99");
    beitrag.align = "right";
    l.records() << beitrag;
    l.records() << field("'Seite ' + _pageno", 60000, 8000, 14800);
    return l;
}

inline TableSource members(int count) {
    static const char* names[] = {"Müller", "Schäfer", "Weiß",  "Groß",
                                  "Köhler", "Bäcker",  "Fuchs", "Zimmermann"};
    static const char* first[] = {"Jürgen", "Käthe", "Sören", "Anna", "Björn", "Renée", "Paul", "Uwe"};
    TableSource t({"mkqnr", "fname", "vname", "strasse", "plz", "ort", "geboren", "beitrag"});
    t.reserve(count);
    // Rows depend only on the index, so runs are repeatable. The first name moves on after eight
    // surnames: row 9 is KQ00000009, Schäfer, Käthe. Amounts run from 0 to 124.75 in quarters. The
    // values must follow the column order given to the constructor.
    for (int i = 0; i < count; ++i) {
        t.appendRow({QStringLiteral("KQ%1").arg(i, 8, 10, QChar('0')), names[i % 8], first[(i / 8) % 8],
                     QStringLiteral("Hauptstraße %1").arg(i % 200 + 1),
                     QStringLiteral("%1").arg(10000 + i % 89999), QStringLiteral("Großstadt"),
                     QDate(1940, 1, 1).addDays(i % 25000), (i % 500) / 4.0});
    }
    return t;
}

} // namespace bench
