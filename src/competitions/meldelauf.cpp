/*
 * Reads the open reports and the club row, marks reported rows in one transaction, and puts
 * finished lines on disk under a temporary name. The list from offeneMeldungen() serves both the
 * line builder and meldungenMarkieren(), which stores a snapshot per row. MeldedateiFile tracks
 * its temporary file with one flag: write() sets it, commit() renames the file to the target, and
 * discard() or the destructor removes what was not committed.
 */
#include "competitions/meldelauf.h"

#include "engine/Database.h"
#include "engine/Sql.h"
#include "engine/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace competitions {

using engine::Value;

namespace {

// Empty unless a test sets it. The constructor copies it, so a change reaches only objects created
// later.
MeldedateiFile::DeviceFactory& testDevices() {
    static MeldedateiFile::DeviceFactory devices;
    return devices;
}

// Truncating empties a leftover temporary file from an earlier run; null makes write() answer
// NotCreated.
std::unique_ptr<QIODevice> openFile(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    return file;
}

} // namespace

engine::Result<std::vector<Meldung>> offeneMeldungen(engine::Database& db) {
    // The left join keeps reports whose member is missing. In the subquery, coalesce turns a null
    // flag into 0, so a null result can only mean that no `mitglwk` row exists.
    auto stmt = db.prepare(QStringLiteral(
        "SELECT r.mldg, r.mid, r.status, r.grund, r.grund_kz, r.vermerk, m.mnr, m.mkqnr, m.titel, m.fname, "
        "m.vname, m.\"straße\", m.land, m.plz, m.ort, m.zusatz1, m.geboren, m.gebort, m.geschlecht, "
        "m.nation, m.eintritt, m.austritt, m.mitgl_buch, m.wk_pass, "
        "(SELECT coalesce(w.wkpass, 0) FROM area.mitglwk w WHERE w.mkqnr = m.mkqnr LIMIT 1) "
        "FROM area.mldg r LEFT JOIN area.mitgl m ON m.mid = r.mid WHERE r.status = 0 ORDER BY r.mldg"));
    if (!stmt.ok())
        return stmt.status();
    std::vector<Meldung> out;
    for (;;) {
        auto row = stmt->step();
        if (!row.ok())
            return row.status();
        if (!*row)
            break;
        Meldung& m = out.emplace_back();
        m.mldg = stmt->columnInt(0);
        int col = 1;
        // The order must match the select list: these 23 fields take columns 1 to 23, which leaves
        // `col` at 24, the subquery, for the check below.
        for (Value* field : {&m.mid,    &m.status,   &m.grund,    &m.grund_kz,   &m.vermerk, &m.mnr,
                             &m.mkqnr,  &m.titel,    &m.fname,    &m.vname,      &m.strasse, &m.land,
                             &m.plz,    &m.ort,      &m.zusatz1,  &m.geboren,    &m.gebort,  &m.geschlecht,
                             &m.nation, &m.eintritt, &m.austritt, &m.mitgl_buch, &m.wk_pass})
            *field = stmt->column(col++);
        if (!stmt->columnIsNull(col))
            m.mitglwkPass = stmt->column(col);
    }
    return out;
}

// An empty table is no error: the result is then a club row with null fields.
engine::Result<Verein> vereinszeile(engine::Database& db) {
    auto rows = db.query(
        QStringLiteral("SELECT venr, kurzbez1, kurzbez2, \"straße\", plz, ort, fax, telefon FROM area.ve "
                       "ORDER BY venr LIMIT 1"));
    if (!rows.ok())
        return rows.status();
    Verein ve;
    if (!rows->empty()) {
        engine::Row& r = rows->front();
        ve = {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
    }
    return ve;
}

// A failed query also gives 0, so 0 does not prove that nothing is open.
int m_meldungen_offen(engine::Database& db) {
    auto n = db.queryValue(QStringLiteral("SELECT count(*) FROM area.mldg WHERE status = 0"));
    return n.ok() ? int(n->toInt()) : 0;
}

engine::Status meldungenMarkieren(engine::Database& db, const std::vector<Meldung>& meldungen,
                                  const QDate& lauf, const std::function<engine::Status()>& before) {
    engine::Transaction tx(db);
    if (!tx.begun())
        return tx.begun();
    // Runs inside the transaction and ahead of the updates, so its failure returns before a row is
    // marked.
    if (before)
        if (engine::Status s = before(); !s)
            return s;
    auto stmt = db.prepare(QStringLiteral(
        "UPDATE area.mldg SET status = 1, gemeldet = ?, mnr = ?, titel = ?, fname = ?, vname = ?, "
        "\"straße\" = ?, land = ?, plz = ?, ort = ?, geboren = ?, geschlecht = ?, nation = ?, mkqnr = ?, "
        "aktiv = ?, mitglbuch = ?, wkpass = ? WHERE mldg = ?"));
    if (!stmt.ok())
        return stmt.status();
    const Value gemeldet(engine::Date::fromQDate(lauf));
    for (const Meldung& m : meldungen) {
        const Snapshot s = snapshotOf(m);
        // Bound by position: 16 values in the order of the SET list, then the row id for the WHERE
        // clause.
        engine::Status st = stmt->bindAll({gemeldet, s.mnr, s.titel, s.fname, s.vname, s.strasse, s.land,
                                           s.plz, s.ort, s.geboren, s.geschlecht, s.nation, s.mkqnr, s.aktiv,
                                           s.mitglbuch, s.wkpass, Value(m.mldg)});
        if (st)
            st = stmt->run();
        if (!st)
            return st;
        stmt->rewind();
    }
    return tx.commit();
}

// A factory passed in wins over the test factory, and openFile is used when both are empty.
MeldedateiFile::MeldedateiFile(QString target, DeviceFactory devices)
    : target_(std::move(target)), devices_(devices ? std::move(devices) : testDevices()) {
    if (!devices_)
        devices_ = openFile;
}

MeldedateiFile::~MeldedateiFile() {
    discard();
}

void MeldedateiFile::setDeviceFactoryForTests(DeviceFactory devices) {
    testDevices() = std::move(devices);
}

MeldedateiFile::Outcome MeldedateiFile::write(const std::vector<QByteArray>& lines) {
    std::unique_ptr<QIODevice> device;
    if (QDir().mkpath(QFileInfo(target_).absolutePath()))
        device = devices_(temporary());
    if (!device)
        return Outcome::NotCreated;
    // Set only once the device is open, so discard() does not touch a file this object never
    // opened.
    pending_ = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        // A short write counts as a failure too. If the header is the only line, a failed flush is
        // reported as HeaderFailed.
        bool ok = device->write(lines[i]) == lines[i].size();
        // The last line also carries the closing: what the device could not write out fails it.
        if (ok && i + 1 == lines.size())
            if (auto* file = qobject_cast<QFile*>(device.get()))
                ok = file->flush() && file->error() == QFileDevice::NoError;
        if (!ok) {
            // Closed before the removal, because Windows does not delete a file that is still open
            // this way.
            device->close();
            discard();
            return i == 0 ? Outcome::HeaderFailed : Outcome::LineFailed;
        }
    }
    device->close();
    return Outcome::Written;
}

bool MeldedateiFile::commit() {
    if (!pending_)
        return false;
    // Unlike QFile::rename, this replaces an existing target. The UTF-16 paths keep umlauts intact
    // whatever the system code page.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary().toStdU16String()),
                            std::filesystem::path(target_.toStdU16String()), error);
    pending_ = false; // moved, or the temporary file is the only complete copy: it stays
    return !error;
}

// May be called repeatedly; after commit() the flag is clear and nothing is removed.
void MeldedateiFile::discard() {
    if (pending_)
        QFile::remove(temporary());
    pending_ = false;
}

} // namespace competitions
