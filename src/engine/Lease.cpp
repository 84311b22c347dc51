/*
 * Tracks who holds which resource inside this program and ties each holding to a Lease object that
 * gives it back when destroyed. The registry keeps a list of holders per normalized resource name.
 * If programLocks_ is set, the first holder also takes a lock towards other programs and the last
 * one to leave drops it. A takeover swaps the list before telling the old holders, whose late
 * releases then have no effect. Separately, checkNoOtherWriter probes whether a database can be
 * locked exclusively right now.
 */
#include "engine/Lease.h"

#include "engine/Database.h"

namespace engine {

Lease::~Lease() {
    release();
}

Lease::Lease(Lease&& o) noexcept : registry_(o.registry_), resource_(std::move(o.resource_)), id_(o.id_) {
    // A null registry_ marks a lease that holds nothing; without this the moved-from object's
    // destructor would release the entry a second time.
    o.registry_ = nullptr;
}

Lease& Lease::operator=(Lease&& o) noexcept {
    // Without this check, self-assignment would release the lease being kept. Otherwise the lease
    // held so far is given back before the new one moves in.
    if (this != &o) {
        release();
        registry_ = o.registry_;
        resource_ = std::move(o.resource_);
        id_ = o.id_;
        o.registry_ = nullptr;
    }
    return *this;
}

void Lease::release() {
    if (registry_)
        registry_->release(resource_, id_);
    registry_ = nullptr;
}

LeaseRegistry& LeaseRegistry::instance() {
    static LeaseRegistry registry;
    return registry;
}

Result<Lease> LeaseRegistry::acquire(const QString& resource, LeaseMode mode, const QString& owner,
                                     const QString& refusalText, std::function<void()> onRevoke) {
    const QString key = norm(resource);
    auto found = entries_.find(key);
    const bool first = found == entries_.end() || found->second.empty();
    // Holders can share a resource only while none of them is exclusive, and an exclusive request
    // needs it free. The check precedes the program lock, so a refused request leaves that lock
    // untouched.
    if (!first)
        for (const Entry& e : found->second)
            if (mode == LeaseMode::Exclusive || e.holder.mode == LeaseMode::Exclusive) {
                const QString text =
                    !e.holder.refusalText.isEmpty()
                        ? e.holder.refusalText
                        : QStringLiteral("Die Datei %1 wird von %2 verwendet.").arg(resource, e.holder.owner);
                return EngineError{ErrFileInUse, text, e.holder.owner};
            }
    // The first holder in this program takes the lock the other programs see.
    if (first && programLocks_)
        if (Status s = programLocks_->lock(key, mode, owner, refusalText); !s)
            return s.error();
    // A later holder needs no program lock of its own: it can only join non-exclusive holders,
    // which the first one's lock already covers.
    return add(key, mode, owner, refusalText, std::move(onRevoke));
}

// Does no conflict check and expects a normalized key; both are the callers' job. The fresh id
// tells apart several leases of one owner on the same resource.
Lease LeaseRegistry::add(const QString& key, LeaseMode mode, const QString& owner, const QString& refusalText,
                         std::function<void()> onRevoke) {
    Entry e;
    e.holder = {nextId_++, mode, owner, refusalText};
    e.onRevoke = std::move(onRevoke);
    entries_[key].push_back(e);
    Lease l;
    l.registry_ = this;
    l.resource_ = key;
    l.id_ = e.holder.id;
    return l;
}

// Never refuses because of holders in this program. If the program lock fails, it returns before
// the list changes, so the old holders keep their leases.
Result<Lease> LeaseRegistry::takeOver(const QString& resource, const QString& owner,
                                      const QString& refusalText, std::function<void()> onRevoke) {
    const QString key = norm(resource);
    // Another program's holder is asked first: it cannot be revoked from here.
    if (programLocks_)
        if (Status s = programLocks_->lock(key, LeaseMode::Exclusive, owner, refusalText); !s)
            return s.error();
    // The new holder stands in the list before the old ones close their cursors, so a lease they
    // release meanwhile does not end the program's lock.
    std::vector<Entry> revoked = std::move(entries_[key]);
    entries_[key].clear();
    Lease lease = add(key, LeaseMode::Exclusive, owner, refusalText, std::move(onRevoke));
    // The loop runs over a local list, so a callback may release its lease, and thereby change
    // entries_, without disturbing it.
    for (Entry& e : revoked)
        if (e.onRevoke)
            e.onRevoke();
    return lease;
}

// Returns copies, so the result stays usable after the leases end.
std::vector<LeaseHolder> LeaseRegistry::holders(const QString& resource) const {
    std::vector<LeaseHolder> out;
    auto it = entries_.find(norm(resource));
    if (it != entries_.end())
        for (const Entry& e : it->second)
            out.push_back(e.holder);
    return out;
}

void LeaseRegistry::release(const QString& resource, int id) {
    auto it = entries_.find(resource);
    if (it == entries_.end())
        return;
    // After a takeover the old id is gone from the list: with lease 4 in place of lease 3,
    // releasing 3 removes nothing and must not reach the unlock below.
    if (std::erase_if(it->second, [id](const Entry& e) { return e.holder.id == id; }) == 0)
        return;
    if (it->second.empty()) {
        entries_.erase(it);
        if (programLocks_)
            programLocks_->unlock(resource);
    }
}

// The answer holds only for the moment of the call, since the exclusive transaction is rolled back
// at once and no lock remains.
Status checkNoOtherWriter(Database& db) {
    if (!db.isOpen())
        return EngineError{ErrGeneric, QStringLiteral("Die Datenbank ist nicht geöffnet."), {}};
    // SQLite cannot nest BEGIN, so an open transaction would make the probe fail for a reason
    // unrelated to other programs.
    if (db.inTransaction())
        return EngineError{ErrGeneric, QStringLiteral("Eine Transaktion ist noch offen."), {}};
    // No waiting: the connection's busy time-out is lifted for this one statement.
    const int before = db.busyTimeout();
    db.setBusyTimeout(0);
    Status s = db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    if (s)
        s = db.exec(QStringLiteral("ROLLBACK"));
    // Restored before any result is examined, so success and failure both leave the connection
    // with its former time-out.
    db.setBusyTimeout(before);
    // A lock reported under another number is recognised by its detail text; all other errors are
    // passed on unchanged.
    if (!s && (s.number() == ErrFileInUse || s.error().detail.contains(QStringLiteral("locked"))))
        return EngineError{ErrFileInUse,
                           QStringLiteral("Die Datenbank wird von einem anderen Programm verwendet."),
                           s.error().detail};
    return s;
}

} // namespace engine
