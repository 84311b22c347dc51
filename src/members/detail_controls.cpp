/*
 * Builds the rows of a member dialog and supplies data for them. DetailBody adds captioned
 * controls to one form layout, fillList loads a drop-down from entries such as those of
 * memberClubs, and memberAnd makes the filter that narrows a table to the current row. memberClubs
 * reads through queryRows, where a failed query looks the same as an empty result.
 */
#include "members/detail_controls.h"

#include "members/pick_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace members {

// Passing body to the layout installs it there, so body must not have a layout yet. The widget
// then owns the layout and the controls added later.
DetailBody::DetailBody(QWidget* body) : body_(body), layout_(new QFormLayout(body)) {}

QLineEdit* DetailBody::text(const QString& caption, const QString& name, bool readOnly) {
    auto* box = new QLineEdit(body_);
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    layout_->addRow(caption, box);
    return box;
}

QCheckBox* DetailBody::check(const QString& caption, const QString& name) {
    auto* box = new QCheckBox(caption, body_);
    box->setObjectName(name);
    layout_->addRow(QString(), box);
    return box;
}

QComboBox* DetailBody::list(const QString& caption, const QString& name) {
    auto* box = new QComboBox(body_);
    box->setObjectName(name);
    box->setEditable(false);
    layout_->addRow(caption, box);
    return box;
}

void fillList(QComboBox* box, const ListEntries& entries) {
    bool codes = false;
    for (const ListEntry& e : entries)
        codes = codes || !e.code.isEmpty();
    // The box is made the parent because setModel takes no ownership.
    auto* model = new QStandardItemModel(int(entries.size()), codes ? 2 : 1, box);
    for (int i = 0; i < int(entries.size()); ++i) {
        auto* item = new QStandardItem(entries[size_t(i)].text);
        item->setData(entries[size_t(i)].stored, Qt::UserRole);
        model->setItem(i, 0, item);
        if (codes)
            model->setItem(i, 1, new QStandardItem(entries[size_t(i)].code));
    }
    box->setModel(model);
    box->setModelColumn(0);
    if (codes) {
        auto* view = new QTableView(box);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setShowGrid(false);
        box->setView(view);
        // Sizing needs the model, which the view receives in setView.
        view->resizeColumnsToContents();
    }
    // setModel selects the first entry; -1 takes that back, so nothing looks chosen before a value
    // is set.
    box->setCurrentIndex(-1);
}

std::vector<engine::Row> queryRows(engine::Database& db, const QString& sql,
                                   const std::vector<engine::Value>& params) {
    auto r = db.query(sql, params);
    return r.ok() ? *r : std::vector<engine::Row>{};
}

ListEntries memberClubs(engine::Database& db, const QString& mkqnr) {
    ListEntries out;
    // The IN subquery lists a club once even when the member has two memberships in it.
    for (const engine::Row& r :
         queryRows(db,
                   QStringLiteral("SELECT l.venr, l.kurzbez1, l.kurzbez2 FROM area.lvve l WHERE l.venr IN "
                                  "(SELECT v.venr FROM area.mitglve v WHERE v.mkqnr = ?) ORDER BY l.venr"),
                   {engine::Value(mkqnr.trimmed())}))
        out.push_back({clubLine(r[0], r[1], r[2]), r[0].toText().trimmed(), r[0].toVariant()});
    return out;
}

engine::Filter memberAnd(const engine::Cursor* c, const QString& mkqnr, const QString& keyField) {
    const engine::Filter member = engine::Filter::equals(QStringLiteral("mkqnr"), mkqnr.trimmed());
    if (!c || c->eof() || c->bof())
        return member;
    // A text key is trimmed so that padding does not defeat the comparison; other types are
    // compared as they are.
    const engine::Value key = c->value(keyField);
    return member &&
           engine::Filter::equals(keyField, key.isText() ? engine::Value(key.toText().trimmed()) : key);
}

} // namespace members
