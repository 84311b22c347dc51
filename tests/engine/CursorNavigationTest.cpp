// Record pointer, order, filter, seek and links of cursors.
#include "CursorFixture.h"

using namespace engine;

namespace {

// Checks how a cursor moves, orders, filters and seeks over six members whose names and numbers
// are chosen to tell the sort orders apart. The tests set an order or filter, then walk the list
// with column or seek a key and compare the row under the pointer. Deletion is run with and
// without table buffering, to show that the cursor's view is the same while the store differs
// until commit. The last test links a child cursor to a parent, so that each move of the parent
// sets the child's list.
class CursorNav : public CursorDb {
protected:
    void SetUp() override {
        CursorDb::SetUp();
        addMember("KQ0001", "Müller", "Hans", "Köln");
        addMember("KQ0002", "Mueller", "Anna", "Bonn");
        // KQ0010 and KQ0100 are stored before KQ0003 and KQ0004, so a walk by mkqnr that merely
        // followed the storing order would show up as wrong.
        addMember("KQ0010", "Muster", "Max", "Ulm");
        addMember("KQ0100", "Öztürk", "Ali", "Essen");
        addMember("KQ0003", "Abel", "Zoe", "Aachen");
        addMember("KQ0004", "Ärmel", "Eva", "Köln");
    }
};

struct SeekCase {
    const char* tag;
    // One value for each leading part of the tag. The trace message reads key[0], so a case needs
    // at least one value.
    std::vector<Value> key;
    SeekMode mode;
    const char* expected; // mkqnr found, nullptr: not found
};

TEST_F(CursorNav, SeekExactAndPrefix) {
    auto c = open("mitgl");
    ASSERT_TRUE(c);
    const std::vector<SeekCase> cases = {
        {"mkqnr", {"KQ0010"}, SeekMode::Exact, "KQ0010"},
        {"mkqnr", {"KQ0010   "}, SeekMode::Exact, "KQ0010"}, // trailing blanks do not count
        {"mkqnr", {"KQ001"}, SeekMode::Exact, nullptr},      // exact is not a prefix
        {"mkqnr", {"KQ001"}, SeekMode::Prefix, "KQ0010"},
        {"mkqnr", {"KQ01"}, SeekMode::Prefix, "KQ0100"},
        {"fname", {"Müller"}, SeekMode::Exact, "KQ0001"},
        {"fname", {"müller"}, SeekMode::Exact, nullptr},
        {"fname", {"Mü"}, SeekMode::Prefix, "KQ0001"}, // not Mueller, although it sorts alike
        {"fname", {"Mu"}, SeekMode::Prefix, "KQ0002"}, // Mueller before Muster in German order
        {"fname_vnam", {"Müller", "Hans"}, SeekMode::Exact, "KQ0001"},
        {"fname_vnam", {"Müller"}, SeekMode::Exact, "KQ0001"}, // a partial key: the leading part
        {"fname_vnam", {"Müller", "Ha"}, SeekMode::Prefix, "KQ0001"},
        {"fname", {"X"}, SeekMode::Prefix, nullptr},
    };
    for (const SeekCase& sc : cases) {
        SCOPED_TRACE(std::string(sc.tag) + " " + sc.key[0].toText().toStdString());
        // No order is set on this cursor: seek takes the tag by name. All cases share the one
        // cursor, so each seek must also work from the eof that a miss before it left behind.
        auto r = c->seek(sc.tag, sc.key, sc.mode);
        ASSERT_OK(r);
        // A key that is not found is a successful call with the value false; only a call that
        // cannot be carried out, such as the unknown tag below, is an error.
        EXPECT_EQ(*r, sc.expected != nullptr);
        if (sc.expected)
            EXPECT_EQ(c->value("mkqnr").toText(), QString::fromUtf8(sc.expected));
        else
            EXPECT_TRUE(c->eof());
    }
    EXPECT_FALSE(c->seek("nosuchtag", Value("x")).ok());
}

TEST_F(CursorNav, GermanOrderAndFilters) {
    auto c = open("mitgl");
    ASSERT_TRUE(c);
    ASSERT_OK(c->setOrder("fname"));
    // A plain byte order would give Abel, Mueller, Muster, Müller, Ärmel, Öztürk, because the
    // umlauts are encoded after the ASCII letters.
    EXPECT_EQ(column(*c, "fname"), QStringList({"Abel", "Ärmel", "Mueller", "Müller", "Muster", "Öztürk"}));
    ASSERT_OK(c->setOrder("fname", true));
    EXPECT_EQ(column(*c, "fname"), QStringList({"Öztürk", "Muster", "Müller", "Mueller", "Ärmel", "Abel"}));

    ASSERT_OK(c->setOrder("fname"));
    // Unlike the exact seek, which misses "müller", like ignores case. The "ö%" filter below
    // checks this for an umlaut too, which SQLite's built-in LIKE would not fold.
    ASSERT_OK(c->setFilter(Filter::like("fname", "m%")));
    EXPECT_EQ(column(*c, "fname"), QStringList({"Mueller", "Müller", "Muster"}));
    ASSERT_OK(c->setFilter(Filter::like("fname", "ö%")));
    EXPECT_EQ(column(*c, "fname"), QStringList({"Öztürk"}));
    // Müller meets both conditions and is listed once; Ärmel comes in through ort alone. Mueller
    // from Bonn meets neither.
    ASSERT_OK(c->setFilter(Filter::startsWith("fname", "Mü") || Filter::equals("ort", "Köln")));
    EXPECT_EQ(column(*c, "fname"), QStringList({"Ärmel", "Müller"}));
    EXPECT_EQ(c->rowCount(), 2);
    // Seek and locate stay inside the filter; a key inside it is found (the filter's values and
    // the key are bound each to its own place).
    EXPECT_FALSE(*c->seek("mkqnr", Value("KQ0010")));
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0004")));
    EXPECT_EQ(c->value("fname").toText(), "Ärmel");
    ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0001")));
    EXPECT_EQ(c->value("fname").toText(), "Müller");
    ASSERT_OK(c->locate(Filter::equals("vname", "Hans")));
    EXPECT_EQ(c->value("mkqnr").toText(), "KQ0001");

    // An empty filter lifts the restriction, so all six members count again.
    ASSERT_OK(c->setFilter({}));
    EXPECT_EQ(c->rowCount(), 6);
    EXPECT_FALSE(c->setFilter(Filter::equals("nosuchfield", 1)).ok());
}

// A short list is read together with its rows; the rows must be the ones a long list shows, the
// stored values of the moment, and never override a buffered change.
TEST_F(CursorNav, ShortListsReadWithTheirRowsAsLongListsDo) {
    // The number is padded to three digits, KQ9000 to KQ9039, so that the order by mkqnr equals
    // the counting order in which the expected list is built.
    for (int i = 0; i < 40; ++i)
        addMember(QStringLiteral("KQ9%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Lang%1").arg(i),
                  {}, "Trier");
    auto c = open("mitgl", Buffering::Table);
    ASSERT_TRUE(c);
    ASSERT_OK(c->setOrder("mkqnr"));
    QStringList trier;
    for (int i = 0; i < 40; ++i)
        trier << QStringLiteral("Lang%1").arg(i);
    struct Step {
        const char* ort;
        QStringList fnames;
    };
    // Two rows make the short list and forty the long one. The sequence repeats each, switches
    // between them and passes through an empty list, so rows kept from an earlier filter would
    // appear in a later step.
    const std::vector<Step> steps = {
        {"Köln", {"Müller", "Ärmel"}},
        {"Köln", {"Müller", "Ärmel"}},
        {"Trier", trier},
        {"Köln", {"Müller", "Ärmel"}},
        {"Köln", {"Müller", "Ärmel"}},
        {"Nirgendwo", {}},
        {"Trier", trier},
        {"Trier", trier},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        ASSERT_OK(c->setFilter(Filter::equals("ort", steps[i].ort)));
        EXPECT_EQ(column(*c, "fname"), steps[i].fnames) << "step " << i;
    }

    // Another writer changes a stored row: the next reading of the short list shows it.
    ASSERT_OK(c->setFilter(Filter::equals("ort", "Köln")));
    EXPECT_EQ(column(*c, "fname"), QStringList({"Müller", "Ärmel"}));
    // This goes past the cursor as plain SQL. The list is ordered by mkqnr, so the renamed row
    // stays in second place.
    ASSERT_OK(db.exec(QStringLiteral("UPDATE area.mitgl SET fname = 'Armel' WHERE mkqnr = 'KQ0004'")));
    ASSERT_OK(c->refresh());
    EXPECT_EQ(column(*c, "fname"), QStringList({"Müller", "Armel"}));

    // A change held in the buffer stays what the cursor shows when the list is read again.
    ASSERT_OK(c->goTop());
    // The row is KQ0001, stored with "Hans". Table buffering keeps the new value pending across
    // the moves and the refresh below.
    ASSERT_OK(c->set("vname", Value("Johann")));
    ASSERT_OK(c->refresh());
    ASSERT_OK(c->goTop());
    EXPECT_EQ(c->value("vname").toText(), "Johann");
    EXPECT_TRUE(c->hasChanges());
}

TEST_F(CursorNav, FilterValuesAreMatchedLiterally) {
    const QString evil = QStringLiteral("O'Brien\"; DROP TABLE mitgl; --");
    addMember("KQ0200", evil);
    auto c = open("mitgl");
    ASSERT_TRUE(c);
    ASSERT_OK(c->setFilter(Filter::equals("fname", evil)));
    EXPECT_EQ(column(*c, "mkqnr"), QStringList({"KQ0200"}));
    // Were this text taken as part of the SQL, its condition would hold for each row; as a value
    // it matches none.
    ASSERT_OK(c->setFilter(Filter::equals("fname", "x' OR '1'='1")));
    EXPECT_EQ(c->rowCount(), 0);
    // In an empty list the pointer is at both ends at once.
    EXPECT_TRUE(c->eof() && c->bof());
    ASSERT_OK(c->setFilter(Filter::like("fname", "%\"; DROP%")));
    EXPECT_EQ(c->rowCount(), 1);
    EXPECT_TRUE(db.hasTable(kAreaSchema, "mitgl"));
}

TEST_F(CursorNav, PointerStatesAndDeletedRows) {
    // Without buffering the deletion reaches the store at once, with table buffering only at
    // commit. What the cursor shows in between has to be the same.
    for (Buffering b : {Buffering::None, Buffering::Table}) {
        SCOPED_TRACE(int(b));
        auto c = open("mitgl", b);
        ASSERT_TRUE(c);
        ASSERT_OK(c->setOrder("mkqnr"));
        ASSERT_OK(c->goTop());
        EXPECT_FALSE(c->bof());
        ASSERT_OK(c->skip(-1));
        EXPECT_TRUE(c->bof());
        ASSERT_OK(c->goBottom());
        EXPECT_EQ(c->value("mkqnr").toText(), "KQ0100");
        ASSERT_OK(c->skip());
        EXPECT_TRUE(c->eof());
        // Past the end there is no current row, so a field reads as null and not as the last row's
        // value.
        EXPECT_TRUE(c->value("mkqnr").isNull());

        ASSERT_TRUE(*c->seek("mkqnr", Value("KQ0003")));
        ASSERT_OK(c->deleteRow());
        // The pointer stays on the deleted row; moves pass over it.
        EXPECT_TRUE(c->isDeleted());
        EXPECT_EQ(c->value("mkqnr").toText(), "KQ0003");
        EXPECT_EQ(c->rowCount(), 5);
        // From the deleted KQ0003 a step back reaches KQ0002, and the step forward from there goes
        // straight to KQ0004.
        ASSERT_OK(c->skip(-1));
        EXPECT_EQ(c->value("mkqnr").toText(), "KQ0002");
        ASSERT_OK(c->skip());
        EXPECT_EQ(c->value("mkqnr").toText(), "KQ0004");
        EXPECT_EQ(column(*c, "mkqnr"), QStringList({"KQ0001", "KQ0002", "KQ0004", "KQ0010", "KQ0100"}));
        if (b == Buffering::Table) {
            // The cursor already counts five rows, but the deletion is still pending and nothing
            // has been moved to mitgl__del.
            EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl__del")->toInt(), 0);
            ASSERT_OK(c->commit());
        }
        EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl")->toInt(), 5);
        EXPECT_EQ(db.queryValue("SELECT mkqnr FROM area.mitgl__del")->toText(), "KQ0003");
        // Emptying mitgl__del and putting KQ0003 back under its old number 5 gives the second pass
        // the same six members and no leftover deleted row.
        ASSERT_OK(db.pack(kAreaSchema, "mitgl"));
        ASSERT_OK(db.exec("INSERT INTO area.mitgl (mid, mkqnr, fname) SELECT 5, 'KQ0003', 'Abel'"));
    }
}

TEST_F(CursorNav, ChildCursorsFollowTheParentRow) {
    TableDef t;
    t.name = "mitglfkt";
    t.fields = {C("mkqnr", 12), I("fkt"), C("venr", 4)};
    t.tags = {tag("mkqnr"), tag("mkfkt", {part("mkqnr"), digits("fkt", 4)})};
    ASSERT_OK(db.createTable(kAreaSchema, t));
    // Function 3 is stored before 1, so the expected "1", "3" can come only from the mkfkt order.
    for (auto [mk, f] : std::vector<std::pair<QString, int>>{{"KQ0001", 3}, {"KQ0001", 1}, {"KQ0002", 7}})
        ASSERT_OK(db.exec("INSERT INTO area.mitglfkt (mkqnr, fkt) VALUES (?, ?)", {Value(mk), Value(f)}));

    DataSession ds(db);
    Cursor* m = *ds.openTable(kAreaSchema, "mitgl");
    Cursor* f = *ds.openTable(kAreaSchema, "mitglfkt", "fkt_of_member");
    // The table opened last is the selected one. The select below finds the alias although it is
    // written in capitals.
    ASSERT_EQ(ds.selectedAlias(), "fkt_of_member");
    ASSERT_OK(ds.select("MITGL"));
    EXPECT_EQ(ds.selected(), m);
    ASSERT_OK(m->setOrder("mkqnr"));
    ASSERT_OK(f->setOrder("mkfkt"));
    ASSERT_OK(m->linkChild(*f, "mkqnr", "mkfkt")); // a leading part of the child's key
    ASSERT_OK(m->goTop());
    EXPECT_EQ(column(*f, "fkt"), QStringList({"1", "3"}));
    ASSERT_OK(m->skip());
    EXPECT_EQ(column(*f, "fkt"), QStringList({"7"}));
    // The third member, KQ0003, has no rows in mitglfkt, so the child stands at eof.
    ASSERT_OK(m->skip());
    EXPECT_TRUE(f->eof());
    // With the parent past its end there is no key to follow, and the child's list is empty
    // instead of showing all its rows.
    ASSERT_OK(m->goBottom());
    ASSERT_OK(m->skip());
    EXPECT_EQ(f->rowCount(), 0);
    ds.close("mitgl"); // the child is unlinked, not left dangling
    // Without the link the child is no longer restricted and lists all three stored rows.
    EXPECT_EQ(f->rowCount(), 3);
}

} // namespace
