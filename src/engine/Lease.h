// Exclusive use of tables as leases in an in-process registry, and the brief check of a
// maintenance run that no other process is writing. A write transaction is never held as a lock.
#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace engine {

class Database;

enum class LeaseMode { Shared, Exclusive };

struct LeaseHolder {
    int id = 0;
    LeaseMode mode = LeaseMode::Shared;
    QString owner;       // who holds it ("frm_edit_mitgl", "mv_reindex")
    QString refusalText; // what others are told when this holder refuses them
};

class LeaseRegistry;

// Locks that make leases hold across programs (another program on the same area, a second
// workstation): the application installs them while it runs. The registry takes one lock per
// resource, for its first holder in the program, and ends it with its last.
class ProgramLocks {
public:
    virtual ~ProgramLocks() = default;
    // Takes the resource's lock in `mode`, converting one this program holds in the other mode.
    // ErrFileInUse with the other program's refusal text (detail: its owner) when another
    // program's lock is in the way; the lock held before then stays.
    virtual Status lock(const QString& resource, LeaseMode mode, const QString& owner,
                        const QString& refusalText) = 0;
    virtual void unlock(const QString& resource) = 0;
};

// Held while alive; released on destruction or release().
class Lease {
public:
    Lease() = default;
    ~Lease();
    Lease(Lease&& o) noexcept;
    Lease& operator=(Lease&& o) noexcept;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    void release();
    bool held() const { return registry_ != nullptr; }
    QString resource() const { return resource_; }

private:
    friend class LeaseRegistry;
    LeaseRegistry* registry_ = nullptr;
    QString resource_;
    int id_ = 0;
};

class LeaseRegistry {
public:
    static LeaseRegistry& instance(); // the registry of the program run

    // Shared leases live side by side; an exclusive one stands alone, in this program and, with
    // program locks installed, across programs. A refusal carries the holder's refusal text
    // (ErrFileInUse). `onRevoke` runs when a forced take-over ends the
    // lease: the holder closes its cursors there.
    Result<Lease> acquire(const QString& resource, LeaseMode mode, const QString& owner,
                          const QString& refusalText = {}, std::function<void()> onRevoke = {});
    // Exclusive use by force: every holder in this program is revoked first. Another program's
    // lease is never taken over: it refuses, and nothing is revoked.
    Result<Lease> takeOver(const QString& resource, const QString& owner, const QString& refusalText = {},
                           std::function<void()> onRevoke = {});
    std::vector<LeaseHolder> holders(const QString& resource) const;

    // Leases across programs besides the ones in this program; nullptr: this program only.
    void setProgramLocks(ProgramLocks* locks) { programLocks_ = locks; }
    ProgramLocks* programLocks() const { return programLocks_; }

private:
    friend class Lease;
    struct Entry {
        LeaseHolder holder;
        std::function<void()> onRevoke;
    };
    void release(const QString& resource, int id);
    Lease add(const QString& key, LeaseMode mode, const QString& owner, const QString& refusalText,
              std::function<void()> onRevoke);
    static QString norm(const QString& r) { return r.toLower(); }

    std::map<QString, std::vector<Entry>> entries_;
    int nextId_ = 1;
    ProgramLocks* programLocks_ = nullptr;
};

// A maintenance run's check that no other process holds the files: BEGIN EXCLUSIVE without
// waiting, ended at once. ErrFileInUse when another process reads or writes.
Status checkNoOtherWriter(Database& db);

} // namespace engine
