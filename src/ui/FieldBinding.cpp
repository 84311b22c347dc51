#include "ui/FieldBinding.h"

#include "ui/CursorModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

namespace ui {

namespace {

// What a date box shows when nothing is typed: blanks and the mask's dots.
bool isBlankDate(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); });
}

// The widget above `w` (below its window) that was hidden on purpose (a page not chosen, a group
// put away), so that `w` does not show. Widgets of a window not shown yet count as shown. A box
// hidden itself is a carrier that code reads: it is set as its page is (at once on a page shown).
QWidget* hiddenAbove(QWidget* w) {
    if (w->isWindow())
        return nullptr;
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (p->testAttribute(Qt::WA_WState_Hidden) && p->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return p;
    return nullptr;
}

} // namespace

using engine::FieldType;
using engine::Value;

FieldBinding::FieldBinding(engine::Cursor& cursor, const QString& field, QWidget* w, QObject* parent)
    : QObject(parent), cursor_(&cursor), field_(field), fieldIndex_(cursor.fieldIndex(field)), widget_(w) {
    listener_ = cursor_->addListener([this](const engine::CursorEvent& e) {
        if (!cursor_->isOpen()) {
            cursor_->removeListener(listener_);
            cursor_ = nullptr;
            return;
        }
        if (writing_)
            return;
        if (e.kind != engine::CursorEvent::Kind::RowChanged) {
            refresh();
            return;
        }
        // Another field of the current row changed (another box wrote, a revert, a commit): a
        // text box keeps what the user typed and has not left yet; refresh() clears that mark.
        auto* edit = qobject_cast<QLineEdit*>(widget_.data());
        if (e.position == cursor_->position() && !(edit && edit->isModified()))
            refresh();
    });
}

FieldBinding::FieldBinding(engine::Cursor& cursor, const QString& field, QLineEdit* edit, QObject* parent)
    : FieldBinding(cursor, field, static_cast<QWidget*>(edit), parent) {
    if (fieldIndex_ >= 0) {
        const engine::FieldDef& f = cursor.layout().fields[fieldIndex_];
        if (f.type == FieldType::Char)
            edit->setMaxLength(f.width);
    }
    // A box left as it shows the field writes nothing: an empty text or date would otherwise
    // replace a NULL and mark the row changed although nothing was typed (a read-only box is
    // never typed into).
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        if (edit->isReadOnly() || !cursor_ || fieldIndex_ < 0)
            return;
        const engine::FieldDef& f = cursor_->layout().fields[fieldIndex_];
        const Value current = cursor_->value(fieldIndex_);
        if (edit->text() == CursorModel::displayText(f, current))
            return;
        if (current.isNull() && f.type == FieldType::Date && isBlankDate(edit->text()))
            return;
        (void)write();
    });
    refresh();
}

FieldBinding::FieldBinding(engine::Cursor& cursor, const QString& field, QCheckBox* box, QObject* parent)
    : FieldBinding(cursor, field, static_cast<QWidget*>(box), parent) {
    connect(box, &QCheckBox::toggled, this, [this] {
        if (!writing_)
            (void)write();
    });
    refresh();
}

FieldBinding::FieldBinding(engine::Cursor& cursor, const QString& field, QComboBox* combo, QObject* parent)
    : FieldBinding(cursor, field, static_cast<QWidget*>(combo), parent) {
    connect(combo, &QComboBox::activated, this, [this] { (void)write(); });
    refresh();
}

FieldBinding::~FieldBinding() {
    if (cursor_)
        cursor_->removeListener(listener_);
    stopWaiting();
}

void FieldBinding::refresh() {
    auto* edit = qobject_cast<QLineEdit*>(widget_.data());
    QWidget* hidden = edit && !edit->isModified() && cursor_ ? hiddenAbove(edit) : nullptr;
    if (!hidden) {
        showNow();
        return;
    }
    if (waitingOn_ == hidden)
        return;
    stopWaiting();
    waitingOn_ = hidden;
    hidden->installEventFilter(this);
}

void FieldBinding::flush() {
    if (waitingOn_)
        showNow();
}

void FieldBinding::stopWaiting() {
    if (waitingOn_)
        waitingOn_->removeEventFilter(this);
    waitingOn_ = nullptr;
}

bool FieldBinding::eventFilter(QObject* watched, QEvent* event) {
    // ShowToParent comes also while the window itself is not shown (a page chosen before).
    if (watched == waitingOn_ && event->type() == QEvent::ShowToParent)
        refresh();
    return false;
}

void FieldBinding::showNow() {
    stopWaiting();
    if (!cursor_ || !widget_ || fieldIndex_ < 0)
        return;
    const engine::FieldDef& f = cursor_->layout().fields[fieldIndex_];
    const Value v = cursor_->value(fieldIndex_);
    writing_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
        // A box that already shows the value is only marked unmodified: setting the same text
        // again would lay the box out anew, and a form refreshes its boxes on every move.
        const QString text = CursorModel::displayText(f, v);
        if (edit->text() != text)
            edit->setText(text);
        else
            edit->setModified(false);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget_)) {
        box->setChecked(v.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget_)) {
        auto shows = [&](int k) {
            const QVariant data = combo->itemData(k);
            return data.isValid()
                       ? Value::fromVariant(data) == v || data.toString().trimmed() == v.toText().trimmed()
                       : combo->itemText(k).trimmed() == v.toText().trimmed();
        };
        // The entry already chosen mostly still matches: the list is searched only when not.
        int i = combo->currentIndex() >= 0 && shows(combo->currentIndex()) ? combo->currentIndex() : -1;
        for (int k = 0; k < combo->count() && i < 0; ++k)
            if (shows(k))
                i = k;
        if (i >= 0 || !combo->isEditable())
            combo->setCurrentIndex(i);
        else
            combo->setEditText(v.toText().trimmed());
    }
    writing_ = false;
}

engine::Result<Value> FieldBinding::parse(const QString& text) const {
    const engine::FieldDef& f = cursor_->layout().fields[fieldIndex_];
    const QString t = text.trimmed();
    static const QLocale german(QLocale::German, QLocale::Germany);
    auto bad = [&] {
        return engine::EngineError{
            engine::ErrTypeMismatch,
            QStringLiteral("Die Eingabe \"%1\" passt nicht zum Feld %2.").arg(text, f.name),
            {}};
    };
    switch (f.type) {
    case FieldType::Char:
    case FieldType::Memo:
        return Value(text); // cut to the width by the cursor
    case FieldType::Date: {
        // A date box's mask leaves only its dots when nothing is typed: the empty date.
        if (isBlankDate(t))
            return Value(engine::Date::empty());
        auto d = engine::Date::parseGerman(t);
        if (!d)
            return bad();
        return Value(*d);
    }
    case FieldType::Currency: {
        if (t.isEmpty())
            return Value(engine::Money());
        auto m = engine::Money::parse(t);
        if (!m)
            return bad();
        return Value(*m);
    }
    case FieldType::Integer:
    case FieldType::Numeric: {
        if (t.isEmpty())
            return f.type == FieldType::Integer ? Value(0) : Value(0.0);
        bool ok = false;
        const double d = german.toDouble(t, &ok);
        if (!ok)
            return bad();
        if (f.type == FieldType::Integer || f.decimals == 0)
            return Value(int64_t(std::llround(d)));
        return Value(d);
    }
    default:
        return Value(t);
    }
}

engine::Status FieldBinding::write() {
    if (!cursor_ || !widget_ || fieldIndex_ < 0)
        return {};
    engine::Result<Value> v = Value();
    if (auto* edit = qobject_cast<QLineEdit*>(widget_)) {
        v = parse(edit->text());
    } else if (auto* box = qobject_cast<QCheckBox*>(widget_)) {
        v = Value(box->isChecked());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget_)) {
        const QVariant data = combo->currentData();
        v = data.isValid() ? Value::fromVariant(data) : parse(combo->currentText());
    }
    if (v) {
        // Unchanged input writes nothing, so a look at the row does not mark it changed.
        if (v.value() == cursor_->value(fieldIndex_)) {
            lastError_ = {};
            return lastError_;
        }
        // Input with no row to take it: the form may start one first (what it shows is then the
        // new row's, so the value read above is kept).
        if ((cursor_->eof() || cursor_->bof()) && rowStarter_)
            (void)rowStarter_();
        writing_ = true;
        lastError_ = cursor_->set(fieldIndex_, v.value());
        writing_ = false;
    } else {
        lastError_ = v.status();
    }
    if (!lastError_)
        emit writeFailed(lastError_.error().message);
    showNow(); // shows the stored form (cut, trimmed) or the value that stands
    return lastError_;
}

} // namespace ui
