/*
 * Runs one reference table in a window with its own data session. `create` opens the tables and
 * applies the box's filter before it builds the controls, since the grid model needs an open
 * cursor. From then on the cursor of the main table is the shared state: buttons, header clicks
 * and grid selection move it, and `refresh` makes the grid follow. Steps that could lose pending
 * changes ask first, and the edit form opened from here is deleted before the session goes.
 */
#include "reference/ref_list_form.h"

#include "app/app.h"
#include "app/constants.h"
#include "app/mainwindow.h"
#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "reference/key_guard.h"
#include "reference/tbl_forms.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace reference {

using engine::Value;

// A failed opening or filter deletes the half-made form, and the destructor takes it off the box's
// list again. The caller gets either a complete form or nullptr.
RefListForm* RefListForm::create(const RefTableDef& def, QWidget* caller) {
    auto* form = new RefListForm(def, caller, app::oApp().db());
    if (!form->openTables() || (def.boxFilter && !form->applyBoxFilter(caller))) {
        delete form;
        return nullptr;
    }
    form->build();
    return form;
}

RefListForm::RefListForm(const RefTableDef& def, QWidget* caller, engine::Database& db)
    : forms::FormMitNavigation(def.listForm, db), def_(def) {
    _oformcalled = caller;
    // The main table comes first, then the further tables the question covers.
    // `standOnPendingRows` and `settleForBox` walk this list in that order.
    _acheckAlias = QStringList{def.table} + def.closeAlsoAsks;
    setWindowTitle(def.listCaption);
    // Only a form opened from the box stands beside it and is entered in the box's list.
    if (caller && oTblForms())
        oTblForms()->add(def.listForm, this);
}

RefListForm::~RefListForm() {
    forgetEverywhere();
    // The edit form works in this form's session, so it must go before the base class is
    // destroyed. The guarded pointer is null if the edit form was already deleted.
    if (editForm_)
        delete editForm_.data();
}

void RefListForm::forgetEverywhere() {
    if (oTblForms())
        oTblForms()->remove(def_.listForm, this);
}

bool RefListForm::openTables() {
    for (const OpenedTable& t : def_.opens) {
        // The table name is also passed as the alias, which is why `mainCursor` and the alias list
        // can look cursors up by table name. A table that cannot be opened ends the opening; a
        // failed order or move to the first row does not.
        auto c = dataSession().openTable(engine::kAreaSchema, t.table, t.table, t.buffering);
        if (!c.ok()) {
            ui::showErrorBox(c.error(), def_.listForm);
            return false;
        }
        if (!t.order.isEmpty())
            (void)(*c)->setOrder(t.order);
        (void)(*c)->goTop();
    }
    return dataSession().select(def_.table).ok();
}

bool RefListForm::applyBoxFilter(QWidget* box) {
    engine::Cursor* c = mainCursor();
    if (!def_.boxFilter || !c)
        return true;
    _oformcalled = box;
    // The hook reads the choice from the box and may set `cfilter`, so it runs before the filter
    // is put on the cursor. If the filter is refused, the cursor is not moved and the list is not
    // refreshed.
    const engine::Filter filter = def_.boxFilter(*this, box);
    if (engine::Status s = c->setFilter(filter); !s) {
        ui::showErrorBox(s.error(), def_.listForm);
        return false;
    }
    (void)c->goTop();
    refresh();
    return true;
}

engine::Cursor* RefListForm::mainCursor() const {
    return const_cast<RefListForm*>(this)->dataSession().cursor(def_.table);
}

bool RefListForm::mayCommit(engine::Cursor& c) {
    // The key rule concerns the main table only; rows of the other tables in the session are let
    // through.
    return &c != mainCursor() || keyWriteAllowed(def_, c);
}

namespace {

// The question looks at the current row: a table with changes stands on a row that holds them.
void standOnChangedRow(engine::Cursor& c) {
    // A cursor already on a changed row stays there, so the user's current row is asked about
    // before others.
    if (!c.hasChanges() || c.rowChanged())
        return;
    for (int p = 0; p < c.size(); ++p)
        if (c.goToPosition(p).ok() && c.rowChanged())
            return;
}

} // namespace

void RefListForm::standOnPendingRows() {
    for (const QString& alias : _acheckAlias)
        if (engine::Cursor* c = dataSession().cursor(alias))
            standOnChangedRow(*c);
    // The search may have moved a cursor, and the grid must show the row the question is about.
    refresh();
}

void RefListForm::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("tblnav1"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(2, 2, 2, 2);
    const struct {
        const char* name;
        const char* picture;
        const char* caption;
        const char* tip;
    } buttons[] = {{"cmdTop", "first.bmp", "", "Zum ersten Datensatz..."},
                   {"cmdPrev", "previous.bmp", "", "Zum vorherigen Datensatz..."},
                   {"cmdNext", "next.bmp", "", "Zum nächsten Datensatz..."},
                   {"cmdBot", "last.bmp", "", "ZUm letzten Datensatz..."},
                   {"cmdClose", "close.bmp", "Schließen", "Formular schließen..."},
                   {"cmdEdit", "", "Bearbeiten", ""}};
    int number = 0;
    for (const auto& b : buttons) {
        // The number is copied for each button; the position in the list above therefore decides
        // which case of `buttonClicked` runs, 1 for `cmdTop` up to 6 for `cmdEdit`.
        const int n = ++number;
        auto* button = new QPushButton(QString::fromUtf8(b.caption), bar_);
        button->setObjectName(QLatin1String(b.name));
        if (*b.picture)
            button->setIcon(forms::barPicture(QLatin1String(b.picture)));
        button->setToolTip(QString::fromUtf8(b.tip));
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, n] { buttonClicked(n); });
    }
    row->addStretch(1);
    layout->addWidget(bar_);

    grid_ = new RefGrid(this);
    model_ = new RefGridModel(*mainCursor(), def_.columns, this);
    // One editable column is enough to open the whole grid for editing. The model's `flags` and
    // `setData` then hold the other columns back.
    const bool editable =
        std::any_of(def_.columns.begin(), def_.columns.end(), [](const GridColumn& c) { return c.editable; });
    model_->setReadOnly(!editable);
    grid_->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    grid_->setGridModel(model_);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &RefListForm::headerClicked);
    grid_->horizontalHeader()->setSectionsClickable(true);
    // Leaving a row of a table that writes a row when it is left asks first; a row of a table
    // that keeps the changes of every row stays as it is until the form's question.
    model_->setRowChangeGuard([this](int, int) {
        engine::Cursor* c = mainCursor();
        return !c || c->buffering() != engine::Buffering::Row || _pruef.daten_geaendert();
    });
    // A click in the grid makes that row the current one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Selecting the row the cursor already stands on does nothing, which keeps a
                // selection set from the cursor from moving it again. If the move is refused, the
                // grid is told to show the cursor's state once more, so the highlight does not
                // stay on the clicked row.
                if (now.isValid() && now.row() != model_->currentRow() && !model_->setCurrentRow(now.row()))
                    grid_->showCursorState();
            });
    layout->addWidget(grid_, 1);
}

QPushButton* RefListForm::button(int number) const {
    static const char* names[] = {"cmdTop", "cmdPrev", "cmdNext", "cmdBot", "cmdClose", "cmdEdit"};
    // Before `build` there is no bar, and the answer is nullptr as for a number outside 1 to 6.
    if (number < 1 || number > 6 || !bar_)
        return nullptr;
    return bar_->findChild<QPushButton*>(QLatin1String(names[number - 1]));
}

void RefListForm::buttonClicked(int number) {
    // Closing asks about the changes of every row, not only the current one.
    if (number == 5)
        standOnPendingRows();
    // Every button settles pending changes first, the navigation ones included; a false answer
    // leaves the cursor where it is and the form open.
    if (!_pruef.daten_geaendert())
        return;
    engine::Cursor* c = mainCursor();
    if (!c)
        return;
    const bool onRow = !c->eof() && !c->bof();
    switch (number) {
    case 1:
        (void)c->goTop();
        break;
    case 2:
        // Going back from the first row runs off the start, and the move to the top brings the
        // cursor back onto that row. Case 3 does the same at the end, so the two buttons stop at
        // the edges.
        if (onRow) {
            (void)c->skip(-1);
            if (c->bof())
                (void)c->goTop();
        }
        break;
    case 3:
        if (onRow) {
            (void)c->skip(1);
            if (c->eof())
                (void)c->goBottom();
        }
        break;
    case 4:
        if (onRow)
            (void)c->goBottom();
        break;
    case 5:
        // Returns at once, so that nothing below works on a form that has just been closed. Case 6
        // returns as well, otherwise the grid would take the focus back from the edit form.
        closeFrame();
        return;
    case 6:
        openEditForm();
        return;
    default:
        return;
    }
    refresh();
    grid_->setFocus();
}

void RefListForm::openEditForm() {
    // An edit form that is already open is brought forward and keeps its row; no second one is
    // made.
    if (_fenster.m_activate_window(def_.editForm))
        return;
    engine::Cursor* c = mainCursor();
    // The edit form receives the key of the current row and this list, in that order. Without a
    // cursor the key is a null value.
    const Value key = c ? c->value(def_.keyField) : Value();
    ui::FormRegistry::instance().doform(
        def_.editForm, {key.toVariant(), QVariant::fromValue<QObject*>(static_cast<QObject*>(this))});
}

void RefListForm::headerClicked(int section) {
    if (section < 0 || size_t(section) >= def_.columns.size())
        return;
    const GridColumn& col = def_.columns[size_t(section)];
    engine::Cursor* c = mainCursor();
    if (!c || col.click == HeaderClick::Nothing)
        return;
    // A new order goes to the first row: a row written when it is left is asked about first.
    if (c->buffering() == engine::Buffering::Row && !_pruef.daten_geaendert())
        return;
    QString tag = col.orderTag;
    if (col.click == HeaderClick::OrderByName) {
        // The table keeps no index on its name: the cursor orders by a tag of its own in German
        // collation, which stores nothing.
        const QStringList fields = col.orderFields.isEmpty() ? QStringList{col.field} : col.orderFields;
        // Fields "a" and "b" give the tag "name_a_b". The name depends only on the fields, so a
        // second click finds the tag added by the first and does not add it again.
        tag = QStringLiteral("name_") + fields.join(u'_');
        std::vector<engine::TagPart> parts;
        for (const QString& f : fields)
            parts.push_back(engine::part(f));
        if (!c->layout().tag(tag))
            (void)c->addTag(engine::tag(tag, parts, engine::Collation::Uniqwt));
    }
    // If the order cannot be set, the cursor keeps its row and the grid is left alone.
    if (!c->setOrder(tag).ok())
        return;
    (void)c->goTop();
    refresh();
    grid_->setFocus();
}

void RefListForm::refresh() {
    // `applyBoxFilter` calls this from `create` before `build` has run, so model and grid may
    // still be null.
    if (model_)
        model_->reloadLookups();
    if (grid_) {
        grid_->viewport()->update();
        // The fixed columns are drawn by a view of their own, which has to be repainted
        // separately.
        grid_->frozenView()->viewport()->update();
        grid_->showCursorState();
    }
    update();
}

bool RefListForm::settleForBox() {
    for (const QString& alias : _acheckAlias) {
        engine::Cursor* c = dataSession().cursor(alias);
        if (!c || !c->hasChanges())
            continue;
        // Looking for the changed row moves the cursor, so its place is noted first. After Cancel
        // or an error it goes back there, provided the position still exists; after any other
        // result the next table is asked about.
        const int before = c->position();
        standOnChangedRow(*c);
        const int result = _pruef.geaendert(alias);
        if (result == app::CHECKDATA_ABORT || result == app::CHECKDATA_ERROR) {
            if (c->position() != before && before >= 0 && before < c->size())
                (void)c->goToPosition(before);
            refresh();
            return false;
        }
    }
    return true;
}

void RefListForm::releaseFromBox() {
    forgetEverywhere();
    ui::FormRegistry::instance().untrack(this);
    if (editForm_)
        delete editForm_.data();
    // Must be set before the frame is closed: `closeEvent` reads it to skip the question the box
    // has already asked.
    releasing_ = true;
    closeFrame();
}

void RefListForm::closeFrame() {
    // Inside the main window the form sits in a subwindow. Closing that passes the close on to the
    // form, so `closeEvent` still decides whether it may go.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void RefListForm::Activate() {
    // An open edit form stays in front of its list form.
    (void)_fenster.m_activate_window(def_.editForm);
}

void RefListForm::closeEvent(QCloseEvent* event) {
    if (!releasing_) {
        // The base class asks about the current row, so the cursors must stand on their changed
        // rows before it is called. If it refuses, the form stays listed and its edit form stays
        // open.
        standOnPendingRows();
        forms::FormMitNavigation::closeEvent(event);
        if (!event->isAccepted())
            return;
    }
    event->accept();
    forgetEverywhere();
    if (editForm_)
        delete editForm_.data();
}

void RefListForm::showEvent(QShowEvent* event) {
    forms::FormMitNavigation::showEvent(event);
    if (!placedOnce_) {
        placedOnce_ = true;
        // The viewport is watched because a resized main window changes the room beside the box
        // without resizing this form. This waits for the first showing, when the form has its
        // subwindow.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->viewport()->installEventFilter(this);
        place();
        // Once more right after opening, when the window has its frame.
        QTimer::singleShot(0, this, &RefListForm::place);
    }
}

void RefListForm::resizeEvent(QResizeEvent* event) {
    forms::FormMitNavigation::resizeEvent(event);
    // Placing is put off until the current resize has been handled. It sets the geometry only when
    // it differs, so resizing and placing do not chase each other.
    if (placedOnce_)
        QTimer::singleShot(0, this, &RefListForm::place);
}

bool RefListForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &RefListForm::place);
    return forms::FormMitNavigation::eventFilter(watched, event);
}

void RefListForm::place() {
    QWidget* box = _oformcalled;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : this;
    if (!box) {
        // Without the box the form fills the main window.
        if (!frame->isMaximized())
            frame->showMaximized();
        return;
    }
    // In a subwindow the frame's width counts, not the form's own, so that the list does not cover
    // the box's border.
    QWidget* boxFrame = qobject_cast<QMdiSubWindow*>(box->parentWidget()) ? box->parentWidget() : box;
    const int boxWidth = boxFrame->width();
    QRect room;
    if (sub && sub->mdiArea())
        room = sub->mdiArea()->viewport()->rect();
    else if (app::oApp().window())
        room = QRect(QPoint(0, 0), app::oApp().window()->size());
    // Six pixels stay free on either side: with a box 300 wide and a room of 1000 the list starts
    // at 306 and is 688 wide, ending at 994. If the box leaves no room the width is 0, not
    // negative.
    const QRect wanted(boxWidth + 6, 0, std::max(0, room.width() - boxWidth - 12), room.height());
    if (frame->geometry() != wanted)
        frame->setGeometry(wanted);
}

} // namespace reference
