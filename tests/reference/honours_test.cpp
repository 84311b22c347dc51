// The honours catalogue: the list of the federation chosen in the box, new numbers from 301 up
// over every row of the table, the federation of a new honour, the delete check and the close box.
#include "RefFixture.h"

#include "forms/cmdgrp_for_detail_form.h"
#include "reference/numbering.h"

#include <QComboBox>
#include <QListWidget>

using engine::Value;
using forms::cmdgrp_for_detail_form;
using reference::FrmTblbox;
using reference::RefEditDetailBar;
using reference::RefListForm;
using ui::Answer;

namespace {

class HonoursTest : public rtest::RefTest {
protected:
    void SetUp() override {
        rtest::RefTest::SetUp();
        sql("INSERT INTO area.vb (vb) VALUES ('DSB'), ('O''Hara'), ('Bayern'), ('Württ.')");
    }
    RefListForm* chooseFederation(const QString& vb) {
        QListWidget* l = box->federationList();
        const auto items = l->findItems(vb, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << vb.toStdString();
        if (items.isEmpty())
            return nullptr;
        l->setCurrentItem(items[0]);
        emit l->itemClicked(items[0]);
        settle();
        return qobject_cast<RefListForm*>(app().isformopen("frm_as_eh"));
    }
    static QStringList names(RefListForm* list) {
        QStringList out;
        engine::Cursor* c = list->mainCursor();
        for (auto s = c->goTop(); s.ok() && !c->eof(); s = c->skip(1))
            out << c->value("ehbez").toText().trimmed();
        (void)c->goTop();
        return out;
    }
    void click(RefEditDetailBar* form, int button) { form->bar()->button(button)->click(); }
    FrmTblbox* box = nullptr;
};

// The number a new honour gets, by the state of the table.
TEST_F(HonoursTest, NewNumbersFrom301OverTheWholeTable) {
    struct Case {
        const char* name;
        const char* rows; // inserted into eh
        bool deleteLocal; // the honour 305 deleted (and not packed)
        bool bufferedNew; // a new honour already appended in the buffer
        int64_t proposed;
    } cases[] = {
        {"no rows", "", false, false, 301},
        {"only the association's", "(12, 'Nadel', 'DSB'), (250, 'Kreuz', 'Bayern')", false, false, 301},
        {"local under other federations", "(12, 'Nadel', 'DSB'), (303, 'A', 'Bayern'), (305, 'B', 'Württ.')",
         false, false, 306},
        {"deleted, not packed", "(303, 'A', 'Bayern'), (305, 'B', 'Württ.')", true, false, 306},
        {"buffered new", "(303, 'A', 'DSB')", false, true, 305},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM area.eh");
        sql("DELETE FROM area.eh__del");
        if (*c.rows)
            sql(QStringLiteral("INSERT INTO area.eh (eh, ehbez, vb) VALUES ") + c.rows);
        box = openBox();
        if (c.deleteLocal) {
            RefListForm* other = chooseFederation("Württ.");
            ASSERT_TRUE(other->mainCursor()->deleteRow().ok());
            ASSERT_TRUE(other->mainCursor()->commit().ok());
            ASSERT_EQ(count("eh", "eh = 305"), 0);
        }
        RefListForm* list = chooseFederation("DSB");
        ASSERT_NE(list, nullptr);
        RefEditDetailBar* form = detailBar(list);
        ASSERT_NE(form, nullptr);
        if (c.bufferedNew) {
            // A new honour still in the buffer counts: the next proposal goes past it.
            click(form, cmdgrp_for_detail_form::New);
            ASSERT_EQ(form->cursor()->value("eh").toInt(), 304);
            auto next = reference::proposedKey(*form->cursor(), form->def());
            ASSERT_TRUE(next.ok());
            EXPECT_EQ(next->toInt(), c.proposed);
        } else {
            click(form, cmdgrp_for_detail_form::New);
            EXPECT_EQ(form->cursor()->value("eh").toInt(), c.proposed);
            EXPECT_EQ(line(form, "eh")->text(), QString::number(c.proposed));
        }
        form->cursor()->revert();
        form->hide();
        box->close();
        settle();
    }
}

// A new honour gets the federation of the row current before; in a federation without honours
// it gets none. A federation short name with quotes or umlauts lists exactly its own honours.
TEST_F(HonoursTest, FederationOfTheListAndOfANewHonour) {
    sql("INSERT INTO area.eh (eh, ehbez, vb, ehjahr) VALUES (10, 'Nadel', 'O''Hara', 10), "
        "(11, 'Kreuz', 'Württ.', 25), (12, 'Stern', 'Württ', 5), (13, 'Band', 'O', 1)");
    box = openBox();
    RefListForm* list = chooseFederation("O'Hara");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(names(list), QStringList{"Nadel"});
    EXPECT_EQ(chooseFederation("Württ."), list);
    EXPECT_EQ(names(list), QStringList{"Kreuz"});
    EXPECT_EQ(list->cfilter, QVariant("Württ."));

    RefEditDetailBar* form = detailBar(list);
    ASSERT_NE(form, nullptr);
    click(form, cmdgrp_for_detail_form::New);
    EXPECT_EQ(form->cursor()->value("vb").toText().trimmed(), "Württ.");
    EXPECT_EQ(form->cursor()->value("ehjahr").toInt(), 0);
    type(form, "ehbez", "Ehrennadel in Gold mit Eichenlaub und Brillanten");
    expectSpeichern(Answer::Ok);
    click(form, cmdgrp_for_detail_form::Save);
    EXPECT_EQ(sqlValue("SELECT ehbez FROM area.eh WHERE eh = 301").toText(),
              QString("Ehrennadel in Gold mit Eichenlaub und Brillanten").left(30));
    click(form, cmdgrp_for_detail_form::Close);
    settle();

    list = chooseFederation("Bayern");
    EXPECT_TRUE(names(list).isEmpty());
    form = detailBar(list);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), " - ");
    click(form, cmdgrp_for_detail_form::New);
    EXPECT_EQ(form->cursor()->value("eh").toInt(), 302);
    EXPECT_TRUE(form->cursor()->value("vb").toText().trimmed().isEmpty());
    type(form, "ehbez", "Ohne");
    expectTableQuestion(Answer::Yes);
    click(form, cmdgrp_for_detail_form::Close);
    settle();
    EXPECT_EQ(count("eh", "eh = 302 AND (vb = '' OR vb IS NULL)"), 1);
    // Shown in no federation's list, once the filter is back in force.
    EXPECT_TRUE(names(list).isEmpty());
}

// The close box asks: Yes stores and closes, No reverts and stays, Cancel stays; the filter is in
// force again afterwards. An honour a member holds cannot be deleted.
TEST_F(HonoursTest, CloseBoxAndDeleteCheck) {
    sql("INSERT INTO area.eh (eh, ehbez, vb) VALUES (10, 'Nadel', 'DSB'), (11, 'Kreuz', 'DSB')");
    sql("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr) VALUES ('KQ1', 10, 2020)");
    box = openBox();
    RefListForm* list = chooseFederation("DSB");
    for (Answer a : {Answer::Cancel, Answer::No, Answer::Yes}) {
        SCOPED_TRACE(int(a));
        RefEditDetailBar* form = qobject_cast<RefEditDetailBar*>(app().isformopen("frm_as_eh_edit"));
        if (!form)
            form = detailBar(list);
        ASSERT_NE(form, nullptr);
        auto* vb = qobject_cast<QComboBox*>(form->control("vb"));
        vb->setCurrentIndex(vb->findText("Bayern"));
        emit vb->activated(vb->currentIndex());
        expectListQuestion(a);
        form->close();
        settle();
        EXPECT_EQ(app().isformopen("frm_as_eh_edit") != nullptr, a != Answer::Yes);
        EXPECT_EQ(count("eh", "vb = 'Bayern'"), a == Answer::Yes ? 1 : 0);
    }
    // The committed change of federation left the list.
    EXPECT_EQ(names(list), QStringList{"Kreuz"});

    RefEditDetailBar* form = detailBar(list);
    ASSERT_NE(form, nullptr);
    sql("UPDATE area.eh SET vb = 'DSB' WHERE eh = 10");
    ASSERT_TRUE(list->applyBoxFilter());
    ASSERT_TRUE(list->mainCursor()->locate(engine::Filter::equals("eh", Value(int64_t(10)))).value());
    expectInfo("Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle.", "Löschen");
    click(form, cmdgrp_for_detail_form::Delete);
    EXPECT_EQ(count("eh", "eh = 10"), 1);
}

} // namespace
