// Byte-range locks on a file, shared or exclusive, taken without waiting, as SQLite locks its own
// database file: they work between programs on one machine and on a shared folder whose server
// keeps byte-range locks (SMB 3, NFS 4). The operating system drops every lock of a program that
// ends or dies.
//
// Locks belong to the object (one open handle of the file): two objects on the same file in one
// process exclude each other just as two programs do. On Windows a locked range cannot be read or
// written through another handle, so the ranges to lock lie beyond the bytes the file holds.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

enum class LockMode { Shared, Exclusive };

enum class LockResult {
    Locked, // the lock is held now
    Busy,   // another holder's lock is in the way
    Failed, // the file or the lock call failed (errorString())
};

class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the file for reading and writing, creating it when missing.
    bool open(const QString& path);
    // Ends every lock of this object and closes the file.
    void close();
    bool isOpen() const;
    QString path() const { return path_; }
    QString errorString() const { return error_; }

    // Locks `length` bytes from `offset`. A range this object holds already must be unlocked
    // first (Windows cannot turn a shared lock into an exclusive one).
    LockResult tryLock(qint64 offset, qint64 length, LockMode mode);
    void unlock(qint64 offset, qint64 length);

    // The file's own bytes (not the locked ranges).
    bool write(qint64 offset, const QByteArray& bytes);
    QByteArray read(qint64 offset, qint64 length);

private:
    QString path_;
    QString error_;
#ifdef Q_OS_WIN
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace platform
