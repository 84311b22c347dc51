#include "forms/buttonbar.h"

#include "app/app.h"
#include "forms/controls.h"
#include "platform/PathLookup.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace forms {

QIcon graphicsPicture(const QString& relative) {
    if (!app::hasOApp())
        return {};
    // Every form's bar shows the same few pictures: each file is looked up and read once.
    static QHash<QString, QIcon> loaded;
    const QString graphics = app::oApp().paths().graphics();
    const QString key = graphics + QLatin1Char('\n') + relative;
    if (const auto it = loaded.constFind(key); it != loaded.constEnd())
        return *it;
    const auto path = platform::paths::resolve(graphics, relative);
    if (!path)
        return {};
    const QIcon icon(*path);
    loaded.insert(key, icon);
    return icon;
}

QIcon barPicture(const QString& file) {
    return graphicsPicture(QStringLiteral("bitmaps/") + file);
}

ButtonBar::ButtonBar(QWidget* parent) : QWidget(parent) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new rahmen_3d(this);
    frame_->setObjectName(QStringLiteral("rahmen_3d1"));
    outer->addWidget(frame_);
    layout_ = new QHBoxLayout(frame_);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(1);
}

QPushButton* ButtonBar::addButton(const QString& name, const QString& picture, const QString& toolTip) {
    auto* b = new QPushButton(frame_);
    b->setObjectName(name);
    b->setIcon(barPicture(picture));
    b->setToolTip(toolTip);
    b->setMinimumSize(24, 24);
    // Takes the focus on a click, so a bound text box writes what was typed before the action.
    b->setFocusPolicy(Qt::StrongFocus);
    layout_->addWidget(b);
    buttons_.insert(name, b);
    connect(b, &QPushButton::clicked, this, [this, name] { (void)click(name); });
    return b;
}

void ButtonBar::addStretch() {
    layout_->addStretch(1);
}

QPushButton* ButtonBar::button(const QString& name) const {
    return buttons_.value(name);
}

void ButtonBar::setClick(const QString& name, Handler handler) {
    if (handler)
        handlers_.insert(name, std::move(handler));
    else
        handlers_.remove(name);
}

namespace {

// A box the user types into or picks from (grids and read-only boxes are not fields here).
bool isField(const QWidget* w) {
    if (!w->isEnabled() || !w->isVisible() || w->focusPolicy() == Qt::NoFocus)
        return false;
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    return qobject_cast<const QComboBox*>(w) != nullptr;
}

} // namespace

void focusFirstField(QWidget* form) {
    if (!form)
        return;
    if (QWidget* focused = QApplication::focusWidget();
        focused && isField(focused) && form->isAncestorOf(focused))
        return; // the form chose the field itself
    // The first field in the order the Tab key walks.
    QWidget* start = form;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && isField(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
}

bool ButtonBar::click(const QString& name) {
    auto it = handlers_.constFind(name);
    const bool done = it != handlers_.constEnd() ? (*it)() : runDefault(name);
    // A new row is typed at once: the focus goes into its first field.
    if (done && name == QLatin1String("cmdAddNew"))
        focusFirstField(parentWidget());
    return done;
}

void ButtonBar::Resize() {
    if (QWidget* form = parentWidget())
        resize(form->width(), height());
}

} // namespace forms
