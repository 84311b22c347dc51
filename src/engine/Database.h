// The one connection of the program run: tblglb.db is main, tblsys.db is attached as `sys`, the
// open area's container mv<bid>.dbc as `area`. Tests create their own instances in temp folders.
// Every operation returns a Status or Result; nothing throws.
#pragma once

#include "engine/EngineError.h"
#include "engine/Sql.h"
#include "engine/TableDef.h"
#include "engine/Value.h"
#include "engine/ViewDef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

struct sqlite3;

namespace engine {

class Cursor;

inline const QString kMainSchema = QStringLiteral("main");
inline const QString kSysSchema = QStringLiteral("sys");
inline const QString kAreaSchema = QStringLiteral("area");

// Names of the SQL objects that stand for a table's parts.
QString shadowTableName(const QString& table);                  // <table>__del
QString tagIndexName(const QString& table, const QString& tag); // <table>__<tag>

// File name of an area's container: mv<bid>.dbc (area 9999 → "mv9999.dbc").
QString containerFileName(int bid);

// A tag as the catalogue of a container keeps it.
struct TagInfo {
    int position = 0;   // 1-based creation order
    TagDef def;         // name, parts, collation, kind
    QString expression; // the SQL key expression (as tagKeySql gives it)
};

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // ---- connection -------------------------------------------------------------------------
    // Opens (creating when missing) the global file as main and attaches the system file as `sys`;
    // registers UNIQWT, short_eq, vupper and like; journal_mode=DELETE, foreign_keys=OFF; makes sure
    // both files carry the catalogue tables.
    Status open(const QString& globalDbPath, const QString& sysDbPath);
    void close(); // detaches everything and closes the connection
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    QString mainPath() const { return mainPath_; }
    QString sysPath() const { return sysPath_; }

    // ---- another connection's locks -----------------------------------------------------------
    // How long a statement waits for another connection's lock (another program's write) before
    // it fails with ErrFileInUse: 5 seconds unless set; 0 fails at once.
    void setBusyTimeout(int ms) { busyTimeoutMs_ = ms < 0 ? 0 : ms; }
    int busyTimeout() const { return busyTimeoutMs_; }
    // Statements that had to wait for another connection's lock since the connection opened.
    int64_t busyWaits() const { return busyWaits_; }
    // Runs when a statement starts to wait for another connection's lock (the program shows its
    // wait cursor then).
    void setBusyObserver(std::function<void()> observer) { busyObserver_ = std::move(observer); }

    // Attaches an existing container as `area` (detaching a previous one first).
    Status attachArea(const QString& containerPath);
    Status detachArea();
    bool areaAttached() const { return !areaPath_.isEmpty(); }
    QString areaPath() const { return areaPath_; } // as given to attachArea; empty when none

    // Creates a fresh container file with its catalogue tables, attaches it under a temporary
    // schema name, runs `build(schema)` to fill it (tables, views), and detaches it again. The
    // open area stays attached. Refuses (ErrFileExists) when the file exists; a failing build
    // returns its error, the file stays as far as it got.
    Status createContainer(const QString& path,
                           const std::function<Status(const QString& schema)>& build = {});

    // Low-level attach under any free name (backup checks, the structure update of another file).
    Status attachFile(const QString& path, const QString& schema);
    Status detachFile(const QString& schema);
    bool hasSchema(const QString& schema) const;
    QString schemaPath(const QString& schema) const; // file of an attached schema, empty if none

    // ---- statements -------------------------------------------------------------------------
    Result<Statement> prepare(const QString& sql) const { return Statement::prepare(db_, sql); }
    Status exec(const QString& sql, const std::vector<Value>& params = {}) const;
    Result<std::vector<Row>> query(const QString& sql, const std::vector<Value>& params = {}) const;
    Result<Value> queryValue(const QString& sql, const std::vector<Value>& params = {}) const;
    bool inTransaction() const;

    // ---- transaction levels (Transaction uses these) ----------------------------------------
    // The outermost level is BEGIN IMMEDIATE … COMMIT, every level inside it a savepoint. Each
    // level has an id of its own; when it ends, the open cursors learn whether it was committed
    // (into the level around it, or for good) or rolled back, so that each hands back exactly the
    // changes it committed at that level. A rollback keeps every auto-increment value reserved
    // meanwhile, so a number once handed out is never handed out again.
    Result<int64_t> beginLevel();
    // A read scope: the reads that follow share one read transaction, so the files are locked
    // and checked once instead of once per statement. Begins only outside every transaction
    // (false otherwise); a level begun inside it ends it first, so writes keep their own
    // transaction. ReadScope uses these.
    bool beginReadScope();
    void endReadScope();
    Status commitLevel(int64_t level);
    Status rollbackLevel(int64_t level);
    int64_t currentLevel() const { return levels_.empty() ? 0 : levels_.back().id; }
    // What tells a cursor that rows it read are still stored as read. Inside the open outermost
    // level (BEGIN IMMEDIATE holds every attached file's write lock, so no other connection
    // writes) only this connection changes rows: they stay as read while no level is rolled back
    // and the connection's count of changed rows grows by the cursor's own writes only.
    int64_t writeTransaction() const; // the open outermost level's id; 0 outside one
    int64_t rollbackCount() const { return rollbacks_; }
    int64_t totalChanges() const; // rows inserted, updated or deleted on the connection so far
    // A number that changes with every change to the file of `schema`, by this connection's
    // commits or another's. Another connection's commit shows only once this one has read from
    // the file since, so read it right after a read of that file. -1 when the file is not open.
    int64_t fileDataVersion(const QString& schema) const;

    // Open cursors register themselves: they follow the ends of transaction levels, and no VACUUM
    // runs on a file while a table cursor on it stays open (it would renumber their rows).
    void registerCursor(Cursor* c);
    void unregisterCursor(Cursor* c);

    // A prepared statement of the connection, kept by its text and reset for the next use. For
    // statements that run to their end before anything else uses the same text. Dropped when the
    // structure changes and when files are attached or detached.
    Result<Statement*> cached(const QString& sql) const;

    // ---- catalogue and schema ---------------------------------------------------------------
    // Catalogue tables _fields, _tags, _views (created by open/createContainer; idempotent).
    Status ensureCatalogue(const QString& schema);

    // The table, its shadow table, its tags in their order, and the catalogue rows.
    // Refuses (ErrFileExists) when the table exists already.
    Status createTable(const QString& schema, const TableDef& def);
    bool hasTable(const QString& schema, const QString& table) const;
    Result<QStringList> tableNames(const QString& schema) const; // catalogue order
    // The layout as the catalogue keeps it (fields in order, tags in order).
    Result<TableDef> tableDef(const QString& schema, const QString& table) const;

    // Structure update (add only). Each refuses when the field/tag exists; check with has*().
    Status addField(const QString& schema, const QString& table, const FieldDef& field);
    bool hasField(const QString& schema, const QString& table, const QString& field) const;
    Status addTag(const QString& schema, const QString& table, const TagDef& tag); // appended last
    bool hasTag(const QString& schema, const QString& table, const QString& tag) const;
    Result<std::vector<TagInfo>> listTags(const QString& schema, const QString& table) const;
    Result<int> tagCount(const QString& schema, const QString& table) const;
    Status dropTag(const QString& schema, const QString& table, const QString& tag);
    Status dropAllTags(const QString& schema, const QString& table);
    // Tags the catalogue lists whose index is missing from the file.
    Result<QStringList> missingTags(const QString& schema, const QString& table) const;
    // Creates missing tag indexes and rebuilds all of the table's indexes.
    Status reindex(const QString& schema, const QString& table);
    // pack: empties the shadow table (VACUUM of the file only when free pages are worth it and no
    // table cursor on the file is open);
    // zap: empties table and shadow.
    Status pack(const QString& schema, const QString& table);
    Status zap(const QString& schema, const QString& table);
    Status vacuumIfWorthIt(const QString& schema);

    // Reserves the next value of the table's auto-increment field (from sqlite_sequence, above every
    // value in the table and its shadow) so that a buffered new row knows it before it is written;
    // a row that is never written leaves a gap. Commits at once unless a transaction is open; a
    // rollback of that transaction keeps the value reserved (in this run and in the file).
    Result<int64_t> reserveAutoInc(const QString& schema, const QString& table);

    // Views: a real SQLite VIEW (the select without its parameter conditions) plus the _views row.
    Status createView(const QString& schema, const ViewDef& view);
    bool hasView(const QString& schema, const QString& view) const;
    Result<ViewDef> viewDef(const QString& schema, const QString& view) const;

    // Key expression of a tag from the catalogue (see tagKeySql in TagSql.h) and a seek key.
    Result<QString> tagKeySql(const QString& schema, const QString& table, const QString& tag) const;
    Result<Value> padKey(const QString& schema, const QString& table, const QString& tag,
                         const std::vector<Value>& values) const;

private:
    static int busyHandler(void* self, int count);

    int busyTimeoutMs_ = 5000;
    int busyWaitedMs_ = 0;
    int64_t busyWaits_ = 0;
    std::function<void()> busyObserver_;

    struct Level {
        int64_t id;
        bool outermost; // BEGIN … COMMIT (with a savepoint inside); else a savepoint only
        bool reserved;  // an auto-increment value was reserved inside it
    };
    struct CachedDef {
        int64_t schemaVersion;
        TableDef def;
    };
    struct AutoInc {                          // the prepared reservation of one table's auto-increment values
        std::shared_ptr<Statement> next;      // the counter raised above everything it must pass
        std::shared_ptr<Statement> read;      // the counter's value
        std::shared_ptr<Statement> shadowMax; // the largest number in the shadow from a row id on
        std::shared_ptr<Statement> create;    // the counter row, when the table has none yet
        std::shared_ptr<Statement> version;   // the file's data version
        Value name;                           // the table's name in sqlite_sequence
        QString key;                          // "schema\ttable" of reserved_
        QByteArray schema, shadow;            // as the row-change callback names them
        int64_t shadowFloor = 0;              // the largest number the shadow held when read
        static constexpr int64_t kAll = std::numeric_limits<int64_t>::min();
        static constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
        int64_t touchedFrom = kAll; // shadow rows from this row id on are to be read
        int64_t dataVersion = -1;   // of the file when last read …
        int64_t versionTx = 0;      // … in this outermost transaction level
    };

    Status registerFunctions();
    // Every row the connection inserts or updates: marks shadow rows whose numbers are to be read.
    static void rowChanged(void* self, int op, const char* schema, const char* table, int64_t rowid);
    Status setPragmas(const QString& schema);
    void structureChanged() const; // table layouts and statements are read anew
    Status restoreReservations();  // every reserved value back into sqlite_sequence
    void levelEnded(int64_t level, int64_t parent, bool committed);
    bool tableCursorOpen(const QString& schema) const;
    Result<int64_t> schemaVersion(const QString& schema) const;
    Result<TableDef> readTableDef(const QString& schema, const QString& table) const;

    sqlite3* db_ = nullptr;
    QString mainPath_;
    QString sysPath_;
    QString areaPath_;
    int tempCounter_ = 0;
    std::vector<Level> levels_;
    bool readScope_ = false;
    int64_t nextLevel_ = 0;
    int64_t rollbacks_ = 0;
    std::vector<Cursor*> cursors_;
    QHash<QString, int64_t> reserved_; // "schema\ttable" → highest value reserved in this run
    mutable QHash<QString, std::shared_ptr<Statement>> statements_;
    mutable QHash<QString, CachedDef> defs_;  // "schema\ttable"
    mutable QHash<QString, AutoInc> autoInc_; // "schema\ttable"
};

} // namespace engine
