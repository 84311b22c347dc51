// The association report run over the database, apart from its form: the open reports with their
// members and the club row read in one go, the file put beside its target and moved over it only
// once every line is on disk, and the marking of the written reports in one transaction.
#pragma once

#include "competitions/meldedatei.h"
#include "engine/EngineError.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Database;
}

namespace competitions {

// The open reports (status 0) in the order they were raised, each with its member and the
// member's competition-data flag as stored.
engine::Result<std::vector<Meldung>> offeneMeldungen(engine::Database& db);
// The club row: the first row of `ve` in club-number order (every field null without one).
engine::Result<Verein> vereinszeile(engine::Database& db);
// Number of `mldg` rows with status 0.
int m_meldungen_offen(engine::Database& db);

// Marks the reports as reported, in one transaction: status 1, gemeldet the run's date and the
// snapshot of the member. `before` runs first inside the same transaction (the form stores the
// user's pending edits there); a failure of either rolls everything back.
engine::Status meldungenMarkieren(engine::Database& db, const std::vector<Meldung>& meldungen,
                                  const QDate& lauf, const std::function<engine::Status()>& before = {});

// The report file on disk: the lines go into "<target>.tmp" beside the target, which replaces the
// target only when every line was written. The destructor removes a temporary file that was not
// moved (unless a failed move left it as the only complete copy).
class MeldedateiFile {
public:
    // Opens the temporary file for writing; nullptr when it cannot be created.
    using DeviceFactory = std::function<std::unique_ptr<QIODevice>(const QString& path)>;
    enum class Outcome { Written, NotCreated, HeaderFailed, LineFailed };

    explicit MeldedateiFile(QString target, DeviceFactory devices = {});
    ~MeldedateiFile();
    MeldedateiFile(const MeldedateiFile&) = delete;
    MeldedateiFile& operator=(const MeldedateiFile&) = delete;

    QString target() const { return target_; }
    QString temporary() const { return target_ + QStringLiteral(".tmp"); }

    // Writes the header and the lines into the temporary file; on a failure the temporary file is
    // gone again.
    Outcome write(const std::vector<QByteArray>& lines);
    // Replaces the target by the written temporary file; false when that fails (the temporary file
    // then stays: it holds the complete file).
    bool commit();

    // Tests replace how the temporary file is opened (a device that fails at some line).
    static void setDeviceFactoryForTests(DeviceFactory devices);

private:
    void discard();
    QString target_;
    DeviceFactory devices_;
    bool pending_ = false;
};

} // namespace competitions
