// Typing into widgets in tests. QTest::keyClicks of Qt 6.4 aborts on characters outside ASCII
// ("ü", "ß"); typeText sends a key press and release per character that carry the character as
// their text, which is what editors insert.
#pragma once

#include <QString>

class QWidget;

namespace vtest {

// Types `text` into `widget` (the focus widget when nullptr). "\n" is sent as Return, "\t" as Tab.
void typeText(QWidget* widget, const QString& text);

} // namespace vtest
