/*
 * Keeps a list form and an edit page together as one set over a shared data session. A chosen
 * entry goes through the edit page's save check, then showRow() finds its row by key and refreshes
 * and shows the page. Init() needs the tables open and the alias and field properties set, and
 * show() comes after it. Both the close button and a close event on the list form lead to
 * closeSet(), which asks the save check and then has release() hide the forms and schedule the
 * deletion of the set.
 */
#include "forms/formset_tbl.h"

#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "forms/buttonbar.h"
#include "forms/checkdata.h"
#include "forms/frm_edit.h"
#include "ui/FormKeys.h"
#include "ui/FormRegistry.h"
#include "ui/WindowFit.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace forms {

using engine::Cursor;
using engine::Value;

// session_ is initialised from own_, which works because own_ is declared before it in the class;
// that order must stay.
FormsetBase::FormsetBase(engine::Database& db, QObject* parent)
    : QObject(parent), own_(std::make_unique<engine::DataSession>(db)), session_(own_.get()) {
    build();
}

// own_ remains empty here, so the given session is not deleted with the set and has to outlive it.
FormsetBase::FormsetBase(engine::DataSession& session, QObject* parent)
    : QObject(parent), session_(&session) {
    build();
}

FormsetBase::~FormsetBase() {
    // The forms go before the data session they show.
    delete frm_edit;
    delete frm_list;
}

void FormsetBase::build() {
    frm_list = new FrmList;
    frm_list->setObjectName(QStringLiteral("frm_list"));
    frm_list->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Lets eventFilter() see a close of the list form before the form handles it.
    frm_list->installEventFilter(this);
    Command1 = new QPushButton(frm_list);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setIcon(barPicture(QStringLiteral("close.bmp")));
    connect(Command1, &QPushButton::clicked, this, [this] { (void)closeSet(); });
    // The edit page takes a reference to the session, so session_ must be set before build() runs.
    frm_edit = new FrmEdit(*session_, *this);
    frm_edit->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
}

Cursor* FormsetBase::mainCursor() const {
    return session_->cursor(_main_alias);
}

// Gives a whole number without decimals, so 12.0 becomes "12". Lists, node keys and parent lookups
// all use this text, which lets equal keys from different tables match.
QString FormsetBase::keyText(const Value& v) {
    if (v.kind() == Value::Kind::Number) {
        const double d = v.toDouble();
        return d == double(int64_t(d)) ? QString::number(int64_t(d)) : QString::number(d, 'f', -1);
    }
    return v.toText().trimmed();
}

void FormsetBase::place(QWidget* form) {
    // A form that already has a parent is not hosted again, so show() can be called repeatedly.
    // The sub-window must not delete itself on close, because the destructor deletes the forms.
    if (!form->parentWidget())
        if (QMdiSubWindow* sub = ui::FormRegistry::instance().addToHost(form, form->windowFlags(), false))
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // The set's forms work with the keyboard as every form does.
    ui::giveAccessKeys(form);
    ui::attachFormKeys(form);
    ui::FormRegistry::instance().track(form);
}

// Sizes the list form to its list and places the edit page in the space to the right. With a list
// 190 wide, a margin of 12 and a room of 1024 by 768, the list form is 202 by 756 and the list
// starts at 6. An edit page 500 wide then gets left = (1024 - 202 - 500) / 2 + 202 = 363.
void FormsetBase::layoutForms(QWidget* list, int margin) {
    QWidget* room = ui::FormRegistry::instance().host();
    // Measures the main window's area if there is one, then the primary screen, and falls back to
    // a fixed size when there is neither.
    const QRect screen =
        room ? room->rect()
             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                 : QRect(0, 0, 1024, 768));
    const int height = screen.height() - margin;
    const int width = list->width() + margin;
    frm_list->setGeometry(0, 0, width, height);
    const int buttonTop = height - margin - Command1->height();
    list->setGeometry(margin / 2, margin / 2, list->width(), std::max(0, buttonTop - margin));
    Command1->move(margin / 2, buttonTop);

    // The edit page centred in the room the list form leaves.
    const int left = (screen.width() - width - frm_edit->width()) / 2 + width;
    int top = (screen.height() - frm_edit->height()) / 2;
    // A page 600 high in a room of 768 starts at 84 - 16 = 68. One nearly as high as the room, or
    // higher, would land at the edge or above it and is put at 6.
    top = top <= 20 ? 6 : top - 16;
    frm_edit->move(left, top);
}

void FormsetBase::Init() {
    // Fills in what is still empty, so values given directly to the edit page before Init() are
    // kept.
    if (frm_edit->_acheckAlias.isEmpty())
        frm_edit->_acheckAlias = _acheckAlias;
    if (frm_edit->_main_alias.isEmpty())
        frm_edit->_main_alias = _main_alias;
    if (frm_edit->_feld_spalte1.isEmpty())
        frm_edit->_feld_spalte1 = _feld_spalte1;
    (void)session_->select(_main_alias);
    frm_edit->Init();
}

void FormsetBase::Refresh() {
    frm_edit->Refresh();
}

void FormsetBase::show() {
    place(frm_list);
    place(frm_edit);
    // The edit page is placed but stays hidden until showRow() has a row for it. Inside the main
    // window the surrounding sub-window has to be shown too, or the form remains invisible.
    frm_list->show();
    if (QWidget* sub = frm_list->parentWidget())
        sub->show();
}

bool FormsetBase::showRow(const QString& key) {
    Cursor* c = mainCursor();
    if (!c || key.isEmpty())
        return false;
    const engine::FieldDef* f = c->layout().field(_feld_spalte1);
    if (!f)
        return false;
    Value wanted(key);
    // The list supplies text, but a number field has to be compared with a number: "12" becomes
    // the integer 12, "12.5" stays a double, and "abc" ends the search with false.
    if (f->type == engine::FieldType::Integer || f->type == engine::FieldType::Numeric) {
        bool ok = false;
        const double d = key.toDouble(&ok);
        if (!ok)
            return false;
        wanted = d == double(int64_t(d)) ? Value(int64_t(d)) : Value(d);
    }
    auto found = c->locate(engine::Filter::equals(f->name, wanted));
    if (!found.ok() || !*found)
        return false;
    // Comes after the search has succeeded, so a key that is not found leaves the edit page as it
    // was.
    Refresh();
    frm_edit->show();
    if (QWidget* sub = frm_edit->parentWidget())
        sub->show();
    frm_edit->raise();
    return true;
}

bool FormsetBase::_doppelter_key() {
    // Where searchSelected() is true the search runs in whichever table is selected at the time;
    // otherwise the main table is selected first and searched.
    const QString alias = searchSelected() ? session_->selectedAlias() : _main_alias;
    if (!searchSelected())
        (void)session_->select(_main_alias);
    doppelterKey(*session_, alias, _feld_spalte1, _index_value);
    return true;
}

bool FormsetBase::closeSet() {
    if (!frm_edit->checkdata())
        return false;
    release();
    return true;
}

void FormsetBase::release() {
    // Set first, so that a close event arriving during the teardown passes the event filter and
    // does not ask the save check again.
    releasing_ = true;
    for (QWidget* w : {static_cast<QWidget*>(frm_edit), static_cast<QWidget*>(frm_list)}) {
        ui::FormRegistry::instance().untrack(w);
        w->hide();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->hide();
    }
    // The call can come from the click of Command1, a child of the list form that the destructor
    // deletes. Deferring the deletion lets that signal finish first.
    deleteLater();
}

bool FormsetBase::eventFilter(QObject* watched, QEvent* event) {
    // The list form has no close box; a close by other means is the close request.
    if (watched == frm_list && event->type() == QEvent::Close && !releasing_) {
        // QWidget::close() looks at whether the event was accepted. Ignoring it keeps the form
        // open when the save check refuses, and returning true stops the event from reaching the
        // form.
        event->ignore();
        (void)closeSet();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- formset_tbl -----------------------------------------------------------------------------

FormsetTbl::FormsetTbl(engine::Database& db, QObject* parent) : FormsetBase(db, parent) {
    buildList();
}

FormsetTbl::FormsetTbl(engine::DataSession& session, QObject* parent) : FormsetBase(session, parent) {
    buildList();
}

void FormsetTbl::buildList() {
    // Two columns of widths 25 and 150 with column lines.
    List1 = new QTreeWidget(frm_list);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setColumnCount(2);
    List1->setRootIsDecorated(false);
    List1->setHeaderHidden(true);
    List1->setColumnWidth(0, 25);
    List1->setColumnWidth(1, 150);
    // The width counts beyond the list itself: layoutForms() derives the width of the list form
    // from it. The 190 leaves 15 pixels over the two columns of 25 and 150.
    List1->resize(190, 400);
    List1->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid gray; }"));
    connect(List1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { listClick(item); });
}

void FormsetTbl::Init() {
    // The base initialises the edit page first; the list is then filled from the main cursor and
    // laid out last.
    FormsetBase::Init();
    _liste_refresh();
    layoutForms(List1, 12);
}

void FormsetTbl::_liste_refresh() {
    List1->clear();
    Cursor* c = mainCursor();
    if (!c)
        return;
    (void)session().select(_main_alias);
    // Both "X" and an empty name mean that there is no extra field.
    const bool extra = _feld_spalte3 != QLatin1String("X") && !_feld_spalte3.isEmpty();
    const int key = c->fieldIndex(_feld_spalte1);
    const int label = c->fieldIndex(_feld_spalte2);
    const int third = extra ? c->fieldIndex(_feld_spalte3) : -1;
    // Without the key field no entry could be found again, so the list stays empty. A missing
    // label field merely leaves its text blank.
    if (key < 0)
        return;
    // Read without moving the pointer: the current row stays where it is.
    for (int pos = 0; pos < c->size(); ++pos) {
        if (c->isDeletedAt(pos))
            continue;
        // With an extra value of 5 and the label "Nord" the second column reads "5 - Nord";
        // without the extra field it is just "Nord".
        const QString labelText = label >= 0 ? c->valueAt(pos, label).toText().trimmed() : QString();
        auto* entry = new QTreeWidgetItem(List1);
        entry->setText(0, keyText(c->valueAt(pos, key)));
        entry->setText(1, third >= 0 ? keyText(c->valueAt(pos, third)) + QStringLiteral(" - ") + labelText
                                     : labelText);
        entry->setData(0, Qt::UserRole, qlonglong(c->recNoAt(pos)));
    }
}

// The save check comes before showRow(), which moves to another row; when it refuses, the edit
// page stays on the current one. The text of column 0 was made by keyText(), and showRow() turns
// it back into a typed value.
void FormsetTbl::listClick(QTreeWidgetItem* entry) {
    if (!entry || !frm_edit->checkdata())
        return;
    (void)showRow(entry->text(0));
}

} // namespace forms
