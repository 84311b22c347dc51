// The explorer's detail forms: opening and re-targeting from the tree with the save question,
// the tree kept up to date by saves, adds and deletes, the required fields, the delete refusal of
// a status in use, the address form's differences and the prints of both forms.
#include "explorer_fixture.h"

#include "common/TypeText.h"
#include "engine/Cursor.h"
#include "forms/edit_bars.h"
#include "forms/printhook.h"
#include "forms/tree_nodes.h"
#include "reference/adr_contacts.h"
#include "reference/frm_adr.h"
#include "reference/frm_status.h"
#include "ui/FormRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using engine::Value;
using reference::FrmAdr;
using reference::FrmStatus;
using ui::Answer;

namespace {

class DetailFormsTest : public rtest::ExplorerTest {
protected:
    void SetUp() override {
        ExplorerTest::SetUp();
        seed();
        ASSERT_NE(openExplorer(), nullptr);
    }
    FrmStatus* status() { return qobject_cast<FrmStatus*>(form("frm_status")); }
    FrmAdr* adr() { return qobject_cast<FrmAdr*>(form("frm_adr")); }
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        vtest::typeText(edit, text);
    }
    static void press(forms::FormEditNoNav* f, const char* button) {
        f->edit_no_nav1->button(QString::fromLatin1(button))->click();
        settle();
    }
    QString stored(int number) {
        return sqlValue("SELECT statusbez FROM area.status WHERE status = ?", {Value(number)}).toText();
    }
    // The save button: its question, then its notice.
    void expectSaved() {
        expectSaveQuestion(Answer::Yes);
        expectInfo(QStringLiteral("Daten gespeichert."), QStringLiteral("Speichern"));
    }
    void expectDeleteQuestion(Answer a) {
        dialogs.expectMessage(QStringLiteral("Datensatz löschen?"), QStringLiteral("Löschen"), a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNo);
    }
};

// Re-targeting the open status form from a second row node, with the form clean or changed and
// each answer to the save question.
struct Retarget {
    const char* name;
    bool changed;
    Answer answer;
    const char* storedAfter; // statusbez of status 3 in the table
    const char* firstLabel;  // label of node DS173_
    const char* shown;       // text of the form's field afterwards
    const char* nodeAfter;   // the form's node
};

class RetargetTest : public DetailFormsTest, public ::testing::WithParamInterface<Retarget> {};

TEST_P(RetargetTest, TheSaveQuestionDecidesWhetherTheFormMoves) {
    const Retarget& c = GetParam();
    click("DS173_");
    ASSERT_NE(status(), nullptr);
    EXPECT_EQ(status()->txtStatusbez->text(), QStringLiteral("passiv"));
    if (c.changed) {
        typeInto(status()->txtStatusbez, QStringLiteral("ruhend"));
        expectSaveQuestion(c.answer);
    }
    click("DS175_");
    EXPECT_EQ(stored(3), QString::fromUtf8(c.storedAfter));
    EXPECT_EQ(label("DS173_"), QString::fromUtf8(c.firstLabel));
    EXPECT_EQ(status()->txtStatusbez->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(status()->_nodekey, QString::fromUtf8(c.nodeAfter));
    // The tree shows the form's node: after a cancel the form's own one again.
    EXPECT_EQ(selectedKey(), QString::fromUtf8(c.nodeAfter));
    // One form, whatever the answer.
    EXPECT_EQ(ui::FormRegistry::instance().openForms().count(status()), 1);
    if (c.answer == Answer::Cancel && c.changed) {
        // The change is still pending on status 3.
        EXPECT_EQ(app().datasession().cursor("status")->value("statusbez").toText(),
                  QStringLiteral("ruhend"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetargetTest,
    ::testing::Values(
        Retarget{"Clean", false, Answer::Yes, "passiv", "passiv", "Ehrenmitglied", "DS175_"},
        Retarget{"ChangedYes", true, Answer::Yes, "ruhend", "ruhend", "Ehrenmitglied", "DS175_"},
        Retarget{"ChangedNo", true, Answer::No, "passiv", "passiv", "Ehrenmitglied", "DS175_"},
        Retarget{"ChangedCancel", true, Answer::Cancel, "passiv", "passiv", "ruhend", "DS173_"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailFormsTest, AFailedWriteKeepsTheChangeAndTheFormsOwnNode) {
    click("DS173_");
    sql("CREATE TEMP TRIGGER status_locked BEFORE UPDATE ON area.status BEGIN SELECT RAISE(ABORT, "
        "'gesperrt'); "
        "END");
    typeInto(status()->txtStatusbez, QStringLiteral("ruhend"));
    expectSaveQuestion(Answer::Yes);
    expectInfo(QStringLiteral("Änderungen konnten nicht gespeichert werden."), QStringLiteral("Speichern"));
    click("DS175_");
    EXPECT_EQ(status()->_nodekey, QStringLiteral("DS173_"));
    EXPECT_EQ(selectedKey(), QStringLiteral("DS173_"));
    EXPECT_EQ(label("DS173_"), QStringLiteral("passiv"));
    EXPECT_EQ(app().datasession().cursor("status")->value("statusbez").toText(), QStringLiteral("ruhend"));
    sql("DROP TRIGGER temp.status_locked");
    expectSaveQuestion(Answer::Yes);
    click("DS175_");
    EXPECT_EQ(stored(3), QStringLiteral("ruhend"));
    EXPECT_EQ(label("DS173_"), QStringLiteral("ruhend"));
}

TEST_F(DetailFormsTest, SaveAddAndDeleteKeepTheTreeUpToDate) {
    // A changed label relabels the row's node.
    click("DS173_");
    typeInto(status()->txtStatusbez, QStringLiteral("ruhend"));
    expectSaved();
    press(status(), "cmdSave");
    EXPECT_EQ(label("DS173_"), QStringLiteral("ruhend"));

    // Added from a row node: the new row's node stands beside it, under the table node.
    press(status(), "cmdAddNew");
    typeInto(status()->txtStatusbez, QStringLiteral("Jugend"));
    expectSaved();
    press(status(), "cmdSave");
    const int added = int(sqlValue("SELECT status FROM area.status WHERE statusbez = 'Jugend'").toInt());
    const QString addedKey = QStringLiteral("DS17%1_").arg(added);
    EXPECT_EQ(label(addedKey), QStringLiteral("Jugend"));
    EXPECT_EQ(parentKey(addedKey), QStringLiteral("S17_"));
    EXPECT_EQ(status()->_nodekey, addedKey);
    EXPECT_EQ(selectedKey(), addedKey);

    // Added from the table node: under the table node as well; it is saved by the next click's
    // question.
    click("S17_");
    EXPECT_EQ(status()->txtStatusbez->text(), QStringLiteral("Jugend"));
    press(status(), "cmdAddNew");
    typeInto(status()->txtStatusbez, QStringLiteral("Gast"));
    expectSaveQuestion(Answer::Yes);
    click("DS171_");
    const int gast = int(sqlValue("SELECT status FROM area.status WHERE statusbez = 'Gast'").toInt());
    EXPECT_EQ(parentKey(QStringLiteral("DS17%1_").arg(gast)), QStringLiteral("S17_"));
    EXPECT_EQ(status()->txtStatusbez->text(), QStringLiteral("aktiv"));

    // Deleted: the node goes, the node the tree selects then is shown, and the form has no node.
    click("DS175_");
    expectDeleteQuestion(Answer::Yes);
    press(status(), "cmdDelete");
    EXPECT_EQ(node("DS175_"), nullptr);
    EXPECT_EQ(count("status", "status = 5"), 0);
    EXPECT_EQ(status()->_nodekey, QStringLiteral("0"));
    const QString next = selectedKey();
    ASSERT_TRUE(next.startsWith("DS17")) << next.toStdString();
    EXPECT_EQ(status()->txtStatusbez->text(), label(next));
    // A later save changes no node.
    typeInto(status()->txtStatusbez, QStringLiteral("anders"));
    expectSaved();
    press(status(), "cmdSave");
    EXPECT_NE(label(next), QStringLiteral("anders"));
}

TEST_F(DetailFormsTest, StatusNeedsItsLabelAndStaysWhileMembersCarryIt) {
    click("DS173_");
    typeInto(status()->txtStatusbez, QString());
    expectInfo(QStringLiteral("Bezeichnung fehlt"), QStringLiteral("Speichern"));
    press(status(), "cmdSave");
    EXPECT_EQ(stored(3), QStringLiteral("passiv"));
    expectInfo(QStringLiteral("Bezeichnung fehlt"), QStringLiteral("Speichern"));
    press(status(), "cmdAddNew");
    typeInto(status()->txtStatusbez, QStringLiteral("passiv"));

    // A member with status 3: the refusal comes before any question, nothing is deleted.
    sql("INSERT INTO area.mitgl (mkqnr, fname, status) VALUES ('100', 'Huber', 3)");
    expectInfo(QStringLiteral("Datensatz kann nicht gelöscht werden.\nEingetragen in anderer Tabelle."),
               QStringLiteral("Löschen"));
    press(status(), "cmdDelete");
    EXPECT_EQ(count("status", "status = 3"), 1);
    EXPECT_NE(node("DS173_"), nullptr);
    // A member marked deleted does not hold it.
    sql("INSERT INTO area.mitgl__del SELECT * FROM area.mitgl");
    sql("DELETE FROM area.mitgl");
    expectDeleteQuestion(Answer::No);
    press(status(), "cmdDelete");
    EXPECT_EQ(count("status", "status = 3"), 1);
}

TEST_F(DetailFormsTest, PrintsHandTheirReportsToTheOutput) {
    std::vector<std::pair<QString, QString>> calls;
    forms::setDefaultPrintHook([&calls](const QString& report, const engine::Filter& filter) {
        calls.emplace_back(report, filter.display());
        return true;
    });
    click("DS173_");
    press(status(), "cmdPrint");
    click("UDS154#12_");
    press(adr(), "cmdPrint");
    forms::setDefaultPrintHook({});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].first.endsWith("tab_kurz")) << calls[0].first.toStdString();
    EXPECT_TRUE(calls[0].second.isEmpty());
    EXPECT_EQ(calls[1].first, QStringLiteral("adr_daten"));
    EXPECT_EQ(calls[1].second, engine::Filter::equals("adr_id", Value(12)).display());
    // The short list of the statuses, numbers as digits.
    engine::Cursor* list = app().datasession().cursor("tab_kurz");
    ASSERT_NE(list, nullptr);
    QStringList rows;
    for (auto s = list->goTop(); s.ok() && !list->eof(); s = list->skip(1))
        rows << list->value("tabname").toText() + "|" + list->value("kennung").toText() + "|" +
                    list->value("bezeichnung").toText();
    EXPECT_EQ(rows, (QStringList{"Mitgliederstatus|1|aktiv", "Mitgliederstatus|3|passiv",
                                 "Mitgliederstatus|5|Ehrenmitglied"}));
}

TEST_F(DetailFormsTest, AddressFormKeepsItsOwnRules) {
    sql("INSERT INTO area.lvve (venr, kurzbez1, kurzbez2) VALUES ('5001', 'TSV', 'Nord'), ('1100', 'A', "
        "'B'), "
        "('6000', 'C', 'D'), ('0999', 'E', 'F'), ('2001', NULL, 'Süd')");
    sql("INSERT INTO area.mitgltel (adr_id, telbez_id, tel_email, mkqnr, venr) VALUES (12, 1, '089-1', '', "
        "''), "
        "(12, 2, 'a@b.de', '', ''), (15, 1, '089-2', '', '')");
    click("UDS154#12_");
    FrmAdr* f = adr();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Adresse bearbeiten..."));
    // The clubs of the state association in club-number order, the number beside each.
    QStringList clubs;
    for (int i = 0; i < f->cboVerein->count(); ++i)
        clubs << f->cboVerein->itemText(i) + "=" + f->cboVerein->itemData(i).toString();
    EXPECT_EQ(clubs,
              (QStringList{"SG Edelweiß=1234", "... Tell=1235", "X Bezirk 0=1236", "Y Bezirk leer=1237",
                           "Z Kreis 0=1238", "Q's Schützen_#=12X4", "... Süd=2001", "TSV Nord=5001"}));
    EXPECT_EQ(f->cboVerein->currentIndex(), -1); // the club is optional

    // "Bezeichnung" takes 50 characters and stores the first 30; the node shows what is stored.
    const QString typed = QStringLiteral("Ä").repeated(20) + QStringLiteral("b").repeated(25);
    typeInto(f->txtAdresse, typed);
    EXPECT_EQ(f->txtAdresse->text(), typed);
    expectSaved();
    press(f, "cmdSave");
    const QString kept = typed.left(30);
    EXPECT_EQ(sqlValue("SELECT adresse FROM area.adr WHERE adr_id = 12").toText(), kept);
    EXPECT_EQ(label("UDS154#12_"), kept);

    // Undo reverts the entry only: a changed contact line stays pending.
    engine::Cursor* lines = app().datasession().cursor("mitgltel");
    ASSERT_EQ(lines->rowCount(), 2);
    ASSERT_TRUE(lines->set("vermerk", Value("privat")).ok());
    typeInto(f->txtAdresse, QStringLiteral("Verworfen"));
    dialogs.expectMessage(QStringLiteral("Änderungen verwerfen?"), QStringLiteral("Löschen"), Answer::Yes)
        .withIcon(ui::Icon::Question)
        .withButtons(ui::Buttons::YesNo);
    press(f, "cmdUndo");
    EXPECT_EQ(f->txtAdresse->text(), kept);
    EXPECT_EQ(lines->value("vermerk").toText(), QStringLiteral("privat"));
    EXPECT_TRUE(lines->hasChanges());

    // Required: the group, then the name; each stops with the focus in its field.
    // New: the save check first, which writes the pending contact line.
    expectSaveQuestion(Answer::Yes);
    press(f, "cmdAddNew");
    EXPECT_EQ(count("mitgltel", "vermerk = 'privat'"), 1);
    expectInfo(QStringLiteral("Gruppe nicht ausgewählt."), QStringLiteral("Speichern"));
    press(f, "cmdSave");
    EXPECT_TRUE(f->cboGruppe->hasFocus());
    f->cboGruppe->setCurrentIndex(0); // "Vereine", another group than the node's
    emit f->cboGruppe->activated(0);
    expectInfo(QStringLiteral("Bezeichnung nicht angegeben."), QStringLiteral("Speichern"));
    press(f, "cmdSave");
    EXPECT_TRUE(f->txtAdresse->hasFocus());
    typeInto(f->txtAdresse, QStringLiteral("Neu"));
    expectSaved();
    press(f, "cmdSave");
    const int added = int(sqlValue("SELECT adr_id FROM area.adr WHERE adresse = 'Neu'").toInt());
    EXPECT_EQ(sqlValue("SELECT grp_id FROM area.adr WHERE adr_id = ?", {Value(added)}).toInt(), 1);
    // The new node goes beside the node the form was opened for, under that group.
    EXPECT_EQ(parentKey(QStringLiteral("UDS154#%1_").arg(added)), QStringLiteral("DS154_"));
}

TEST_F(DetailFormsTest, DeletingAnAddressTakesItsContactLinesInOneTransaction) {
    sql("INSERT INTO area.mitgltel (adr_id, telbez_id, tel_email, mkqnr, venr) VALUES (12, 1, '089-1', '', "
        "''), "
        "(12, 2, 'a@b.de', '', ''), (15, 1, '089-2', '', '')");
    click("UDS154#12_");
    ASSERT_NE(adr(), nullptr);
    // A failing delete of the entry leaves its lines as well.
    sql("CREATE TEMP TRIGGER adr_locked BEFORE DELETE ON area.adr BEGIN SELECT RAISE(ABORT, 'gesperrt'); "
        "END");
    expectDeleteQuestion(Answer::Yes);
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("gesperrt"));
    press(adr(), "cmdDelete");
    EXPECT_EQ(count("mitgltel", "adr_id = 12"), 2);
    EXPECT_EQ(count("adr", "adr_id = 12"), 1);
    EXPECT_NE(node("UDS154#12_"), nullptr);
    sql("DROP TRIGGER temp.adr_locked");

    expectDeleteQuestion(Answer::Yes);
    press(adr(), "cmdDelete");
    EXPECT_EQ(count("adr", "adr_id = 12"), 0);
    EXPECT_EQ(count("mitgltel", "adr_id = 12"), 0);
    EXPECT_EQ(count("mitgltel", "adr_id = 15"), 1);
    EXPECT_EQ(node("UDS154#12_"), nullptr);
    // The tree's next node, the other address of the group, is shown.
    EXPECT_EQ(adr()->txtAdresse->text(), QStringLiteral("Rundschau"));
}

} // namespace
