/*
 * Builds an edit form from a table definition and carries values between its controls and the list
 * form's current row. build() makes the controls once, refresh() fills them through showValue(),
 * and writeControl() takes a changed value back through typedValue() when a field is left, a
 * choice is made or a button is clicked. beforeButton() writes typed text to the cursor before an
 * action looks at the row. Three flags steer this: refreshing_ and closed_ stop writes from the
 * controls, and refocusing_ suspends the leave check while a refused field gets its focus back.
 */
#include "reference/ref_edit_form.h"

#include "app/app.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "forms/controls.h"
#include "reference/key_guard.h"
#include "reference/numbering.h"
#include "reference/ref_edit_detail_bar.h"
#include "reference/ref_edit_own_bar.h"
#include "reference/ref_grid.h"
#include "reference/ref_list_form.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace reference {

using engine::FieldType;
using engine::Value;

namespace {

// Shown in place of an empty value in fields with emptyMark; typedValue() reads it as "unchanged",
// so the mark itself is not stored.
const QString kEmptyMark = QStringLiteral("<...>");

bool isNumberField(const engine::FieldDef* f) {
    return f && (f->type == FieldType::Integer || f->type == FieldType::Numeric);
}

// Text without a value and empty text are the same to the user.
bool sameValue(const Value& a, const Value& b) {
    return keyText(a) == keyText(b);
}

// The choices of a control: its fixed list, or the rows of its lookup table.
Choices choicesOf(const EditField& f, engine::Database& db) {
    if (!f.lookup)
        return f.choices;
    Choices out;
    const LookupTable& l = *f.lookup;
    auto def = db.tableDef(engine::kAreaSchema, l.table);
    if (!def.ok() || !def->field(l.valueField) || !def->field(l.labelField))
        return out;
    // Table and column names cannot be bound as parameters, so they are quoted into the text once
    // the check above has found them. A failed query leaves the list empty.
    auto rows = db.query(QStringLiteral("SELECT %1, %2 FROM area.%3 ORDER BY rowid")
                             .arg(engine::quoteIdent(l.valueField), engine::quoteIdent(l.labelField),
                                  engine::quoteIdent(def->name)));
    if (rows.ok())
        for (const engine::Row& r : *rows)
            if (r.size() == 2)
                out.push_back({r[1].toText().trimmed(), r[0]});
    return out;
}

void applyMask(QLineEdit* edit, Mask mask) {
    switch (mask) {
    case Mask::None:
        return;
    case Mask::AnyTwo:
        edit->setMaxLength(2);
        return;
    case Mask::Digits2:
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edit));
        edit->setMaxLength(2);
        return;
    case Mask::Digits3:
        // A minus sign takes one of the three places: -12 and 123 are accepted, -123 is not, so
        // the range is -99 to 999.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,2}|[0-9]{3}")), edit));
        edit->setMaxLength(3);
        return;
    case Mask::Digits:
        // The length comes from the field's own limit, set before.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return;
    case Mask::DottedDz:
        // Four characters of any kind; the point stands after the first and is not stored (a
        // point typed there is the mask's own).
        edit->setMaxLength(5);
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
            QString raw = typed;
            raw.remove(u'.');
            raw = raw.left(4);
            // Typing 2 after 1 gives "12", shown as "1.2"; a typed "1.2345" is stripped to "1234"
            // and shown as "1.234".
            const QString shown = raw.size() > 1 ? raw.left(1) + u'.' + raw.mid(1) : raw;
            if (shown == typed)
                return;
            // Both are read before setText(), which moves the cursor to the end. setText() does
            // not emit textEdited either, so the handler does not call itself.
            const bool atEnd = edit->cursorPosition() >= typed.size();
            const int pos = edit->cursorPosition();
            edit->setText(shown);
            edit->setCursorPosition(atEnd ? int(shown.size()) : std::min(pos, int(shown.size())));
        });
        return;
    }
}

} // namespace

RefEditForm* RefEditForm::create(const RefTableDef& def, const QVariantList& args) {
    // args[1] carries the list form as a QObject pointer. args[0] only has to be present: its
    // value is not read, because the form edits whatever row the list stands on.
    auto* list = args.size() >= 2 ? qobject_cast<RefListForm*>(args[1].value<QObject*>()) : nullptr;
    if (args.isEmpty() || !list || !list->mainCursor())
        return nullptr;
    if (def.style == EditStyle::OwnBar)
        return new RefEditOwnBar(def, list);
    return new RefEditDetailBar(def, list);
}

RefEditForm::RefEditForm(const RefTableDef& def, RefListForm* list)
    : QDialog(nullptr), def_(def), list_(list) {
    // CustomizeWindowHint turns off the default title bar buttons, so a close box appears only
    // where the definition has one; reject() follows the same setting for Escape.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (def.closeBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setObjectName(def.editForm);
    setModal(def.modal);
    _acheckAlias = QStringList{def.table};
    _oformmain = list;
    // value() reads through list_, which the initializer list has already set.
    setWindowTitle(keyText(value(def.codeField)) + QStringLiteral(" - ") + keyText(value(def.nameField)));
    _fenster.m_add_window(def.editForm);
    list->setEditForm(this);
    // The order matters: refresh() walks the controls build() has made, and afterOpen comes last
    // so that the hook finds them filled.
    build();
    refresh();
    if (def.afterOpen)
        def.afterOpen(*this);
}

RefEditForm::~RefEditForm() {
    // def_ is a reference, so the table definition has to outlive the form.
    _fenster.m_remove_window(def_.editForm);
}

engine::DataSession& RefEditForm::dataSession() {
    return list_->dataSession();
}

engine::Cursor* RefEditForm::cursor() const {
    // list_ is a QPointer and turns null when the list form is destroyed. value() then returns a
    // null value, set() does nothing and onRow() is false.
    return list_ ? list_->mainCursor() : nullptr;
}

RefListForm* RefEditForm::listForm() const {
    return list_;
}

QWidget* RefEditForm::control(const QString& field) const {
    for (const Control& c : controls_)
        if (c.field.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.widget;
    return nullptr;
}

Value RefEditForm::value(const QString& field) const {
    engine::Cursor* c = cursor();
    return c && !field.isEmpty() ? c->value(field) : Value();
}

void RefEditForm::set(const QString& field, const Value& v) {
    if (engine::Cursor* c = cursor())
        (void)c->set(field, v);
}

void RefEditForm::build() {
    auto* outer = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    outer->addLayout(top);
    QTabWidget* pages = nullptr;
    std::map<QString, QFormLayout*> pageLayouts;
    QHBoxLayout* lastRow = nullptr;
    // Used below without a null test: create() refuses a list form that has no main cursor.
    engine::Cursor* c = cursor();
    for (const EditField& f : def_.fields) {
        Control ctl;
        ctl.field = f;
        const engine::FieldDef* fd = c->layout().field(f.field);
        switch (f.kind) {
        case ControlKind::Text:
        case ControlKind::Display:
        case ControlKind::Hidden: {
            forms::txt* edit =
                f.kind == ControlKind::Display ? new forms::txt_reo(this) : new forms::txt(this);
            // For Char fields maxChars goes before the column width; other types are limited only
            // by maxChars. The mask follows and may replace the limit, as AnyTwo does with 2.
            if (fd && fd->type == FieldType::Char)
                edit->setMaxLength(f.maxChars > 0 ? f.maxChars : fd->width);
            else if (f.maxChars > 0)
                edit->setMaxLength(f.maxChars);
            applyMask(edit, f.mask);
            ctl.widget = edit;
            // The control is looked up by its widget at each signal. A pointer to it could not be
            // kept, because ctl is a local that is copied into controls_, and the vector moves its
            // elements as it grows.
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
                if (const Control* k = controlOf(edit))
                    writeControl(*k);
            });
            // textEdited comes from the user's typing only, so the setText() in showValue() does
            // not set _changed.
            if (f.setsChanged)
                connect(edit, &QLineEdit::textEdited, this, [this] { _changed = true; });
            break;
        }
        case ControlKind::Button: {
            auto* button = new QPushButton(f.label, this);
            button->setFocusPolicy(Qt::NoFocus);
            ctl.widget = button;
            connect(button, &QPushButton::clicked, this, [this, button] {
                const Control* k = controlOf(button);
                if (k && k->field.onClick && beforeButton())
                    k->field.onClick(*this);
            });
            break;
        }
        case ControlKind::Combo: {
            auto* combo = new forms::cbo(this);
            // A readChoices function takes precedence over the fixed list and the lookup table.
            for (const Choice& ch :
                 f.readChoices ? f.readChoices(c->database()) : choicesOf(f, c->database()))
                combo->addItem(ch.text, ch.value.toVariant());
            ctl.widget = combo;
            // activated is emitted for the user's choice only; setCurrentIndex() in showValue()
            // therefore writes nothing back. The same holds for clicked and setChecked() of the
            // check boxes below.
            connect(combo, &QComboBox::activated, this, [this, combo](int) {
                if (const Control* k = controlOf(combo))
                    writeControl(*k);
            });
            break;
        }
        case ControlKind::Check:
        case ControlKind::HiddenCheck: {
            auto* box = new forms::chk(f.label, this);
            ctl.widget = box;
            connect(box, &QCheckBox::clicked, this, [this, box](bool) {
                if (const Control* k = controlOf(box))
                    writeControl(*k);
            });
            break;
        }
        }
        ctl.widget->setObjectName(
            (f.kind == ControlKind::Button ? QStringLiteral("cmd_") : QStringLiteral("txt_")) + f.field);
        ctl.widget->setEnabled(f.enabled);
        ctl.widget->installEventFilter(this);
        QFormLayout* form = top;
        if (!f.page.isEmpty()) {
            if (!pages) {
                pages = new QTabWidget(this);
                pages->setObjectName(QStringLiteral("pgf1"));
                outer->addWidget(pages);
            }
            // The reference points into the map, so a layout made here is stored for the page's
            // later fields. Tabs stand in the order in which their names first occur in the
            // definition.
            QFormLayout*& at = pageLayouts[f.page];
            if (!at) {
                auto* page = new QWidget(pages);
                at = new QFormLayout(page);
                pages->addTab(page, f.page);
            }
            form = at;
        }
        const bool hidden = f.kind == ControlKind::Hidden || f.kind == ControlKind::HiddenCheck;
        if (hidden) {
            // A hidden control takes no place in a layout but still goes into controls_, so
            // refresh() fills it and control() finds it.
            ctl.widget->hide();
        } else if (f.sameRow && lastRow) {
            lastRow->addWidget(ctl.widget);
        } else if (f.kind == ControlKind::Check || (f.kind == ControlKind::Button && !f.sameRow)) {
            form->addRow(QString(), ctl.widget);
            // Ends the open row: a sameRow field after a check box or button of its own row starts
            // a new labelled row instead of joining the one above it.
            lastRow = nullptr;
        } else {
            lastRow = new QHBoxLayout;
            lastRow->addWidget(ctl.widget);
            form->addRow(f.label, lastRow);
        }
        controls_.push_back(ctl);
    }
    if (def_.afterBuild)
        def_.afterBuild(*this);
}

const RefEditForm::Control* RefEditForm::controlOf(const QObject* widget) const {
    for (const Control& c : controls_)
        if (c.widget == widget)
            return &c;
    return nullptr;
}

void RefEditForm::showValue(const Control& c) {
    engine::Cursor* cur = cursor();
    if (!cur)
        return;
    const Value v = cur->value(c.field.field);
    const engine::FieldDef* fd = cur->layout().field(c.field.field);
    if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) {
        QString text;
        // A field missing from the layout shows as empty text.
        if (fd)
            text = shownText(*fd, v, c.field.mask == Mask::DottedDz ? Mask::DottedDz : Mask::None,
                             c.field.emptyMark, {});
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(c.widget)) {
        // Without a match the box shows no choice, and typedValue() takes index -1 as unchanged,
        // so a stored value that is not in the list survives. The loop runs to the end, so of
        // several equal items the last is selected.
        int at = -1;
        for (int i = 0; i < combo->count(); ++i)
            if (sameValue(Value::fromVariant(combo->itemData(i)), v))
                at = i;
        combo->setCurrentIndex(at);
    } else if (auto* box = qobject_cast<QCheckBox*>(c.widget)) {
        box->setChecked(v.toBool());
    }
}

// Mirrors showValue() in the other direction: it undoes what the display added, then compares with
// the row. A result of nullopt keeps writeControl() from touching the row and from running
// afterChange.
std::optional<Value> RefEditForm::typedValue(const Control& c) const {
    engine::Cursor* cur = cursor();
    if (!cur || cur->eof() || cur->bof())
        return std::nullopt;
    const Value now = cur->value(c.field.field);
    const engine::FieldDef* fd = cur->layout().field(c.field.field);
    Value typed;
    if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) {
        if (edit->isReadOnly() || !edit->isEnabled())
            return std::nullopt;
        QString text = edit->text();
        // The point is display only: "1.23" is compared and stored as "123".
        if (c.field.mask == Mask::DottedDz)
            text.remove(u'.');
        text = text.trimmed();
        if (c.field.emptyMark && text == kEmptyMark)
            return std::nullopt;
        if (isNumberField(fd)) {
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            // Text that is not a whole number, such as an empty field or a lone "-", becomes a
            // null value rather than 0.
            typed = ok ? Value(int64_t(n)) : Value();
        } else {
            typed = Value(text);
        }
        if (sameValue(typed, now))
            return std::nullopt;
    } else if (auto* combo = qobject_cast<QComboBox*>(c.widget)) {
        if (combo->currentIndex() < 0)
            return std::nullopt;
        typed = Value::fromVariant(combo->currentData());
        if (sameValue(typed, now))
            return std::nullopt;
    } else if (auto* box = qobject_cast<QCheckBox*>(c.widget)) {
        if (box->isChecked() == now.toBool())
            return std::nullopt;
        typed = Value(box->isChecked());
    }
    return typed;
}

bool RefEditForm::writeControl(const Control& c) {
    // A form that is closing writes nothing more: its list may show another row by now.
    if (refreshing_ || closed_)
        return false;
    const std::optional<Value> typed = typedValue(c);
    if (!typed)
        return false;
    // When the cursor refuses the value, the control goes back to what the row holds, so that the
    // display and the row do not drift apart.
    if (!cursor()->set(c.field.field, *typed).ok()) {
        showValue(c);
        return false;
    }
    // Runs after the write, so the hook reads the new value from the row.
    if (c.field.afterChange)
        c.field.afterChange(*this);
    return true;
}

// Only line edits can hold text the row has not received, since editingFinished waits for Return
// or the loss of focus. Combo boxes and check boxes write at each choice or click.
void RefEditForm::writeAll() {
    for (const Control& c : controls_)
        if (qobject_cast<QLineEdit*>(c.widget))
            writeControl(c);
}

// The hook is given the row's value, not the control's text, so writeControl() has to run first,
// as both callers see to.
bool RefEditForm::leaveCheck(const Control& c) {
    if (!c.field.onLeave || !onRow())
        return true;
    const std::optional<QString> message = c.field.onLeave(*this, value(c.field.field));
    // onLeave has three answers: nullopt passes, a text refuses and is shown, and an empty text
    // refuses without a message.
    if (!message)
        return true;
    if (!message->isEmpty())
        showMessage({*message});
    return false;
}

bool RefEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !refocusing_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const Control* c = controlOf(watched);
        // Switching to another window or opening a popup is not leaving the field; without this
        // test a message box could itself set off the check.
        if (c && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // QLineEdit emits editingFinished only when it handles this event, after the filter.
            // The value is written here so that leaveCheck() sees it; the later signal then finds
            // nothing changed.
            writeControl(*c);
            if (!leaveCheck(*c)) {
                // The field keeps the focus (and what was typed) until its value passes.
                QPointer<QWidget> w = c->widget;
                refocusing_ = true;
                // The focus is still on its way to the next widget during FocusOut, so it is taken
                // back once the event loop runs again. The QPointer covers a control destroyed in
                // between.
                QTimer::singleShot(0, this, [this, w] {
                    if (w)
                        w->setFocus(Qt::OtherFocusReason);
                    // Cleared only after setFocus(), so the widget that loses the focus again is
                    // not checked. Otherwise two fields with failing checks could pass the focus
                    // back and forth.
                    refocusing_ = false;
                });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RefEditForm::refresh() {
    refreshing_ = true;
    for (const Control& c : controls_)
        showValue(c);
    refreshing_ = false;
    // Called with refreshing_ already false, so changes the hook makes through the controls can be
    // written.
    if (def_.afterRefresh)
        def_.afterRefresh(*this);
}

bool RefEditForm::onRow() const {
    engine::Cursor* c = cursor();
    return c && !c->eof() && !c->bof();
}

bool RefEditForm::beforeButton() {
    writeAll();
    QWidget* focus = QApplication::focusWidget();
    // Only the field with the focus is checked here; leaving a field has its own check in
    // eventFilter(). When no control of the form has the focus, the click goes on.
    if (const Control* c = controlOf(focus))
        return leaveCheck(*c);
    return true;
}

bool RefEditForm::appendNewRow() {
    engine::Cursor* c = cursor();
    // Runs while the cursor still stands on the old row, the last chance for the hook to take
    // values from it.
    if (def_.beforeNewRow)
        def_.beforeNewRow(*this);
    if (engine::Status s = c->appendBlank(); !s) {
        ui::showErrorBox(s.error(), def_.editForm);
        return false;
    }
    for (const auto& [field, v] : def_.startValues)
        (void)c->set(field, v);
    // The proposed key follows the start values and so replaces one given for the key field. After
    // an error the row stays, without a proposed key, and the user can still type one.
    auto key = proposedKey(*c, def_);
    if (!key.ok())
        ui::showErrorBox(key.error(), def_.editForm);
    else if (!key->isNull())
        (void)c->set(def_.keyField, *key);
    // Comes after start values and key, so the hook can read both and has the last word on them.
    if (def_.afterNewRow)
        def_.afterNewRow(*this);
    statusaddnew = true;
    refreshList();
    refresh();
    // The focus moves last, when the controls already show the new row; leaving the old field
    // earlier would compare its old text with the new row.
    if (QWidget* w = control(def_.focusField))
        w->setFocus(Qt::OtherFocusReason);
    return true;
}

bool RefEditForm::deleteBlocked() {
    engine::Cursor* c = cursor();
    // Each referring table in turn, with the value of this row that it holds.
    for (const DeleteReference& ref : def_.deleteRefs) {
        const QString own = ref.ownField.isEmpty() ? def_.keyField : ref.ownField;
        // One reference per call, because the value and the way it is compared depend on ownField,
        // which may differ from table to table.
        auto used = keyReferenced(c->database(), {ref}, value(own), keyKind(*c, own));
        if (!used.ok()) {
            ui::showErrorBox(used.error(), def_.editForm);
            return true;
        }
        if (*used)
            return true;
    }
    return false;
}

bool RefEditForm::mayCommit(engine::Cursor& c) {
    // A cursor of another table passes at once; the key rule concerns only the table this form
    // edits.
    return &c != cursor() || keyWriteAllowed(def_, c);
}

bool RefEditForm::deleteCurrentRow() {
    engine::Cursor* c = cursor();
    // The delete writes the table's other pending rows with it: they pass the same checks.
    if (def_.deleteCommit == engine::CommitScope::AllRows && !mayCommit(*c))
        return false;
    if (engine::Status s = c->deleteRow(); !s) {
        ui::showErrorBox(s.error(), def_.editForm);
        return false;
    }
    if (engine::Status s = c->commit(def_.deleteCommit, true); !s) {
        // The row stays as it was; the store's error is shown with its number.
        c->revert(engine::CommitScope::CurrentRow);
        ui::showErrorBox(s.error(), def_.editForm);
        refresh();
        return false;
    }
    // Both flags described the row that is now gone, so they fall only after the commit has
    // succeeded.
    statusaddnew = false;
    _changed = false;
    if (def_.deleteGoesTop)
        (void)c->goTop();
    return true;
}

void RefEditForm::refreshList() {
    if (list_)
        list_->refresh();
}

void RefEditForm::activateList() {
    if (list_) {
        list_->refresh();
        (void)_fenster.m_activate_window(def_.listForm);
        list_->grid()->setFocus();
    }
}

void RefEditForm::release() {
    // The list is refreshed and activated while the form still exists; releasing_ must be set
    // before close(), because the close event reads it to tell a checked close from the user's
    // own.
    activateList();
    releasing_ = true;
    // Inside an MDI area the form is the content of a sub-window, and the frame is what has to be
    // closed.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void RefEditForm::showMessage(const CheckResult& r) {
    ui::messageBox(r.text, r.caption, ui::Icon::Information, ui::Buttons::Ok);
}

bool RefEditForm::closeQuestion() {
    const QStringList own = _acheckAlias;
    // The alias list is widened for this one question and then restored, so later checks through
    // daten cover the form's own table again.
    _acheckAlias = own + def_.closeAlsoAsks;
    const bool go = daten.daten_geaendert();
    _acheckAlias = own;
    return go;
}

void RefEditForm::closing() {
    if (closed_)
        return;
    // Set before the hook, so a second close event does not run it again and a focus loss during
    // it writes no control.
    closed_ = true;
    if (def_.afterClose)
        def_.afterClose(*this);
}

void RefEditForm::reject() {
    // close() leads through closeEvent() and whatever it asks; without a close box Escape does
    // nothing.
    if (def_.closeBox)
        close();
}

} // namespace reference
