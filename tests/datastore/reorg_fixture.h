// An area container built by the creation procedures, attached as `area`, with the shipped table
// list `mvtbls` loaded into `sys`; helpers to fill and inspect it.
#pragma once

#include "common/AppTest.h"
#include "datastore/gen_mv_dbc.h"
#include "datastore/system_tables.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "ui/Status.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace vtest {

// A failed ASSERT in SetUp makes gtest skip the test body, so a test may take for granted that
// `area` is attached and `sys` is seeded; TearDown still runs then.
class AreaDb : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The status is reached without an object of this fixture, so what an earlier test left in
        // it would carry over without the reset.
        ui::Status::reset();
        // A fresh folder for every set-up, so that a test may start over.
        folder = homeFile(QStringLiteral("area%1").arg(++setups));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(db.open(folder + "/tblglb.db", folder + "/tblsys.db").ok());
        container = folder + "/mv9999.dbc";
        // Runs each registered maker against the schema name handed in and stops at the first
        // failure, which goes back as the callback's result; a default Status stands for success.
        const engine::Status built = db.createContainer(container, [this](const QString& schema) {
            for (const auto& e : datastore::make_table_registry())
                if (engine::Status s = e.make(db, schema); !s)
                    return s;
            return engine::Status{};
        });
        ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
        ASSERT_TRUE(db.attachArea(container).ok());
        const engine::Status seeded = datastore::ensure_system_tables(db, VARENO_SHARE_DIR "/tblsys");
        ASSERT_TRUE(seeded.ok()) << seeded.error().message.toStdString();
    }
    void TearDown() override {
        db.close();
        AppTest::TearDown();
    }

    // ASSERT leaves only this helper: after a failing statement the calling test is marked as
    // failed but runs on.
    void exec(const QString& sql, const std::vector<engine::Value>& params = {}) {
        const engine::Status s = db.exec(sql, params);
        ASSERT_TRUE(s.ok()) << sql.toStdString() << ": " << s.error().detail.toStdString();
    }
    // `table` is quoted as an identifier while `where` goes in as plain SQL; the default 1 is true
    // for every row. A failed query answers -1, which no real count can equal.
    int64_t count(const QString& table, const QString& where = QStringLiteral("1")) {
        auto v = db.queryValue(
            QStringLiteral("SELECT count(*) FROM area.%1 WHERE %2").arg(engine::quoteIdent(table), where));
        EXPECT_TRUE(v.ok()) << table.toStdString() << " " << where.toStdString();
        return v ? v->toInt() : -1;
    }
    QStringList tagNames(const QString& table) {
        QStringList out;
        auto tags = db.listTags(engine::kAreaSchema, table);
        EXPECT_TRUE(tags.ok());
        if (tags)
            for (const auto& t : *tags)
                out << t.def.name;
        return out;
    }
    // Everything that makes up the container's structure: SQL objects and catalogue rows.
    QString schemaSnapshot() {
        // Each query has a fixed order, so two snapshots differ only if the structure does, not
        // because rows came back in another sequence. Values end in a bar and rows in a line feed.
        QString out;
        auto add = [&](const QString& sql) {
            auto rows = db.query(sql);
            EXPECT_TRUE(rows.ok()) << sql.toStdString();
            if (rows)
                for (const auto& r : *rows) {
                    for (const auto& v : r)
                        out += v.toText() + u'|';
                    out += u'\n';
                }
        };
        add("SELECT type, name, sql FROM area.sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
        add("SELECT tbl, pos, name, type, width, nullable, dflt FROM area._fields ORDER BY tbl, pos");
        add("SELECT tbl, pos, name, expression, kind FROM area._tags ORDER BY tbl, pos");
        return out;
    }
    // Replaces the table list by `names`.
    void setList(const QStringList& names) {
        // The rows go in one by one into the emptied table, so their rowids follow the order of
        // `names`; an empty list leaves the table empty.
        exec("DELETE FROM sys.mvtbls");
        for (const QString& n : names)
            exec("INSERT INTO sys.mvtbls (tblname) VALUES (?)", {engine::Value(n)});
    }

    engine::Database db;
    QString folder;
    QString container;
    // Counted up before use: the first set-up works in area1, a second call of SetUp in area2,
    // away from the files of the first.
    int setups = 0;
};

} // namespace vtest
