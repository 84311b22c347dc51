// The recycle bin: the trash folders of the desktop's trash rules, made where missing, and the move of
// an entry into one of them with the information file that lets the desktop put it back.
#include "platform/Shell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define VARENO_XDG_TRASH 1
#endif

namespace platform {
namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString missing(const QString& path) {
    return QStringLiteral("\"%1\" ist nicht vorhanden.").arg(shown(path));
}

QString cannotMake(const QString& trash) {
    return QStringLiteral("Der Papierkorb \"%1\" kann nicht angelegt werden.").arg(shown(trash));
}

#ifdef VARENO_XDG_TRASH

QByteArray local(const QString& path) {
    return QFile::encodeName(path);
}

bool statOf(const QString& path, struct stat& st, bool followLink = true) {
    const QByteArray name = local(path);
    return (followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) == 0;
}

bool isFolder(const QString& path) {
    struct stat st {};
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

// The folder and its missing parents, made for this user only (as the desktop makes its data folder).
bool makeFolders(const QString& path) {
    if (isFolder(path))
        return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makeFolders(parent))
        return false;
    return ::mkdir(local(path).constData(), 0700) == 0 || (errno == EEXIST && isFolder(path));
}

// The folder as this user's own real folder (no link), made when missing.
bool ownFolder(const QString& path) {
    ::mkdir(local(path).constData(), 0700); // checked below; it may exist already
    struct stat st {};
    return statOf(path, st, false) && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// The home trash, or empty when neither XDG_DATA_HOME nor HOME names an absolute folder. A relative
// XDG_DATA_HOME does not count, by the rules of the desktop's folder variables.
QString homeTrash() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data)) {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return {};
        data = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

// The device of the folder, or of its nearest existing parent when it is not there yet.
dev_t deviceOf(QString path) {
    struct stat st {};
    while (!statOf(path, st)) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return 0;
        path = parent;
    }
    return st.st_dev;
}

// The top folder of the file system that holds the (existing, canonical) folder.
QString mountTop(QString folder) {
    const dev_t device = deviceOf(folder);
    for (;;) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder || deviceOf(parent) != device)
            return folder;
        folder = parent;
    }
}

// The user's trash at the top of a file system: <top>/.Trash/<uid> when the administrator made
// <top>/.Trash (a real folder with the sticky bit), else <top>/.Trash-<uid>; empty when neither can be
// used. `tried` receives the folder tried last, for the message.
QString topTrash(const QString& top, QString& tried) {
    const QString uid = QString::number(::getuid());
    const QString base = top == QLatin1String("/") ? QString() : top;
    struct stat st {};
    const QString shared = base + QStringLiteral("/.Trash");
    if (statOf(shared, st, false) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        tried = shared + QLatin1Char('/') + uid;
        if (ownFolder(tried))
            return tried;
    }
    tried = base + QStringLiteral("/.Trash-") + uid;
    return ownFolder(tried) ? tried : QString();
}

// The entry's absolute path with its folder resolved (the entry itself, a link perhaps, is not).
QString entryPath(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    struct stat st {};
    if (folder.isEmpty() || info.fileName().isEmpty() || !statOf(info.absoluteFilePath(), st, false))
        return {};
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + info.fileName();
}

QString trashFor(const QString& entry, QString& error) {
    const QString home = homeTrash();
    if (home.isEmpty()) {
        error =
            QStringLiteral("Für \"%1\" gibt es keinen Papierkorb: das Benutzerverzeichnis ist nicht bekannt.")
                .arg(shown(entry));
        return {};
    }
    const QString folder = QFileInfo(entry).path();
    QString trash = home;
    if (deviceOf(folder) != deviceOf(home)) {
        QString tried;
        trash = topTrash(mountTop(folder), tried);
        if (trash.isEmpty()) {
            error = cannotMake(tried);
            return {};
        }
    }
    if (!makeFolders(trash + QStringLiteral("/files")) || !makeFolders(trash + QStringLiteral("/info"))) {
        error = cannotMake(trash);
        return {};
    }
    return trash;
}

// The information file of a trashed entry: where it was and when it was deleted.
QByteArray trashInfo(const QString& entry) {
    return "[Trash Info]\nPath=" + local(entry).toPercentEncoding("/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

#endif

} // namespace

QString Shell::trashFolderFor(const QString& path, QString* error) {
    QString why;
    QString trash;
#ifdef VARENO_XDG_TRASH
    const QString entry = entryPath(path);
    if (entry.isEmpty())
        why = missing(path);
    else
        trash = trashFor(entry, why);
#else
    if (!QFileInfo::exists(path))
        why = missing(path);
    else
        trash = QStringLiteral("Papierkorb"); // the system's own recycle bin, whose folder it keeps to itself
#endif
    if (error)
        *error = why;
    return trash;
}

Shell::TrashResult Shell::moveToTrash(const QString& path) {
    TrashResult result;
#ifdef VARENO_XDG_TRASH
    const QString entry = entryPath(path);
    if (entry.isEmpty()) {
        result.error = missing(path);
        return result;
    }
    const QString trash = trashFor(entry, result.error);
    if (trash.isEmpty())
        return result;
    const QString name = QFileInfo(entry).fileName();
    const QByteArray info = trashInfo(entry);
    for (int n = 1; n < 10000; ++n) {
        const QString inTrash = n == 1 ? name : QStringLiteral("%1.%2").arg(name).arg(n);
        const QString files = trash + QStringLiteral("/files/") + inTrash;
        const QByteArray infoFile =
            local(trash + QStringLiteral("/info/") + inTrash + QStringLiteral(".trashinfo"));
        // The information file is made first and exclusively: it reserves the name.
        const int fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        struct stat st {};
        if (statOf(files, st, false)) {
            ::close(fd);
            ::unlink(infoFile.constData());
            continue;
        }
        int failure = 0;
        if (::write(fd, info.constData(), size_t(info.size())) != info.size())
            failure = errno ? errno : EIO;
        if (::close(fd) != 0 && !failure)
            failure = errno;
        if (!failure && ::rename(local(entry).constData(), local(files).constData()) == 0) {
            result.moved = true;
            result.pathInTrash = files;
            return result;
        }
        const QString reason = QString::fromLocal8Bit(std::strerror(failure ? failure : errno));
        ::unlink(infoFile.constData());
        result.error = QStringLiteral("\"%1\" kann nicht in den Papierkorb \"%2\" verschoben werden: %3")
                           .arg(shown(entry), shown(trash), reason);
        return result;
    }
    result.error = QStringLiteral("\"%1\" kann nicht in den Papierkorb \"%2\" verschoben werden.")
                       .arg(shown(entry), shown(trash));
#else
    if (!QFileInfo::exists(path)) {
        result.error = missing(path);
        return result;
    }
    result.moved = QFile::moveToTrash(path, &result.pathInTrash);
    if (!result.moved)
        result.error =
            QStringLiteral("\"%1\" kann nicht in den Papierkorb verschoben werden.").arg(shown(path));
#endif
    return result;
}

} // namespace platform
