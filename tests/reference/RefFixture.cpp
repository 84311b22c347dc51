/*
 * Starts the application for each test and offers helpers that open forms, click, type and query
 * the database directly. Form helpers act first and then look the form up by name, so a form that
 * did not open comes back as null. The expect helpers queue an answer in `dialogs` and must be
 * called before the step that raises the message. settle() is the common way to let pending events
 * and deletions finish.
 */
#include "RefFixture.h"

#include "app/mainwindow.h"
#include "common/TypeText.h"
#include "datastore/gen_mv_dbc.h"
#include "engine/Database.h"
#include "platform/WorkingFolder.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QTest>

namespace rtest {

void RefTest::SetUp() {
    AppTest::SetUp();
    paths = std::make_unique<platform::AppPaths>(QStringLiteral(VARENO_SHARE_DIR), home());
    ASSERT_TRUE(platform::WorkingFolder::ensure(*paths).ok);
    // Clearing the registry first keeps entries of an earlier test, such as a substituted picker,
    // out of this one.
    ui::FormRegistry::instance().reset();
    // The program's own wiring: every form is reached by the name it registers there.
    program::register_program_parts();
    app_ = std::make_unique<app::App>(*paths);
    ASSERT_TRUE(app_->ok());
    // The previous application pointer is kept so that TearDown can put it back.
    before_ = app::setOApp(app_.get());
    app_->window()->resize(1200, 800);
    app_->window()->show();
    const QString folder = homeFile(QStringLiteral("Daten9999"));
    QDir().mkpath(folder);
    // make_db() reports success in a message box, so the expectation has to be queued before the
    // call.
    dialogs.expectMessage(QStringLiteral("Datenbank erfolgreich angelegt."),
                          QStringLiteral("Mitgliderverwaltung"));
    ASSERT_TRUE(datastore::make_db(db(), 9999, folder));
    ASSERT_TRUE(app_->opendb(folder, 9999));
}

// Undoes SetUp in an order that matters: visible dialogs are hidden while the application still
// exists, and deferred deletions are flushed before the base class cleans up.
void RefTest::TearDown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible())
            w->hide();
    ui::FormRegistry::instance().reset();
    app_.reset();
    app::setOApp(before_);
    settle();
    AppTest::TearDown();
}

// Values in `params` fill the ? marks of the statement. error() is read only after a failure.
void RefTest::sql(const QString& statement, const std::vector<engine::Value>& params) {
    const engine::Status s = db().exec(statement, params);
    ASSERT_TRUE(s.ok()) << statement.toStdString() << ": " << (s.ok() ? "" : s.error().detail.toStdString());
}

// A failed query marks the test as failed but returns an empty Value, so the caller continues.
engine::Value RefTest::sqlValue(const QString& statement, const std::vector<engine::Value>& params) {
    auto v = db().queryValue(statement, params);
    EXPECT_TRUE(v.ok()) << statement.toStdString();
    return v.ok() ? *v : engine::Value();
}

// The default condition "1" is true for every row. count("adr", "grp_id = 1") runs SELECT count(*)
// FROM area."adr" WHERE grp_id = 1.
int RefTest::count(const QString& table, const QString& where) {
    return int(
        sqlValue(QStringLiteral("SELECT count(*) FROM area.\"%1\" WHERE %2").arg(table, where)).toInt());
}

reference::FrmTblbox* RefTest::openBox() {
    return qobject_cast<reference::FrmTblbox*>(app().doform(QStringLiteral("frm_tblbox")));
}

// With the box, the form is opened by the box's own entry handler, so it stands beside the box and
// in its list; without it, the form opens alone. Both ways end in the same lookup by name.
reference::RefListForm* RefTest::openList(const QString& name, bool withBox) {
    if (withBox) {
        reference::FrmTblbox* box = openBox();
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        box->entryClicked(name);
    } else {
        app().doform(name);
    }
    auto* list = qobject_cast<reference::RefListForm*>(app().isformopen(name));
    EXPECT_NE(list, nullptr) << name.toStdString();
    return list;
}

// Button 6 of the list opens the edit form, whose name comes from the list's definition. The
// result is null if that form did not open.
reference::RefEditForm* RefTest::edit(reference::RefListForm* list) {
    list->button(6)->click();
    return qobject_cast<reference::RefEditForm*>(app().isformopen(list->def().editForm));
}

// Presses the edit button on every call, so keep the result instead of calling again. A form of
// another class gives null.
reference::RefEditOwnBar* RefTest::ownBar(reference::RefListForm* list) {
    return qobject_cast<reference::RefEditOwnBar*>(edit(list));
}

reference::RefEditDetailBar* RefTest::detailBar(reference::RefListForm* list) {
    return qobject_cast<reference::RefEditDetailBar*>(edit(list));
}

// Also null when the control exists but is no line edit, such as a combo box.
QLineEdit* RefTest::line(reference::RefEditForm* form, const QString& field) {
    return qobject_cast<QLineEdit*>(form->control(field));
}

void RefTest::type(reference::RefEditForm* form, const QString& field, const QString& text) {
    QLineEdit* edit = line(form, field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    vtest::typeText(edit, text);
    // Leaving the field: the focus-out its check listens to.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    QApplication::processEvents();
}

// processEvents() does not carry out deleteLater(), so those events are sent explicitly. The first
// pass lets handlers request deletions; the last handles what the deletions posted.
void RefTest::settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void RefTest::expectInfo(const QString& text, const QString& caption) {
    dialogs.expectMessage(text, caption).withIcon(ui::Icon::Information).withButtons(ui::Buttons::Ok);
}

// Same text and buttons as expectTableQuestion; the caption tells the two apart.
void RefTest::expectListQuestion(ui::Answer a) {
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"), a)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNoCancel);
}

void RefTest::expectTableQuestion(ui::Answer a) {
    dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Datensatzprüfung"), a)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNoCancel);
}

// Offers OK and Cancel, so the answer should be one of these, not Yes or No. The text ends in
// "?.", unlike the two questions above.
void RefTest::expectSpeichern(ui::Answer a) {
    dialogs.expectMessage(QStringLiteral("Änderung speichern?."), QStringLiteral("Datensatz"), a)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
}

void RefTest::expectVerwerfen(ui::Answer a) {
    dialogs.expectMessage(QStringLiteral("Änderung verwerfen?."), QStringLiteral("Datensatz"), a)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::OkCancel);
}

} // namespace rtest
