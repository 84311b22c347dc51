// Helpers of the forms tests: report layouts built in code, environment switches for one test,
// stand-in programs, and the independent PDF readers.
#pragma once

#include "report/Layout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ftest {

// A list layout: header (left margin `hpos`), page header with the title text, detail band with
// the field `name`.
report::Layout listLayout(const QString& title, double hpos = 0);
// Saves listLayout into `path`; false when that fails.
bool saveListLayout(const QString& path, const QString& title, double hpos = 0);

// Sets (or, with nullopt, removes) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_;
    std::optional<QByteArray> previous_;
};

// Hides every Ghostscript: GS unset and PATH an empty folder.
class NoGhostscript {
public:
    explicit NoGhostscript(const QString& emptyFolder);

private:
    ScopedEnv gs_;
    ScopedEnv path_;
};

// Writes an executable shell script (a stand-in for Ghostscript); false on Windows or failure.
bool writeScript(const QString& path, const QByteArray& body);

// pdfinfo's page count (-1 when it fails) and pdftotext's text of a PDF.
int pdfPages(const QString& pdf);
QString pdfText(const QString& pdf);

// The file names in a folder (files only).
QStringList filesIn(const QString& folder);

} // namespace ftest
