/*
 * Turns a path or web address into a URL and gives it to the installed handler, or to
 * QDesktopServices while none is set.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform {
namespace {

// Being a function-local static, the handler is built on first use, so other static objects can
// set it during start-up.
Shell::OpenHandler& handler() {
    static Shell::OpenHandler current;
    return current;
}

bool isWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

} // namespace

bool Shell::open(const QString& path) {
    if (path.trimmed().isEmpty())
        return false;
    QUrl url;
    if (isWebAddress(path)) {
        url = QUrl(path, QUrl::StrictMode);
        if (!url.isValid())
            return false;
    } else {
        const QFileInfo info(path);
        if (!info.exists())
            return false;
        url = QUrl::fromLocalFile(info.absoluteFilePath());
    }
    if (const OpenHandler& current = handler())
        return current(url);
    return QDesktopServices::openUrl(url);
}

Shell::OpenHandler Shell::setOpenHandler(OpenHandler newHandler) {
    // Moved out before the slot is overwritten, so that a scoped caller can put it back.
    OpenHandler previous = std::move(handler());
    handler() = std::move(newHandler);
    return previous;
}

} // namespace platform
