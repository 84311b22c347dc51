#include "platform/Presence.h"

#include <QElapsedTimer>
#include <QThread>

namespace platform {

namespace {

// The lock bytes lie far beyond the few records the file holds (as SQLite's lock bytes lie at
// 1 GiB), so no program ever reads or writes a locked byte.
constexpr qint64 kGate = qint64(1) << 30;
constexpr qint64 kPresenceByte = kGate + 1;
constexpr qint64 kResourceBase = kGate + 16;
constexpr quint64 kResourceSlots = quint64(1) << 28;
// Records of the resources' holders: one slot of fixed size per resource (by its hash).
constexpr qint64 kRecordSize = 512;
constexpr quint64 kRecordSlots = 1024;
const QByteArray kRecordMark = QByteArrayLiteral("VRNL");
// The gate is held only for the moment of a change; waiting longer means its holder hangs.
constexpr int kGateWaitMs = 2000;

quint64 hashOf(const QString& name) {
    quint64 h = 14695981039346656037ull;
    for (const char c : name.toLower().toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h;
}

qint64 resourceByte(const QString& name) {
    return kResourceBase + qint64(hashOf(name) % kResourceSlots);
}

qint64 recordOffset(const QString& name) {
    return qint64((hashOf(name) >> 32) % kRecordSlots) * kRecordSize;
}

} // namespace

Presence::~Presence() {
    close();
}

bool Presence::open(const QString& path) {
    close();
    return file_.open(path);
}

void Presence::close() {
    file_.close();
    state_ = State::Absent;
    resources_.clear();
}

bool Presence::passGate() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const LockResult r = file_.tryLock(kGate, 1, LockMode::Exclusive);
        if (r == LockResult::Locked)
            return true;
        if (r == LockResult::Failed || waited.elapsed() > kGateWaitMs)
            return false;
        QThread::msleep(1);
    }
}

void Presence::leaveGate() {
    file_.unlock(kGate, 1);
}

// Takes the byte in `mode`, converting a lock held in `heldMode`; keeps the old lock on Busy.
LockResult Presence::change(qint64 offset, LockMode mode, bool held, LockMode heldMode) {
    if (!passGate())
        return file_.isOpen() ? LockResult::Busy : LockResult::Failed;
    if (held)
        file_.unlock(offset, 1);
    LockResult r = file_.tryLock(offset, 1, mode);
    if (r != LockResult::Locked && held)
        (void)file_.tryLock(offset, 1, heldMode); // nobody could take it meanwhile: the gate is ours
    leaveGate();
    return r;
}

LockResult Presence::enter() {
    if (state_ != State::Absent)
        return LockResult::Locked;
    const LockResult r = change(kPresenceByte, LockMode::Shared, false, LockMode::Shared);
    if (r == LockResult::Locked)
        state_ = State::Present;
    return r;
}

LockResult Presence::takeExclusive() {
    if (state_ == State::Exclusive)
        return LockResult::Locked;
    const LockResult r =
        change(kPresenceByte, LockMode::Exclusive, state_ == State::Present, LockMode::Shared);
    if (r == LockResult::Locked)
        state_ = State::Exclusive;
    return r;
}

void Presence::endExclusive() {
    if (state_ != State::Exclusive)
        return;
    if (change(kPresenceByte, LockMode::Shared, true, LockMode::Exclusive) == LockResult::Locked)
        state_ = State::Present;
}

void Presence::leave() {
    if (state_ == State::Absent)
        return;
    file_.unlock(kPresenceByte, 1);
    state_ = State::Absent;
}

LockResult Presence::lockResource(const QString& name, LockMode mode, const QString& owner,
                                  const QString& text) {
    const QString key = name.toLower();
    const auto it = resources_.find(key);
    const bool held = it != resources_.end();
    if (held && it->second == mode)
        return LockResult::Locked;
    const LockResult r = change(resourceByte(key), mode, held, held ? it->second : mode);
    if (r != LockResult::Locked)
        return r;
    resources_[key] = mode;
    // The record is what a refused program shows; a record that cannot be written costs only that.
    QByteArray record = kRecordMark + '\0' + key.toUtf8() + '\0' + owner.toUtf8() + '\0' + text.toUtf8();
    record = record.left(kRecordSize - 1);
    record.append(QByteArray(kRecordSize - record.size(), '\0'));
    (void)file_.write(recordOffset(key), record);
    return r;
}

void Presence::unlockResource(const QString& name) {
    const QString key = name.toLower();
    if (resources_.erase(key))
        file_.unlock(resourceByte(key), 1);
}

Presence::Holder Presence::holderOf(const QString& name) {
    const QString key = name.toLower();
    const QList<QByteArray> parts = file_.read(recordOffset(key), kRecordSize).split('\0');
    if (parts.size() < 4 || parts[0] != kRecordMark || QString::fromUtf8(parts[1]) != key)
        return {};
    return {QString::fromUtf8(parts[2]), QString::fromUtf8(parts[3])};
}

} // namespace platform
