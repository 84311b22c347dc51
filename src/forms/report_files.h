// Finding the layout file of a report by the name its caller gives: "reports\mitgl_stamm.frx",
// "mitgl_stamm", or the path of a layout file written elsewhere (a patched copy).
#pragma once

#include <QString>

namespace forms {

// The report's bare name: without folder and extension ("reports\mitgl_stamm.frx" → "mitgl_stamm").
QString bareReportName(const QString& report);

// The layout file of a report; empty when there is none. A name of an existing layout file (*.json,
// absolute or below the working folder) is taken as it is; any other name stands for the layout
// <bare name>.json in the application's reports folder, found without regard to case.
QString findLayout(const QString& report);

// A file name the user typed or chose: relative names are taken below the working folder.
QString absoluteUserPath(const QString& name);

} // namespace forms
