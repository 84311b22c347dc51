// Rows of a table in a real area container, read by a report through an engine cursor: money as
// money, dates as dates, memo text, the cursor's order by one of the table's tags.
#pragma once

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "engine/TableDef.h"
#include "report/CursorSource.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace reporttest {

using FieldValues = std::vector<std::pair<QString, engine::Value>>;

class CursorRows {
public:
    // Creates the table, appends the rows through a cursor and orders it by `order`.
    void create(const engine::TableDef& table, const QString& order, const std::vector<FieldValues>& rows) {
        using namespace engine;
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(db_.open(dir_.filePath("tblglb.db"), dir_.filePath("tblsys.db")).ok());
        ASSERT_TRUE(db_.createContainer(dir_.filePath("mv9999.dbc")).ok());
        ASSERT_TRUE(db_.attachArea(dir_.filePath("mv9999.dbc")).ok());
        ASSERT_TRUE(db_.createTable(kAreaSchema, table).ok());
        auto c = Cursor::openTable(db_, kAreaSchema, table.name);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        cursor_ = std::move(c.value());
        for (const FieldValues& row : rows) {
            const Status s = cursor_->appendRow(row);
            ASSERT_TRUE(s.ok()) << s.error().message.toStdString() << " " << s.error().detail.toStdString();
        }
        ASSERT_TRUE(cursor_->setOrder(order).ok());
        source_ = std::make_unique<report::CursorSource>(*cursor_);
    }

    const report::DataSource& source() const { return *source_; }

private:
    QTemporaryDir dir_;
    engine::Database db_;
    std::unique_ptr<engine::Cursor> cursor_;
    std::unique_ptr<report::CursorSource> source_;
};

// Contributions of members in groups: grp C(10), name C(30), beitrag Y, eintritt D, bemerk M,
// ordered by group and name.
struct Member {
    QString grp;
    QString name;
    engine::Value beitrag; // money or NULL
    engine::Date eintritt;
    QString bemerk;
};

inline void createMembers(CursorRows& rows, const QList<Member>& members) {
    using namespace engine;
    TableDef t;
    t.name = QStringLiteral("beitr");
    t.fields = {IAuto("id"), C("grp", 10), C("name", 30), Y("beitrag"), D("eintritt"), M("bemerk")};
    t.tags = {tag("grp_name", {part("grp"), part("name")}, Collation::Uniqwt)};
    std::vector<FieldValues> values;
    for (const Member& m : members)
        values.push_back({{"grp", m.grp},
                          {"name", m.name},
                          {"beitrag", m.beitrag},
                          {"eintritt", m.eintritt},
                          {"bemerk", Value::memo(m.bemerk)}});
    rows.create(t, QStringLiteral("grp_name"), values);
}

} // namespace reporttest
