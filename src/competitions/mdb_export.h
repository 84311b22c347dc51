// The entries export into the competition database: the valid entries of `wkmeldg` written into
// a fresh copy of the empty database RES\MDAT.ORG (its table MDAX) through the connection
// `MDATExport`, in one transaction, and the filled copy saved under the chosen file name.
//
// The work copy is TMP\MDAT.MDB in the area's data folder. Every copy (work copy, target) goes to
// a temporary name and counts only when complete, so a failed or declined copy leaves an existing
// target whole; an empty template counts as missing. Every value of the transfer is bound.
//
// Writing needs an ODBC driver that writes Access files (Windows). With a driver that only reads
// them, the transfer fails and the export ends with its message.
#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace datastore {
struct NamedConnection;
struct RemoteViewDef;
} // namespace datastore

namespace competitions {

inline const QString kMdatConnection = QStringLiteral("MDATExport");

class MdbExport {
public:
    // The ODBC driver of the transfer; empty: the installed Access driver.
    explicit MdbExport(QString driver = {}) : driver_(std::move(driver)) {}

    // The work copy, the connection and the two views.
    bool m_connect_to_mdat();
    // The valid entries into MDAX of the work copy.
    bool m_mldg_to_mdax();
    // The work copy to `target`, asking before an existing file is replaced.
    bool m_copy_mdax(const QString& target);

    // "Ausführen" of this export kind: the three steps in order, the outcome in a message.
    bool ausfuehren(const QString& target);

    QString _tmp_file;

private:
    QString driver_;
};

// The stored definitions, written every time the export prepares its work copy.
datastore::NamedConnection connection_mdatexport(const QString& workCopy, const QString& dataFolder);
const datastore::RemoteViewDef& view_r_exp_mdax();
const datastore::RemoteViewDef& view_r_exp_version();

// The save dialog of this export kind ("Speichern unter"), proposing "MDAT" + club number + ".000".
std::optional<QString> mdb_ziel_waehlen(const QString& folder, const QString& venr);

// Registers "mdb_export" (target [, driver]): "Ausführen" of this export kind, answering whether it
// succeeded.
void registerMdbExport();

} // namespace competitions
