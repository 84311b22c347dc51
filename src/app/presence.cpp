/*
 * Maps the engine's leases onto locks in two presence files, the open area's and the
 * installation's, and takes whole presence files exclusively for the length of a run.
 * PresenceLocks picks the file by the resource's prefix and turns a refusal into a readable error.
 * AreaToItself and FolderToItself take their locks in the constructor and give them back in the
 * destructor, so the caller tests ok() first and keeps the object alive until the run is over.
 */
#include "app/presence.h"

#include "app/app.h"

#include <QDir>
#include <QFileInfo>

namespace app {

// Only the last suffix is dropped and only the file name is lowered, the folder keeps its case:
// Daten3/MV3.DBC gives the absolute path of Daten3/mv3.lck.
QString presenceFileOf(const QString& containerPath) {
    const QFileInfo container(containerPath);
    return container.absoluteDir().filePath(container.completeBaseName().toLower() + QStringLiteral(".lck"));
}

QString installationPresenceFile(const QString& tblsysFolder) {
    return QDir(tblsysFolder).filePath(QStringLiteral("tblsys.lck"));
}

// lock and unlock both choose through here, so a lease is released on the file that took it.
platform::Presence& PresenceLocks::fileOf(const QString& resource) {
    return resource.startsWith(QLatin1String("area."), Qt::CaseInsensitive) ? area_ : installation_;
}

engine::Status PresenceLocks::lock(const QString& resource, engine::LeaseMode mode, const QString& owner,
                                   const QString& refusalText) {
    platform::Presence& file = fileOf(resource);
    // Without its presence file (no area open) a lease holds in this program only.
    if (!file.isOpen())
        return {};
    const platform::LockMode m =
        mode == engine::LeaseMode::Exclusive ? platform::LockMode::Exclusive : platform::LockMode::Shared;
    const platform::LockResult r = file.lockResource(resource, m, owner, refusalText);
    if (r == platform::LockResult::Locked)
        return {};
    // Here the lock could not be set at all, so no holder is looked up. The text names the
    // resource without its first part: area.abc is shown as abc.
    if (r == platform::LockResult::Failed)
        return engine::EngineError{engine::ErrFileInUse,
                                   QStringLiteral("Die Sperre der Datei %1 kann nicht gesetzt werden.")
                                       .arg(resource.section(u'.', 1)),
                                   QDir::toNativeSeparators(file.path()) + QStringLiteral(" | ") +
                                       file.errorString()};
    // The holder may have left no text; the general sentence then stands in, still with the owner
    // as detail.
    const platform::Presence::Holder holder = file.holderOf(resource);
    const QString text = !holder.text.isEmpty()
                             ? holder.text
                             : QStringLiteral("Die Datei %1 wird an einem anderen Arbeitsplatz verwendet.")
                                   .arg(resource.section(u'.', 1));
    return engine::EngineError{engine::ErrFileInUse, text, holder.owner};
}

void PresenceLocks::unlock(const QString& resource) {
    platform::Presence& file = fileOf(resource);
    if (file.isOpen())
        file.unlockResource(resource);
}

AreaToItself::AreaToItself(App& app, bool installation) {
    using platform::LockResult;
    platform::Presence& area = app.presence();
    if (area.isOpen()) {
        if (area.takeExclusive() != LockResult::Locked)
            return;
        area_ = &area;
    }
    if (installation && app.installationPresence().isOpen()) {
        if (app.installationPresence().takeExclusive() != LockResult::Locked) {
            // All or nothing: with the installation refused the area goes back at once, and the
            // cleared pointer keeps the destructor from ending it a second time.
            if (area_)
                area_->endExclusive();
            area_ = nullptr;
            return;
        }
        installation_ = &app.installationPresence();
    }
    ok_ = true;
}

AreaToItself::~AreaToItself() {
    if (area_)
        area_->endExclusive();
    if (installation_)
        installation_->endExclusive();
}

namespace {

// The presence files of the folder and of its sub-folders one level down (name filters ignore case).
QStringList presenceFilesIn(const QString& folder) {
    QStringList out;
    QStringList folders{folder};
    for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        folders << QDir(folder).filePath(sub);
    for (const QString& f : folders)
        for (const QFileInfo& file :
             QDir(f).entryInfoList({QStringLiteral("*.lck")}, QDir::Files | QDir::Hidden))
            out << file.absoluteFilePath();
    return out;
}

// A path that does not exist has an empty canonical path; without the test two missing files would
// count as the same.
bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

FolderToItself::FolderToItself(App& app, const QString& folder) {
    using platform::LockResult;
    for (const QString& file : presenceFilesIn(folder)) {
        platform::Presence* own = nullptr;
        for (platform::Presence* p : {&app.presence(), &app.installationPresence()})
            if (p->isOpen() && sameFile(p->path(), file))
                own = p;
        if (own) {
            // Already exclusive through another holder in this program, such as a living
            // AreaToItself: it stays out of own_, so the destructor does not end it for that
            // holder.
            if (own->state() == platform::Presence::State::Exclusive)
                continue;
            // Returning early leaves ok_ false, but the constructor has still completed, so the
            // destructor releases what was taken so far.
            if (own->takeExclusive() != LockResult::Locked)
                return;
            own_.push_back(own);
            continue;
        }
        auto other = std::make_unique<platform::Presence>();
        // A presence file that cannot be opened holds no lock this program could see.
        if (!other->open(file))
            continue;
        if (other->takeExclusive() != LockResult::Locked)
            return;
        others_.push_back(std::move(other));
    }
    ok_ = true;
}

FolderToItself::~FolderToItself() {
    for (platform::Presence* p : own_)
        p->endExclusive();
}

} // namespace app
