// The member explorer opened by name: the letter level, a letter's members, a member's honours,
// clubs, start permissions and league entries with their keys, texts and pictures, read once per
// node.
#include "forms/controls.h"
#include "forms/tree_nodes.h"
#include "members/frmve_mitgl.h"
#include "members/members_fixture.h"
#include "program/start.h"
#include "ui/FormRegistry.h"

#include <QDate>
#include <QLocale>
#include <QMdiSubWindow>
#include <QTreeWidget>

namespace mtest {
namespace {

using engine::Value;
using members::frmve_mitgl;

class ExplorerTest : public MembersTest {
protected:
    void SetUp() override {
        MembersTest::SetUp();
        program::register_program_parts();
        sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (4, 'KQ4', 'müller', 'Max'), "
            "(5, 'KQ5', 'Dorn', NULL), (6, 'KQ6', 'Ernst', ''), (7, 'KQ7', NULL, 'Ohne'), (8, 'KQ8', "
            "'Mahler', 'Mia')");
        sql("INSERT INTO area.eh (eh, ehbez) VALUES (11, NULL)");
        sql("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr) VALUES (?1, 10, 2015), (?1, 99, 2011), (?1, 11, "
            "2012)",
            {Value(kAnna)});
        sql("INSERT INTO area.mitglve (mkqnr, venr, eindat, stve) VALUES (?1, '1235', '2010-01-01', 0), "
            "(?1, '7777', '2011-01-01', 0)",
            {Value(kAnna)});
        sql("INSERT INTO area.dz (dz, dzbez) VALUES ('1101', 'Luftpistole'), ('110', NULL)");
        sql("INSERT INTO area.mitgldz (mkqnr, venr, dz) VALUES (?1, '1235', '1101'), (?1, '1235', '110'), "
            "(?1, '7777', '1101'), (?1, '1234', '9999'), (?1, '1236', '1101')",
            {Value(kAnna)});
        sql("INSERT INTO area.mitglli (mkqnr, venr, li, lidz) VALUES (?1, '1235', 1, 7), (?1, '7777', 1, 1)",
            {Value(kAnna)});
    }

    frmve_mitgl* open() {
        return qobject_cast<frmve_mitgl*>(ui::FormRegistry::instance().doform(QStringLiteral("frmve_mitgl")));
    }
    static QStringList level(QTreeWidgetItem* parent, QTreeWidget* tree) {
        QStringList out;
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* node = parent ? parent->child(i) : tree->topLevelItem(i);
            out << forms::nodeKey(node) + u'=' + node->text(0) + u'#' +
                       QString::number(forms::nodeImage(node));
        }
        return out;
    }
    static QTreeWidgetItem* at(QTreeWidget* tree, const QString& key) { return forms::findNode(tree, key); }
};

TEST_F(ExplorerTest, OpensMaximisedWithoutCloseBoxAndListsTheFirstLettersOnce) {
    frmve_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Mitglied-Explorer");
    QWidget* frame = qobject_cast<QMdiSubWindow*>(f->parentWidget()) ? f->parentWidget() : f;
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(f->cmd_exit->text().remove(u'&'), "Schließen");
    const QStringList letters{"ABA_=A#1", "ABB_=B#1", "ABC_=C#1", "ABD_=D#1", "ABE_=E#1", "ABM_=M#1"};
    EXPECT_EQ(level(nullptr, f->oTree), letters);
    // Shown again (activated again): the letters are not added a second time.
    frame->hide();
    frame->show();
    EXPECT_EQ(level(nullptr, f->oTree), letters);
    delete frame;
}

TEST_F(ExplorerTest, ALettersMembersWithTheirNamesInOrderWhateverTheCase) {
    frmve_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    struct {
        const char* letter;
        QStringList members;
    } cases[] = {
        {"ABM_", {"MIKQ8_=Mahler, Mia#2", "MIKQ4_=müller, Max#2"}},
        {"ABD_", {"MIKQ5_=Name unbekannt#2"}},
        {"ABE_", {"MIKQ6_=Ernst, #2"}},
        {"ABA_", {"MIKQ0000000001_=Adler, Anna#2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        QTreeWidgetItem* letter = at(f->oTree, QLatin1String(c.letter));
        ASSERT_NE(letter, nullptr);
        f->NodeClick(letter);
        EXPECT_EQ(level(letter, f->oTree), c.members);
        EXPECT_TRUE(letter->isExpanded());
    }
    delete f;
}

TEST_F(ExplorerTest, AMembersRecordsWithKeysTextsAndPictures) {
    frmve_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    f->NodeClick(at(f->oTree, "ABA_"));
    QTreeWidgetItem* anna = at(f->oTree, "MIKQ0000000001_");
    ASSERT_NE(anna, nullptr);
    f->NodeClick(anna);
    EXPECT_TRUE(anna->isExpanded());
    // Honours by year (the same honour twice gives two nodes; one missing from the catalogue is not
    // shown; one without a name has no text), then the clubs, the home club first, with their entry
    // dates in four-digit years.
    EXPECT_EQ(level(anna, f->oTree),
              (QStringList{"EH10KQ00000000011_=2010 - Ehrennadel Bronze#3", "EH11KQ00000000012_=#3",
                           "EH10KQ00000000013_=2015 - Ehrennadel Bronze#3",
                           "VE1234KQ0000000001_=1234 - SG Nord  / E :01.01.2001#4",
                           "VE1235KQ0000000001_=1235 - SV Süd  / E :01.01.2010#5"}));
    // Start permissions and leagues under the club of their venr; those of clubs without a node
    // and those without a partner are not shown.
    EXPECT_EQ(level(at(f->oTree, "VE1234KQ0000000001_"), f->oTree),
              (QStringList{"DZ1234KQ00000000011.10_=1..10 - Luftgewehr#6",
                           "LD1234KQ000000000111_=Bezirksliga - Luftgewehr Liga#7"}));
    EXPECT_EQ(level(at(f->oTree, "VE1235KQ0000000001_"), f->oTree),
              (QStringList{"DZ1235KQ0000000001110_=#6", "DZ1235KQ00000000011101_=1.101 - Luftpistole#6"}));
    delete f;
}

TEST_F(ExplorerTest, ChildrenAreReadOnce) {
    frmve_mitgl* f = open();
    ASSERT_NE(f, nullptr);
    f->NodeClick(at(f->oTree, "ABA_"));
    f->NodeClick(at(f->oTree, "ABE_"));
    QTreeWidgetItem* anna = at(f->oTree, "MIKQ0000000001_");
    f->NodeClick(anna);
    const int before = anna->childCount();
    sql("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr) VALUES (?, 10, 2020)", {Value(kAnna)});
    sql("INSERT INTO area.mitgl (mid, mkqnr, fname, vname) VALUES (9, 'KQ9', 'Ast', 'Ali')");
    f->NodeClick(anna);
    f->NodeClick(at(f->oTree, "ABA_"));
    EXPECT_EQ(anna->childCount(), before) << "an opened member shows the old state";
    EXPECT_EQ(at(f->oTree, "MIKQ9_"), nullptr);
    // A member without records is read again on each click and still finds nothing.
    QTreeWidgetItem* ernst = at(f->oTree, "MIKQ6_");
    f->NodeClick(ernst);
    EXPECT_EQ(ernst->childCount(), 0);
    sql("INSERT INTO area.mitgleh (mkqnr, eh, ehjahr) VALUES ('KQ6', 10, 2021)");
    f->NodeClick(ernst);
    EXPECT_EQ(level(ernst, f->oTree), QStringList{"EH10KQ61_=2021 - Ehrennadel Bronze#3"});
    delete f;
}

} // namespace
} // namespace mtest
