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

    // What a move into the recycle bin did: where the entry went, or why it stayed (German).
    struct TrashResult {
        bool moved = false;
        QString pathInTrash;
        QString error;
        explicit operator bool() const { return moved; }
    };

    // Moves a file or a whole folder tree into the recycle bin the desktop's trash rules give it: the
    // home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash, made with its missing folders) for
    // an entry on the file system of the home trash, else the trash at the top of the entry's own file
    // system ($top/.Trash/<uid> where the administrator provides $top/.Trash, else $top/.Trash-<uid>).
    // Where there is no such trash nothing moves (nothing is written anywhere else) and `error` says why.
    static TrashResult moveToTrash(const QString& path);

    // The recycle bin an entry would go to, made when missing; empty, with `error` saying why, when the
    // entry is missing or there is none. Lets a caller refuse a deletion of many entries before the first.
    static QString trashFolderFor(const QString& path, QString* error = nullptr);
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
