// The inner parts of the legacy import: the rows of its views, the transfer of one target and the
// completion steps. Used by legacy_import.cpp only.
#pragma once

#include "engine/Database.h"
#include "engine/Value.h"
#include "platform/Odbc.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace exchange::legacy {

enum class Kind { M, V };

// One view of the run: "r" + target over the source table of a data source.
struct View {
    QString name;   // "rmitgl"
    QString target; // "mitgl"
    QString source; // data source name
    QString table;  // source table (from imptbl)
};

// The rows a view read, converted to values; columns found by name ignoring case.
struct ViewRows {
    QString table;
    QStringList columns;
    std::vector<std::vector<engine::Value>> rows;
    // Index of a column, -1 when missing.
    int column(const QString& name) const;
    // Index of a column, or the error that names the column and its table.
    engine::Result<int> required(const QString& name) const;

    QHash<QString, int> index; // lower-case name → position
};

class Run {
public:
    Run(engine::Database& db, Kind kind, int bid);

    Kind kind() const { return kind_; }
    engine::Database& db() { return db_; }

    // The open connection of a data source (kept for the run).
    void addConnection(const QString& dsn, platform::OdbcConnection connection);
    platform::OdbcConnection* connection(const QString& dsn);

    // The views of the run; a view is read once, when first needed (views over the same source
    // table share that read).
    void addView(const View& view) { views_.push_back(view); }
    const View* view(const QString& target) const;
    engine::Result<const ViewRows*> rows(const QString& target);

    // The transfer of one target (the legacy ImpDataFromTable).
    engine::Status ImpDataFromTable(const QString& target);
    // The completion steps, each announced through `say`.
    engine::Status complete(bool beitrag, const std::function<void(const QString&)>& say);

    // The competition year the source gave (target `user`).
    std::optional<int> wkjahr() const { return wkjahr_; }

private:
    engine::Status transferRows(const QString& target, const ViewRows& rows);
    engine::Status transferUser(const ViewRows& rows);
    engine::Status transferBen(const ViewRows& rows);
    engine::Status transferPlz();

    engine::Status AppendStatus(const QString& text);
    engine::Status Import_Beitrag();
    engine::Status SetBeitragInMitgl();
    engine::Status AppendMitglAK();
    engine::Status AppendBanken();
    engine::Status AppendTelefonBezeichnung();
    engine::Status AppendMitglTel();
    engine::Status AddSBRecords();
    engine::Status DelMitgliedschaftenDummy();
    engine::Status SetFehlendeMitgliedsNr();
    engine::Status AddOrgRecords();
    engine::Status AppendGruppen();
    engine::Status AppendTmpAdressen();

    // The member number of a row of rmitgl as its member carries it once the numbers are complete:
    // the source's number, else "UB-" and the internal number of the member made from that row;
    // empty when the row gave no member.
    QString memberKey(const ViewRows& members, size_t row, int numberColumn) const;

    engine::Database& db_;
    Kind kind_;
    int bid_;
    std::map<QString, platform::OdbcConnection> connections_;
    std::vector<View> views_;
    // Rows by target; views over the same source table share one read.
    std::map<QString, std::shared_ptr<const ViewRows>> read_;
    std::map<QString, std::shared_ptr<const ViewRows>> readTables_; // "source\ttable"
    std::optional<int> wkjahr_;
    std::vector<int64_t> memberMids_; // per row of rmitgl: the member it gave, 0 for none
    std::vector<int64_t> grpIds_;
};

} // namespace exchange::legacy
