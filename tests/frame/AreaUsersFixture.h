// Fixture for the area, login and users forms: the frame fixture with area 9999 open, a lowered
// hash iteration count (only the count test uses the real one), and helpers for users.
#pragma once

#include "FrameTest.h"
#include "common/TypeText.h"

#include "frame/ben_table.h"
#include "frame/password_hash.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

namespace vtest {

class AreaUsersTest : public FrameTest {
public:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(frame::ben_rows::ensure(db()).ok());
    }

    // A user with a hashed password, or with the password as it stands (`plain`).
    void addUser(int bid, const QString& name, const QString& password, bool plain = false) {
        sql(QStringLiteral("INSERT INTO main.ben (o_bid, b_name, b_kwort) VALUES (?, ?, ?)"),
            {bid, name, plain ? password : frame::password::hash(password)});
    }
    QString storedPassword(int bid, const QString& name) {
        return sqlValue(QStringLiteral("SELECT b_kwort FROM main.ben WHERE o_bid = ? AND b_name = ?"),
                        {bid, name})
            .toText();
    }
    int userCount(int bid) {
        return int(sqlValue(QStringLiteral("SELECT count(*) FROM main.ben WHERE o_bid = ?"), {bid}).toInt());
    }

    template <typename T = QWidget> static T* child(QWidget* form, const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void type(QWidget* form, const char* name, const QString& text) {
        auto* edit = child<QLineEdit>(form, name);
        if (!edit)
            return;
        edit->setFocus();
        edit->selectAll();
        edit->del();
        typeText(edit, text);
    }
    static void click(QWidget* form, const char* name) {
        if (auto* b = child<QAbstractButton>(form, name))
            b->click();
    }

private:
    frame::password::ScopedIterations fastHashes_{1000};
};

} // namespace vtest
