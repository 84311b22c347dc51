// Small builders for layouts and readers of pages shared by the report tests.
#pragma once

#include "common/QtPrinters.h"
#include "report/Document.h"
#include "report/Layout.h"
#include "report/PostScriptWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <ostream>

namespace report {
// Readable failure output for record comparisons.
inline void PrintTo(const Record& r, std::ostream* os) {
    *os << "{objtype " << r.objtype << ", objcode " << r.objcode << ", user \"" << r.user.toStdString()
        << "\", expr \"" << r.expr.toStdString() << "\", hpos " << r.hpos << ", vpos " << r.vpos << "}";
}
} // namespace report

namespace reporttest {

// Paper sizes left at 0 are used by tests that reckon with A4. The left value is the margin that
// gets added to the hpos of the objects.
inline report::Record header(double left = 0, double paperW = 0, double paperH = 0) {
    report::Record r;
    r.objtype = report::ObjType::Header;
    r.objcode = report::HeaderCode;
    r.hpos = left;
    r.paperwidth = paperW;
    r.paperheight = paperH;
    return r;
}

// A band has no position of its own: it starts where the heights of the bands before it end, so
// the order of the records matters. The expression is the group key for a group header.
inline report::Record band(report::BandCode code, double height, const QString& expr = {}) {
    report::Record r;
    r.objtype = report::ObjType::Band;
    r.objcode = int(code);
    r.height = height;
    r.expr = expr;
    return r;
}

// The y value counts from the top of the first band of the layout, not from the band the field
// belongs to.
inline report::Record field(const QString& expr, double x, double y, double w, double h, double size = 8) {
    report::Record r;
    r.objtype = report::ObjType::Field;
    r.expr = expr;
    r.hpos = x;
    r.vpos = y;
    r.width = w;
    r.height = h;
    r.fontsize = size;
    return r;
}

// The literal goes into expr without quotes, unlike a string inside a field expression.
inline report::Record text(const QString& literal, double x, double y, double w, double h) {
    report::Record r = field(literal, x, y, w, h);
    r.objtype = report::ObjType::Text;
    return r;
}

// Keeps the order of the items on the page and leaves out those that are not text, such as boxes.
// A wrapped text gives one entry for each line.
inline QStringList texts(const report::Page& page) {
    QStringList out;
    for (const report::Item& item : page.items) {
        if (const auto* t = std::get_if<report::TextItem>(&item))
            out << t->text;
    }
    return out;
}

// Matches the whole text and answers the first hit in page order. The pointer leads into doc, so
// doc must outlive it. pageIndex is left untouched when nothing matches.
inline const report::TextItem* findText(const report::Document& doc, const QString& s,
                                        int* pageIndex = nullptr) {
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        for (const report::Item& item : doc.pages[p].items) {
            const auto* t = std::get_if<report::TextItem>(&item);
            if (t && t->text == s) {
                if (pageIndex)
                    *pageIndex = int(p);
                return t;
            }
        }
    }
    return nullptr;
}

// Runs a tool and answers its standard output, or a text saying it failed.
inline QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A tool that cannot be started also ends here, since waitForFinished then answers false. The
    // failure text goes back as the result, so it shows up in the caller's comparison.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The document through the PostScript back end and Ghostscript into <folder>/<name>.pdf;
// answers the PDF's path, empty when it was not made.
inline QString toPdf(const report::Document& doc, const QString& folder, const QString& name) {
    const QString ps = QDir(folder).filePath(name + ".ps");
    const QString pdf = QDir(folder).filePath(name + ".pdf");
    if (!report::writePostScript(doc, ps).ok())
        return {};
    // The answer of Ghostscript is not looked at; whether the PDF exists decides the result.
    runTool("gs", {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, ps});
    return QFileInfo::exists(pdf) ? pdf : QString();
}

} // namespace reporttest
