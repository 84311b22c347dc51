// Forms on a small area: members (mkqnr unique) and offices, both table-buffered in each form's
// session; scripted dialogs answer the forms' questions.
#pragma once

#include "common/ScriptedDialogs.h"
#include "common/TypeText.h"
#include "engine/CursorFixture.h"
#include "forms/controls.h"
#include "forms/edit_base.h"

#include <QPushButton>

class FormsDb : public CursorDb {
protected:
    void SetUp() override {
        CursorDb::SetUp();
        addMember("1001", "Adam");
        addMember("1002", "Berg");
        addMember("1003", "Conrad");
        ASSERT_OK(db.exec("INSERT INTO area.fkt (fkt, bez, orgebene) VALUES (1, 'Vorsitz', 'VE')"));
        // A commit of ort = 'FEHLER' fails as a plain storage error (not a duplicate key).
        ASSERT_OK(db.exec("CREATE TRIGGER area.mitgl_fail BEFORE UPDATE ON mitgl WHEN NEW.ort = 'FEHLER' "
                          "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"));
    }

    QString stored(const QString& sql) {
        auto v = db.queryValue(sql);
        EXPECT_TRUE(v.ok()) << describe(v);
        return v.ok() ? v->toText() : QString();
    }

    // Opens the two tables in the form's session (members selected) and binds a text box per
    // field the tests type into.
    static void openTables(forms::EditBase& form) {
        auto& s = form.session();
        ASSERT_OK(s.openTable(engine::kAreaSchema, "fkt", "fkt", engine::Buffering::Table));
        ASSERT_OK(s.openTable(engine::kAreaSchema, "mitgl", "mitgl", engine::Buffering::Table));
        ASSERT_OK(s.cursor("mitgl")->goTop());
        ASSERT_OK(s.cursor("fkt")->goTop());
        for (auto [alias, field] : {std::pair{"mitgl", "ort"}, {"mitgl", "mkqnr"}, {"fkt", "bez"}}) {
            auto* box = new forms::txt(&form);
            box->setObjectName(QStringLiteral("txt_") + field);
            form.bind(alias, field, box);
        }
        form._main_alias = form._amainalias = "mitgl";
        form._feld_spalte1 = "mkqnr";
    }

    // Types into the bound box as a user does: the old text selected, the new one typed.
    static void type(QWidget& form, const QString& box, const QString& text) {
        auto* edit = form.findChild<QLineEdit*>(box);
        ASSERT_NE(edit, nullptr) << box.toStdString();
        edit->selectAll();
        vtest::typeText(edit, text);
    }

    static void click(QWidget& form, const QString& button) {
        auto* b = form.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        ASSERT_TRUE(b->isEnabled()) << button.toStdString();
        b->click();
    }

    vtest::ScriptedDialogs dialogs;
};
