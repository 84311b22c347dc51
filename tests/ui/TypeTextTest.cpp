// Typing German text into widgets.
#include "common/TypeText.h"
#include "common/QtPrinters.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(TypeText, PutsUmlautsAndSharpSIntoALineEdit) {
    QLineEdit edit;
    edit.setText("Herr ");
    edit.end(false);
    vtest::typeText(&edit, "Müller Straße");
    EXPECT_EQ(edit.text(), "Herr Müller Straße");
    EXPECT_TRUE(edit.isModified()); // typed, as a user would, not set
}

TEST(TypeText, LineFeedsBecomeReturnInAMultiLineEditor) {
    QPlainTextEdit edit;
    vtest::typeText(&edit, "Öffnungszeiten\nÄrger €");
    EXPECT_EQ(edit.toPlainText(), "Öffnungszeiten\nÄrger €");
}

} // namespace
