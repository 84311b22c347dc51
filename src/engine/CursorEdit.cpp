// Cursor: the change buffer, writing rows (tables with their shadow tables, temp tables) and the
// rules that count deleted rows until the pack.
#include "engine/Cursor.h"

#include "engine/CursorSql.h"
#include "engine/Database.h"
#include "engine/TagSql.h"
#include "engine/Transaction.h"

#include <QVarLengthArray>
#include <algorithm>
#include <iterator>
#include <optional>
#include <sqlite3.h>

namespace engine {

namespace {

EngineError noRow(const QString& alias) {
    return {ErrNoRow, QStringLiteral("Kein aktueller Datensatz in %1.").arg(alias), {}};
}

EngineError conflict(const QString& alias) {
    return {ErrUpdateConflict,
            QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer geändert."), alias};
}

} // namespace

Status Cursor::refuseWrite() const {
    if (!open_)
        return EngineError{ErrAliasNotFound, QStringLiteral("Alias %1 ist nicht gefunden.").arg(alias_), {}};
    if (readOnly_)
        return EngineError{
            ErrReadOnly,
            QStringLiteral("Cursor %1 kann nicht aktualisiert werden, da er schreibgeschützt ist.")
                .arg(alias_),
            {}};
    return {};
}

Cursor::BufferRow* Cursor::bufferFor(int64_t id, bool create) {
    auto it = buffer_.find(id);
    if (it != buffer_.end())
        return &it->second;
    if (!create)
        return nullptr;
    const int p = posOf(id);
    if (p < 0)
        return nullptr;
    if (!rowValues(id))
        (void)fetchAround(p);
    const std::vector<Value>* vals = rowValues(id);
    if (!vals)
        return nullptr;
    BufferRow row;
    if (cacheStamped_)
        row.read = cacheStamp_;
    row.orig = *vals;
    row.cur = *vals;
    row.changed.assign(vals->size(), 0);
    return &buffer_.emplace(id, std::move(row)).first->second;
}

bool Cursor::inUniqueTag(int field) const {
    for (const TagDef& t : def_.tags)
        if (t.unique())
            for (const TagPart& p : t.parts)
                if (p.field.compare(def_.fields[field].name, Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

bool Cursor::affectsList(int field) const {
    const QString& name = def_.fields[field].name;
    if (filter_.fields().contains(name))
        return true;
    auto touches = [&](const QString& tagName) {
        const TagDef* t = def_.tag(tagName);
        if (t)
            for (const TagPart& p : t->parts)
                if (p.field.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    };
    if (!orderTag_.isEmpty() && touches(orderTag_))
        return true;
    if (linked_ && parent_)
        for (const Link& l : parent_->children_)
            if (l.child == this && touches(l.childTag))
                return true;
    return false;
}

// ---- appending, setting, deleting ------------------------------------------------------------

Result<int64_t> Cursor::reserveAutoInc() {
    return db_.reserveAutoInc(schema_, tableName_);
}

Status Cursor::appendBlank() {
    return appendRow({});
}

Status Cursor::appendRow(const std::vector<std::pair<QString, Value>>& values) {
    OwnWrites own(*this);
    resolveTransaction();
    if (Status s = refuseWrite(); !s)
        return s;
    if (Status s = leaveRow(); !s)
        return s;
    // The list is read before the new row joins it: a list read later lists buffered appends.
    if (Status s = ensureList(); !s)
        return s;
    BufferRow row;
    row.appended = true;
    row.orig.reserve(def_.fields.size());
    for (const FieldDef& f : def_.fields)
        row.orig.push_back(Value::initial(f));
    row.changed.assign(def_.fields.size(), 0);
    row.cur = row.orig;
    int next = 0; // the values mostly come in layout order
    for (const auto& [name, v] : values) {
        const int i = def_.fieldIndex(name, next);
        next = i + 1;
        if (i < 0)
            return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(name),
                               alias_};
        auto conv = forField(def_.fields[i], v);
        if (!conv)
            return conv.error();
        row.cur[i] = conv.value();
        row.changed[i] = row.cur[i] != row.orig[i];
    }
    const QString autoField = kind_ == SourceKind::Table ? def_.autoIncField() : QString();
    if (buffering_ == Buffering::None) {
        // Written at once: the store assigns the auto-increment value.
        int64_t newId = 0;
        if (Status s = writeRow(0, row, true, newId); !s)
            return s;
        txDirty_ = txDirty_ || db_.inTransaction();
        ids_.push_back(newId);
        if (!indexDirty_)
            index_.emplace(newId, int(ids_.size()) - 1);
        if (!orderSql_.isEmpty() || !filter_.isEmpty() || linked_)
            stale_ = true; // placed in its order at the next re-read
        notify(CursorEvent::Kind::RowsAdded, int(ids_.size()) - 1);
        return moveTo(int(ids_.size()) - 1);
    }
    if (!autoField.isEmpty()) {
        // Reserved now, so the buffered row knows its number; a reverted append leaves a gap.
        auto id = reserveAutoInc();
        if (!id)
            return id.error();
        const int i = def_.fieldIndex(autoField);
        row.orig[i] = Value(id.value());
        row.cur[i] = row.orig[i];
    }
    row.seq = ++appendSeq_;
    const int64_t id = nextTempId_--;
    buffer_.emplace(id, std::move(row));
    ids_.push_back(id);
    if (!indexDirty_)
        index_.emplace(id, int(ids_.size()) - 1);
    notify(CursorEvent::Kind::RowsAdded, int(ids_.size()) - 1);
    return moveTo(int(ids_.size()) - 1);
}

Status Cursor::set(const QString& field, const Value& v) {
    const int i = def_.fieldIndex(field);
    if (i < 0)
        return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(field),
                           alias_};
    return set(i, v);
}

Status Cursor::set(int field, const Value& v) {
    OwnWrites own(*this);
    resolveTransaction();
    if (Status s = refuseWrite(); !s)
        return s;
    if (Status s = ensureList(); !s)
        return s;
    if (field < 0 || field >= fieldCount())
        return EngineError{ErrNotFound, QStringLiteral("Das Feld Nr. %1 ist nicht vorhanden.").arg(field),
                           alias_};
    const int64_t id = recNoAt(pos_);
    if (id == 0 || !visible(pos_))
        return noRow(alias_);
    auto conv = forField(def_.fields[field], v);
    if (!conv)
        return conv.error();
    if (buffering_ == Buffering::None && kind_ != SourceKind::View && !inUniqueTag(field)) {
        // Written at once by row id; nothing else of the row needs to be read.
        QString& sql = sqlCache_[QStringLiteral("set:") + QString::number(field)];
        if (sql.isEmpty())
            sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                      .arg(source(), quoteIdent(def_.fields[field].name));
        auto st = stmt(sql);
        if (!st)
            return st.error();
        (void)(*st)->bind(1, conv.value());
        (void)(*st)->bind(2, Value(id));
        Status s = (*st)->run();
        if (!s)
            return s;
        if (sqlite3_changes(db_.handle()) == 0)
            return conflict(alias_);
        txDirty_ = txDirty_ || db_.inTransaction();
        if (auto c = cache_.find(id); c != cache_.end())
            c->second[field] = conv.value();
        if (affectsList(field))
            stale_ = true;
    } else if (buffering_ == Buffering::None) {
        const std::vector<Value>* vals = rowValues(id);
        if (!vals) {
            (void)fetchAround(pos_);
            vals = rowValues(id);
        }
        if (!vals)
            return noRow(alias_);
        BufferRow row;
        row.orig = *vals;
        row.cur = *vals;
        row.changed.assign(vals->size(), 0);
        row.cur[field] = conv.value();
        row.changed[field] = 1;
        int64_t newId = id;
        if (Status s = writeRow(id, row, true, newId); !s)
            return s;
        txDirty_ = txDirty_ || db_.inTransaction();
        noteCacheFill();
        cache_[id] = std::move(row.cur);
        if (affectsList(field))
            stale_ = true;
    } else {
        BufferRow* b = bufferFor(id, true);
        if (!b)
            return noRow(alias_);
        b->cur[field] = conv.value();
        b->changed[field] = b->cur[field] != b->orig[field];
        if (!b->any())
            buffer_.erase(id);
    }
    notify(CursorEvent::Kind::RowChanged, pos_);
    for (const Link& l : children_)
        if (l.parentField == field)
            (void)l.child->applyLink(value(field));
    return {};
}

Status Cursor::deleteRow() {
    OwnWrites own(*this);
    resolveTransaction();
    if (Status s = refuseWrite(); !s)
        return s;
    if (Status s = ensureList(); !s)
        return s;
    const int64_t id = recNoAt(pos_);
    if (id == 0 || !visible(pos_))
        return noRow(alias_);
    if (buffering_ == Buffering::None) {
        BufferRow row;
        const std::vector<Value>* vals = rowValues(id);
        if (!vals) {
            (void)fetchAround(pos_);
            vals = rowValues(id);
        }
        if (!vals)
            return noRow(alias_);
        row.orig = *vals;
        row.cur = *vals;
        row.changed.assign(vals->size(), 0);
        row.deleted = true;
        int64_t newId = id;
        if (Status s = writeRow(id, row, true, newId); !s)
            return s;
        txDirty_ = txDirty_ || db_.inTransaction();
        gone_.insert(id);
    } else {
        BufferRow* b = bufferFor(id, true);
        if (!b)
            return noRow(alias_);
        b->deleted = true;
    }
    notify(CursorEvent::Kind::RowChanged, pos_);
    return {};
}

// ---- change states ---------------------------------------------------------------------------

int Cursor::fieldState(int fieldNo) const {
    const int64_t id = recNo();
    if (id == 0 || fieldNo < 0 || fieldNo > fieldCount())
        return 0;
    auto it = buffer_.find(id);
    if (it == buffer_.end())
        return FieldState::Unchanged;
    const BufferRow& b = it->second;
    const bool changed = fieldNo == 0 ? b.deleted : b.changed[fieldNo - 1] != 0;
    if (b.appended)
        return changed ? FieldState::AppendedChanged : FieldState::Appended;
    return changed ? FieldState::Changed : FieldState::Unchanged;
}

int Cursor::fieldState(const QString& field) const {
    const int i = def_.fieldIndex(field);
    return i < 0 ? 0 : fieldState(i + 1);
}

QString Cursor::fieldStates() const {
    QString s;
    for (int i = 0; i <= fieldCount(); ++i)
        s += QString::number(fieldState(i));
    return s;
}

bool Cursor::rowChanged() const {
    auto it = buffer_.find(recNo());
    return it != buffer_.end() && it->second.any();
}

bool Cursor::hasChanges() const {
    const_cast<Cursor*>(this)->resolveTransaction();
    return !buffer_.empty();
}

int Cursor::pendingRowCount() const {
    const_cast<Cursor*>(this)->resolveTransaction();
    return int(buffer_.size());
}

std::vector<Cursor::PendingRow> Cursor::pendingRows() const {
    const_cast<Cursor*>(this)->resolveTransaction();
    std::vector<PendingRow> rows;
    for (const auto& [id, row] : buffer_)
        if (row.any())
            rows.push_back({id, row.appended, row.deleted, row.cur});
    return rows;
}

// ---- commit and revert -----------------------------------------------------------------------

Status Cursor::commit(CommitScope scope, bool forced) {
    resolveTransaction();
    if (Status s = ensureList(); !s)
        return s;
    std::vector<int64_t> ids;
    if (scope == CommitScope::CurrentRow) {
        const int64_t id = recNoAt(pos_);
        if (buffer_.count(id))
            ids.push_back(id);
    } else {
        std::vector<std::pair<int64_t, int64_t>> appended;
        for (const auto& [id, row] : buffer_)
            if (row.appended)
                appended.push_back({row.seq, id});
            else
                ids.push_back(id);
        std::sort(appended.begin(), appended.end());
        for (const auto& a : appended)
            ids.push_back(a.second);
    }
    if (ids.empty())
        return {};
    return commitRows(ids, forced);
}

Status Cursor::commitRows(const std::vector<int64_t>& ids, bool forced) {
    OwnWrites own(*this);
    std::vector<int64_t> newIds(ids.size(), 0);
    // Inside a transaction one table row is written all or nothing by itself (one statement, or
    // for a delete the copy into the shadow table that is taken back when the delete fails); a
    // savepoint would only copy the pages it touches once more.
    const bool oneStatement = ids.size() == 1 && kind_ != SourceKind::View && db_.inTransaction();
    if (oneStatement) {
        if (Status s = writeRow(ids.front(), buffer_.at(ids.front()), forced, newIds.front()); !s)
            return s;
    } else {
        // All rows or none: a failing row leaves the store and the whole buffer as they were.
        Transaction tx(db_);
        if (!tx.begun())
            return tx.begun();
        for (size_t i = 0; i < ids.size(); ++i) {
            BufferRow& row = buffer_.at(ids[i]);
            if (Status s = writeRow(ids[i], row, forced, newIds[i]); !s) {
                (void)tx.rollback();
                return s;
            }
        }
        if (Status s = tx.commit(); !s)
            return s;
    }
    // Inside a transaction the rows are final only when it ends; a rollback of the level they
    // were committed at brings them back into the buffer.
    const int64_t level = db_.currentLevel();
    const bool ordered = !orderSql_.isEmpty() || !filter_.isEmpty() || linked_;
    bool reread = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int64_t id = ids[i];
        const int64_t newId = newIds[i];
        auto it = buffer_.find(id);
        BufferRow& row = it->second;
        // The list keeps its entries: an appended row takes its real number where it stands, a
        // deleted one stays listed and passed over; a change to what the order, filter or link
        // looks at re-reads the list.
        if (row.appended && newId != 0) {
            if (const int p = posOf(id); p >= 0) {
                ids_[p] = newId;
                if (!indexDirty_) {
                    index_.erase(id);
                    index_.emplace(newId, p);
                }
            }
            if (posId_ == id)
                posId_ = newId;
            reread = reread || (ordered && !row.deleted);
        } else if (!row.appended && !row.deleted && ordered) {
            for (size_t f = 0; f < row.changed.size() && !reread; ++f)
                reread = row.changed[f] && affectsList(int(f));
        }
        if (row.deleted) {
            gone_.insert(newId != 0 ? newId : id);
            // Its values stay readable while the pointer stands on it.
            if (int(cache_.size()) >= kCursorCacheRows)
                clearCache();
            noteCacheFill();
            cache_[newId != 0 ? newId : id] = row.cur;
        } else {
            cache_.erase(id);
            cache_.erase(newId);
        }
        if (level != 0)
            kept_.push_back({level, newId, std::move(row)});
        buffer_.erase(it);
    }
    if (reread)
        stale_ = true;
    notify(CursorEvent::Kind::Reset);
    return {};
}

void Cursor::revert(CommitScope scope) {
    resolveTransaction();
    std::vector<int64_t> ids;
    if (scope == CommitScope::CurrentRow) {
        if (buffer_.count(recNo()))
            ids.push_back(recNo());
    } else {
        for (const auto& [id, row] : buffer_)
            ids.push_back(id);
    }
    std::unordered_set<int64_t> removed;
    for (int64_t id : ids) {
        if (buffer_.at(id).appended)
            removed.insert(id);
        buffer_.erase(id);
    }
    if (ids.empty())
        return;
    if (!removed.empty()) {
        // Reverted appends leave the list; a pointer that stood on one goes past the last row.
        // Appends stand at the end, so mostly the list only gets shorter.
        size_t tail = 0;
        while (tail < ids_.size() && removed.count(ids_[ids_.size() - 1 - tail]))
            ++tail;
        if (tail == removed.size()) {
            for (size_t k = 0; k < tail; ++k) {
                if (!indexDirty_)
                    index_.erase(ids_.back());
                ids_.pop_back();
            }
        } else {
            std::erase_if(ids_, [&removed](int64_t id) { return removed.count(id) > 0; });
            indexDirty_ = true;
        }
        if (posId_ < 0 && !buffer_.count(posId_)) {
            pos_ = int(ids_.size());
            posId_ = 0;
        } else if (posId_ != 0) {
            pos_ = posOf(posId_);
        } else if (pos_ >= 0) {
            pos_ = int(ids_.size());
        }
    }
    notify(CursorEvent::Kind::Reset);
}

// ---- writing one row -------------------------------------------------------------------------

Status Cursor::writeRow(int64_t id, BufferRow& row, bool forced, int64_t& newId) {
    switch (kind_) {
    case SourceKind::Table:
        return writeTableRow(id, row, forced, newId);
    case SourceKind::View:
        return writeViewRow(id, row, forced, newId);
    case SourceKind::Query:
        return writeTempRow(id, row, newId, false);
    }
    return {};
}

Status Cursor::insertValues(const QString& target, const TableDef& def, const std::vector<Value>& values,
                            bool withAuto, int64_t* id) {
    // Auto-increment columns are left to the store unless a value is given.
    QVarLengthArray<int, 4> skipped;
    for (size_t i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].autoInc && (!withAuto || values[i].isNull()))
            skipped.append(int(i));
    // One prepared statement per target and column set, bound again for every row.
    Statement* st = nullptr;
    for (const InsertStmt& e : insertStmts_)
        if (e.target == target && e.skipped == skipped)
            st = e.st.get();
    if (!st) {
        QStringList cols, marks;
        for (size_t i = 0; i < def.fields.size(); ++i)
            if (!skipped.contains(int(i))) {
                cols << quoteIdent(def.fields[i].name);
                marks << QStringLiteral("?");
            }
        auto prepared =
            db_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(target, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        if (!prepared)
            return prepared.error();
        insertStmts_.push_back({target, skipped, std::make_shared<Statement>(std::move(prepared.value()))});
        st = insertStmts_.back().st.get();
    }
    // The values are bound where they stand, passing over the skipped columns.
    for (size_t i = 0, col = 1, k = 0; i < def.fields.size(); ++i) {
        if (k < size_t(skipped.size()) && skipped[qsizetype(k)] == int(i)) {
            ++k;
            continue;
        }
        if (Status s = st->bind(int(col++), values[i]); !s) {
            st->rewind();
            return s;
        }
    }
    Status s = st->run();
    st->rewind();
    if (!s)
        return s;
    if (id)
        *id = sqlite3_last_insert_rowid(db_.handle());
    return {};
}

// A candidate or primary key that a row marked deleted still holds may not be repeated until the
// pack (the shadow table has no unique indexes, so the rule is checked here).
Status Cursor::checkShadow(const QString& table, const TableDef& def, const std::vector<Value>& values,
                           const std::vector<char>& changed, bool appended) const {
    for (const TagDef& t : def.tags) {
        if (!t.unique())
            continue;
        bool touched = appended;
        for (const TagPart& p : t.parts) {
            const int i = def.fieldIndex(p.field);
            touched = touched || (i >= 0 && changed[i]);
        }
        // A key with a NULL part is NULL and equals no key.
        bool anyNull = false;
        for (const TagPart& p : t.parts) {
            const int i = def.fieldIndex(p.field);
            anyNull = anyNull || (i >= 0 && values[i].isNull());
        }
        if (!touched || anyNull)
            continue;
        // The reserved number of a new row lies above every number the table and its shadow
        // held when it was reserved, so no deleted row has it.
        if (appended && t.parts.size() == 1 && t.parts.front().kind == TagPart::Kind::Field) {
            const int i = def.fieldIndex(t.parts.front().field);
            if (i >= 0 && def.fields[i].autoInc && !changed[i])
                continue;
        }
        QString& sql = sqlCache_[QStringLiteral("shadow:") + table + u':' + t.name];
        if (sql.isEmpty()) {
            const QString shadow = qualified(schema_, shadowTableName(table));
            QStringList cols;
            for (const FieldDef& f : def.fields)
                cols << QStringLiteral("? AS ") + quoteIdent(f.name);
            auto keyS = tagKeySql(def, t, QStringLiteral("s"));
            auto keyV = tagKeySql(def, t, QStringLiteral("v"));
            if (!keyS || !keyV)
                return keyS ? keyV.error() : keyS.error();
            sql = QStringLiteral("SELECT 1 FROM %1 AS s WHERE %2 = (SELECT %3 FROM (SELECT %4) AS v) LIMIT 1")
                      .arg(shadow, keyS.value(), keyV.value(), cols.join(QStringLiteral(", ")));
        }
        auto st = stmt(sql);
        if (!st)
            return st.error();
        if (Status s = (*st)->bindAll(values); !s)
            return s;
        auto r = (*st)->step();
        (*st)->rewind();
        if (!r)
            return r.error();
        if (*r)
            return EngineError{
                ErrUniqueViolated,
                QStringLiteral("Eindeutigkeit von Index %1 ist verletzt.").arg(t.name.toUpper()),
                alias_ + QStringLiteral(" (gelöschter Datensatz)")};
    }
    return {};
}

Status Cursor::checkUnchanged(int64_t id, const BufferRow& row, const QString& from) const {
    Q_UNUSED(from);
    auto stored = readStored(id);
    if (!stored)
        return stored.error();
    for (size_t i = 0; i < row.orig.size(); ++i)
        if (stored.value()[i] != row.orig[i])
            return conflict(alias_);
    return {};
}

Status Cursor::writeTableRow(int64_t id, BufferRow& row, bool forced, int64_t& newId) {
    if (row.appended && row.deleted) {
        // Kept among the deleted rows until the pack, like any deleted row.
        newId = 0;
        return insertValues(shadowSql(), def_, row.cur, true, nullptr);
    }
    if (row.appended) {
        if (Status s = checkShadow(tableName_, def_, row.cur, row.changed, row.appended); !s)
            return s;
        return insertValues(source(), def_, row.cur, true, &newId);
    }
    newId = id;
    // Unforced, the stored row must still hold the values read: sure without a look when nobody
    // else can have written since they were read.
    const bool check = !forced && !storedAsRead(row.read);
    if (row.deleted)
        return deleteStored(id, row, check);
    if (std::none_of(row.changed.begin(), row.changed.end(), [](char c) { return c != 0; }))
        return check ? checkUnchanged(id, row, source()) : Status();
    if (Status s = checkShadow(tableName_, def_, row.cur, row.changed, row.appended); !s)
        return s;
    // Checked, the UPDATE itself compares the stored row with the values read; when it finds
    // none, the row is read back to tell a removed or changed row from one whose stored form
    // differs from what was read (the comparison of values decides, as it does for a delete).
    if (Status s = updateChangedFields(id, row, check); !s)
        return s;
    if (sqlite3_changes(db_.handle()) != 0)
        return {};
    if (!check)
        return conflict(alias_);
    if (Status s = checkUnchanged(id, row, source()); !s)
        return s;
    if (Status s = updateChangedFields(id, row, false); !s)
        return s;
    return sqlite3_changes(db_.handle()) == 0 ? Status(conflict(alias_)) : Status();
}

QString Cursor::matchSql() const {
    QString& sql = sqlCache_[QStringLiteral("match")];
    if (sql.isEmpty())
        for (const FieldDef& f : def_.fields)
            sql += QStringLiteral(" AND ") + quoteIdent(f.name) + QStringLiteral(" IS ?");
    return sql;
}

Status Cursor::bindMatch(Statement& st, int from, const BufferRow& row) const {
    for (size_t i = 0; i < row.orig.size(); ++i)
        if (Status s = st.bind(from + int(i), row.orig[i]); !s)
            return s;
    return {};
}

Status Cursor::deleteStored(int64_t id, const BufferRow& row, bool check) {
    // Outside a transaction the copy into the shadow table and the delete are one write.
    std::optional<Transaction> tx;
    if (!db_.inTransaction()) {
        tx.emplace(db_);
        if (!tx->begun())
            return tx->begun();
    }
    const bool anyChanged =
        std::any_of(row.changed.begin(), row.changed.end(), [](char c) { return c != 0; });
    if (anyChanged) {
        // The row goes into the shadow table with the changes of the buffer.
        if (check)
            if (Status s = checkUnchanged(id, row, source()); !s)
                return s;
        if (Status s = insertValues(shadowSql(), def_, row.cur, true, nullptr); !s)
            return s;
    } else {
        // The stored row is copied as it is; checked, only while it still holds the values read.
        auto copy = [&](bool match) -> Status {
            QString& sql =
                sqlCache_[match ? QStringLiteral("shadow copy match") : QStringLiteral("shadow copy")];
            if (sql.isEmpty())
                sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE rowid = ?")
                          .arg(shadowSql(), columnList(def_), source()) +
                      (match ? matchSql() : QString());
            auto st = stmt(sql);
            if (!st)
                return st.error();
            (void)(*st)->bind(1, Value(id));
            if (match)
                if (Status s = bindMatch(**st, 2, row); !s)
                    return s;
            return (*st)->run();
        };
        if (Status s = copy(check); !s)
            return s;
        if (sqlite3_changes(db_.handle()) == 0) {
            if (!check)
                return conflict(alias_);
            if (Status s = checkUnchanged(id, row, source()); !s)
                return s;
            if (Status s = copy(false); !s)
                return s;
            if (sqlite3_changes(db_.handle()) == 0)
                return conflict(alias_);
        }
    }
    const int64_t shadowRow = sqlite3_last_insert_rowid(db_.handle());
    QString& sql = sqlCache_[QStringLiteral("delete")];
    if (sql.isEmpty())
        sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(source());
    auto st = stmt(sql);
    Status s = st ? Status() : Status(st.error());
    if (s) {
        (void)(*st)->bind(1, Value(id));
        s = (*st)->run();
        if (s && sqlite3_changes(db_.handle()) == 0)
            s = conflict(alias_);
    }
    if (!s) {
        // The copy goes again, so that the row is not both stored and marked deleted.
        QString& undo = sqlCache_[QStringLiteral("shadow undo")];
        if (undo.isEmpty())
            undo = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(shadowSql());
        if (auto u = stmt(undo)) {
            (void)(*u)->bind(1, Value(shadowRow));
            (void)(*u)->run();
        }
        return s;
    }
    return tx ? tx->commit() : Status();
}

Status Cursor::updateChangedFields(int64_t id, const BufferRow& row, bool match) {
    // One prepared statement per set of changed fields, found again by that set.
    QVarLengthArray<size_t, 8> fields;
    for (size_t i = 0; i < def_.fields.size(); ++i)
        if (row.changed[i])
            fields.append(i);
    if (fields.empty())
        return {};
    auto sameSet = [&](const UpdateStmt& e) {
        if (e.match != match || e.changed.size() != row.changed.size())
            return false;
        for (size_t i = 0; i < e.changed.size(); ++i)
            if ((e.changed[i] != 0) != (row.changed[i] != 0))
                return false;
        return true;
    };
    auto found = std::find_if(updateStmts_.begin(), updateStmts_.end(), sameSet);
    if (found == updateStmts_.end()) {
        QStringList sets;
        for (size_t i : fields)
            sets << quoteIdent(def_.fields[i].name) + QStringLiteral(" = ?");
        auto prepared = db_.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                        .arg(source(), sets.join(QStringLiteral(", "))) +
                                    (match ? matchSql() : QString()));
        if (!prepared)
            return prepared.error();
        UpdateStmt e;
        for (char c : row.changed)
            e.changed.push_back(c != 0 ? 1 : 0);
        e.match = match;
        e.st = std::make_shared<Statement>(std::move(prepared.value()));
        found = updateStmts_.insert(updateStmts_.end(), std::move(e));
    }
    Statement& st = *found->st;
    st.rewind();
    int n = 0;
    for (size_t i : fields)
        if (Status s = st.bind(++n, row.cur[i]); !s)
            return s;
    if (Status s = st.bind(++n, Value(id)); !s)
        return s;
    if (match)
        if (Status s = bindMatch(st, n + 1, row); !s)
            return s;
    Status s = st.run();
    st.rewind();
    return s;
}

Status Cursor::writeTempRow(int64_t id, BufferRow& row, int64_t& newId, bool keepId) {
    Q_UNUSED(keepId);
    if (row.appended && row.deleted) {
        newId = 0;
        return {};
    }
    if (row.appended)
        return insertValues(source(), def_, row.cur, false, &newId);
    newId = id;
    if (row.deleted) {
        QString& sql = sqlCache_[QStringLiteral("delete")];
        if (sql.isEmpty())
            sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(source());
        auto st = stmt(sql);
        if (!st)
            return st.error();
        (void)(*st)->bind(1, Value(id));
        return (*st)->run();
    }
    return updateChangedFields(id, row, false);
}

// ---- transactions around commits -------------------------------------------------------------

void Cursor::levelEnded(int64_t level, int64_t parent, bool committed) {
    // Rows are kept in the order of their commits, and levels nest: the rows of the level that
    // ends are the last ones.
    auto first = kept_.end();
    while (first != kept_.begin() && std::prev(first)->level == level)
        --first;
    if (committed && parent == 0) {
        // Final: nothing to hand back any more.
        kept_.erase(first, kept_.end());
        txDirty_ = false;
        return;
    }
    if (committed) {
        for (auto k = first; k != kept_.end(); ++k)
            k->level = parent;
        return;
    }
    std::vector<Kept> back(std::make_move_iterator(first), std::make_move_iterator(kept_.end()));
    kept_.erase(first, kept_.end());
    if (txDirty_ || !back.empty()) {
        // Unbuffered writes of the level may be gone with it: rows and list are read again.
        if (parent == 0)
            txDirty_ = false;
        handBack(std::move(back));
    }
}

void Cursor::resolveTransaction() {
    // A transaction that ended without its level ending (the store rolled it back by itself)
    // took every row committed inside it along.
    if ((kept_.empty() && !txDirty_) || db_.inTransaction())
        return;
    txDirty_ = false;
    handBack(std::move(kept_));
    kept_.clear();
}

void Cursor::handBack(std::vector<Kept> rows) {
    // The latest commit first: an earlier commit of the same row then supplies the older
    // original values, and an append supplies the row itself.
    for (auto k = rows.rbegin(); k != rows.rend(); ++k) {
        BufferRow row = std::move(k->row);
        auto later = k->newId != 0 ? buffer_.find(k->newId) : buffer_.end();
        if (row.appended) {
            // Not stored any more: a buffered append again, with its number and place among the
            // appends; changes committed after it are part of it.
            if (later != buffer_.end()) {
                row.cur = later->second.cur;
                row.deleted = row.deleted || later->second.deleted;
                buffer_.erase(later);
            }
            for (size_t i = 0; i < row.orig.size(); ++i)
                row.changed[i] = row.cur[i] != row.orig[i];
            const int64_t id = nextTempId_--;
            if (posId_ == k->newId && k->newId != 0)
                posId_ = id;
            buffer_.emplace(id, std::move(row));
            continue;
        }
        if (later != buffer_.end()) {
            later->second.orig = row.orig; // changed again after the commit: compare with the older state
            for (size_t i = 0; i < row.orig.size(); ++i)
                later->second.changed[i] = later->second.cur[i] != later->second.orig[i];
            later->second.deleted = later->second.deleted || row.deleted;
        } else {
            for (size_t i = 0; i < row.orig.size(); ++i)
                row.changed[i] = row.cur[i] != row.orig[i];
            buffer_.emplace(k->newId, std::move(row));
        }
    }
    clearCache();
    gone_.clear();
    stale_ = true;
    notify(CursorEvent::Kind::Reset);
}

// ---- numbering over deleted rows -------------------------------------------------------------

Result<Value> Cursor::maxIncludingDeleted(const QString& field, const Filter& condition) const {
    const int f = def_.fieldIndex(field);
    if (f < 0)
        return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(field),
                           alias_};
    for (const QString& c : condition.fields())
        if (!def_.field(c))
            return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(c),
                               alias_};
    const QString col = quoteIdent(def_.fields[f].name);
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.sql();
    QString sql = QStringLiteral("SELECT max(%1) FROM (SELECT %1 FROM %2%3").arg(col, source(), where);
    std::vector<Value> params = condition.params();
    if (kind_ == SourceKind::Table) {
        sql += QStringLiteral(" UNION ALL SELECT %1 FROM %2%3")
                   .arg(col, qualified(schema_, shadowTableName(tableName_)), where);
        params.insert(params.end(), condition.params().begin(), condition.params().end());
    }
    sql += u')';
    auto st = db_.prepare(sql);
    if (!st)
        return st.error();
    if (Status s = st->bindAll(params); !s)
        return s.error();
    auto r = st->step();
    if (!r)
        return r.error();
    Value best = *r ? readField(def_.fields[f], st->handle(), 0) : Value();
    for (const auto& [id, row] : buffer_) {
        if (!condition.isEmpty()) {
            auto m = matchesValues(db_, def_, condition.sql(), condition.params(), row.cur);
            if (!m)
                return m.error();
            if (!*m)
                continue;
        }
        if (compareValues(row.cur[f], best) > 0)
            best = row.cur[f];
    }
    return best;
}

Result<int64_t> Cursor::countIncludingDeleted(const Filter& condition) const {
    for (const QString& c : condition.fields())
        if (!def_.field(c))
            return EngineError{ErrNotFound, QStringLiteral("Das Feld %1 ist nicht vorhanden.").arg(c),
                               alias_};
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.sql();
    int64_t n = 0;
    QStringList sources{source()};
    if (kind_ == SourceKind::Table)
        sources << qualified(schema_, shadowTableName(tableName_));
    for (const QString& src : sources) {
        auto v =
            db_.queryValue(QStringLiteral("SELECT count(*) FROM %1%2").arg(src, where), condition.params());
        if (!v)
            return v.error();
        n += v->toInt();
    }
    for (const auto& [id, row] : buffer_) {
        if (!row.appended)
            continue;
        if (!condition.isEmpty()) {
            auto m = matchesValues(db_, def_, condition.sql(), condition.params(), row.cur);
            if (!m)
                return m.error();
            if (!*m)
                continue;
        }
        ++n;
    }
    return n;
}

} // namespace engine
