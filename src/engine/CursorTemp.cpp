// Cursor: views and queries run into temporary tables, and the write-back of view rows to their
// base table by key and the old values of the changed fields.
#include "engine/Cursor.h"

#include "engine/CursorSql.h"
#include "engine/Database.h"
#include "engine/ResultLayout.h"
#include "engine/TagSql.h"

#include <atomic>
#include <sqlite3.h>

namespace engine {

namespace {

// Shared by all cursors of the process; atomic, so two threads cannot draw the same number. The
// first temporary table is _cur1.
std::atomic<int> tempCounter{0};

// Reported when an UPDATE or DELETE on the base table hits no row.
EngineError conflict(const QString& alias) {
    return {ErrUpdateConflict,
            QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer geändert."), alias};
}

} // namespace

// The steps build on each other: the view definition supplies the SELECT, inferLayout creates the
// temporary table from it, fillTemp loads the rows, and goTop positions on them. An error at any
// step returns early and the unique_ptr discards the half-built cursor.
Result<std::unique_ptr<Cursor>> Cursor::openView(Database& db, const QString& schema, const QString& view,
                                                 const QString& alias, const ViewParams& params, bool noData,
                                                 Buffering buffering) {
    std::unique_ptr<Cursor> c(new Cursor(db, SourceKind::View));
    auto vd = db.viewDef(schema, view);
    if (!vd)
        return vd.error();
    c->view_ = vd.value();
    c->schema_ = schema;
    c->tableName_ = vd->name;
    c->alias_ = alias.isEmpty() ? vd->name : alias;
    c->buffering_ = buffering;
    // Parameter names are stored in lower case, as bindViewParams looks them up, so "Von" and
    // "von" are the same parameter and the later value wins.
    for (const auto& [name, v] : params)
        c->viewParams_[name.toLower()] = v;
    if (vd->updatable) {
        auto base = db.tableDef(schema, vd->updateTable);
        if (!base)
            return base.error();
        c->base_ = std::move(base.value());
        // writeViewRow finds the base row by the key fields alone, so an updatable view without
        // them is refused at opening and not at the first save.
        if (vd->keyFields.empty())
            return EngineError{
                ErrGeneric, QStringLiteral("Die Ansicht %1 hat kein Schlüsselfeld.").arg(vd->name), {}};
    }
    // Only the columns matter here, so the SELECT is built with a condition that is never true and
    // its parameters need no values yet.
    if (Status s = c->inferLayout(c->viewSelect(true), {}); !s)
        return s.error();
    if (Status s = c->fillTemp(noData); !s)
        return s.error();
    c->open_ = true;
    if (Status s = c->goTop(); !s)
        return s.error();
    return c;
}

// Works like openView, but there is no base table: the SELECT and its values are kept in the
// cursor so that requery can run them again.
Result<std::unique_ptr<Cursor>> Cursor::openQuery(Database& db, const Query& q, const QString& alias,
                                                  Buffering buffering) {
    std::unique_ptr<Cursor> c(new Cursor(db, SourceKind::Query));
    c->schema_ = QStringLiteral("temp");
    c->alias_ = alias;
    c->buffering_ = buffering;
    c->readOnly_ = !q.readWrite;
    c->querySql_ = q.sql;
    c->queryParams_ = q.params;
    c->queryNamed_ = q.named;
    if (Status s = c->inferLayout(q.sql, q.fields); !s)
        return s.error();
    if (Status s = c->fillTemp(false); !s)
        return s.error();
    c->open_ = true;
    if (Status s = c->goTop(); !s)
        return s.error();
    return c;
}

// Each parameter condition is wrapped in parentheses, so an OR inside one cannot spill over into
// the next: (a = :x OR b = :x) AND (c = :y). With noData the extra condition 0 rejects every row
// while the columns stay the same.
QString Cursor::viewSelect(bool noData) const {
    QString sql = QStringLiteral("SELECT * FROM ") + qualified(schema_, view_->name);
    QStringList conds;
    for (const ViewParam& p : view_->params)
        conds << u'(' + p.condition + u')';
    if (noData)
        conds << QStringLiteral("0");
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    if (!view_->orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + view_->orderBy;
    return sql;
}

// Goes by the parameters the view declares. A declared one without a value is an error, while a
// value stored under an undeclared name is ignored.
Status Cursor::bindViewParams(Statement& st) const {
    for (const ViewParam& p : view_->params) {
        auto it = viewParams_.find(p.name.toLower());
        if (it == viewParams_.end())
            return EngineError{
                ErrMissingParam,
                QStringLiteral("Der Parameter %1 der Ansicht %2 hat keinen Wert.").arg(p.name, view_->name),
                {}};
        if (Status s = st.bind(u':' + p.name, it->second); !s)
            return s;
    }
    return {};
}

// The result columns keep the layout of the field they come from (through views and joins); the
// layout of expressions comes from Query::fields or, failing that, from the stored values.
Status Cursor::inferLayout(const QString& selectSql, const std::vector<FieldDef>& fields) {
    auto st = db_.prepare(selectSql);
    if (!st)
        return st.error();
    def_ = TableDef{};
    listSql_ = {};
    std::vector<int> unknown;
    const std::vector<ResultColumn> columns = resultLayout(db_, st->handle(), fields);
    for (size_t i = 0; i < columns.size(); ++i) {
        FieldDef f = columns[i].field;
        // The temporary table holds copies, so numbers are not generated again, and any column may
        // be NULL, for example from an outer join.
        f.autoInc = false;
        f.nullable = true;
        def_.fields.push_back(f);
        if (columns[i].untyped)
            unknown.push_back(int(i));
    }
    // The name is drawn once and then belongs to the cursor; source(), index names and later fills
    // depend on it staying the same.
    if (tempName_.isEmpty())
        tempName_ = QStringLiteral("_cur%1").arg(++tempCounter);
    def_.name = tempName_;
    QStringList cols;
    for (size_t i = 0; i < def_.fields.size(); ++i) {
        // A column of unknown type is declared without one. SQLite then applies no conversion to
        // it, so typeof in fillTemp sees the type the expression really produced.
        const bool typeless = std::find(unknown.begin(), unknown.end(), int(i)) != unknown.end();
        cols << quoteIdent(def_.fields[i].name) + (typeless ? QString() : u' ' + storageType(def_.fields[i]));
    }
    if (Status s =
            db_.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(quoteIdent(tempName_), cols.join(", ")));
        !s)
        return s;
    // Columns of expressions: typed by what the first stored value is, after the first fill.
    unknownCols_ = unknown;
    return {};
}

// Empties the temporary table and loads it again with the current parameters; the table itself and
// its indexes stay.
Status Cursor::fillTemp(bool noData) {
    if (Status s = db_.exec(QStringLiteral("DELETE FROM ") + source()); !s)
        return s;
    // Leaving before the parameters are bound lets a view be opened with noData while its values
    // are still missing. They can follow through setParameter, and requery then loads the rows.
    if (noData)
        return {};
    const QString select = kind_ == SourceKind::View ? viewSelect(false) : querySql_;
    // The SELECT is appended after arg() has run, so a percent sign in it, as in LIKE '%1', is not
    // taken for a place marker.
    auto st = db_.prepare(QStringLiteral("INSERT INTO %1 (%2) ").arg(source(), columnList(def_)) + select);
    if (!st)
        return st.error();
    if (kind_ == SourceKind::View) {
        if (Status s = bindViewParams(*st); !s)
            return s;
    } else {
        if (Status s = st->bindAll(queryParams_); !s)
            return s;
        // Names are accepted with or without the colon: "id" and ":id" both bind :id.
        for (const auto& [name, v] : queryNamed_)
            if (Status s = st->bind(name.startsWith(u':') ? name : u':' + name, v); !s)
                return s;
    }
    if (Status s = st->run(); !s)
        return s;
    std::vector<int> still;
    // The first value that is not NULL decides: integer gives an integer field, real a numeric one
    // of 20 digits with 6 decimals, and text keeps the layout from inferLayout. A column with no
    // such value, as in an empty result, stays on the list and is tried again at the next fill.
    for (int i : unknownCols_) {
        auto t = db_.queryValue(QStringLiteral("SELECT typeof(%1) FROM %2 WHERE %1 IS NOT NULL LIMIT 1")
                                    .arg(quoteIdent(def_.fields[i].name), source()));
        const QString type = t ? t->toText() : QString();
        const QString name = def_.fields[i].name;
        if (type == QStringLiteral("integer"))
            def_.fields[i] = I(name);
        else if (type == QStringLiteral("real"))
            def_.fields[i] = N(name, 20, 6);
        else if (type != QStringLiteral("text"))
            still.push_back(i);
    }
    unknownCols_ = still;
    return {};
}

// Only stores the value; the rows change at the next requery.
Status Cursor::setParameter(const QString& name, const Value& v) {
    if (kind_ != SourceKind::View)
        return EngineError{ErrGeneric, QStringLiteral("%1 ist keine Ansicht.").arg(alias_), {}};
    viewParams_[name.toLower()] = v;
    return {};
}

// Runs the view or query again and starts from the top. Pending changes are refused before
// fillTemp, because that deletes the rows they belong to. A table cursor has no temporary copy and
// only rereads.
Status Cursor::requery() {
    resolveTransaction();
    if (hasChanges())
        return EngineError{ErrNotBuffered,
                           QStringLiteral("Die Tabelle %1 enthält ungespeicherte Änderungen.").arg(alias_),
                           {}};
    if (kind_ != SourceKind::Table)
        if (Status s = fillTemp(false); !s)
            return s;
    rereadRows();
    gone_.clear();
    pos_ = -1;
    posId_ = 0;
    notify(CursorEvent::Kind::Reset);
    return goTop();
}

// Unlike requery, this does not run the SELECT of a view or query again and does not reset the
// position, so it is allowed with pending changes.
Status Cursor::refresh() {
    resolveTransaction();
    rereadRows();
    Status s = ensureList();
    notify(CursorEvent::Kind::Reset);
    return s;
}

Status Cursor::addTag(const TagDef& tag) {
    // A table's keys come from its structure; a table cursor only takes an order of its own, which
    // stores nothing.
    if (kind_ == SourceKind::Table && tag.unique())
        return EngineError{
            ErrGeneric,
            QStringLiteral("Die Indizes der Tabelle %1 kommen aus ihrer Struktur.").arg(alias_),
            {}};
    if (def_.tag(tag.name))
        return EngineError{
            ErrGeneric, QStringLiteral("Der Index %1 ist bereits vorhanden.").arg(tag.name), {}};
    // The key expression is built first, so a tag that cannot be expressed in SQL is refused
    // before anything is created or recorded.
    auto key = tagKeySql(def_, tag);
    if (!key)
        return key.error();
    // Only a cursor with a temporary table gets a real index, for example _cur3__name for the tag
    // NAME on _cur3. The tag enters def_ after the index exists, so a failed CREATE INDEX leaves
    // the definition as it was.
    if (kind_ != SourceKind::Table) {
        const QString index =
            QStringLiteral("temp.") + quoteIdent(tempName_ + QStringLiteral("__") + tag.name.toLower());
        if (Status s = db_.exec(
                QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, quoteIdent(tempName_), key.value()));
            !s)
            return s;
    }
    def_.tags.push_back(tag);
    def_.tags.back().name = tag.name.toLower();
    return {};
}

// ---- write-back of view rows -----------------------------------------------------------------

Status Cursor::writeViewRow(int64_t id, BufferRow& row, bool forced, int64_t& newId) {
    // Writes one buffered row to the base table first and to the temporary table last, so a
    // conflict or a failed check returns before the cursor's own copy is touched. A view that is
    // not updatable writes only the temporary copy.
    if (!view_->updatable)
        return writeTempRow(id, row, newId, false);
    auto isKey = [this](const QString& n) {
        return std::any_of(view_->keyFields.begin(), view_->keyFields.end(),
                           [&](const QString& k) { return k.compare(n, Qt::CaseInsensitive) == 0; });
    };
    auto isUpd = [this](const QString& n) {
        if (view_->updatableFields.empty())
            return true;
        return std::any_of(view_->updatableFields.begin(), view_->updatableFields.end(),
                           [&](const QString& k) { return k.compare(n, Qt::CaseInsensitive) == 0; });
    };
    const QString base = qualified(schema_, base_.name);
    const QString shadow = qualified(schema_, shadowTableName(base_.name));
    // A row added and deleted again before saving was never in the base table, so there is nothing
    // to write.
    if (row.appended && row.deleted) {
        newId = 0;
        return {};
    }
    // The row of the base table: found by the key fields as they were read.
    QStringList keyConds;
    // The values come from orig, so the row is found even when the user has edited a key field. IS
    // instead of = lets a NULL key match as well.
    std::vector<Value> keyParams;
    for (const QString& k : view_->keyFields) {
        const int i = def_.fieldIndex(k);
        const FieldDef* bf = base_.field(k);
        if (i < 0 || !bf)
            return EngineError{ErrNotFound, QStringLiteral("Das Schlüsselfeld %1 fehlt.").arg(k),
                               view_->name};
        keyConds << quoteIdent(bf->name) + QStringLiteral(" IS ?");
        keyParams.push_back(row.orig[i]);
    }
    // A new base row starts from the initial value of each base field, and the view's columns are
    // laid over it. Key fields are taken even when they are not listed as updatable; columns the
    // base table lacks are skipped.
    if (row.appended) {
        std::vector<Value> vals;
        for (const FieldDef& f : base_.fields)
            vals.push_back(Value::initial(f));
        // A new row counts as changed in all its fields for checkShadow.
        std::vector<char> all(base_.fields.size(), 1);
        for (size_t i = 0; i < def_.fields.size(); ++i) {
            const int b = base_.fieldIndex(def_.fields[i].name);
            if (b < 0 || !(isUpd(def_.fields[i].name) || isKey(def_.fields[i].name)))
                continue;
            auto v = forField(base_.fields[b], row.cur[i]);
            if (!v)
                return v.error();
            vals[b] = v.value();
        }
        if (Status s = checkShadow(base_.name, base_, vals, all, true); !s)
            return s;
        if (Status s = insertValues(base, base_, vals, true, nullptr); !s)
            return s;
        return writeTempRow(id, row, newId, false);
    }
    if (row.deleted) {
        // The copy into the shadow table must come before the DELETE, since it reads the row from
        // the base table.
        const QString where = keyConds.join(QStringLiteral(" AND "));
        if (Status s = db_.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4")
                                    .arg(shadow, columnList(base_), base, where),
                                keyParams);
            !s)
            return s;
        if (Status s = db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(base, where), keyParams); !s)
            return s;
        // No deleted row means the key no longer exists there. The count belongs to the latest
        // change on the connection, so it is read directly after the DELETE.
        if (sqlite3_changes(db_.handle()) == 0)
            return conflict(alias_);
        return writeTempRow(id, row, newId, false);
    }
    QStringList sets;
    std::vector<Value> params;
    QStringList olds;
    std::vector<Value> oldParams;
    std::vector<char> changedBase(base_.fields.size(), 0);
    std::vector<std::pair<int, Value>> newBase;
    // Collects the SET list, the old values to compare and the new values by base field index,
    // each only for fields that were changed, are updatable and exist in the base table.
    for (size_t i = 0; i < def_.fields.size(); ++i) {
        if (!row.changed[i] || !isUpd(def_.fields[i].name))
            continue;
        const int b = base_.fieldIndex(def_.fields[i].name);
        if (b < 0)
            continue;
        auto v = forField(base_.fields[b], row.cur[i]);
        if (!v)
            return v.error();
        sets << quoteIdent(base_.fields[b].name) + QStringLiteral(" = ?");
        params.push_back(v.value());
        changedBase[b] = 1;
        newBase.push_back({b, v.value()});
        // A row that someone changed in one of these fields meanwhile is not overwritten.
        olds << quoteIdent(base_.fields[b].name) + QStringLiteral(" IS ?");
        oldParams.push_back(row.orig[i]);
    }
    if (!sets.isEmpty()) {
        QStringList conds = keyConds;
        // The values follow the placeholders: SET, key, old values. Changing name from A to B in
        // the row with id 7 binds B, 7, A to SET name = ? WHERE id IS ? AND name IS ?. With forced
        // the old value is left out, so B overwrites whatever name holds now.
        params.insert(params.end(), keyParams.begin(), keyParams.end());
        if (!forced) {
            conds += olds;
            params.insert(params.end(), oldParams.begin(), oldParams.end());
        }
        bool uniqueTouched = false;
        for (const TagDef& t : base_.tags)
            for (const TagPart& p : t.parts)
                uniqueTouched = uniqueTouched || (t.unique() && changedBase[base_.fieldIndex(p.field)]);
        // A unique key may include fields the view does not show, so the whole base row is read
        // and the new values are laid over it before checkShadow. Changes outside unique tags skip
        // this extra query.
        if (uniqueTouched) {
            auto rows = db_.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                      .arg(columnList(base_), base, keyConds.join(QStringLiteral(" AND "))),
                                  keyParams);
            if (!rows)
                return rows.error();
            // If the row is gone there is nothing to check; the UPDATE below then hits no row and
            // reports the conflict.
            if (!rows->empty()) {
                std::vector<Value> vals = rows->front();
                for (const auto& [b, v] : newBase)
                    vals[b] = v;
                if (Status s = checkShadow(base_.name, base_, vals, changedBase, false); !s)
                    return s;
            }
        }
        if (Status s =
                db_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(base, sets.join(QStringLiteral(", ")), conds.join(QStringLiteral(" AND "))),
                         params);
            !s)
            return s;
        // SQLite counts a matched row even when the new value equals the old one, so 0 means the
        // key is gone or, unless forced, that a compared field differs.
        if (sqlite3_changes(db_.handle()) == 0)
            return conflict(alias_);
    }
    // Reached also when no base field was to be set, for example after editing only a computed
    // column; then just the temporary row is written.
    return writeTempRow(id, row, newId, false);
}

} // namespace engine
