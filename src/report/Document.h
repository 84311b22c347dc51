// The result of a report run: pages of drawing primitives in layout units (1/10000 inch) from
// the top left corner of the paper. Back ends draw these and decide nothing about layout.
#pragma once

#include "report/Fonts.h"

#include <QString>

#include <variant>
#include <vector>

namespace report {

// One line of text; (x, baseline) is the start of its baseline, width its measured advance.
struct TextItem {
    QString text;
    FontSpec font;
    double x = 0;
    double baseline = 0;
    double width = 0;
};

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double pen = 0;
};

struct BoxItem {
    double x = 0, y = 0, width = 0, height = 0;
    double pen = 0;
};

// An image file scaled into the rectangle (the rectangle already keeps the picture's shape).
struct ImageItem {
    QString path;
    double x = 0, y = 0, width = 0, height = 0;
};

using Item = std::variant<TextItem, LineItem, BoxItem, ImageItem>;

struct Page {
    std::vector<Item> items; // in drawing order
};

struct Document {
    QString title;
    double pageWidth = 0;
    double pageHeight = 0;
    std::vector<Page> pages;
};

} // namespace report
