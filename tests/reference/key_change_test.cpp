// What every write of a reference table passes: a key that rows of other tables use cannot be
// changed (the delete check's references, the refusal in the style's caption), an unused key can,
// and no row is stored without its key.
#include "RefFixture.h"

#include "forms/cmdgrp_for_detail_form.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QTest>

using engine::Value;
using forms::cmdgrp_for_detail_form;
using ui::Answer;

namespace {

class KeyChangeTest : public rtest::RefTest {
protected:
    // The tables the cases below fill, emptied before each case.
    void emptyTables() {
        for (const char* t : {"fkt", "mitglfkt", "sk", "sb", "ve", "lvve", "vb", "eh", "org", "blz", "mitgl",
                              "la", "plz", "dz", "mitgldz", "ak", "mitglak"})
            sql(QStringLiteral("DELETE FROM area.%1").arg(QLatin1String(t)));
    }
    // The rows of "table WHERE condition".
    int rows(const char* tableWhere) {
        const QStringList parts = QString::fromUtf8(tableWhere).split(QStringLiteral(" WHERE "));
        return count(parts.at(0), parts.at(1));
    }
    // Saves the edit form's row with its style's save button, its question answered yes; a
    // refused change is told in the caption of the style's delete check.
    void save(reference::RefEditForm* form, bool refused) {
        auto* own = qobject_cast<reference::RefEditOwnBar*>(form);
        if (own)
            expectListQuestion(Answer::Yes);
        else
            expectSpeichern(Answer::Ok);
        if (refused)
            expectInfo("Änderung nicht möglich.\nWird von anderer Tabelle gesperrt.",
                       own ? "Hinweis" : "Löschen");
        if (own)
            own->button(2)->click();
        else
            static_cast<reference::RefEditDetailBar*>(form)
                ->bar()
                ->button(cmdgrp_for_detail_form::Save)
                ->click();
    }
    // Empties a box as a user does and leaves it.
    void clear(reference::RefEditForm* form, const QString& field) {
        QLineEdit* edit = line(form, field);
        ASSERT_NE(edit, nullptr);
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
        QApplication::processEvents();
    }
};

struct UsedKey {
    const char* list;
    const char* row;       // the table's one row
    const char* field;     // the key field typed into (a combo for the age class's gender)
    const char* typed;     // the new key as typed (or the gender chosen)
    const char* reference; // a row of another table that uses the key
    const char* changed;   // counts 1 once the new key is stored
    const char* kept;      // counts 1 while the old key is stored
};

const UsedKey kUsedKeys[] = {
    {"frm_as_fkt", "INSERT INTO area.fkt (fkt, bez, orgebene) VALUES (20, 'Kassierer', 'V')", "fkt", "25",
     "INSERT INTO area.mitglfkt (venr, fkt, mkqnr) VALUES ('1234', 20, 'KQ1')", "fkt WHERE fkt = 25",
     "fkt WHERE fkt = 20"},
    {"frm_as_sk", "INSERT INTO area.sk (sk, skbez, sb) VALUES (2, 'Kreis Süd', 1)", "sk", "7",
     "INSERT INTO area.ve (venr, kurzbez1, sk) VALUES ('1234', 'SG', 2)", "sk WHERE sk = 7",
     "sk WHERE sk = 2"},
    {"frm_as_sb", "INSERT INTO area.sb (sb, sbbez) VALUES (2, 'Bezirk Süd')", "sb", "7",
     "INSERT INTO area.sk (sk, skbez, sb) VALUES (9, 'Kreis', 2)", "sb WHERE sb = 7", "sb WHERE sb = 2"},
    {"frm_as_vb", "INSERT INTO area.vb (vb, vbbez) VALUES ('DSB', 'Bund')", "vb", "DSV",
     "INSERT INTO area.eh (eh, ehbez, vb) VALUES (10, 'Nadel', 'DSB')", "vb WHERE vb = 'DSV'",
     "vb WHERE vb = 'DSB'"},
    {"frm_as_org", "INSERT INTO area.org (orgebene, bez) VALUES ('V', 'Verein')", "orgebene", "VE",
     "INSERT INTO area.fkt (fkt, bez, orgebene) VALUES (1, 'Vorstand', 'V')", "org WHERE orgebene = 'VE'",
     "org WHERE orgebene = 'V'"},
    {"frm_as_blz", "INSERT INTO area.blz (blz, bank) VALUES ('10000000', 'Bank A')", "blz", "10000001",
     "INSERT INTO area.mitgl (mid, mkqnr, fname, blz) VALUES (1, 'KQ1', 'Adler', '10000000')",
     "blz WHERE blz = '10000001'", "blz WHERE blz = '10000000'"},
    {"frm_as_la", "INSERT INTO area.la (la, labez) VALUES ('A', 'Österreich')", "la", "AT",
     "INSERT INTO area.mitgl (mid, mkqnr, fname, nation) VALUES (1, 'KQ1', 'Adler', 'A')",
     "la WHERE la = 'AT'", "la WHERE la = 'A'"},
    {"frm_as_plz", "INSERT INTO area.plz (plz, plzort, la) VALUES ('83022', 'Rosenheim', 'D')", "plz",
     "83023", "INSERT INTO area.mitgl (mid, mkqnr, fname, plz) VALUES (1, 'KQ1', 'Adler', '83022')",
     "plz WHERE plz = '83023'", "plz WHERE plz = '83022'"},
    {"frm_as_dz", "INSERT INTO area.dz (dz, dzbez) VALUES ('1010', 'Luftgewehr')", "dz", "1.011",
     "INSERT INTO area.mitgldz (mkqnr, venr, dz) VALUES ('KQ1', '1234', '1010')", "dz WHERE dz = '1011'",
     "dz WHERE dz = '1010'"},
    {"frm_as_ak",
     "INSERT INTO area.ak (ak, akbez, akgrp, akbogen, akgesch, akm, akw, akb, akprim) VALUES "
     "('20', 'Schützenklasse', '0', '0', 'B', 1, 1, 1, '2000B')",
     "akgesch", "M", "INSERT INTO area.mitglak (mkqnr, akprim) VALUES ('KQ1', '2000B')",
     "ak WHERE akprim = '2000M'", "ak WHERE akprim = '2000B'"},
};

TEST_F(KeyChangeTest, AUsedKeyStaysAnUnusedOneChanges) {
    for (const UsedKey& k : kUsedKeys)
        for (bool used : {true, false}) {
            SCOPED_TRACE(std::string(k.list) + (used ? " used" : " unused"));
            emptyTables();
            sql(QString::fromUtf8(k.row));
            if (used)
                sql(QString::fromUtf8(k.reference));
            auto* list = openList(QString::fromLatin1(k.list));
            ASSERT_NE(list, nullptr);
            reference::RefEditForm* form = edit(list);
            ASSERT_NE(form, nullptr);
            if (auto* combo = qobject_cast<QComboBox*>(form->control(QString::fromLatin1(k.field)))) {
                combo->setCurrentIndex(combo->findData(QString::fromLatin1(k.typed)));
                emit combo->activated(combo->currentIndex());
            } else {
                type(form, QString::fromLatin1(k.field), QString::fromLatin1(k.typed));
            }
            save(form, used);
            dialogs.verifyAllConsumed();
            EXPECT_EQ(rows(k.changed), used ? 0 : 1);
            EXPECT_EQ(rows(k.kept), used ? 1 : 0);
            // A refused change stays typed, with its form open.
            EXPECT_EQ(list->mainCursor()->rowChanged(), used);
            EXPECT_NE(app().isformopen(list->def().editForm), nullptr);
            delete form;
            list->mainCursor()->revert();
            list->parentWidget()->close();
            settle();
        }
}

// A new row whose key the user empties is not stored: the table's own text where it has one
// (shown when the key box is left), else "Schlüssel fehlt." at the save.
TEST_F(KeyChangeTest, AnEmptyKeyIsRefused) {
    struct Case {
        const char* list;
        const char* field;
        const char* name;
        const char* message;
        bool onLeave;
    } cases[] = {{"frm_as_fkt", "fkt", "bez", "Schlüssel fehlt.", false},
                 {"frm_as_sk", "sk", "skbez", "Schlüssel fehlt.", false},
                 {"frm_as_sb", "sb", "sbbez", "Schlüssel fehlt.", false},
                 {"frm_as_vb", "vb", "vbbez", "Kurzbezeichnung fehl.", true},
                 {"frm_as_org", "orgebene", "bez", "Kurzbezeichnung fehlt.", true},
                 {"frm_as_la", "la", "labez", "Länderkennzeichen fehlt.", true}};
    sql("INSERT INTO area.sb (sb, sbbez) VALUES (1, 'Bezirk')");
    sql("INSERT INTO area.org (orgebene, bez) VALUES ('V', 'Verein')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const QString table = QString::fromLatin1(c.list).mid(7);
        const int before = count(table);
        auto* list = openList(QString::fromLatin1(c.list));
        auto* form = detailBar(list);
        ASSERT_NE(form, nullptr);
        form->bar()->button(cmdgrp_for_detail_form::New)->click();
        type(form, QString::fromLatin1(c.name), QStringLiteral("Neu"));
        if (c.onLeave)
            expectInfo(QString::fromUtf8(c.message));
        clear(form, QString::fromLatin1(c.field));
        dialogs.verifyAllConsumed();
        if (c.onLeave) {
            expectInfo(QString::fromUtf8(c.message));
        } else {
            expectSpeichern(Answer::Ok);
            expectInfo(QString::fromUtf8(c.message));
        }
        form->bar()->button(cmdgrp_for_detail_form::Save)->click();
        dialogs.verifyAllConsumed();
        EXPECT_EQ(count(table), before);
        EXPECT_LT(list->mainCursor()->recNo(), 0) << "the new row stays, unsaved";
        delete form;
        list->mainCursor()->revert();
        list->parentWidget()->close();
        settle();
    }
}

} // namespace
