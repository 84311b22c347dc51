// A small area with members, offices and a view, for the cursor tests.
#pragma once

#include "EngineFixture.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"

#include <memory>

// Builds the two tables and the helpers that the cursor tests share. CursorDb creates the tables
// empty for each test, and CursorBuffer goes on to store two members. A test fills rows with
// addMember, takes a cursor from open and walks it with column. What has reached the store is then
// checked past the cursor, through stored or a connection from secondConnection.
inline engine::TableDef memberTable() {
    using namespace engine;
    TableDef t;
    t.name = QStringLiteral("mitgl");
    t.fields = {IAuto("mid"),   C("mkqnr", 12), C("fname", 20),
                C("vname", 15), C("ort", 20),   withDefault(L("aktiv"), true)};
    t.tags = {tag("mid", Collation::Machine, TagKind::Candidate),
              tag("mkqnr", Collation::Machine, TagKind::Candidate), tag("fname", Collation::Uniqwt),
              tag("fname_vnam", {part("fname"), part("vname")}, Collation::Uniqwt)};
    return t;
}

inline engine::TableDef officeTable() {
    using namespace engine;
    TableDef t;
    t.name = QStringLiteral("fkt");
    t.fields = {I("fkt"), C("bez", 30), C("orgebene", 4)};
    t.tags = {tag("fkt", Collation::Machine, TagKind::Candidate)};
    return t;
}

class CursorDb : public EngineDb {
protected:
    void SetUp() override {
        EngineDb::SetUp();
        // The area has to be open before createTable can put tables into its schema.
        openArea();
        ASSERT_OK(db.createTable(engine::kAreaSchema, memberTable()));
        ASSERT_OK(db.createTable(engine::kAreaSchema, officeTable()));
    }

    void addMember(const QString& mkqnr, const QString& fname, const QString& vname = {},
                   const QString& ort = {}) {
        // The insert leaves out mid, so the number comes from the table. A failed assertion here
        // ends only this helper, not the calling test.
        ASSERT_OK(db.exec(
            QStringLiteral("INSERT INTO area.mitgl (mkqnr, fname, vname, ort, aktiv) VALUES (?, ?, ?, ?, 1)"),
            {engine::Value(mkqnr), engine::Value(fname), engine::Value(vname), engine::Value(ort)}));
    }

    std::unique_ptr<engine::Cursor> open(const QString& table,
                                         engine::Buffering b = engine::Buffering::None) {
        auto c = engine::Cursor::openTable(db, engine::kAreaSchema, table, {}, b);
        // ASSERT macros cannot be used in a function that returns a value, so a failure is
        // recorded and nullptr returned; callers test the pointer before using it.
        EXPECT_TRUE(c.ok()) << describe(c);
        return c.ok() ? std::move(c.value()) : nullptr;
    }

    // All values of one field in list order, rows marked deleted passed over.
    static QStringList column(engine::Cursor& c, const QString& field) {
        // The walk moves the cursor and leaves it at eof, so callers must position it again before
        // reading a row.
        QStringList out;
        EXPECT_OK(c.goTop());
        while (!c.eof()) {
            out << c.value(field).toText();
            EXPECT_OK(c.skip());
        }
        return out;
    }
};

// Two stored members, the store read back with plain SQL, and a second program instance.
class CursorBuffer : public CursorDb {
protected:
    void SetUp() override {
        CursorDb::SetUp();
        addMember("KQ0001", "Müller", "Hans", "Köln");
        addMember("KQ0002", "Abel", "Zoe", "Bonn");
    }

    QString stored(const QString& mkqnr, const QString& field) {
        // A field name cannot be bound as a parameter, so it is quoted into the text, while the
        // key is bound.
        auto v = db.queryValue(
            QStringLiteral("SELECT %1 FROM area.mitgl WHERE mkqnr = ?").arg(engine::quoteIdent(field)),
            {engine::Value(mkqnr)});
        return v ? v->toText() : QStringLiteral("<error>");
    }

    // A second program instance on the same files.
    std::unique_ptr<engine::Database> secondConnection() {
        auto other = std::make_unique<engine::Database>();
        EXPECT_OK(other->open(path("tblglb.db"), path("tblsys.db")));
        EXPECT_OK(other->attachArea(path("mv9999.dbc")));
        return other;
    }
};
