/*
 * Opens the member tables in the form's own session, ties the child cursors to the member cursor,
 * binds a text box to each listed field and runs Init once a bar is in place. The helpers then
 * work on two sides of the same row: the cursors through c() and the boxes by their object names,
 * txt_<field>. Those that append a row or move to one call Refresh, so that the boxes follow the
 * cursor. Typed text goes through the boxes and their signals instead of being set on the cursor.
 */
#include "members/test_mitgl_form.h"

#include "common/TypeText.h"
#include "forms/clock.h"
#include "members/mitgl_save.h"
#include "members/nav_mitgl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace mtest {

using engine::Buffering;
using engine::Value;

TestMitglForm::TestMitglForm(engine::Database& db, bool realBar) : mv_edit_mitgl(db) {
    setObjectName(QStringLiteral("Mv_edit_mitgl1"));
    auto& s = session();
    auto open = [&](const char* table, Buffering b) {
        // The alias is the upper-case table name: "mitgl" is opened as "MITGL", the spelling that
        // c() and bind() are given later.
        auto c =
            s.openTable(engine::kAreaSchema, QLatin1String(table), QString::fromLatin1(table).toUpper(), b);
        EXPECT_TRUE(c.ok()) << table;
        return c.ok() ? *c : nullptr;
    };
    engine::Cursor* mitgl = open("mitgl", Buffering::Row);
    EXPECT_TRUE(mitgl->setOrder(QStringLiteral("mkqnr")).ok());
    for (const char* table : {"mitglwk", "mitglve", "mitgldz", "mitgltel", "mitglak", "mitglbh"}) {
        engine::Cursor* child =
            open(table, QLatin1String(table) == u"mitglbh" ? Buffering::None : Buffering::Row);
        EXPECT_TRUE(mitgl->linkChild(*child, QStringLiteral("mkqnr"), QStringLiteral("mkqnr")).ok()) << table;
    }
    open("blz", Buffering::Row);
    engine::Cursor* mldg = open("mldg", Buffering::Row);
    EXPECT_TRUE(mitgl->linkChild(*mldg, QStringLiteral("mid"), QStringLiteral("mid")).ok());
    EXPECT_TRUE(s.select(QStringLiteral("MITGL")).ok());

    auto* layout = new QVBoxLayout(this);
    auto box = [&](const QString& alias, const QString& field) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("txt_") + field);
        layout->addWidget(edit);
        bind(alias, field, edit);
        // textEdited comes from user input and not from setText, so filling a box by code does not
        // count as a change. The contact box has no such connection.
        if (alias == u"MITGL")
            connect(edit, &QLineEdit::textEdited, this, [this, field] { markChange(field); });
    };
    for (const char* field : {"fname", "vname", "straße", "ort", "zusatz2", "geboren", "geschlecht",
                              "austritt", "kontonr", "blz"})
        box(QStringLiteral("MITGL"), QString::fromUtf8(field));
    box(QStringLiteral("MITGLTEL"), QStringLiteral("tel_email"));

    if (realBar) {
        layout->addWidget(new members::nav_mitgl(*this));
        Init();
        return;
    }
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Nav_mitgl1"));
    auto* row = new QHBoxLayout(bar);
    for (const char* name : {"cmdTop", "cmdPrev", "cmdNext", "cmdBot", "cmdSave"}) {
        auto* b = new QPushButton(QLatin1String(name), bar);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
    }
    layout->addWidget(bar);
    Init();
}

void TestMitglForm::addMember(const QString& fname, const QString& vname, const QString& geboren,
                              const QString& sex) {
    engine::Cursor& m = c(QStringLiteral("MITGL"));
    ASSERT_TRUE(m.appendBlank().ok());
    StatusAddNew = true;
    _aenderung_status = members::KA_NEU;
    // The number is the text of the row's mid: a mid of 17 gives mkqnr "17".
    ASSERT_TRUE(
        m.set(QStringLiteral("mkqnr"), Value(QString::number(m.value(QStringLiteral("mid")).toInt()))).ok());
    ASSERT_TRUE(m.set(QStringLiteral("eintritt"), Value(forms::today())).ok());
    ASSERT_TRUE(m.set(QStringLiteral("nation"), Value("D")).ok());
    // The boxes must show the blank row before anything is typed into them.
    Refresh();
    type(QStringLiteral("fname"), fname);
    type(QStringLiteral("vname"), vname);
    type(QStringLiteral("geboren"), geboren);
    type(QStringLiteral("geschlecht"), sex);
}

void TestMitglForm::type(const QString& field, const QString& text) {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("txt_") + field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setFocus();
    edit->selectAll();
    // An empty text has no keys to send, so Backspace removes the selected content. sendEvent
    // delivers at once, without an event loop.
    if (text.isEmpty()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &release);
    } else {
        vtest::typeText(edit, text);
    }
    // Emitted by hand because the focus stays in the box, and handlers of editingFinished would
    // otherwise not run.
    emit edit->editingFinished();
}

void TestMitglForm::addContact(const QString& value) {
    engine::Cursor& tel = c(QStringLiteral("MITGLTEL"));
    // The new row takes mkqnr from the current member, which is the field the contacts are linked
    // on; the test must therefore be on the right member first.
    ASSERT_TRUE(
        tel.appendRow({{QStringLiteral("mkqnr"), c(QStringLiteral("MITGL")).value(QStringLiteral("mkqnr"))},
                       {QStringLiteral("telbez_id"), Value(1)},
                       {QStringLiteral("tel_email"), Value(value)}})
            .ok());
    Refresh();
}

void TestMitglForm::gotoMember(const QString& mkqnr) {
    auto found = c(QStringLiteral("MITGL")).seek(QStringLiteral("mkqnr"), Value(mkqnr));
    // ok() is tested first because a failed seek has no result to read; a seek that ran but found
    // nothing fails here as well.
    ASSERT_TRUE(found.ok() && *found) << mkqnr.toStdString();
    Refresh();
}

} // namespace mtest
