/*
 * Opens the letter editor before a test, drives it through the widgets and function codes a user
 * would reach, and closes it afterwards. SetUp adds the toolbar that openEditor then searches, and
 * keeps the form found in form_, which the other helpers reach through fs() and text(). Functions
 * run through code(), so the answer to a modal form has to be prepared with onModal() before the
 * code that opens it. TearDown checks the prepared dialogs first and then closes an editor that is
 * still open.
 */
#include "lists/editor_fixture.h"

#include "app/app.h"
#include "app/mainwindow.h"
#include "common/TypeText.h"
#include "frame/dispatchers.h"
#include "ui/FormRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

namespace ltest {

void settle() {
    // processEvents leaves deferred deletions alone, so they are sent explicitly in between; the
    // last pass handles what the destructors posted.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

void setField(QWidget* dialog, const QString& name, const QString& value) {
    auto* edit = dialog->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setText(value);
}

void click(QWidget* root, const QString& button) {
    auto* b = root->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    b->click();
}

void EditorTest::SetUp() {
    ListsTest::SetUp();
    app().add_toolbar(QStringLiteral("tlb_mv"));
    form_ = openEditor();
    ASSERT_NE(form_, nullptr);
}

void EditorTest::TearDown() {
    // form_ is a QPointer and turns null once the editor is deleted, so a test that got rid of the
    // editor itself skips this part.
    if (form_ && fs()) {
        // Nothing left to ask when the test ends.
        dialogs.verifyAllConsumed();
        if (fs()->textChanged())
            dialogs.expectMessage("Änderungen speichern?", "Schließen", ui::Answer::No);
        // The answer to the question has to be queued before this code closes the editor; settle()
        // then carries out deferred deletions before the base class tears down.
        code("19");
        settle();
    }
    ListsTest::TearDown();
}

lists::MyForm* EditorTest::openEditor() {
    QToolBar* bar = app().m_is_toolbar_loaded(QStringLiteral("tlb_mv"));
    EXPECT_NE(bar, nullptr);
    if (!bar)
        return nullptr;
    auto* write = bar->findChild<QAction*>(QStringLiteral("cmdSchreiben"));
    EXPECT_NE(write, nullptr);
    write->trigger();
    QApplication::processEvents();
    return qobject_cast<lists::MyForm*>(ui::FormRegistry::instance().find(QStringLiteral("myForm")));
}

void EditorTest::code(const QString& c) {
    EXPECT_TRUE(frame::m_txted({QStringLiteral("myForm"), c}));
}

void EditorTest::onModal(const QString& name, std::function<void(QWidget*)> act) {
    // The timer goes with the editor window, so a form that never shows leaves nothing behind.
    auto* poll = new QTimer(form_.data());
    poll->setInterval(5);
    // A modal form runs its own event loop, in which this timer fires every 5 ms; while another
    // form is in front it just goes on waiting.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
}

void EditorTest::newLetter(const QString& name, const QString& links, const QString& rechts,
                           const QString& absender) {
    code("11");
    QWidget* settings = fs()->settings();
    ASSERT_TRUE(settings->isVisible());
    setField(settings, "txtBezeichnung", name);
    setField(settings, "txtLinks", links);
    setField(settings, "txtRechts", rechts);
    // A null sender leaves the field as the dialog filled it, while an empty but non-null string
    // clears it.
    if (!absender.isNull())
        setField(settings, "txtAbsender", absender);
    click(settings, "cmdUebernehmen");
    click(settings, "cmdAbbrechen"); // now "OK"
}

void EditorTest::openLetter(const QString& name) {
    onModal("frm_Briefe", [name](QWidget* picker) {
        auto* grid = picker->findChild<QTableWidget*>("grdBriefe");
        const auto items = grid->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << name.toStdString();
        grid->setCurrentCell(items.front()->row(), 0);
        click(picker, "cmdOeffnen");
    });
    code("12");
}

void EditorTest::type(const QString& t) {
    QTextCursor end = text()->textCursor();
    // textCursor() returns a copy, so moving it has no effect until it is set back.
    end.movePosition(QTextCursor::End);
    text()->setTextCursor(end);
    vtest::typeText(text(), t);
}

void EditorTest::saveButton() {
    auto* save = fs()->toolbar()->findChild<QAction*>(QStringLiteral("cmdSave"));
    ASSERT_NE(save, nullptr);
    save->trigger();
}

QWidget* EditorTest::settingsField(const QString& name) const {
    return fs()->settings()->findChild<QLineEdit*>(name);
}

} // namespace ltest
