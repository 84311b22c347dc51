// Several cursors of the program on one table: what one stores, every other one lists at its next
// move or re-read, as it lists its own rows, with its own pending rows laid over it unchanged.
#include "CursorFixture.h"

using namespace engine;

namespace {

TEST_F(CursorBuffer, RowsStoredByAnotherCursorAreListedAtTheNextMove) {
    struct Case {
        const char* what;
        Buffering readerBuffering;
        Buffering writerBuffering;
    };
    const Case cases[] = {
        {"table-buffered reader, unbuffered writer", Buffering::Table, Buffering::None},
        {"table-buffered reader, row-buffered writer", Buffering::Table, Buffering::Row},
        {"row-buffered reader, table-buffered writer", Buffering::Row, Buffering::Table},
        {"unbuffered reader, table-buffered writer", Buffering::None, Buffering::Table},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_OK(db.exec("DELETE FROM area.mitgl"));
        ASSERT_OK(db.exec("DELETE FROM area.mitgl__del"));
        addMember("KQ0001", "Müller", "Hans", "Köln");
        addMember("KQ0002", "Abel", "Zoe", "Bonn");
        auto a = open("mitgl", k.readerBuffering);
        auto b = open("mitgl", k.writerBuffering);
        ASSERT_TRUE(a && b);
        int resets = 0;
        a->addListener([&](const CursorEvent& e) { resets += e.kind == CursorEvent::Kind::Reset; });
        EXPECT_EQ(column(*a, "mkqnr"), QStringList({"KQ0001", "KQ0002"}));
        resets = 0;

        // B stores a new member, changes one and removes another.
        ASSERT_OK(b->appendBlank());
        ASSERT_OK(b->set("mkqnr", Value("KQ0003")));
        ASSERT_TRUE(*b->locate(Filter::equals("mkqnr", "KQ0002")));
        ASSERT_OK(b->set("ort", Value("Trier")));
        ASSERT_OK(b->commit(CommitScope::AllRows, true));

        // A appends a row of its own: the list holds B's rows and, last, A's pending one.
        if (k.readerBuffering != Buffering::None) {
            ASSERT_OK(a->appendBlank());
            ASSERT_OK(a->set("mkqnr", Value("KQ0009")));
            EXPECT_EQ(a->size(), 4);
            EXPECT_EQ(a->recNoAt(3), a->recNo()) << "the own pending row stands last";
            EXPECT_LT(a->recNo(), 0);
        }
        // (Row buffering writes A's row when the walk leaves it.)
        QStringList expected{"KQ0001", "KQ0002", "KQ0003"};
        if (k.readerBuffering != Buffering::None)
            expected << "KQ0009";
        EXPECT_EQ(column(*a, "mkqnr"), expected);
        EXPECT_GE(resets, 1) << "observers learn of the rows at the move";
        ASSERT_TRUE(*a->locate(Filter::equals("mkqnr", "KQ0002")));
        EXPECT_EQ(a->value("ort").toText(), "Trier");

        // B deletes the first member; A, moving, no longer lists it. A's pending row is untouched.
        ASSERT_TRUE(*b->locate(Filter::equals("mkqnr", "KQ0001")));
        ASSERT_OK(b->deleteRow());
        ASSERT_OK(b->commit(CommitScope::AllRows, true));
        expected.removeFirst();
        EXPECT_EQ(column(*a, "mkqnr"), expected);
        if (k.readerBuffering == Buffering::Table) {
            EXPECT_TRUE(a->hasChanges());
            ASSERT_OK(a->commit(CommitScope::AllRows, true));
        }
        a->revert();
        b->revert();
    }
}

// A pending change of the reader stays over what another cursor stored in the same row.
TEST_F(CursorBuffer, ThePendingChangeOfTheReaderStaysOverAnotherCursorsWrite) {
    auto a = open("mitgl", Buffering::Table);
    auto b = open("mitgl", Buffering::None);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(*a->locate(Filter::equals("mkqnr", "KQ0002")));
    ASSERT_OK(a->set("ort", Value("Ulm")));
    ASSERT_TRUE(*b->locate(Filter::equals("mkqnr", "KQ0002")));
    ASSERT_OK(b->set("vname", Value("Zora")));
    ASSERT_OK(a->goTop());
    ASSERT_TRUE(*a->locate(Filter::equals("mkqnr", "KQ0002")));
    EXPECT_EQ(a->value("ort").toText(), "Ulm");
    EXPECT_EQ(a->fieldState("ort"), FieldState::Changed);
    // The forced commit writes A's change over B's row.
    ASSERT_OK(a->commit(CommitScope::AllRows, true));
    EXPECT_EQ(stored("KQ0002", "ort"), "Ulm");
    EXPECT_EQ(stored("KQ0002", "vname"), "Zora");
}

} // namespace
