// Rows of a linked child cursor that a rolled-back transaction hands back stay listed under their
// parent row, so a second pass over the child sees them once.
#include "CursorFixture.h"

#include "engine/Transaction.h"

using namespace engine;

namespace {

// Checks that appended child rows survive a rollback as pending rows, without getting lost or
// listed twice. The child is linked to its parent through mkqnr, so the parent's position decides
// which child rows are seen. Three rows are appended and committed inside a transaction, which is
// then rolled back; afterwards they are listed, visited by record number, listed again and
// committed for good.
TableDef classTable() {
    TableDef t;
    t.name = QStringLiteral("mitglak");
    t.fields = {C("mkqnr", 12), C("akprim", 5)};
    t.tags = {tag("mkqnr", Collation::Machine)};
    return t;
}

class LinkedRollback : public CursorBuffer {
protected:
    void SetUp() override {
        CursorBuffer::SetUp();
        ASSERT_OK(db.createTable(kAreaSchema, classTable()));
    }
};

TEST_F(LinkedRollback, HandedBackAppendsStayListedUnderTheirParent) {
    for (Buffering b : {Buffering::Row, Buffering::Table}) {
        SCOPED_TRACE(int(b));
        auto parent = open("mitgl", Buffering::Row);
        auto child = open("mitglak", b);
        ASSERT_OK(parent->setOrder("mkqnr"));
        ASSERT_OK(parent->linkChild(*child, "mkqnr", "mkqnr"));
        ASSERT_TRUE(*parent->seek("mkqnr", Value("KQ0001")));
        {
            Transaction tx(db);
            for (const char* k : {"3100W", "4100W", "4200W"})
                ASSERT_OK(child->appendRow({{"mkqnr", Value("KQ0001")}, {"akprim", Value(k)}}));
            ASSERT_OK(child->commit());
            ASSERT_OK(tx.rollback());
        }
        EXPECT_EQ(column(*child, "akprim"), (QStringList{"3100W", "4100W", "4200W"}));
        std::vector<int64_t> ids;
        ASSERT_OK(child->goTop());
        while (!child->eof()) {
            ids.push_back(child->recNo());
            ASSERT_OK(child->skip(1));
        }
        // Each number collected in the pass must still lead to its own row.
        for (int64_t id : ids) {
            EXPECT_OK(child->goTo(id));
            EXPECT_EQ(child->recNo(), id);
        }
        // Moving the parent makes the child list its rows anew; a row held twice would show here.
        ASSERT_OK(parent->goTop());
        ASSERT_TRUE(*parent->seek("mkqnr", Value("KQ0001")));
        EXPECT_EQ(column(*child, "akprim"), (QStringList{"3100W", "4100W", "4200W"}));
        // The rollback made the rows unsaved again, so this commit stores them: three rows, not
        // six.
        ASSERT_OK(child->commit());
        EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitglak")->toInt(), 3);
        // Empties the table, since the next buffering mode expects a count of 3 again.
        ASSERT_OK(db.exec("DELETE FROM area.mitglak"));
    }
}

} // namespace
