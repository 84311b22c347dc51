// The presence of programs in one area: a small file in the area's data folder whose byte-range
// locks tell which programs work there and which of them holds a resource (a table) for itself.
// Each program holds a shared lock on the presence byte while it has the area open; a run that
// needs the area to itself holds it exclusively. A resource has a byte of its own, shared or
// exclusive; its holder writes its name and refusal text into the file, so another program that
// is refused can say who holds it. Every lock ends with the program, also when it dies.
//
// Taking or changing a lock passes a short gate (one more byte, held exclusively for the moment of
// the change), so that nobody slips in while a shared lock is turned into an exclusive one or back
// (Windows cannot convert a lock in place).
#pragma once

#include "platform/FileLock.h"

#include <QString>

#include <map>

namespace platform {

class Presence {
public:
    enum class State { Absent, Present, Exclusive };

    struct Holder {
        QString owner; // who holds it ("mv_reindex")
        QString text;  // what others are told
    };

    Presence() = default;
    ~Presence();
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // Opens the presence file (created when missing). Holds nothing yet.
    bool open(const QString& path);
    // Leaves the area and ends every lock.
    void close();
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.path(); }
    QString errorString() const { return file_.errorString(); }

    // The program's own presence. enter: shared; Busy while another program has the area to
    // itself. takeExclusive: the area alone, from present or absent; Busy while any other program
    // is present (the state stays as it was). endExclusive: present again.
    LockResult enter();
    LockResult takeExclusive();
    void endExclusive();
    void leave();
    State state() const { return state_; }

    // A resource across programs: Busy while another program's lock is in the way (holderOf then
    // tells who). A resource this object holds in the other mode is converted; on Busy it keeps
    // the lock it had.
    LockResult lockResource(const QString& name, LockMode mode, const QString& owner, const QString& text);
    void unlockResource(const QString& name);
    // What the last holder of the resource wrote into the file; empty when nothing is known.
    Holder holderOf(const QString& name);

private:
    bool passGate();
    void leaveGate();
    LockResult change(qint64 offset, LockMode mode, bool held, LockMode heldMode);

    FileLock file_;
    State state_ = State::Absent;
    std::map<QString, LockMode> resources_; // held by this object, by lower-case name
};

} // namespace platform
