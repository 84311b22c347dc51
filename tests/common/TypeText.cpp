#include "common/TypeText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vtest {

namespace {

// The key code a keyboard gives for the character: letters as their upper-case code (Latin-1
// keys such as Key_Udiaeresis and Key_ssharp share the character's code), others unknown.
int keyFor(const QString& character) {
    if (character == QLatin1String("\n"))
        return Qt::Key_Return;
    if (character == QLatin1String("\t"))
        return Qt::Key_Tab;
    if (character.size() != 1)
        return Qt::Key_unknown;
    const QChar c = character.at(0).toUpper();
    if (c.unicode() >= 0x20 && c.unicode() <= 0xff)
        return c.unicode();
    return Qt::Key_unknown;
}

} // namespace

void typeText(QWidget* widget, const QString& text) {
    QWidget* target = widget ? widget : QApplication::focusWidget();
    if (!target)
        return;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane comes as a surrogate pair: send it as one.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QString character = text.mid(i, length);
        i += length - 1;
        const int key = keyFor(character);
        if (character == QLatin1String("\n"))
            character = QStringLiteral("\r");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
        QApplication::sendEvent(target, &release);
    }
}

} // namespace vtest
