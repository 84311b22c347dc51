// Views opened with bound parameters and written back by key; queries run into cursors.
#include "CursorFixture.h"

using namespace engine;

namespace {

// Checks what a parameterised view and a query cursor show, and what their commits leave in the
// base table. SetUp stores two members in Köln and one in Bonn, then creates a view that is
// filtered by town only when it is opened or requeried. The tests edit rows in a cursor, commit,
// and read the result back through stored(), which queries area.mitgl directly, so a value that
// merely sits in the cursor cannot pass as written. The base SetUp has to run first, because
// addMember and createView need the open database.
class CursorViews : public CursorDb {
protected:
    void SetUp() override {
        CursorDb::SetUp();
        addMember("KQ0001", "Müller", "Hans", "Köln");
        addMember("KQ0002", "Abel", "Zoe", "Köln");
        addMember("KQ0003", "Zander", "Udo", "Bonn");
        ViewDef v;
        v.name = "v_mort";
        v.select = "SELECT mid, mkqnr, fname, vname, ort FROM mitgl";
        // The condition is kept apart from the select text, and its placeholder carries the same
        // name that callers pass as the parameter.
        v.params = {{"wahlOrt", "ort = :wahlOrt"}};
        v.orderBy = "fname";
        v.updatable = true;
        v.updateTable = "mitgl";
        v.keyFields = {"mid"};
        // ort is selected but left out here; the write-back test relies on that.
        v.updatableFields = {"fname", "vname"};
        ASSERT_OK(db.createView(kAreaSchema, v));
    }

    // A field name cannot be bound, so it is quoted into the text, while the key is bound. A
    // failed query gives "<error>", which shows up in the failed comparison.
    QString stored(const QString& mkqnr, const QString& field) {
        auto v =
            db.queryValue(QStringLiteral("SELECT %1 FROM area.mitgl WHERE mkqnr = ?").arg(quoteIdent(field)),
                          {Value(mkqnr)});
        return v ? v->toText() : QStringLiteral("<error>");
    }
};

TEST_F(CursorViews, ParametersAreBoundAndRequeried) {
    // The stored view holds no parameter condition, so other SQL can use it.
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.v_mort")->toInt(), 3);

    EXPECT_EQ(Cursor::openView(db, kAreaSchema, "v_mort").number(), ErrMissingParam);

    DataSession ds(db);
    // The last argument lets the view open without its parameter: the cursor is empty until a
    // value is set and requery() runs.
    auto opened = ds.openView(kAreaSchema, "v_mort", "board", {}, true);
    ASSERT_OK(opened);
    Cursor& v = **opened;
    EXPECT_EQ(v.rowCount(), 0);
    EXPECT_TRUE(v.eof());
    ASSERT_OK(v.setParameter("wahlort", "Köln"));
    ASSERT_OK(v.requery());
    EXPECT_EQ(column(v, "fname"), QStringList({"Abel", "Müller"}));
    EXPECT_EQ(v.layout().field("fname")->width, 20); // the base field's layout
    // The quote is part of the bound value, so the whole text is compared with ort and matches
    // nothing. Spliced into the SQL, the OR would let in all three rows.
    ASSERT_OK(v.setParameter("wahlOrt", "Köln' OR '1'='1"));
    ASSERT_OK(v.requery());
    EXPECT_EQ(v.rowCount(), 0);
}

TEST_F(CursorViews, WriteBackByKeyAndOldValues) {
    auto opened = Cursor::openView(db, kAreaSchema, "v_mort", {}, {{"wahlOrt", Value("Köln")}});
    ASSERT_OK(opened);
    Cursor& v = *opened.value();
    ASSERT_OK(v.goTop()); // Abel
    ASSERT_OK(v.set("fname", "Abel-Neu"));
    ASSERT_OK(v.set("ort", "Trier")); // not an updatable field: stays in the cursor
    ASSERT_OK(v.commit());
    EXPECT_EQ(stored("KQ0002", "fname"), "Abel-Neu");
    EXPECT_EQ(stored("KQ0002", "ort"), "Köln");

    Database other;
    ASSERT_OK(other.open(path("tblglb.db"), path("tblsys.db")));
    ASSERT_OK(other.attachArea(path("mv9999.dbc")));
    ASSERT_OK(v.skip()); // Müller
    ASSERT_OK(v.set("fname", "Möller"));
    // A change of another field meanwhile does not stand in the way ...
    ASSERT_OK(other.exec("UPDATE area.mitgl SET vname = 'Heinz' WHERE mkqnr = 'KQ0001'"));
    ASSERT_OK(v.commit());
    EXPECT_EQ(stored("KQ0001", "fname"), "Möller");
    EXPECT_EQ(stored("KQ0001", "vname"), "Heinz");
    // ... a change of the same field is not overwritten: the commit reports it.
    ASSERT_OK(v.set("fname", "Maier"));
    // The old value is now Möller, from the commit before. The store holds Meyer, so the
    // comparison of fname fails.
    ASSERT_OK(other.exec("UPDATE area.mitgl SET fname = 'Meyer' WHERE mkqnr = 'KQ0001'"));
    EXPECT_EQ(v.commit().number(), ErrUpdateConflict);
    EXPECT_EQ(stored("KQ0001", "fname"), "Meyer");
    EXPECT_EQ(v.fieldState("fname"), FieldState::Changed);
    // The refused edit is still buffered, so forcing the commit writes Maier without setting it
    // again.
    ASSERT_OK(v.commit(CommitScope::AllRows, true));
    EXPECT_EQ(stored("KQ0001", "fname"), "Maier");
}

TEST_F(CursorViews, QueriesIntoCursors) {
    Query q;
    q.sql = "SELECT mkqnr, fname, length(fname) AS len FROM area.mitgl WHERE ort = ? ORDER BY mkqnr";
    q.params = {Value("Köln")};
    auto ro = Cursor::openQuery(db, q, "curkoeln");
    ASSERT_OK(ro);
    Cursor& c = *ro.value();
    EXPECT_EQ(column(c, "mkqnr"), QStringList({"KQ0001", "KQ0002"}));
    EXPECT_EQ(c.value("len").kind(), Value::Kind::Null); // past the last row
    ASSERT_OK(c.goTop());
    // length() counts characters: Müller gives 6, though it takes 7 bytes in UTF-8.
    EXPECT_EQ(c.value("len"), Value(int64_t(6)));
    EXPECT_EQ(c.set("fname", "x").number(), ErrReadOnly);
    EXPECT_EQ(c.appendBlank().number(), ErrReadOnly);
    // Its own orders.
    ASSERT_OK(c.addTag(tag("fname", Collation::Uniqwt)));
    ASSERT_OK(c.setOrder("fname"));
    EXPECT_EQ(column(c, "fname"), QStringList({"Abel", "Müller"}));
    ASSERT_TRUE(*c.seek("fname", Value("Mü"), SeekMode::Prefix));

    q.readWrite = true;
    auto rw = Cursor::openQuery(db, q, "curkoeln2", Buffering::Table);
    ASSERT_OK(rw);
    Cursor& w = *rw.value();
    ASSERT_OK(w.goTop());
    ASSERT_OK(w.set("mkqnr", "KQ0001-ZU-LANG")); // the column keeps the width of mitgl.mkqnr
    // 14 characters are cut to the 12 of the column.
    EXPECT_EQ(w.value("mkqnr").toText(), "KQ0001-ZU-LA");
    ASSERT_OK(w.appendRow({{"fname", Value("Neu")}}));
    ASSERT_OK(w.commit());
    EXPECT_EQ(column(w, "fname"), QStringList({"Müller", "Abel", "Neu"}));
    EXPECT_EQ(stored("KQ0001", "mkqnr"), "KQ0001"); // the base table is not touched
    EXPECT_EQ(db.queryValue("SELECT count(*) FROM area.mitgl")->toInt(), 3);
}

} // namespace
