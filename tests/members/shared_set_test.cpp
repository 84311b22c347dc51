// The member editor's shared set as the forms opened from it use it, through the program's own
// wiring: the member and postcode pickers list the rows as the editor's set holds them, those
// entered and not yet saved included, and the member account form works on the set's postings,
// also when it was opened before the editor, and goes with the editor.
#include "datastore/mv_update.h"
#include "dues/frm_edit_mitgl_kto.h"
#include "members/pages_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPointer>
#include <QTableView>

namespace mtest {
namespace {

using engine::Value;

class SharedSetTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The posting fields and tag the account form reads, as the program's start adds them.
        datastore::MvUpdate update;
        update.m_add_field(QStringLiteral("MITGLBU"));
        update.m_add_index(QStringLiteral("MITGLBU"));
        sql("DELETE FROM area.mitglbu");
        sql("INSERT INTO area.mitglbu (mid, buchjahr, betragsart, betrag_s, betrag_h, offen, fuer_mid) "
            "VALUES "
            "(1, 2024, 'Beitrag', 600000, 0, 1, 0), (2, 2024, 'Beitrag', 300000, 0, 1, 0), "
            "(2, 2024, 'Barzahlung', 0, 300000, 0, 0)");
    }

    void bar(const char* button) {
        form->findChild<QWidget*>(QStringLiteral("Nav_mitgl1"))
            ->findChild<QAbstractButton*>(QLatin1String(button))
            ->click();
        settle();
    }
    dues::FrmEditMitglKto* konto() { return qobject_cast<dues::FrmEditMitglKto*>(app()._omitglkonto.data()); }
    static int postingsShown(dues::FrmEditMitglKto* k) {
        return k->findChild<QTableView*>(QStringLiteral("grdBuchungen"))->model()->rowCount();
    }
    // Closes the editor with its close button and lets the released forms go.
    void closeEditor() {
        bar("Command3");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form = nullptr;
    }
};

TEST_F(SharedSetTest, TheMemberPickerListsTheMemberEnteredAndNotYetSavedAndTakesHimAsPayer) {
    ASSERT_NE(open(), nullptr);
    bar("cmdAddNew");
    typeAndLeave(QStringLiteral("txtFname"), QStringLiteral("Zander"));
    typeAndLeave(QStringLiteral("txtVname"), QStringLiteral("Zoe"));
    const QString number = field("mkqnr").toText(); // the provisional number, made from the mid
    const int64_t mid = field("mid").toInt();
    ASSERT_EQ(number, QString::number(mid));
    ASSERT_EQ(count("SELECT count(*) FROM area.mitgl WHERE fname = 'Zander'"), 0);
    form->pgf->setCurrentIndex(8); // "Beitrag"
    QStringList listed;
    pickNext(QStringLiteral("frm_sel_mitgl"), QStringLiteral("Zander"), 0, &listed);
    click(QStringLiteral("cmdZahler"));
    EXPECT_EQ(listed, (QStringList{"Adler|Anna|" + kAnna, "Berg|Bernd|" + kBernd, "Conrad|Carl|" + kCarl,
                                   "Zander|Zoe|" + number}));
    EXPECT_EQ(field("zahler").toInt(), mid) << "the new member pays for himself through his own number";
    EXPECT_EQ(box(QStringLiteral("txtZahler"))->text(), "Zoe Zander");
    EXPECT_EQ(field("mkqnr").toText(), number) << "the editor stays on the new member";
    EXPECT_EQ(mitgl().fieldState("fname"), engine::FieldState::AppendedChanged);

    // Undone, the member is gone from the list too.
    bar("cmdUndo");
    listed.clear();
    pickNext(QStringLiteral("frm_sel_mitgl"), QString(), 0, &listed);
    click(QStringLiteral("cmdZahler"));
    EXPECT_EQ(listed.size(), 3);
}

TEST_F(SharedSetTest, ThePostcodePickerListsThePostcodesAsTheSetHoldsThem) {
    sql("INSERT INTO area.plz (plz, plzort, plzbereich, la) VALUES ('10115', 'Berlin', 'Mitte', 'D'), "
        "('83022', 'Rosenheim', 'Aising', 'D')");
    ASSERT_NE(open(), nullptr);
    // Pending rows of the set's postcode table, as a form of the set leaves them: one moved to
    // another postcode, one marked deleted, one appended.
    engine::Cursor& plz = *app().datasession().cursor(QStringLiteral("plz"));
    ASSERT_EQ(plz.buffering(), engine::Buffering::Table);
    ASSERT_TRUE(*plz.locate(engine::Filter::equals(QStringLiteral("plzort"), Value("Berlin"))));
    ASSERT_TRUE(plz.set(QStringLiteral("plz"), Value("99999")).ok());
    ASSERT_TRUE(*plz.locate(engine::Filter::equals(QStringLiteral("plzbereich"), Value("Aising"))));
    ASSERT_TRUE(plz.deleteRow().ok());
    ASSERT_TRUE(plz.appendRow({{QStringLiteral("plz"), Value("01067")},
                               {QStringLiteral("plzort"), Value("Dresden")},
                               {QStringLiteral("la"), Value("DE")}})
                    .ok());
    QStringList listed;
    pickNext(QStringLiteral("frm_sel_plz"), QStringLiteral("01067"), 0, &listed);
    click(QStringLiteral("cmdPlz"));
    EXPECT_EQ(listed, (QStringList{"01067|Dresden|", "83022|Rosenheim|", "99999|Berlin|Mitte"}));
    EXPECT_EQ(box(QStringLiteral("txtPlz"))->text(), "01067");
    EXPECT_EQ(box(QStringLiteral("txtOrt"))->text(), "Dresden");
    EXPECT_EQ(field("land").toText(), "DE");
    EXPECT_EQ(plz.pendingRowCount(), 3) << "the picker leaves the set's rows as they are";
}

TEST_F(SharedSetTest, TheAccountFormWorksOnTheSetsPostingsAndGoesWithTheEditor) {
    ASSERT_NE(open(), nullptr);
    engine::DataSession& set = app().datasession();
    bar("Command1"); // "Mitgliedskonto"
    QPointer<dues::FrmEditMitglKto> k = konto();
    ASSERT_FALSE(k.isNull());
    EXPECT_EQ(&k->session(), &set);
    EXPECT_EQ(k->postings(), set.cursor(QStringLiteral("mitglbu")));
    EXPECT_EQ(set.selectedAlias(), "mitgl") << "the editor's table stays the selected one";
    EXPECT_EQ(k->windowTitle(), "Konto von Anna Adler");
    EXPECT_EQ(postingsShown(k), 1);
    bar("cmdNext");
    EXPECT_EQ(k->mid(), 2);
    EXPECT_EQ(k->postings(), set.cursor(QStringLiteral("mitglbu")));
    EXPECT_EQ(postingsShown(k), 2);
    // An edit of the account's grid not yet stored is stored when the editor closes the form.
    QAbstractItemModel* grid = k->findChild<QTableView*>(QStringLiteral("grdBuchungen"))->model();
    ASSERT_TRUE(grid->setData(grid->index(0, 6), QStringLiteral("Geändert")));
    closeEditor();
    EXPECT_TRUE(k.isNull());
    EXPECT_EQ(app()._omitglkonto.data(), nullptr);
    EXPECT_EQ(rows("SELECT count(*) FROM area.mitglbu WHERE mid = 2 AND buchtext = 'Geändert'"),
              QStringList{"1"});
    EXPECT_TRUE(set.aliases().isEmpty());
}

TEST_F(SharedSetTest, AnAccountFormOpenedBeforeTheEditorJoinsItsSetWhenTheEditorPointsItElsewhere) {
    engine::DataSession& set = app().datasession();
    ui::FormRegistry::instance().doform(QStringLiteral("frm_edit_mitgl_kto"), {3, "Carl", "Conrad"});
    QPointer<dues::FrmEditMitglKto> k = konto();
    ASSERT_FALSE(k.isNull());
    EXPECT_NE(&k->session(), &set) << "without the editor a set of its own";
    EXPECT_FALSE(set.isOpen(QStringLiteral("mitglbu")));
    EXPECT_EQ(postingsShown(k), 0);
    ASSERT_NE(open(), nullptr);
    bar("cmdNext");
    EXPECT_EQ(k->mid(), 2);
    EXPECT_EQ(&k->session(), &set);
    EXPECT_EQ(k->postings(), set.cursor(QStringLiteral("mitglbu")));
    EXPECT_EQ(set.selectedAlias(), "mitgl");
    EXPECT_EQ(postingsShown(k), 2);
    closeEditor();
    EXPECT_TRUE(k.isNull());
    EXPECT_TRUE(set.aliases().isEmpty());
}

} // namespace
} // namespace mtest
