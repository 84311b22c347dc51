// The desktop shell: opening a file with the program the desktop assigns to it, and the recycle bin.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

class Shell {
public:
    // Opens what the URL names; answers whether the desktop accepted it.
    using OpenHandler = std::function<bool(const QUrl&)>;

    // Opens a local file or folder (an http, https or mailto address is opened as such). Answers false
    // for an empty path or a local file that does not exist, without calling the handler.
    static bool open(const QString& path);

    // Replaces the opener (tests record the calls instead of starting programs); an empty handler puts
    // QDesktopServices back. Answers the previous handler.
    static OpenHandler setOpenHandler(OpenHandler handler);

    // Moves a file or a whole folder tree into the recycle bin. Answers false when the entry is missing
    // or the platform has no recycle bin for it; `pathInTrash`, when given, receives where it went.
    static bool moveToTrash(const QString& path, QString* pathInTrash = nullptr);
};

// Sets an open handler for the lifetime of the object, then puts the previous one back.
class ScopedOpenHandler {
public:
    explicit ScopedOpenHandler(Shell::OpenHandler handler)
        : previous_(Shell::setOpenHandler(std::move(handler))) {}
    ~ScopedOpenHandler() { Shell::setOpenHandler(std::move(previous_)); }
    ScopedOpenHandler(const ScopedOpenHandler&) = delete;
    ScopedOpenHandler& operator=(const ScopedOpenHandler&) = delete;

private:
    Shell::OpenHandler previous_;
};

} // namespace platform
