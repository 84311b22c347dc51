// What the fields of the edit forms let the user type: texts cut to the characters the form allows,
// masks that refuse what they do not allow, and the "<...>" of a field without a value.
#include "RefFixture.h"

#include "common/TypeText.h"
#include "forms/cmdgrp_for_detail_form.h"

using engine::Value;

namespace {

class InputTest : public rtest::RefTest {};

TEST_F(InputTest, FieldsTakeOnlyWhatTheirMaskAndLengthAllow) {
    sql("INSERT INTO area.ak (ak, akbez, akgrp, akbogen, akgesch, akprim) VALUES ('20', 'S', '0', '0', 'B', "
        "'2000B')");
    sql("INSERT INTO area.\"as\" (\"as\", asug, asog, asbez) VALUES (12, 0, 12, 'Kinder')");
    sql("INSERT INTO area.dz (dz, dzbez) VALUES ('1010', 'Luftgewehr')");
    const QString sixty = QString(60, u'ü');
    struct Case {
        QString list;
        QString field;
        QString typed;
        QString shown;
    } cases[] = {
        {"frm_as_as", "asbez", sixty, sixty.left(40)}, // 40 of the field's 50
        {"frm_as_as", "asug", "a1b2", "12"},
        {"frm_as_as", "asug", "1234", "123"},
        {"frm_as_as", "asug", "-12", "-12"},
        {"frm_as_ak", "ak", "123", "12"},
        {"frm_as_ak", "akug", "x9", "9"},
        {"frm_as_ak", "akkurz", sixty, sixty.left(10)},
        {"frm_as_dz", "dz", "12345", "1.234"},
        {"frm_as_dz", "dz", "1.234", "1.234"},
        {"frm_as_dz", "dzbez", sixty, sixty.left(40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString() + " " + c.field.toStdString() + " " + c.typed.toStdString());
        auto* list = openList(c.list);
        reference::RefEditForm* form = edit(list);
        QLineEdit* e = line(form, c.field);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        vtest::typeText(e, c.typed);
        EXPECT_EQ(e->text(), c.shown);
        e->setText(e->text()); // leave the field without its check
        list->mainCursor()->revert();
        list->parentWidget()->close();
        settle();
    }
}

// A field without a value shows "<...>"; leaving it untouched writes nothing, typing replaces it.
TEST_F(InputTest, EmptyMarkIsNoValue) {
    sql("INSERT INTO area.ak (ak, akbez, akgrp, akbogen, akgesch, akprim) VALUES ('20', 'S', '0', '0', 'B', "
        "'2000B')");
    auto* list = openList("frm_as_ak");
    auto* form = ownBar(list);
    EXPECT_EQ(line(form, "akzus")->text(), "<...>");
    type(form, "akzus", "<...>");
    EXPECT_FALSE(list->mainCursor()->hasChanges());
    type(form, "akzus", "Auflage");
    EXPECT_EQ(list->mainCursor()->value("akzus").toText(), "Auflage");
    EXPECT_EQ(list->grid()->model()->index(0, 2).data().toString(), "Auflage");
    EXPECT_EQ(list->grid()->model()->index(0, 3).data().toString(), "<...>");
    list->mainCursor()->revert();
}

} // namespace
