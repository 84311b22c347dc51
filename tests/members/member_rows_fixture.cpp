/*
 * Drives the member editor the way a user would: it finds the menu entry, triggers it and then
 * works the controls by object name. SetUp() registers the program parts and the toolbar before a
 * test calls openEditor(), which fetches the opened form from the form registry. The input helpers
 * emit the signals that Qt sends only for real user input, so the forms' handlers run. cells()
 * turns a grid into comparable text, and settle() finishes deferred work between two openings.
 */
#include "member_rows_fixture.h"

#include "app/mainwindow.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QCoreApplication>
#include <QMenuBar>

namespace mtest {

// Makes German the default locale, so a QLocale created without arguments in the tests or the
// program does not depend on the machine.
void MemberRowsTest::SetUp() {
    MembersTest::SetUp();
    program::register_program_parts();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    app().add_toolbar(QStringLiteral("tlb_mv"));
}

// Returns null after recording a failure when the entry is missing, so callers assert on the
// result. ADD_FAILURE is used because the fatal ASSERT macros do not compile in a function that
// returns a value.
members::frm_edit_mitgl* MemberRowsTest::openEditor() {
    for (QAction* pad : app().window()->menuBar()->actions())
        if (pad->text().remove(u'&').trimmed() == u"Daten" && pad->menu())
            for (QAction* entry : pad->menu()->actions())
                if (entry->text().remove(u'&').trimmed() == u"Mitglied") {
                    entry->trigger();
                    QCoreApplication::processEvents();
                    return qobject_cast<members::frm_edit_mitgl*>(
                        ui::FormRegistry::instance().find(QStringLiteral("frm_edit_mitgl")));
                }
    ADD_FAILURE() << "no menu entry Daten > Mitglied";
    return nullptr;
}

forms::ModalHost* MemberRowsTest::openForm(const QString& name, const QVariantList& args) {
    return qobject_cast<forms::ModalHost*>(ui::FormRegistry::instance().doform(name, args));
}

void MemberRowsTest::bar(forms::mv_edit_detail* f, const char* button) {
    f->findChild<QWidget*>("Nav_edit_detail1")->findChild<QAbstractButton*>(QLatin1String(button))->click();
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void MemberRowsTest::type(QWidget* form, const char* box, const QString& text) {
    auto* edit = form->findChild<QLineEdit*>(QLatin1String(box));
    ASSERT_NE(edit, nullptr) << box;
    edit->setText(text);
    // setText() resets the modified mark and does not emit editingFinished, so both are supplied
    // by hand to look like typing.
    edit->setModified(true);
    emit edit->editingFinished();
}

void MemberRowsTest::choose(QWidget* form, const char* list, const QString& text) {
    auto* box = form->findChild<QComboBox*>(QLatin1String(list));
    ASSERT_NE(box, nullptr) << list;
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user.
    emit box->activated(i);
}

// Reads the model and not the view, so hidden columns are included. A cell with a check state
// becomes "[x]" or "[ ]" and its text is ignored; a row might read "2024|[x]|".
QStringList MemberRowsTest::cells(QTableView* grid) {
    QStringList out;
    auto* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QVariant check = m->index(r, c).data(Qt::CheckStateRole);
            row << (check.isValid()
                        ? (check.toInt() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                        : m->index(r, c).data().toString());
        }
        out << row.join(u'|');
    }
    return out;
}

void MemberRowsTest::settle() {
    QCoreApplication::processEvents();
    // processEvents() does not by itself carry out every deleteLater(), so the deferred deletions
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace mtest
