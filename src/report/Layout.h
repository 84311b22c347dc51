// A report or label layout: an ordered list of typed records, stored as a JSON file.
//
// Records are told apart by `objtype` and `objcode`, the way the code that patches layouts
// (print margins, label sheets, certificates) addresses them:
//   objtype 1, objcode 53   header: hpos = left margin, vpos = columns, width = column width,
//                           height = column gap, bottom = fill order across (true) or down
//   objtype 9               band, objcode = BandCode; height; group headers carry the group
//                           expression in expr, newpage starts each group on a new page
//   objtype 5               text (expr is the literal text), 6 line, 7 box, 8 field, 17 picture
// Objects sit in the band whose vertical span holds their vpos: bands are stacked in record
// order, each as high as its height, from 0 downwards. hpos of an object counts from the left
// margin (from the column's left edge in multi-column layouts). All lengths are 1/10000 inch.
#pragma once

#include "report/Status.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace report {

namespace ObjType {
constexpr int Header = 1;
constexpr int Text = 5;
constexpr int Line = 6;
constexpr int Box = 7;
constexpr int Field = 8;
constexpr int Band = 9;
constexpr int Picture = 17;
} // namespace ObjType

constexpr int HeaderCode = 53;

enum class BandCode {
    Title = 0,
    PageHeader = 1,
    ColumnHeader = 2,
    GroupHeader = 3,
    Detail = 4,
    GroupFooter = 5,
    ColumnFooter = 6,
    PageFooter = 7,
    Summary = 8,
};

// One comparison of a print-when condition; all comparisons of a record must hold.
// `expr` names a column, a context value or a built-in (_pageno, _pagetotal, date()).
// op: "==", "!=", "<", "<=", ">", ">=", "empty", "notempty" (the last two take no value).
struct Condition {
    QString expr;
    QString op = QStringLiteral("==");
    QVariant value;

    bool operator==(const Condition&) const = default;
};

struct Record {
    int objtype = ObjType::Field;
    int objcode = 0;
    QString user; // free tag ("OSM", "SPL", ...)
    QString expr;
    QString format;  // format picture: "999.999,99", "dd.MM.yyyy"
    QString picture; // image file of picture objects (relative paths from the layout's folder)
    double hpos = 0;
    double vpos = 0;
    double width = 0;
    double height = 0;
    bool bottom = false; // header: fill labels across rows first

    // Header only: paper and the margins besides the left one (hpos).
    double paperwidth = 0;  // 0: A4
    double paperheight = 0; // 0: A4
    int orientation = 0;    // 0 portrait, 1 landscape
    double topmargin = 0;
    double bottommargin = 0;
    double rightmargin = 0;

    QString fontface = QStringLiteral("Arial");
    double fontsize = 10;
    int fontstyle = 0;                      // 0 regular, 1 bold, 2 italic, 3 bold italic
    QString align = QStringLiteral("left"); // left, right, center
    bool stretch = false;                   // text grows downwards and the band with it
    double pen = 0;                         // line width of lines and boxes; 0: one point

    bool newpage = false; // group header: each group starts a new page; summary: own page

    QString total;                            // sum, count, avg, min, max (fields only)
    QString reset = QStringLiteral("report"); // report, page, group1 ... groupN

    QList<Condition> printwhen;

    bool operator==(const Record&) const = default;
};

class Layout {
public:
    // Reads a layout file. Missing: "Berichtsdatei <name> nicht gefunden."; unreadable or not a
    // valid layout: "Berichtsdatei <name> ist fehlerhaft." with the reason in the detail.
    Status load(const QString& path);
    // Writes the layout (atomically: an existing file stays whole when writing fails).
    Status save(const QString& path) const;
    // The same checks load() makes, for layouts built or patched in code.
    Status validate() const;

    QList<Record>& records() { return records_; }
    const QList<Record>& records() const { return records_; }

    // First record of that kind and code; a non-null tag must equal the record's trimmed tag.
    Record* findFirst(int objtype, int objcode, const QString& tag = QString());
    const Record* findFirst(int objtype, int objcode, const QString& tag = QString()) const;
    // All records of a kind; objcode -1 takes every code.
    QList<Record*> findAll(int objtype, int objcode = -1);

    Record* header() { return findFirst(ObjType::Header, HeaderCode); }
    const Record* header() const { return findFirst(ObjType::Header, HeaderCode); }

    // File the layout was loaded from; relative pictures are found beside it.
    QString path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    // The file name shown in messages.
    QString displayName() const;

private:
    QList<Record> records_;
    QString path_;
};

} // namespace report
