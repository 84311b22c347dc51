// The member editor opened through the program's own wiring ("Daten" > "Mitglied"), on a shown
// and active main window so that the focus moves as it does for a user, with helpers that find
// the pages' controls, type into them, leave them and answer the pickers.
#pragma once

#include "app/mainwindow.h"
#include "common/TypeText.h"
#include "members/frm_edit_mitgl.h"
#include "members/members_fixture.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace mtest {

class PagesTest : public MembersTest {
protected:
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        app().add_toolbar(QStringLiteral("tlb_mv"));
    }
    void TearDown() override {
        if (form)
            form->release();
        QCoreApplication::processEvents();
        MembersTest::TearDown();
    }

    // Opens the editor through its menu entry and shows page `page` (1-based).
    members::frm_edit_mitgl* open(int page = 2) {
        for (QAction* pad : app().window()->menuBar()->actions())
            if (pad->text().remove(u'&') == u"Daten" && pad->menu())
                for (QAction* a : pad->menu()->actions())
                    if (a->text().remove(u'&') == u"Mitglied")
                        a->trigger();
        QCoreApplication::processEvents();
        form = qobject_cast<members::frm_edit_mitgl*>(
            ui::FormRegistry::instance().find(QStringLiteral("frm_edit_mitgl")));
        EXPECT_NE(form, nullptr);
        if (!form)
            return nullptr;
        app().window()->show();
        QApplication::setActiveWindow(app().window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(app().window()));
        form->pgf->setCurrentIndex(page - 1);
        return form;
    }

    template <class T = QWidget> T* w(const QString& name) {
        T* found = form ? form->findChild<T*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit* box(const QString& name) { return w<QLineEdit>(name); }

    // Replaces the box's text as a user does, keystroke by keystroke (no leaving).
    void type(const QString& name, const QString& text) {
        QLineEdit* b = box(name);
        b->setFocus(Qt::TabFocusReason);
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        b->setCursorPosition(0);
        vtest::typeText(b, text);
    }
    // Leaves the focused control with Tab and lets the focus settle.
    void leave() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    void settle() { QTest::qWait(10); }
    void typeAndLeave(const QString& name, const QString& text) {
        type(name, text);
        leave();
    }
    void click(const QString& name) {
        QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton);
        settle();
    }
    void save() { click(QStringLiteral("cmdSave")); }

    engine::Value field(const char* name) {
        return engine::Value::fromVariant(form->fieldValue(QStringLiteral("mitgl"), QString::fromUtf8(name)));
    }
    engine::Cursor& mitgl() { return *form->cursor(QStringLiteral("mitgl")); }

    // Answers the next picker `name` with the row whose first column is `firstColumn` (the button
    // "Selbstzahler" for "SELBST", closed without a choice for an empty text). With `listed`, the
    // picker's rows (visible columns joined by "|") are noted there first.
    void pickNext(const QString& name, const QString& firstColumn, int nth = 0,
                  QStringList* listed = nullptr) {
        QTimer::singleShot(0, [=] {
            auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!picker || picker->objectName() != name) {
                ADD_FAILURE() << "no picker " << name.toStdString();
                if (picker)
                    picker->reject();
                return;
            }
            if (firstColumn == u"SELBST") {
                picker->findChild<QPushButton*>(QStringLiteral("cmdSelbstzahler"))->click();
                return;
            }
            auto* grid = picker->findChild<QTableWidget*>(QStringLiteral("grdListe"));
            for (int r = 0; listed && grid && r < grid->rowCount(); ++r) {
                QStringList columns;
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (!grid->isColumnHidden(c))
                        columns << grid->item(r, c)->text();
                *listed << columns.join(u'|');
            }
            int seen = 0;
            for (int r = 0; grid && r < grid->rowCount(); ++r)
                if (grid->item(r, 0)->text() == firstColumn && seen++ == nth) {
                    grid->setCurrentCell(r, 0);
                    picker->findChild<QPushButton*>(QStringLiteral("cmdDo"))->click();
                    return;
                }
            picker->reject();
        });
    }

    members::frm_edit_mitgl* form = nullptr;
};

} // namespace mtest
