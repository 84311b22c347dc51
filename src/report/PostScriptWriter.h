// The PostScript back end: pages written as PostScript with the report fonts embedded (TrueType as
// Type 42, glyphs named by their characters), so the text of the file, and of a PDF made from it
// by Ghostscript, is exactly the report's text.
//
// The output is written page by page as the pages come, so it can be fed to a consumer (such as
// Ghostscript) while later pages are still being laid out: a font is defined before the first page
// that uses it, the page count stands in the trailer.
#pragma once

#include "report/Document.h"
#include "report/Status.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace report {

// Takes the next bytes of the output; false when they could not be written (the output stops).
using ByteSink = std::function<bool(const char* data, qsizetype size)>;

class PostScriptStream {
public:
    explicit PostScriptStream(ByteSink sink);
    ~PostScriptStream();
    PostScriptStream(const PostScriptStream&) = delete;
    PostScriptStream& operator=(const PostScriptStream&) = delete;

    // Writes one page of `document` (its paper size and, for the first page, its title); false
    // once the sink refused bytes.
    bool addPage(const Page& page, const Document& document);
    // Ends the document and hands out what is still buffered; false when the sink refused bytes.
    bool finish();
    int pageCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Writes all pages to path; an existing file is replaced only when writing succeeded.
Status writePostScript(const Document& document, const QString& path);

} // namespace report
