// Named connections and remote views of an area container, and the two local views that a new
// area database does not get (`vbrief`, `curkurzliste`). None of these is created by make_db; each
// procedure defines its object in the container it is given.
//
// A named connection keeps its ODBC connection string and settings in the container's table
// `_connections`; a remote view keeps its definition as data in `_remote_views`: the source (a
// named connection or a registered ODBC data source), the remote table, the statement it runs,
// whether changes are sent back, the key field and its fields with types. The legacy import and
// the competition export open them through platform::Odbc (open_remote_view).
//
// Connection strings are built here from checked paths only and carry no account or password.
#pragma once

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Value.h"
#include "engine/ViewDef.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace datastore {

// Settings of a named connection, the same for every connection the program stores.
struct ConnectionSettings {
    bool asynchronous = false;    // execution synchronous
    bool batchMode = true;        // batch mode on
    int loginPrompt = 1;          // 1: only when the connection string lacks what the source needs
    int connectTimeout = 15;      // seconds
    bool showWarnings = false;    // warnings of the data source not shown
    int idleTimeout = 0;          // none
    int queryTimeout = 0;         // none
    bool transactionsAuto = true; // handled automatically
    QString database;             // default database: none
    QString comment;              // empty
};

struct NamedConnection {
    QString name;          // `ACCESS_DATEN`, `WKExport`
    QString connectString; // ODBC connection string
    ConnectionSettings settings;

    // The value of an attribute of the connection string ("DBQ", "DefaultDir"); empty when absent.
    QString attribute(const QString& key) const;
};

// One field of a remote view: its name (the Access column in lower case), the remote column, its
// type letter as the view declares it (C, I, B, T, D, L, N), width, decimals, and whether it is
// written back.
struct RemoteField {
    QString name;
    QString column;
    QChar type;
    int width = 0;
    int decimals = 0;
    bool updatable = false;
};

enum class RemoteSource { Connection, DataSource };

struct RemoteViewDef {
    QString name; // lower case (`r_exp_ve`)
    RemoteSource sourceKind = RemoteSource::Connection;
    QString source;           // connection name or data source name
    QString remoteTable;      // table of the remote database
    bool sendUpdates = false; // changes are sent back to `remoteTable`
    QString keyField;         // key field of the write-back; empty when none
    std::vector<RemoteField> fields;

    // The statement the view runs on its source: every column of the remote table.
    QString remoteSql() const;
};

// ---- definitions -----------------------------------------------------------------------------

// The connection `ACCESS_DATEN` to the predecessor's data file `data10.mdb` in the folder
// `data10Folder` (absolute), with that folder as default folder.
engine::Status MakeConn_ACCESS_DATEN(engine::Database& db, const QString& data10Folder,
                                     const QString& schema = engine::kAreaSchema);
// The connection `WKExport` to `TMP\WKEXP.MDB` below `data10Folder`, default folder `WK` there.
engine::Status MakeConn_WKEXPORT(engine::Database& db, const QString& data10Folder,
                                 const QString& schema = engine::kAreaSchema);

// The remote views. Each checks that its source is reachable (the connection is stored and opens,
// or the data source is registered and opens) before it stores the view. `accessDriver` is the
// ODBC driver that reads the Access files of a named connection; empty: the installed one.
engine::Status MakeView_RTBLVERSION(engine::Database& db, const QString& schema = engine::kAreaSchema);
engine::Status MakeView_R_EXP_AK(engine::Database& db, const QString& schema = engine::kAreaSchema,
                                 const QString& accessDriver = {});
engine::Status MakeView_R_EXP_DZ(engine::Database& db, const QString& schema = engine::kAreaSchema,
                                 const QString& accessDriver = {});
engine::Status MakeView_R_EXP_VE(engine::Database& db, const QString& schema = engine::kAreaSchema,
                                 const QString& accessDriver = {});
engine::Status MakeView_R_EXP_MI(engine::Database& db, const QString& schema = engine::kAreaSchema,
                                 const QString& accessDriver = {});
engine::Status MakeView_R_EXP_MIDZ(engine::Database& db, const QString& schema = engine::kAreaSchema,
                                   const QString& accessDriver = {});
engine::Status MakeView_R_EXP_INFO(engine::Database& db, const QString& schema = engine::kAreaSchema,
                                   const QString& accessDriver = {});
// `a_conx` over `CONL`; the configuration import may name another of its tables (CONV, CONK, CONB,
// CONL, COND) through remote_view_a_conx.
engine::Status MakeView_A_CONX(engine::Database& db, const QString& schema = engine::kAreaSchema);

// The local view of one letter of the global letters table `briefe`. A view can only read tables
// of its own file, so it is defined in the file that holds `briefe` (the global tables, `main`).
engine::Status MakeView_VBRIEF(engine::Database& db, const QString& schema = engine::kMainSchema);
// The members' short list. Refused (nothing created) when a table or field it selects is missing,
// as on every database made by make_db, whose `mitglwk` has neither `ak` nor `akwahl`.
engine::Status MakeView_CURKURZLISTE(engine::Database& db, const QString& schema = engine::kAreaSchema);

// The definitions as data (also for code that defines them at run time).
NamedConnection connection_access_daten(const QString& data10Folder);
NamedConnection connection_wkexport(const QString& data10Folder);
const std::vector<RemoteViewDef>& remote_view_definitions(); // the eight views, `a_conx` over CONL
const RemoteViewDef* remote_view_definition(const QString& name);
// `a_conx` over one of the configuration tables; nullptr for another name.
std::optional<RemoteViewDef> remote_view_a_conx(const QString& configTable);
engine::ViewDef view_vbrief();
engine::ViewDef view_curkurzliste();

// ---- catalogue -------------------------------------------------------------------------------

// Stores (or replaces) a connection / remote view in the container's catalogue.
engine::Status store_connection(engine::Database& db, const QString& schema, const NamedConnection& c);
engine::Status store_remote_view(engine::Database& db, const QString& schema, const RemoteViewDef& v);
engine::Status delete_remote_view(engine::Database& db, const QString& schema, const QString& name);

// What the container holds (empty lists when it holds none, as right after make_db).
engine::Result<QStringList> connection_names(const engine::Database& db, const QString& schema);
engine::Result<QStringList> remote_view_names(const engine::Database& db, const QString& schema);
engine::Result<NamedConnection> stored_connection(const engine::Database& db, const QString& schema,
                                                  const QString& name);
engine::Result<RemoteViewDef> stored_remote_view(const engine::Database& db, const QString& schema,
                                                 const QString& name);

// ---- reading ---------------------------------------------------------------------------------

// The rows of a remote view, read through ODBC: one Value per field of the view, in field order,
// converted to the field's type (text cut to its width).
struct RemoteRows {
    std::vector<RemoteField> fields;
    std::vector<std::vector<engine::Value>> rows;
};

// Opens the stored view `name` on its source and reads its rows. A named connection is opened on
// the file its DBQ names, with `accessDriver` (empty: the installed Access driver).
engine::Result<RemoteRows> open_remote_view(const engine::Database& db, const QString& schema,
                                            const QString& name, const QString& accessDriver = {});

} // namespace datastore
