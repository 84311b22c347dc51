// Cursor: opening tables, the row list, the record pointer, order, filter, seek and links.
#include "engine/Cursor.h"

#include "engine/CursorSql.h"
#include "engine/Database.h"
#include "engine/TagSql.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {
constexpr int kBlock = kFetchBlock;
constexpr int kCacheRows = kCursorCacheRows;
static_assert((kBlock & (kBlock - 1)) == 0, "fetch statements come in powers of two up to a block");

// The open table cursors of the program (one thread), so that a cursor that stored rows of a
// table can tell the other cursors of that table: they read their lists again at their next
// move or re-read, and their observers hear of it when the pointer next moves (never from inside
// a read, so a grid is not reset while it paints).
std::vector<Cursor*>& tableCursors() {
    static std::vector<Cursor*> cursors;
    return cursors;
}
std::unordered_set<const Cursor*>& toldAtMove() {
    static std::unordered_set<const Cursor*> told;
    return told;
}
} // namespace

bool Cursor::BufferRow::any() const {
    if (appended || deleted)
        return true;
    for (char c : changed)
        if (c)
            return true;
    return false;
}

Cursor::Cursor(Database& db, SourceKind kind) : db_(db), kind_(kind) {
    db_.registerCursor(this);
}

Cursor::~Cursor() {
    close();
    db_.unregisterCursor(this);
    if (kind_ == SourceKind::Table)
        std::erase(tableCursors(), this);
    if (!toldAtMove().empty())
        toldAtMove().erase(this);
}

Result<std::unique_ptr<Cursor>> Cursor::openTable(Database& db, const QString& schema, const QString& table,
                                                  const QString& alias, Buffering buffering) {
    std::unique_ptr<Cursor> c(new Cursor(db, SourceKind::Table));
    if (Status s = c->init(schema, table, alias, buffering); !s)
        return s.error();
    tableCursors().push_back(c.get());
    return c;
}

Status Cursor::init(const QString& schema, const QString& table, const QString& alias, Buffering b) {
    auto def = db_.tableDef(schema, table);
    if (!def)
        return def.error();
    def_ = std::move(def.value());
    listSql_ = {};
    schema_ = schema;
    tableName_ = def_.name;
    alias_ = alias.isEmpty() ? def_.name : alias;
    buffering_ = b;
    open_ = true;
    // The list is read when first needed (often after setOrder), then the pointer stands on top.
    pos_ = -1;
    posId_ = 0;
    topPending_ = true;
    return {};
}

void Cursor::close() {
    if (!open_)
        return;
    if (parent_)
        parent_->unlinkChild(*this);
    while (!children_.empty())
        unlinkChild(*children_.front().child);
    stmts_.clear();
    seekStmts_.clear();
    insertStmts_.clear();
    updateStmts_.clear();
    if (!tempName_.isEmpty() && db_.isOpen())
        (void)db_.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteIdent(tempName_)));
    open_ = false;
    ids_.clear();
    clearCache();
    buffer_.clear();
    kept_.clear();
    notify(CursorEvent::Kind::Reset);
}

QString Cursor::source() const {
    // The names are fixed once the table is opened or the temp table is named; the text is built
    // once, as every statement of the cursor asks for it.
    if (!sourceSql_.isEmpty())
        return sourceSql_;
    if (kind_ == SourceKind::Table)
        return sourceSql_ = qualified(schema_, tableName_);
    const QString s = QStringLiteral("temp.") + quoteIdent(tempName_);
    if (!tempName_.isEmpty())
        sourceSql_ = s;
    return s;
}

QString Cursor::shadowSql() const {
    if (shadowSql_.isEmpty())
        shadowSql_ = qualified(schema_, shadowTableName(tableName_));
    return shadowSql_;
}

Result<Statement*> Cursor::stmt(const QString& sql) const {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) {
        it.value()->rewind();
        return it.value().get();
    }
    auto st = db_.prepare(sql);
    if (!st)
        return st.error();
    auto p = std::make_shared<Statement>(std::move(st.value()));
    stmts_.insert(sql, p);
    return p.get();
}

Status Cursor::setBuffering(Buffering b) {
    resolveTransaction();
    if (b != buffering_ && hasChanges())
        return EngineError{ErrNotBuffered,
                           QStringLiteral("Die Tabelle %1 enthält ungespeicherte Änderungen.").arg(alias_),
                           {}};
    buffering_ = b;
    return {};
}

// ---- the row list ----------------------------------------------------------------------------

void Cursor::listParams(std::vector<Value>& params) const {
    if (!filter_.isEmpty())
        params.insert(params.end(), filter_.params().begin(), filter_.params().end());
    if (linked_)
        params.insert(params.end(), linkParams_.begin(), linkParams_.end());
}

QString Cursor::whereSql(std::vector<Value>& params) const {
    listParams(params);
    return listSql().where;
}

const Cursor::ListSql& Cursor::listSql() const {
    ListSql& l = listSql_;
    if (l.built && l.filter == filter_.sql() && l.linked == linked_ && l.link == linkSql_ &&
        l.order == orderSql_ && l.descending == descending_)
        return l;
    l.filter = filter_.sql();
    l.linked = linked_;
    l.link = linkSql_;
    l.order = orderSql_;
    l.descending = descending_;
    l.built = true;
    QStringList conds;
    if (!filter_.isEmpty())
        conds << u'(' + filter_.sql() + u')';
    if (linked_)
        conds << u'(' + linkSql_ + u')';
    l.where = conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    const QString dir = descending_ ? QStringLiteral(" DESC") : QString();
    l.orderBy = QStringLiteral(" ORDER BY ") + (orderSql_.isEmpty()
                                                    ? QStringLiteral("rowid") + dir
                                                    : orderSql_ + dir + QStringLiteral(", rowid") + dir);
    l.shortList = QStringLiteral("SELECT rowid, ") + columnList(def_) + QStringLiteral(" FROM ") + source() +
                  l.where + l.orderBy + QStringLiteral(" LIMIT ") + QString::number(kShortList + 1);
    l.ids = QStringLiteral("SELECT rowid FROM ") + source() + l.where + l.orderBy;
    return l;
}

Status Cursor::ensureList() const {
    const_cast<Cursor*>(this)->resolveTransaction();
    if (!stale_)
        return {};
    return readList();
}

namespace {

// Steps through the rows of a bound statement, calling `row` on each until it answers false;
// the statement is rewound after.
template <class F> Status eachRow(Statement& s, F&& row) {
    for (;;) {
        auto r = s.step();
        if (!r || !*r || !row()) {
            s.rewind();
            return r ? Status() : Status(r.error());
        }
    }
}

} // namespace

Result<bool> Cursor::readSmallList(const std::vector<Value>& params, std::vector<int64_t>& ids) const {
    // The list and its rows in one statement, as long as it stays short: one row more than a short
    // list holds tells that it has grown, and the caller reads the ids alone.
    const QString& sql = listSql().shortList;
    auto st = stmt(sql);
    if (!st)
        return st.error();
    Statement& s = **st;
    if (Status b = s.bindAll(params); !b)
        return b.error();
    if (int(cache_.size()) + kShortList > kCacheRows)
        clearCache();
    noteCacheFill();
    std::vector<std::pair<int64_t, std::vector<Value>>> rows;
    bool longer = false;
    if (Status r = eachRow(s,
                           [&] {
                               longer = int(rows.size()) == kShortList;
                               if (!longer) {
                                   rows.emplace_back(s.columnInt(0), std::vector<Value>());
                                   readRow(s, rows.back().second);
                               }
                               return !longer;
                           });
        !r)
        return r.error();
    if (longer)
        return false;
    for (auto& [id, values] : rows) {
        ids.push_back(id);
        if (!buffer_.count(id))
            cache_[id] = std::move(values);
    }
    return true;
}

Status Cursor::readList() const {
    std::vector<Value> params;
    listParams(params);
    std::vector<int64_t> ids;
    bool listed = false;
    // A list that was short last time (the rows of a child, an account) mostly is again.
    if (shortList_) {
        auto r = readSmallList(params, ids);
        if (!r)
            return r.error();
        listed = *r;
    }
    if (!listed) {
        ids.reserve(ids_.size());
        auto st = stmt(listSql().ids);
        if (!st)
            return st.error();
        Statement& s = **st;
        if (Status b = s.bindAll(params); !b)
            return b;
        if (Status r = eachRow(s,
                               [&] {
                                   ids.push_back(s.columnInt(0));
                                   return true;
                               });
            !r)
            return r;
    }
    shortList_ = int(ids.size()) <= kShortList;
    // Appended rows stand at the end in the order they were added; a linked child shows only
    // those that belong to the parent's row.
    std::vector<std::pair<int64_t, int64_t>> appended;
    for (const auto& [id, row] : buffer_)
        if (row.appended)
            appended.push_back({row.seq, id});
    std::sort(appended.begin(), appended.end());
    for (const auto& [seq, id] : appended) {
        if (linked_) {
            auto m = matchesValues(db_, def_, linkSql_, linkParams_, buffer_.at(id).cur);
            if (!m || !*m)
                continue;
        }
        ids.push_back(id);
    }
    ids_ = std::move(ids);
    stale_ = false;
    indexDirty_ = true;
    gone_.clear();
    // The pointer keeps its row when the row is still listed.
    const int oldPos = pos_;
    if (topPending_) {
        topPending_ = false;
        pos_ = 0;
        while (pos_ < int(ids_.size()) && !visible(pos_))
            ++pos_;
        posId_ = recNoAt(pos_);
    } else if (posId_ != 0) {
        const int p = posOf(posId_);
        if (p >= 0) {
            pos_ = p;
        } else {
            pos_ = std::clamp(oldPos, 0, int(ids_.size()));
            while (pos_ < int(ids_.size()) && !visible(pos_))
                ++pos_;
            posId_ = pos_ < int(ids_.size()) ? ids_[pos_] : 0;
        }
    } else if (oldPos >= 0) {
        pos_ = int(ids_.size()); // it stood past the last row
    }
    return {};
}

void Cursor::rebuildIndex() const {
    scansWhileDirty_ = 0;
    index_.clear();
    index_.reserve(ids_.size());
    for (size_t i = 0; i < ids_.size(); ++i)
        index_.emplace(ids_[i], int(i));
    indexDirty_ = false;
}

int Cursor::posOf(int64_t id) const {
    if (indexDirty_) {
        // A list read anew is mostly asked for one row (the pointer's): a few plain scans are
        // cheaper than hashing every id; the index is built once the lookups go on.
        if (scansWhileDirty_ < kScansBeforeIndex) {
            ++scansWhileDirty_;
            const auto it = std::find(ids_.begin(), ids_.end(), id);
            return it == ids_.end() ? -1 : int(it - ids_.begin());
        }
        rebuildIndex();
    }
    auto it = index_.find(id);
    return it == index_.end() ? -1 : it->second;
}

bool Cursor::visible(int pos) const {
    if (pos < 0 || pos >= int(ids_.size()))
        return false;
    const int64_t id = ids_[pos];
    if (gone_.count(id))
        return false;
    auto it = buffer_.find(id);
    return it == buffer_.end() || !it->second.deleted;
}

// ---- the record pointer ----------------------------------------------------------------------

bool Cursor::bof() const {
    (void)ensureList();
    // A pointer on a row that is shown means the cursor is not empty; counting is needed only
    // when it stands past the last row or on a deleted one.
    return pos_ < 0 || (!visible(pos_) && rowCount() == 0);
}

bool Cursor::eof() const {
    (void)ensureList();
    return pos_ >= int(ids_.size()) || (!visible(pos_) && rowCount() == 0);
}

int Cursor::size() const {
    (void)ensureList();
    return int(ids_.size());
}

int Cursor::rowCount() const {
    (void)ensureList();
    int n = int(ids_.size()) - int(gone_.size());
    for (const auto& [id, row] : buffer_)
        if (row.deleted && posOf(id) >= 0)
            --n;
    return std::max(0, n);
}

int Cursor::position() const {
    (void)ensureList();
    return pos_;
}

int64_t Cursor::recNo() const {
    (void)ensureList();
    return recNoAt(pos_);
}

int64_t Cursor::recNoAt(int position) const {
    return position >= 0 && position < int(ids_.size()) ? ids_[position] : 0;
}

bool Cursor::isDeleted() const {
    return isDeletedAt(position());
}

bool Cursor::isDeletedAt(int position) const {
    return position >= 0 && position < int(ids_.size()) && !visible(position);
}

Status Cursor::leaveRow() {
    if (buffering_ != Buffering::Row || !rowChanged())
        return {};
    // Appends added before this one and still pending (a rolled-back transaction handed them back)
    // were left already: they are written first, so the rows are stored in the order they were added.
    auto current = buffer_.find(recNo());
    if (current == buffer_.end() || !current->second.appended)
        return commit(CommitScope::CurrentRow, true);
    std::vector<std::pair<int64_t, int64_t>> appended;
    for (const auto& [id, row] : buffer_)
        if (row.appended && row.seq <= current->second.seq)
            appended.push_back({row.seq, id});
    std::sort(appended.begin(), appended.end());
    std::vector<int64_t> ids;
    for (const auto& a : appended)
        ids.push_back(a.second);
    return commitRows(ids, true);
}

Status Cursor::moveTo(int pos) {
    const bool changed = pos != pos_;
    pos_ = pos;
    posId_ = recNoAt(pos);
    // Rows other cursors stored were listed: the observers read the list again.
    if (!toldAtMove().empty() && toldAtMove().erase(this))
        notify(CursorEvent::Kind::Reset);
    if (changed) {
        notify(CursorEvent::Kind::Moved, pos_);
        followLinks();
    }
    return {};
}

Status Cursor::goTop() {
    resolveTransaction();
    if (Status s = leaveRow(); !s)
        return s;
    if (Status s = ensureList(); !s)
        return s;
    int p = 0;
    while (p < int(ids_.size()) && !visible(p))
        ++p;
    return moveTo(p);
}

Status Cursor::goBottom() {
    resolveTransaction();
    if (Status s = leaveRow(); !s)
        return s;
    if (Status s = ensureList(); !s)
        return s;
    int p = int(ids_.size()) - 1;
    while (p >= 0 && !visible(p))
        --p;
    return moveTo(p < 0 ? int(ids_.size()) : p);
}

Status Cursor::skip(int n) {
    resolveTransaction();
    if (n == 0)
        return {};
    if (Status s = leaveRow(); !s)
        return s;
    if (Status s = ensureList(); !s)
        return s;
    int p = pos_;
    const int end = int(ids_.size());
    const int step = n > 0 ? 1 : -1;
    for (int left = std::abs(n); left > 0;) {
        p += step;
        if (p >= end)
            return moveTo(end);
        if (p < 0)
            return moveTo(-1);
        if (visible(p))
            --left;
    }
    return moveTo(p);
}

Status Cursor::goTo(int64_t recNo) {
    resolveTransaction();
    if (Status s = ensureList(); !s)
        return s;
    if (recNo == posId_ && pos_ >= 0 && pos_ < int(ids_.size()))
        return {};
    if (posOf(recNo) < 0)
        return EngineError{ErrNoRow, QStringLiteral("Datensatz ist außerhalb des gültigen Bereichs."),
                           QString::number(recNo)};
    if (Status s = leaveRow(); !s)
        return s;
    if (Status s = ensureList(); !s)
        return s;
    const int p = posOf(recNo);
    return moveTo(p < 0 ? int(ids_.size()) : p);
}

Status Cursor::goToPosition(int position) {
    resolveTransaction();
    if (Status s = ensureList(); !s)
        return s;
    if (position < -1 || position > int(ids_.size()))
        return EngineError{ErrNoRow, QStringLiteral("Datensatz ist außerhalb des gültigen Bereichs."),
                           QString::number(position)};
    if (position == pos_)
        return {};
    const int64_t target = recNoAt(position);
    if (Status s = leaveRow(); !s)
        return s;
    if (Status s = ensureList(); !s)
        return s;
    if (target == 0)
        return moveTo(position < 0 ? -1 : int(ids_.size()));
    const int p = posOf(target);
    return moveTo(p < 0 ? int(ids_.size()) : p);
}

// ---- order, filter, seek, locate -------------------------------------------------------------

Status Cursor::setOrder(const QString& tag, bool descending) {
    resolveTransaction();
    if (tag.isEmpty()) {
        orderTag_.clear();
        orderSql_.clear();
    } else {
        const TagDef* t = def_.tag(tag);
        if (!t)
            return EngineError{
                ErrNotFound, QStringLiteral("Der Index %1 ist für %2 nicht vorhanden.").arg(tag, alias_), {}};
        auto k = tagKeySql(def_, *t);
        if (!k)
            return k.error();
        orderTag_ = t->name;
        orderSql_ = k.value();
    }
    descending_ = descending;
    rereadRows();
    Status s = ensureList();
    notify(CursorEvent::Kind::Reset);
    return s;
}

Status Cursor::setFilter(const Filter& filter) {
    resolveTransaction();
    for (const QString& f : filter.fields())
        if (!def_.field(f))
            return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(f),
                               alias_};
    filter_ = filter;
    rereadRows();
    Status s = ensureList();
    notify(CursorEvent::Kind::Reset);
    return s;
}

Result<bool> Cursor::seek(const QString& tag, const std::vector<Value>& key, SeekMode mode) {
    resolveTransaction();
    if (Status s = leaveRow(); !s)
        return s.error();
    if (Status s = ensureList(); !s)
        return s.error();
    const TagDef* t = def_.tag(tag);
    if (!t)
        return EngineError{
            ErrNotFound, QStringLiteral("Der Index %1 ist für %2 nicht vorhanden.").arg(tag, alias_), {}};
    auto padded = padKey(def_, *t, key);
    if (!padded)
        return padded.error();
    // A prefix seek compares the given characters only, so the padding of its last part goes; a
    // partial key in an exact seek matches its leading parts whole.
    Value k = padded.value();
    if (mode == SeekMode::Prefix && k.isText())
        k = Value(rtrimBlanks(k.toText()));
    const bool prefix = mode == SeekMode::Prefix || key.size() < t->parts.size();
    // Rows deleted in the buffer or by this cursor are passed over.
    QStringList skipIds;
    for (int64_t id : gone_)
        skipIds << QString::number(id);
    for (const auto& [id, row] : buffer_)
        if (row.deleted && id > 0)
            skipIds << QString::number(id);
    // The cursor's own conditions (filter, link) come first in the text, so their values too.
    std::vector<Value> params;
    const QString extra = whereSql(params);
    const bool exact = !prefix || !k.isText();
    Statement* st = nullptr;
    if (exact && skipIds.isEmpty()) {
        // The common seek: one prepared statement per tag, kept while the cursor's conditions
        // read the same, then reset and bound again.
        SeekStmt& e = seekStmts_[t->name];
        if (!e.st || e.where != extra) {
            e.st.reset();
            auto keySql = tagKeySql(def_, *t);
            if (!keySql)
                return keySql.error();
            const QString cond = keySql.value() + QStringLiteral(" = ?");
            const QString where =
                extra.isEmpty() ? QStringLiteral(" WHERE ") + cond : extra + QStringLiteral(" AND ") + cond;
            auto prepared = db_.prepare(
                QStringLiteral("SELECT rowid, ") + columnList(def_) + QStringLiteral(" FROM ") + source() +
                where + QStringLiteral(" ORDER BY ") + keySql.value() + QStringLiteral(", rowid LIMIT 1"));
            if (!prepared)
                return prepared.error();
            e.st = std::make_shared<Statement>(std::move(prepared.value()));
            e.where = extra;
        } else {
            e.st->rewind();
        }
        st = e.st.get();
        params.push_back(k);
    } else {
        Result<QString> cond = QString();
        if (exact) {
            auto keySql = tagKeySql(def_, *t);
            if (!keySql)
                return keySql.error();
            params.push_back(k);
            cond = keySql.value() + QStringLiteral(" = ?");
        } else {
            cond = keyCondition(def_, *t, k, prefix, params);
        }
        if (!cond)
            return cond.error();
        // The statement text depends on the tag, the kind of key and the cursor's conditions only.
        const QString cacheKey = QStringLiteral("seek:") + t->name + u':' + cond.value() + u':' + extra;
        QString where = extra.isEmpty() ? QStringLiteral(" WHERE ") + cond.value()
                                        : extra + QStringLiteral(" AND ") + cond.value();
        if (!skipIds.isEmpty())
            where += QStringLiteral(" AND rowid NOT IN (") + skipIds.join(u',') + u')';
        QString sql = skipIds.isEmpty() ? sqlCache_.value(cacheKey) : QString();
        if (sql.isEmpty()) {
            auto keySql = tagKeySql(def_, *t);
            if (!keySql)
                return keySql.error();
            sql = QStringLiteral("SELECT rowid, ") + columnList(def_) + QStringLiteral(" FROM ") + source() +
                  where + QStringLiteral(" ORDER BY ") + keySql.value() + QStringLiteral(", rowid LIMIT 1");
            if (skipIds.isEmpty())
                sqlCache_.insert(cacheKey, sql);
        }
        auto cached = stmt(sql);
        if (!cached)
            return cached.error();
        st = *cached;
    }
    Statement& s = *st;
    if (Status b = s.bindAll(params); !b)
        return b.error();
    auto r = s.step();
    if (!r)
        return r.error();
    if (!*r) {
        s.rewind();
        (void)moveTo(int(ids_.size()));
        return false;
    }
    const int64_t id = s.columnInt(0);
    if (!buffer_.count(id)) {
        if (int(cache_.size()) >= kCacheRows)
            clearCache();
        noteCacheFill();
        readRow(s, cache_[id]);
    }
    s.rewind();
    const int p = posOf(id);
    (void)moveTo(p < 0 ? int(ids_.size()) : p);
    return p >= 0;
}

Status Cursor::knowsFields(const Filter& condition) const {
    for (const QString& f : condition.fields())
        if (!def_.field(f))
            return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(f),
                               alias_};
    return {};
}

Result<bool> Cursor::locate(const Filter& condition) {
    resolveTransaction();
    if (Status s = knowsFields(condition); !s)
        return s.error();
    if (Status s = leaveRow(); !s)
        return s.error();
    auto p = find(condition);
    if (!p)
        return p.error();
    (void)moveTo(*p < 0 ? int(ids_.size()) : *p);
    return *p >= 0;
}

namespace {
// Rows of the list checked together against a condition, by their ids: a few first, as the
// next hit of a frequent name is close, then more at a time.
constexpr int kFindFirstChunk = 8;
constexpr int kFindChunk = 128;
// Rows of the list checked before the condition's hits are read without an order.
constexpr int kFindNear = kFindFirstChunk * 5;
// Rows matched without an order to tell a condition that holds for few rows (all of them are
// then known at once) from one that holds for many.
constexpr int kFindProbe = 256;
// Rows of the list checked in chunks before the ordered statement takes over.
constexpr int kFindWalk = 16 * kFindChunk;
} // namespace

Result<int> Cursor::find(const Filter& condition, int from) {
    resolveTransaction();
    if (Status s = knowsFields(condition); !s)
        return s.error();
    if (Status s = ensureList(); !s)
        return s.error();
    from = std::max(from, 0);
    const int size = int(ids_.size());
    if (from >= size)
        return -1;
    std::vector<Value> params;
    QString where = whereSql(params);
    if (!condition.isEmpty()) {
        where += (where.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) + condition.sql() +
                 u')';
        params.insert(params.end(), condition.params().begin(), condition.params().end());
    }
    // Where the order is a plain index on a field the condition reads, SQLite walks that index in
    // the list's order within the condition's range: the ordered statement below stops at the
    // first hit. In any other order it would gather every hit and sort them, so there the list's
    // own rows from `from` on are checked first, a chunk at a time (a condition that holds for
    // many rows has one close by), and the hits of a condition that holds for few are read in
    // one unordered statement.
    bool served = false;
    if (const TagDef* t = orderTag_.isEmpty() ? nullptr : def_.tag(orderTag_);
        t && isPlainColumnTag(def_, *t) && !condition.isEmpty())
        for (const QString& f : condition.fields())
            served = served || f.compare(t->parts[0].field, Qt::CaseInsensitive) == 0;

    int walked = from;               // the list's rows before this one are checked
    int chunkSize = kFindFirstChunk; // each chunk four times the last, up to kFindChunk
    const auto walk = [&](int upTo) -> Result<int> {
        std::unordered_map<int64_t, int> chunk;
        while (walked < upTo && walked < size) {
            const int marks = chunkSize;
            chunkSize = std::min(kFindChunk, chunkSize * 4);
            chunk.clear();
            int64_t last = 0;
            for (int p = walked; p < size && int(chunk.size()) < marks; ++p, ++walked) {
                if (ids_[p] > 0 && visible(p)) { // rows not yet stored match nothing
                    chunk.emplace(ids_[p], p);
                    last = ids_[p];
                }
            }
            if (chunk.empty())
                continue;
            QString& sql = sqlCache_[QStringLiteral("find:%1:").arg(marks) + where];
            if (sql.isEmpty()) {
                QString list = QStringLiteral("?");
                for (int i = 1; i < marks; ++i)
                    list += QStringLiteral(",?");
                // NOT INDEXED: the rows are looked up by their ids, never through the condition's index.
                const QString whereWord = QStringLiteral(" WHERE ");
                sql = QStringLiteral("SELECT rowid FROM ") + source() +
                      QStringLiteral(" NOT INDEXED WHERE rowid IN (") + list + u')' +
                      (where.isEmpty() ? QString() : QStringLiteral(" AND ") + where.mid(whereWord.size()));
            }
            auto st = stmt(sql);
            if (!st)
                return st.error();
            Statement& s = **st;
            int n = 0;
            for (const auto& [id, p] : chunk)
                if (Status b = s.bind(++n, Value(id)); !b)
                    return b.error();
            while (n < marks)
                if (Status b = s.bind(++n, Value(last)); !b)
                    return b.error();
            for (const Value& v : params)
                if (Status b = s.bind(++n, v); !b)
                    return b.error();
            int hit = -1;
            if (Status r = eachRow(s,
                                   [&] {
                                       const int p = chunk.at(s.columnInt(0));
                                       hit = hit < 0 ? p : std::min(hit, p);
                                       return true;
                                   });
                !r)
                return r.error();
            if (hit >= 0)
                return hit;
        }
        return -1;
    };

    if (!served) {
        auto near = walk(from + kFindNear);
        if (!near || *near >= 0 || walked >= size)
            return near;
        auto st = stmt(QStringLiteral("SELECT rowid FROM ") + source() + where + QStringLiteral(" LIMIT ") +
                       QString::number(kFindProbe));
        if (!st)
            return st.error();
        Statement& s = **st;
        if (Status b = s.bindAll(params); !b)
            return b.error();
        std::vector<int64_t> hits;
        if (Status r = eachRow(s,
                               [&] {
                                   hits.push_back(s.columnInt(0));
                                   return true;
                               });
            !r)
            return r.error();
        if (int(hits.size()) < kFindProbe) {
            int best = -1;
            for (int64_t id : hits)
                if (const int p = posOf(id); p >= walked && visible(p) && (best < 0 || p < best))
                    best = p;
            return best;
        }
        auto further = walk(from + kFindWalk);
        if (!further || *further >= 0 || walked >= size)
            return further;
    } else if (from > 0) {
        // A search that goes on from a hit finds the next one among the rows that follow it.
        auto near = walk(from + kFindNear);
        if (!near || *near >= 0 || walked >= size)
            return near;
    }

    // The rows come in the list's own order, so the first one at or after `from` is the answer and
    // the statement stops there.
    const QString dir = descending_ ? QStringLiteral(" DESC") : QString();
    const QString sql = QStringLiteral("SELECT rowid FROM ") + source() + where +
                        QStringLiteral(" ORDER BY ") +
                        (orderSql_.isEmpty() ? QStringLiteral("rowid") + dir
                                             : orderSql_ + dir + QStringLiteral(", rowid") + dir);
    auto st = stmt(sql);
    if (!st)
        return st.error();
    Statement& s = **st;
    if (Status b = s.bindAll(params); !b)
        return b.error();
    for (;;) {
        auto r = s.step();
        if (!r) {
            s.rewind();
            return r.error();
        }
        if (!*r)
            break;
        const int p = posOf(s.columnInt(0));
        if (p >= walked && visible(p)) {
            s.rewind();
            return p;
        }
    }
    s.rewind();
    return -1;
}

// ---- links -----------------------------------------------------------------------------------

Status Cursor::linkChild(Cursor& child, const QString& parentField, const QString& childTag) {
    const int f = def_.fieldIndex(parentField);
    if (f < 0)
        return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(parentField),
                           alias_};
    if (!child.def_.tag(childTag))
        return EngineError{
            ErrNotFound,
            QStringLiteral("Der Index %1 ist für %2 nicht vorhanden.").arg(childTag, child.alias_),
            {}};
    if (&child == this)
        return EngineError{
            ErrGeneric, QStringLiteral("Eine Tabelle kann nicht mit sich selbst verknüpft werden."), {}};
    if (child.parent_)
        child.parent_->unlinkChild(child);
    children_.push_back({&child, f, child.def_.tag(childTag)->name});
    child.parent_ = this;
    child.linked_ = true;
    child.linkKey_ = Value(QStringLiteral("\x01unset"));
    return child.applyLink(value(f));
}

void Cursor::unlinkChild(Cursor& child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->child == &child) {
            children_.erase(it);
            child.parent_ = nullptr;
            child.linked_ = false;
            child.linkSql_.clear();
            child.linkParams_.clear();
            child.rereadRows();
            return;
        }
}

void Cursor::followLinks() {
    for (const Link& l : children_)
        (void)l.child->applyLink(value(l.parentField));
}

Status Cursor::applyLink(const Value& parentValue) {
    if (linkKey_ == parentValue && !stale_)
        return {};
    const Link* link = nullptr;
    for (const Link& l : parent_->children_)
        if (l.child == this)
            link = &l;
    if (!link)
        return {};
    linkKey_ = parentValue;
    linkParams_.clear();
    if (parentValue.isNull()) {
        linkSql_ = QStringLiteral("0");
    } else {
        const TagDef* t = def_.tag(link->childTag);
        auto padded = padKey(def_, *t, {parentValue});
        if (!padded)
            return padded.error();
        auto cond = keyCondition(def_, *t, padded.value(), t->parts.size() > 1, linkParams_);
        if (!cond)
            return cond.error();
        linkSql_ = cond.value();
    }
    rereadRows();
    posId_ = 0;
    pos_ = -1;
    Status s = ensureList();
    int p = 0;
    while (p < int(ids_.size()) && !visible(p))
        ++p;
    pos_ = p;
    posId_ = recNoAt(p);
    notify(CursorEvent::Kind::Reset);
    followLinks();
    return s;
}

// ---- values ----------------------------------------------------------------------------------

Status Cursor::fetchAround(int pos) const {
    std::vector<int64_t> want;
    for (int p = pos; p < int(ids_.size()) && int(want.size()) < kBlock; ++p) {
        const int64_t id = ids_[p];
        if (id > 0 && !cache_.count(id) && !buffer_.count(id))
            want.push_back(id);
    }
    if (want.empty())
        return {};
    if (int(cache_.size()) + int(want.size()) > kCacheRows)
        clearCache();
    if (cache_.bucket_count() < size_t(kCacheRows + kBlock))
        cache_.reserve(size_t(kCacheRows + kBlock)); // no rehashing while the cache fills
    // One statement per size class (1, 2, 4, … kBlock ids), the marks left over bound to NULL (no
    // row). The ids come as a list of values that SQLite walks row by row, each looked up by its
    // row id: an IN list would build a temporary index on every run.
    int marks = 1;
    while (marks < int(want.size()))
        marks *= 2;
    QString& sql = sqlCache_[QStringLiteral("fetch:") + QString::number(marks)];
    if (sql.isEmpty()) {
        QString list = QStringLiteral("(?)");
        for (int i = 1; i < marks; ++i)
            list += QStringLiteral(",(?)");
        QStringList cols;
        for (const FieldDef& f : def_.fields)
            cols << QStringLiteral("t.") + quoteIdent(f.name);
        sql = QStringLiteral("WITH wanted(id) AS (VALUES ") + list + QStringLiteral(") SELECT t.rowid, ") +
              cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM wanted CROSS JOIN ") + source() +
              QStringLiteral(" AS t ON t.rowid = wanted.id");
    }
    auto st = stmt(sql);
    if (!st)
        return st.error();
    noteCacheFill();
    Statement& s = **st;
    for (int i = 0; i < marks; ++i)
        if (Status b = s.bind(i + 1, i < int(want.size()) ? Value(want[i]) : Value()); !b)
            return b;
    return eachRow(s, [&] {
        readRow(s, cache_[s.columnInt(0)]);
        return true;
    });
}

void Cursor::readRow(const Statement& s, std::vector<Value>& out) const {
    // Columns 1… of a "SELECT rowid, <columnList>" statement, filled into the cache entry itself.
    out.clear();
    out.reserve(def_.fields.size());
    for (size_t i = 0; i < def_.fields.size(); ++i)
        out.push_back(readField(def_.fields[i], s.handle(), int(i) + 1));
}

const std::vector<Value>* Cursor::rowValues(int64_t id) const {
    if (auto b = buffer_.find(id); b != buffer_.end())
        return &b->second.cur;
    if (auto c = cache_.find(id); c != cache_.end())
        return &c->second;
    return nullptr;
}

Value Cursor::valueAt(int position, int field) const {
    (void)ensureList();
    if (position < 0 || position >= int(ids_.size()) || field < 0 || field >= fieldCount())
        return {};
    const int64_t id = ids_[position];
    const std::vector<Value>* row = rowValues(id);
    if (!row) {
        (void)fetchAround(position);
        row = rowValues(id);
    }
    return row ? (*row)[field] : Value();
}

Value Cursor::value(int field) const {
    return valueAt(position(), field);
}

namespace {
FieldValue unknownField(const QString& field, const QString& alias) {
    qWarning("Cursor %s has no field %s", qPrintable(alias), qPrintable(field));
    return FieldValue(
        EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(field), alias});
}
} // namespace

FieldValue Cursor::value(const QString& field) const {
    const int f = def_.fieldIndex(field);
    if (f < 0)
        return unknownField(field, alias_);
    return FieldValue(value(f));
}

FieldValue Cursor::oldValue(const QString& field) const {
    const int f = def_.fieldIndex(field);
    if (f < 0)
        return unknownField(field, alias_);
    auto b = buffer_.find(recNo());
    if (b != buffer_.end())
        return FieldValue(b->second.orig[f]);
    return FieldValue(value(f));
}

Result<std::vector<Value>> Cursor::readStored(int64_t id) const {
    QString& sql = sqlCache_[QStringLiteral("stored")];
    if (sql.isEmpty())
        sql = QStringLiteral("SELECT ") + columnList(def_) + QStringLiteral(" FROM ") + source() +
              QStringLiteral(" WHERE rowid = ?");
    auto st = stmt(sql);
    if (!st)
        return st.error();
    Statement& s = **st;
    (void)s.bind(1, Value(id));
    auto r = s.step();
    if (!r)
        return r.error();
    if (!*r)
        return EngineError{
            ErrUpdateConflict,
            QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer gelöscht."), alias_};
    std::vector<Value> vals;
    for (size_t i = 0; i < def_.fields.size(); ++i)
        vals.push_back(readField(def_.fields[i], s.handle(), int(i)));
    s.rewind();
    return vals;
}

int64_t Cursor::ownSoFar() const {
    // Inside the cursor's own write the rows it has changed so far are its own already, so that
    // the rows of a commit of several are not taken for changed by another writer.
    return ownChanges_ + (ownWriteDepth_ > 0 ? db_.totalChanges() - ownWritesFrom_ : 0);
}

Cursor::ReadStamp Cursor::readStamp() const {
    return {db_.writeTransaction(), db_.rollbackCount(), db_.totalChanges() - ownSoFar()};
}

bool Cursor::storedAsRead(const ReadStamp& stamp) const {
    return stamp.tx != 0 && stamp.tx == db_.writeTransaction() && stamp.rollbacks == db_.rollbackCount() &&
           stamp.foreign == db_.totalChanges() - ownSoFar();
}

void Cursor::rereadRows() const {
    // Rows read earlier may have been changed by other writers meanwhile: the rows of the new list
    // are read again. Buffered rows keep their values and changes.
    clearCache();
    stale_ = true;
}

void Cursor::clearCache() const {
    // A few rows go one by one: clearing the whole table touches every bucket it has reserved.
    if (cache_.size() <= size_t(kShortList))
        for (auto it = cache_.begin(); it != cache_.end();)
            it = cache_.erase(it);
    else
        cache_.clear();
    cacheStamped_ = false;
}

void Cursor::noteCacheFill() const {
    if (!cacheStamped_) {
        cacheStamp_ = readStamp();
        cacheStamped_ = true;
    }
}

Cursor::OwnWrites::OwnWrites(Cursor& c)
    : c_(c), before_(c.db_.totalChanges()), outer_(c.ownWriteDepth_++ == 0) {
    if (outer_)
        c_.ownWritesFrom_ = before_;
}

Cursor::OwnWrites::~OwnWrites() {
    --c_.ownWriteDepth_;
    if (!outer_)
        return;
    const int64_t changed = c_.db_.totalChanges() - before_;
    c_.ownChanges_ += changed;
    if (changed == 0)
        return;
    // The other cursors of the table learn that it changed (a view writes into its table).
    const QString& table = c_.kind_ == SourceKind::View ? c_.base_.name : c_.tableName_;
    if (c_.kind_ == SourceKind::Query || table.isEmpty())
        return;
    for (Cursor* c : tableCursors()) {
        if (c == &c_ || !c->open_ || &c->db_ != &c_.db_ ||
            c->tableName_.compare(table, Qt::CaseInsensitive) != 0 ||
            c->schema_.compare(c_.schema_, Qt::CaseInsensitive) != 0)
            continue;
        // Its list and the rows it read are read again when next needed; its buffer stays.
        c->rereadRows();
        toldAtMove().insert(c);
    }
}

// ---- observers -------------------------------------------------------------------------------

int Cursor::addListener(std::function<void(const CursorEvent&)> fn) {
    listeners_.push_back({nextListener_, std::move(fn)});
    return nextListener_++;
}

void Cursor::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Cursor::notify(CursorEvent::Kind k, int pos) const {
    if (listeners_.empty())
        return;
    const CursorEvent e{k, pos};
    const auto copy = listeners_;
    for (const auto& l : copy)
        l.second(e);
}

} // namespace engine
