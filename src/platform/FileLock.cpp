/*
 * Wraps one open file handle and takes byte-range locks on it without waiting, with one
 * implementation for Windows and one for POSIX systems, chosen at compile time. open() must
 * succeed before the lock, read and write calls do anything; until then they return Failed, false
 * or empty bytes. Each call passes its own offset, so no file position is shared between them. The
 * handle is the state they share: closing it ends the locks taken through it, and the destructor
 * relies on that.
 */
#include "platform/FileLock.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

FileLock::~FileLock() {
    close();
}

#ifdef Q_OS_WIN

namespace {

// Splits a 64-bit offset into the two 32-bit halves Windows expects: 0x100000005 becomes Offset 5
// and OffsetHigh 1. The file is opened without FILE_FLAG_OVERLAPPED, so the structure only carries
// the position and the calls still finish before they return.
OVERLAPPED at(qint64 offset) {
    OVERLAPPED ov{};
    ov.Offset = DWORD(quint64(offset) & 0xffffffffu);
    ov.OffsetHigh = DWORD(quint64(offset) >> 32);
    return ov;
}

// Must run before another system call replaces the thread's last error code.
QString lastError() {
    return QStringLiteral("Windows-Fehler %1").arg(GetLastError());
}

} // namespace

bool FileLock::open(const QString& path) {
    close();
    path_ = path;
    // Sharing is granted for reading, writing and deleting, so opening never shuts out other
    // programs; exclusion comes from the range locks alone. OPEN_ALWAYS keeps the content of an
    // existing file. The converted path is a temporary that lives until the call returns.
    HANDLE h =
        CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()),
                    GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = lastError();
        return false;
    }
    handle_ = h;
    return true;
}

void FileLock::close() {
    if (handle_)
        CloseHandle(HANDLE(handle_));
    handle_ = nullptr;
}

bool FileLock::isOpen() const {
    return handle_ != nullptr;
}

LockResult FileLock::tryLock(qint64 offset, qint64 length, LockMode mode) {
    if (!handle_)
        return LockResult::Failed;
    OVERLAPPED ov = at(offset);
    // Without the exclusive flag LockFileEx takes a shared lock.
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(HANDLE(handle_), flags, 0, DWORD(quint64(length) & 0xffffffffu),
                   DWORD(quint64(length) >> 32), &ov))
        return LockResult::Locked;
    const DWORD err = GetLastError();
    // These codes mean that another lock is in the way, which a caller can retry; other codes are
    // real failures and leave their text in error_.
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)
        return LockResult::Busy;
    error_ = lastError();
    return LockResult::Failed;
}

void FileLock::unlock(qint64 offset, qint64 length) {
    if (!handle_)
        return;
    OVERLAPPED ov = at(offset);
    UnlockFileEx(HANDLE(handle_), 0, DWORD(quint64(length) & 0xffffffffu), DWORD(quint64(length) >> 32), &ov);
}

bool FileLock::write(qint64 offset, const QByteArray& bytes) {
    if (!handle_)
        return false;
    OVERLAPPED ov = at(offset);
    DWORD written = 0;
    if (!WriteFile(HANDLE(handle_), bytes.constData(), DWORD(bytes.size()), &written, &ov) ||
        written != DWORD(bytes.size())) {
        error_ = lastError();
        return false;
    }
    return true;
}

QByteArray FileLock::read(qint64 offset, qint64 length) {
    QByteArray out;
    if (!handle_)
        return out;
    out.resize(length);
    OVERLAPPED ov = at(offset);
    DWORD got = 0;
    if (!ReadFile(HANDLE(handle_), out.data(), DWORD(length), &got, &ov))
        got = 0;
    // Near the end of the file fewer bytes arrive than asked for, so the result shrinks to what
    // was read, down to empty after a failure.
    out.resize(got);
    return out;
}

#else

namespace {

// Open-file-description locks where the system has them: they belong to the open file, not to
// the process, so closing another handle of the same file drops nothing and two handles in one
// process exclude each other, as on Windows. Elsewhere the classic process locks.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

// Describes a range counted from the start of the file. A length of 0 means "to the end of the
// file, however far it grows" to fcntl. l_pid has to be 0 for open-file-description locks, or the
// call is rejected.
struct flock range(short type, qint64 offset, qint64 length) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    fl.l_pid = 0;
    return fl;
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool FileLock::open(const QString& path) {
    close();
    path_ = path;
    const QByteArray name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor out of programs started later; an inherited copy would keep
    // an open-file-description lock alive after close(). A signal can interrupt the call, which is
    // then repeated.
    int fd;
    do
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error_ = systemError();
        return false;
    }
    fd_ = fd;
    return true;
}

void FileLock::close() {
    // Descriptor 0 is valid, so -1 marks the closed state.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool FileLock::isOpen() const {
    return fd_ >= 0;
}

LockResult FileLock::tryLock(qint64 offset, qint64 length, LockMode mode) {
    if (fd_ < 0)
        return LockResult::Failed;
    // A read lock needs a descriptor open for reading and a write lock one open for writing, which
    // is why open() asks for both.
    struct flock fl = range(mode == LockMode::Exclusive ? F_WRLCK : F_RDLCK, offset, length);
    int rc;
    do
        rc = fcntl(fd_, kSetLock, &fl);
    while (rc < 0 && errno == EINTR);
    if (rc == 0)
        return LockResult::Locked;
    // POSIX lets a system report a conflicting lock with either code.
    if (errno == EAGAIN || errno == EACCES)
        return LockResult::Busy;
    error_ = systemError();
    return LockResult::Failed;
}

void FileLock::unlock(qint64 offset, qint64 length) {
    if (fd_ < 0)
        return;
    struct flock fl = range(F_UNLCK, offset, length);
    (void)fcntl(fd_, kSetLock, &fl);
}

bool FileLock::write(qint64 offset, const QByteArray& bytes) {
    if (fd_ < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        // pwrite may take only part of the data: if 60 of 100 bytes go out, the next round writes
        // the other 40 at offset + 60.
        const ssize_t n =
            ::pwrite(fd_, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 also ends the loop, since repeating it might never make progress.
        if (n <= 0) {
            error_ = systemError();
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray FileLock::read(qint64 offset, qint64 length) {
    QByteArray out;
    if (fd_ < 0)
        return out;
    out.resize(length);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, out.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file; an error stops here too, and the bytes read so far are
        // returned.
        if (n <= 0)
            break;
        done += n;
    }
    out.resize(done);
    return out;
}

#endif

} // namespace platform
