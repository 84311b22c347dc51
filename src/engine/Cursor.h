// A cursor: a table, a view or a query result opened under an alias, with a record pointer, an
// order, a filter and an optional change buffer.
//
// The cursor keeps only the ordered, filtered list of row ids (SQL filters and orders, using the
// tag's index) and fetches rows in small blocks on demand, so a cursor on 100 000 members costs a
// few megabytes. Rows appended to the buffer stand at the end of the list with negative numbers
// until they are committed. The list is re-read on requery/refresh, on a new order or filter, and
// after a commit that changed what the order, filter or link looks at (lazily, at the next move
// that needs it); other commits keep it as it is: an appended row takes its real number in place,
// a deleted row stays listed (passed over by moves) until the next re-read.
//
// Buffering: None writes every change at once; Row keeps the changes of the current row and
// commits them (forced) when the pointer leaves it, refusing the move when that commit fails;
// Table keeps changes of any number of rows until commit or revert. Commits are optimistic:
// an unforced commit fails when the stored row no longer equals the values read.
//
// Every call returns a Status or Result; nothing throws.
#pragma once

#include "engine/EngineError.h"
#include "engine/Filter.h"
#include "engine/Sql.h"
#include "engine/TableDef.h"
#include "engine/Value.h"
#include "engine/ViewDef.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Database;

// Error numbers of the cursor layer (in the numbering the forms know).
enum CursorErrorNumber : int {
    ErrAliasNotFound = 13,    // no cursor is open under that alias
    ErrAliasInUse = 24,       // the alias is taken
    ErrReadOnly = 111,        // the cursor cannot be written
    ErrNotBuffered = 1545,    // pending changes refuse the call (requery, buffering switch)
    ErrUpdateConflict = 1585, // the stored row was changed (or removed) since it was read
    ErrNoRow = 5,             // the pointer stands on no row (BOF/EOF)
    ErrMissingParam = 1558,   // a view parameter has no value
};

enum class Buffering { None, Row, Table };
enum class CommitScope { CurrentRow, AllRows };
enum class SourceKind { Table, View, Query };
enum class SeekMode { Exact, Prefix };

// Field change states as the save protocol reads them.
enum FieldState : int { Unchanged = 1, Changed = 2, Appended = 3, AppendedChanged = 4 };

// A query run into a cursor: program SQL (never user text) with bound values.
struct Query {
    QString sql;                                  // a SELECT; values only as ? or :name parameters
    std::vector<Value> params;                    // positional values, or
    std::vector<std::pair<QString, Value>> named; // :name values
    bool readWrite = false;                       // READWRITE: the result rows may be changed
    // Layout of result columns that the columns' origin does not give (expressions); by name.
    std::vector<FieldDef> fields;
};

using ViewParams = std::vector<std::pair<QString, Value>>;

// A field's value read by name. For a name the cursor does not have it is NULL and carries an
// error (ErrNotFound), so that a misspelt name is not taken for a NULL field.
class FieldValue : public Value {
public:
    explicit FieldValue(Value v) : Value(std::move(v)) {}
    explicit FieldValue(EngineError e) : error_(std::move(e)) {}
    bool ok() const { return !error_; }
    Status status() const { return error_ ? Status(*error_) : Status(); }
    const EngineError& error() const { return *error_; }

private:
    std::optional<EngineError> error_;
};

struct CursorEvent {
    enum class Kind {
        Moved,      // the record pointer changed
        Reset,      // the row list was re-read or the cursor closed
        RowChanged, // values of the row at `position` changed (set, revert, commit)
        RowsAdded,  // a row was appended at `position`
    };
    Kind kind;
    int position = -1;
};

class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // ---- opening ------------------------------------------------------------------------------
    static Result<std::unique_ptr<Cursor>> openTable(Database& db, const QString& schema,
                                                     const QString& table, const QString& alias = {},
                                                     Buffering buffering = Buffering::None);
    // A stored view with its parameters (always bound). `noData` opens it with no rows; set the
    // parameters and requery() later. Views are buffered (Table by default).
    static Result<std::unique_ptr<Cursor>> openView(Database& db, const QString& schema, const QString& view,
                                                    const QString& alias = {}, const ViewParams& params = {},
                                                    bool noData = false,
                                                    Buffering buffering = Buffering::Table);
    // A query result in a temporary table; read-only unless q.readWrite.
    static Result<std::unique_ptr<Cursor>> openQuery(Database& db, const Query& q, const QString& alias,
                                                     Buffering buffering = Buffering::None);

    void close();
    bool isOpen() const { return open_; }
    QString alias() const { return alias_; }
    void setAlias(const QString& alias) { alias_ = alias; }
    SourceKind sourceKind() const { return kind_; }
    QString schema() const { return schema_; }
    QString tableName() const { return tableName_; } // the table, view or the temp table's name
    bool readOnly() const { return readOnly_; }
    Database& database() const { return db_; }

    // The layout of the cursor's fields (a table's catalogue layout, a view's or query's columns).
    const TableDef& layout() const { return def_; }
    int fieldCount() const { return int(def_.fields.size()); }
    int fieldIndex(const QString& field) const { return def_.fieldIndex(field); }

    Buffering buffering() const { return buffering_; }
    Status setBuffering(Buffering b); // refused while changes are pending

    // ---- the record pointer -----------------------------------------------------------------
    bool bof() const;
    bool eof() const; // "past the last row"; also true on an empty cursor
    Status goTop();
    Status goBottom();
    Status skip(int n = 1);
    Status goTo(int64_t recNo);        // the row with this number (see recNo)
    Status goToPosition(int position); // 0-based entry of the list (grids)
    int64_t recNo() const;             // the row id, negative for appended rows, 0 at BOF/EOF
    int position() const;              // -1 at BOF, size() at EOF
    int size() const;                  // entries of the list, rows marked deleted included
    int rowCount() const;              // entries not marked deleted
    bool isDeleted() const;            // the current row is marked deleted
    bool isDeletedAt(int position) const;
    int64_t recNoAt(int position) const;

    // ---- order, filter, search --------------------------------------------------------------
    Status setOrder(const QString& tag, bool descending = false); // empty tag: natural order
    QString order() const { return orderTag_; }
    bool descending() const { return descending_; }
    Status setFilter(const Filter& filter); // empty filter: none
    const Filter& filter() const { return filter_; }
    // Seek in a tag's key: one value per key part (fewer give a partial key). Exact finds the
    // key itself (trailing blanks ignored); Prefix finds the first key beginning with it.
    // Found: the pointer stands on the row; not found: past the last row.
    Result<bool> seek(const QString& tag, const std::vector<Value>& key, SeekMode mode = SeekMode::Exact);
    Result<bool> seek(const QString& tag, const Value& key, SeekMode mode = SeekMode::Exact) {
        return seek(tag, std::vector<Value>{key}, mode);
    }
    // First row in the current order that matches (and the filter); else past the last row.
    Result<bool> locate(const Filter& condition);
    // The first position from `from` on, in the current order, whose stored row matches (and the
    // filter) and is not marked deleted; -1 when none. The pointer stays where it is.
    Result<int> find(const Filter& condition, int from = 0);
    // Child cursors follow the current row: the child shows the rows whose `childTag` key equals
    // the parent's `parentField` value (a leading part of a longer key). One parent per child.
    Status linkChild(Cursor& child, const QString& parentField, const QString& childTag);
    void unlinkChild(Cursor& child);

    // ---- values -----------------------------------------------------------------------------
    Value value(int field) const;                    // current values (buffer first); NULL at BOF/EOF
    FieldValue value(const QString& field) const;    // see FieldValue for an unknown name
    Value valueAt(int position, int field) const;    // without moving the pointer
    FieldValue oldValue(const QString& field) const; // as read before the buffered change

    // ---- changes ----------------------------------------------------------------------------
    // A blank row (defaults per field); the auto-increment value is reserved at once.
    Status appendBlank();
    // A row with these values (the rest blank or default); one INSERT when unbuffered.
    Status appendRow(const std::vector<std::pair<QString, Value>>& values);
    Status set(int field, const Value& v); // text cut to the field width
    Status set(const QString& field, const Value& v);
    Status deleteRow(); // the pointer stays on the deleted row; moves skip it
    // 0 = the deleted mark, 1..fieldCount() the fields; see FieldState.
    int fieldState(int fieldNo) const;
    int fieldState(const QString& field) const;
    QString fieldStates() const; // one digit per mark, deleted mark first ("1121…")
    bool rowChanged() const;     // a mark of the current row is 2, 3 or 4
    bool hasChanges() const;     // any row of the buffer
    int pendingRowCount() const;
    // The buffered rows with a change (appended, changed or marked deleted), in row-number order,
    // with their current values; the pointer does not move. A reader of the stored rows lays them
    // over what it read to show the table as this cursor's user sees it.
    struct PendingRow {
        int64_t recNo = 0; // negative for an appended row
        bool appended = false;
        bool deleted = false;
        std::vector<Value> values; // one per field of the layout
    };
    std::vector<PendingRow> pendingRows() const;
    Status commit(CommitScope scope = CommitScope::AllRows, bool forced = false);
    void revert(CommitScope scope = CommitScope::AllRows);

    // ---- re-reading -------------------------------------------------------------------------
    Status setParameter(const QString& name, const Value& v); // views
    Status requery(); // views and queries run again; refused while changes are pending
    Status refresh(); // the list re-read, buffered changes kept

    // ---- numbering over deleted rows --------------------------------------------------------
    // Largest value / number of rows over the table, its rows marked deleted until the pack, and
    // this cursor's buffer (appended and changed rows); optionally restricted by a condition.
    Result<Value> maxIncludingDeleted(const QString& field, const Filter& condition = {}) const;
    Result<int64_t> countIncludingDeleted(const Filter& condition = {}) const;

    // Query and view cursors: an index tag of their own over the result columns (setOrder).
    // Table cursors: a regular tag as an order of this cursor only; nothing is stored.
    Status addTag(const TagDef& tag);

    // ---- observers (grid models, bound controls) --------------------------------------------
    int addListener(std::function<void(const CursorEvent&)> fn);
    void removeListener(int id);

    // Called by the connection when a transaction level ends: the rows this cursor committed at
    // that level move to the level around it, become final, or (rolled back) return to the buffer.
    void levelEnded(int64_t level, int64_t parent, bool committed);

private:
    struct ReadStamp {  // when rows were read (see Database::writeTransaction)
        int64_t tx = 0; // the outermost level they were read in; 0: outside one
        int64_t rollbacks = 0;
        int64_t foreign = 0; // rows changed on the connection by others than this cursor
    };
    struct BufferRow {
        ReadStamp read; // when `orig` was read from the store
        std::vector<Value> orig;
        std::vector<Value> cur;
        std::vector<char> changed;
        bool appended = false;
        bool deleted = false;
        int64_t seq = 0; // append order
        bool any() const;
    };
    struct Kept {      // a row committed inside a transaction, handed back when its level is rolled back
        int64_t level; // the transaction level it was committed at
        int64_t newId; // its row id in the store (0: an appended row written as deleted)
        BufferRow row; // the buffer row as it was before the commit
    };
    struct SeekStmt { // the prepared exact seek of a tag under the cursor's conditions `where`
        QString where;
        std::shared_ptr<Statement> st;
    };
    struct InsertStmt { // the prepared INSERT into `target` without the `skipped` columns
        QString target;
        QVarLengthArray<int, 4> skipped;
        std::shared_ptr<Statement> st;
    };
    struct UpdateStmt {            // the prepared UPDATE of the `changed` fields by row id
        std::vector<char> changed; // 1 per field set
        bool match = false;        // only while the stored row holds the values read
        std::shared_ptr<Statement> st;
    };
    struct Link {
        Cursor* child;
        int parentField;
        QString childTag;
    };

    Cursor(Database& db, SourceKind kind);
    Status init(const QString& schema, const QString& table, const QString& alias, Buffering b);
    Status inferLayout(const QString& selectSql, const std::vector<FieldDef>& fields);
    QString source() const;    // the qualified SQL name rows are read from
    QString shadowSql() const; // the qualified name of the table's shadow table
    Result<Statement*> stmt(const QString& sql) const;

    void resolveTransaction();
    void handBack(std::vector<Kept> rows);
    void forgetListed(int64_t id); // an entry of the list that is gone from the store
    Status ensureList() const;
    Status readList() const;
    // Reads the list with its rows into the cache when it holds at most kShortList rows; false
    // (and nothing kept) when it is longer.
    Result<bool> readSmallList(const std::vector<Value>& params, std::vector<int64_t>& ids) const;
    void listParams(std::vector<Value>& params) const;  // the values of the filter's and link's marks
    QString whereSql(std::vector<Value>& params) const; // " WHERE …" with those values
    Status knowsFields(const Filter& condition) const;  // every field the condition reads exists
    // The texts of the list statements for the cursor's filter, link and order, kept while they
    // read the same: a linked child or an account reads its list at every move of its parent.
    struct ListSql {
        QString filter, link, order; // what they were built from
        bool linked = false, descending = false, built = false;
        QString where, orderBy, shortList, ids;
    };
    const ListSql& listSql() const;
    void rebuildIndex() const;
    int posOf(int64_t id) const;
    bool visible(int pos) const;
    const std::vector<Value>* rowValues(int64_t id) const;
    Status fetchAround(int pos) const;
    void readRow(const Statement& s, std::vector<Value>& out) const;
    Result<std::vector<Value>> readStored(int64_t id) const;
    ReadStamp readStamp() const;
    // No row can have changed in the store since the stamp (nobody but this cursor wrote).
    bool storedAsRead(const ReadStamp& stamp) const;
    void clearCache() const;
    void rereadRows() const;    // the list and the rows not buffered are read again when next needed
    void noteCacheFill() const; // before rows go into the cache: their stamp
    // Counts the rows the cursor's own statements change (outermost call only).
    class OwnWrites {
    public:
        explicit OwnWrites(Cursor& c);
        ~OwnWrites();
        OwnWrites(const OwnWrites&) = delete;
        OwnWrites& operator=(const OwnWrites&) = delete;

    private:
        Cursor& c_;
        int64_t before_;
        bool outer_;
    };

    Status leaveRow(); // commits the current row under row buffering before a move
    Status moveTo(int pos);
    void notify(CursorEvent::Kind k, int pos = -1) const;
    void followLinks();
    Status applyLink(const Value& parentValue);

    BufferRow* bufferFor(int64_t id, bool create);
    Status writeRow(int64_t id, BufferRow& row, bool forced, int64_t& newId);
    Status writeTableRow(int64_t id, BufferRow& row, bool forced, int64_t& newId);
    Status writeViewRow(int64_t id, BufferRow& row, bool forced, int64_t& newId);
    Status writeTempRow(int64_t id, BufferRow& row, int64_t& newId, bool keepId);
    // UPDATE of the row's changed fields by rowid (nothing when no field changed); with `match`
    // only while the stored row still holds the values read (sqlite3_changes tells).
    Status updateChangedFields(int64_t id, const BufferRow& row, bool match);
    // A stored row into the shadow table and out of the table, as one write.
    // With `check` only while the stored row still holds the values read.
    Status deleteStored(int64_t id, const BufferRow& row, bool check);
    // " AND f1 IS ? AND …" over every field, bound to the values read from `from` on.
    QString matchSql() const;
    Status bindMatch(Statement& st, int from, const BufferRow& row) const;
    Status checkShadow(const QString& table, const TableDef& def, const std::vector<Value>& values,
                       const std::vector<char>& changed, bool appended) const;
    Status checkUnchanged(int64_t id, const BufferRow& row, const QString& from) const;
    Status insertValues(const QString& target, const TableDef& def, const std::vector<Value>& values,
                        bool withAuto, int64_t* id);
    QString viewSelect(bool noData) const;
    Status bindViewParams(Statement& st) const;
    Status fillTemp(bool noData);
    Result<int64_t> reserveAutoInc();
    Status commitRows(const std::vector<int64_t>& ids, bool forced);
    Status refuseWrite() const;

    Database& db_;
    SourceKind kind_;
    bool open_ = false;
    bool readOnly_ = false;
    QString alias_;
    QString schema_;
    QString tableName_; // table, view, or temp table
    QString tempName_;  // temp table of views and queries
    TableDef def_;
    std::optional<ViewDef> view_;
    TableDef base_; // the view's write-back table
    std::map<QString, Value> viewParams_;
    QString querySql_;
    std::vector<Value> queryParams_;
    std::vector<std::pair<QString, Value>> queryNamed_;
    std::vector<int> unknownCols_; // query columns typed by their first stored value
    Buffering buffering_ = Buffering::None;

    QString orderTag_;
    QString orderSql_;
    bool descending_ = false;
    Filter filter_;
    QString linkSql_; // condition of a child cursor
    std::vector<Value> linkParams_;
    Value linkKey_;
    bool linked_ = false;

    mutable std::vector<int64_t> ids_;
    mutable bool stale_ = true;
    static constexpr int kShortList = 32;
    mutable bool shortList_ = false; // the last list read held at most kShortList rows
    mutable bool indexDirty_ = true;
    mutable std::unordered_map<int64_t, int> index_;
    static constexpr int kScansBeforeIndex = 8;
    mutable int scansWhileDirty_ = 0;
    mutable std::unordered_map<int64_t, std::vector<Value>> cache_;
    mutable ReadStamp cacheStamp_; // when the oldest row in the cache was read
    mutable bool cacheStamped_ = false;
    int64_t ownChanges_ = 0; // rows changed by this cursor's statements
    int ownWriteDepth_ = 0;
    int64_t ownWritesFrom_ = 0;                // the connection's changes when the outermost own write began
    int64_t ownSoFar() const;                  // ownChanges_ with those of the write under way
    mutable std::unordered_set<int64_t> gone_; // removed by unbuffered deletes, skipped by moves
    mutable int pos_ = -1;
    mutable int64_t posId_ = 0; // id at pos_, to find the row again after a re-read

    std::map<int64_t, BufferRow> buffer_;
    int64_t nextTempId_ = -1;
    int64_t appendSeq_ = 0;
    std::vector<Kept> kept_;
    bool txDirty_ = false; // unbuffered writes inside a transaction: re-read after a rollback

    std::vector<Link> children_;
    Cursor* parent_ = nullptr;

    int nextListener_ = 1;
    std::vector<std::pair<int, std::function<void(const CursorEvent&)>>> listeners_;
    mutable QHash<QString, std::shared_ptr<Statement>> stmts_;
    mutable QHash<QString, QString> sqlCache_;   // statement texts by purpose (seek per tag, inserts…)
    mutable QHash<QString, SeekStmt> seekStmts_; // by tag name
    std::vector<InsertStmt> insertStmts_;
    std::vector<UpdateStmt> updateStmts_;
    mutable QString sourceSql_; // source() once known
    mutable ListSql listSql_;
    mutable QString shadowSql_;        // shadowSql() once known
    mutable bool topPending_ = false;  // the first list read puts the pointer on the top row
    bool affectsList(int field) const; // the field takes part in the order, filter or link
    bool inUniqueTag(int field) const;
};

} // namespace engine
