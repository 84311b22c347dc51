// The keyboard inside the forms the menus open: a form's own access keys win over the menu bar's,
// pages switch with Ctrl+Tab / Ctrl+PgDn and their own keys, Escape closes with the save check,
// and a new row takes the typing at once.
#include "FreshAreaFixture.h"

#include "app/mainwindow.h"
#include "common/TypeText.h"
#include "ui/FormRegistry.h"
#include "ui/WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

using ptest::FreshAreaTest;

class FormKeys : public FreshAreaTest {
protected:
    QWidget* open(const QString& pad, const QString& entry, const QString& form) {
        choose(pad, entry);
        QWidget* w = ui::FormRegistry::instance().find(form);
        EXPECT_NE(w, nullptr) << form.toStdString();
        if (w) {
            w->activateWindow();
            w->setFocus();
            settle();
        }
        return w;
    }
    static QWidget* focusIn(QWidget* form) {
        QWidget* f = QApplication::focusWidget();
        return f && form->isAncestorOf(f) ? f : form;
    }
};

// "Sollstellung": Alt+B ticks "Beitrag" and leaves the menu "Beitrag" shut.
TEST_F(FormKeys, AFormsOwnAccessKeyWinsOverTheMenuBar) {
    QWidget* form = open("Beitrag", "Sollstellung", "frm_beitrag_soll");
    ASSERT_NE(form, nullptr);
    QCheckBox* beitrag = nullptr;
    for (QCheckBox* box : form->findChildren<QCheckBox*>())
        if (ui::shownText(box->text()) == "Beitrag")
            beitrag = box;
    ASSERT_NE(beitrag, nullptr);
    ASSERT_EQ(ui::accessKey(beitrag->text()), QChar('b'));
    const bool before = beitrag->isChecked();
    QTest::keyClick(focusIn(form), Qt::Key_B, Qt::AltModifier);
    QTest::qWait(200); // the button's animated click
    settle();
    EXPECT_EQ(beitrag->isChecked(), !before);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The member editor: page tabs by keyboard, each with a key of its own; Escape closes through the
// save question.
TEST_F(FormKeys, MemberEditorPagesSwitchByKeyboardAndEscapeClosesWithTheSaveCheck) {
    QWidget* editor = open("Daten", "Mitglied", "frm_edit_mitgl");
    ASSERT_NE(editor, nullptr);
    auto* pages = editor->findChild<QTabWidget*>("pgf");
    ASSERT_NE(pages, nullptr);
    QSet<QChar> keys;
    for (int i = 0; i < pages->count(); ++i) {
        const QChar key = ui::accessKey(pages->tabText(i));
        EXPECT_FALSE(key.isNull()) << pages->tabText(i).toStdString();
        EXPECT_FALSE(keys.contains(key)) << pages->tabText(i).toStdString();
        keys.insert(key);
    }
    pages->setCurrentIndex(1);
    settle();
    const int start = pages->currentIndex();
    QTest::keyClick(focusIn(editor), Qt::Key_PageDown, Qt::ControlModifier);
    settle();
    EXPECT_EQ(pages->currentIndex(), start + 1);
    QTest::keyClick(focusIn(editor), Qt::Key_Tab, Qt::ControlModifier);
    settle();
    EXPECT_EQ(pages->currentIndex(), start + 2);
    QTest::keyClick(focusIn(editor), Qt::Key_PageUp, Qt::ControlModifier);
    settle();
    EXPECT_EQ(pages->currentIndex(), start + 1);
    // Alt and the page's key.
    const QChar key = ui::accessKey(pages->tabText(1));
    QTest::keyClick(focusIn(editor), Qt::Key(Qt::Key_A + (key.unicode() - 'a')), Qt::AltModifier);
    settle();
    EXPECT_EQ(pages->currentIndex(), 1);

    // Escape with a new member begun: the save question, Cancel keeps the form and what was typed.
    auto* add = editor->findChild<QPushButton*>("cmdAddNew");
    ASSERT_NE(add, nullptr);
    add->click();
    settle();
    auto* first = editor->findChild<QLineEdit*>("txtVname");
    ASSERT_NE(first, nullptr);
    first->setFocus();
    vtest::typeText(first, "Anna");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::Cancel);
    QTest::keyClick(first, Qt::Key_Escape);
    settle();
    EXPECT_NE(ui::FormRegistry::instance().find("frm_edit_mitgl"), nullptr);
    EXPECT_EQ(first->text(), "Anna");
    dialogs.expectMessage("Änderung speichern?", "Speichern", ui::Answer::No);
    QTest::keyClick(first, Qt::Key_Escape);
    settle();
    EXPECT_EQ(ui::FormRegistry::instance().find("frm_edit_mitgl"), nullptr);
    EXPECT_TRUE(shownWindows().isEmpty());
}

// "Kontenrahmen": after "+" the first characters typed go into the new row's first field.
TEST_F(FormKeys, NewRowTakesTheTypingAtOnce) {
    toolbarButton("E/A Verw.")->trigger();
    settle();
    toolbarButton("Kontenrahmen")->trigger();
    settle();
    QWidget* form = ui::FormRegistry::instance().find("frm_edit_konto");
    ASSERT_NE(form, nullptr);
    auto* add = form->findChild<QPushButton*>("cmdAddNew");
    ASSERT_NE(add, nullptr);
    app().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app().window()));
    add->setFocus();
    add->click();
    settle();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
        << " active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    EXPECT_TRUE(form->isAncestorOf(field));
    vtest::typeText(nullptr, "4711");
    EXPECT_EQ(field->text(), "4711");
}

} // namespace
