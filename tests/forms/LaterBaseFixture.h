// Fixture of the later form bases: a connection on a fresh area with a small reference table
// `ref` (unique `kennung`), scripted dialogs, an empty window registry, and a list form stand-in
// that counts its redisplays.
#pragma once

#include "common/AppTest.h"
#include "engine/Database.h"
#include "engine/TableDef.h"
#include "forms/form_mit_navigation.h"
#include "ui/FormRegistry.h"

#include <QAbstractButton>
#include <QPushButton>

#include <memory>

namespace vtest {

// A list form that counts how often it is redisplayed.
class CountingListForm : public forms::FormMitNavigation {
public:
    CountingListForm(const QString& name, engine::Database& db) : FormMitNavigation(name, db) {}
    void refresh() override { ++refreshed; }
    int refreshed = 0;
    int activated = 0;

protected:
    void Activate() override { ++activated; }
};

class LaterBaseTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ui::FormRegistry::instance().reset();
        ASSERT_TRUE(db.open(homeFile("tblglb.db"), homeFile("tblsys.db")).ok());
        ASSERT_TRUE(db.createContainer(homeFile("mv9999.dbc")).ok());
        ASSERT_TRUE(db.attachArea(homeFile("mv9999.dbc")).ok());
        ASSERT_TRUE(db.createTable(engine::kAreaSchema, refTable(QStringLiteral("ref"))).ok());
        ASSERT_TRUE(db.createTable(engine::kAreaSchema, refTable(QStringLiteral("ref2"))).ok());
        for (const char* table : {"ref", "ref2"})
            for (auto [k, b] : {std::pair{"A", "Alpha"}, {"B", "Beta"}, {"C", "Gamma"}})
                ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO area.%1 (kennung, bez) VALUES (?, ?)")
                                        .arg(QLatin1String(table)),
                                    {engine::Value(k), engine::Value(b)})
                                .ok());
    }

    void TearDown() override {
        AppTest::TearDown();
        ui::FormRegistry::instance().reset();
    }

    static engine::TableDef refTable(const QString& name) {
        using namespace engine;
        TableDef t;
        t.name = name;
        t.fields = {IAuto("id"), C("kennung", 4), C("bez", 30)};
        t.tags = {tag("kennung", Collation::Machine, TagKind::Candidate), tag("bez", Collation::Uniqwt)};
        return t;
    }

    // A list form over `ref` (and `ref2` when asked) with the given buffering.
    std::unique_ptr<CountingListForm> listForm(engine::Buffering b, const QStringList& aliases = {"ref"}) {
        auto form = std::make_unique<CountingListForm>(QStringLiteral("frm_test"), db);
        for (const QString& alias : aliases) {
            auto c = form->dataSession().openTable(engine::kAreaSchema, alias, alias, b);
            EXPECT_TRUE(c.ok());
        }
        form->_acheckAlias = aliases;
        if (!aliases.isEmpty()) {
            EXPECT_TRUE(form->dataSession().select(aliases.first()).ok());
        }
        return form;
    }

    engine::Cursor& cur(forms::DatenPosForm& form, const QString& alias = QStringLiteral("ref")) {
        return *form.dataSession().cursor(alias);
    }

    // The stored `bez` of the row with that `kennung`; "-" when there is none.
    QString stored(const QString& kennung, const QString& table = QStringLiteral("ref")) {
        auto v = db.queryValue(QStringLiteral("SELECT bez FROM area.%1 WHERE kennung = ?").arg(table),
                               {engine::Value(kennung)});
        return v.ok() && !v->isNull() ? v->toText() : QStringLiteral("-");
    }

    int storedCount(const QString& table = QStringLiteral("ref")) {
        auto v = db.queryValue(QStringLiteral("SELECT count(*) FROM area.%1").arg(table));
        return v.ok() ? int(v->toInt()) : -1;
    }

    // Expects the save question of the list forms.
    void expectSaveQuestion(ui::Answer a) {
        dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Speichern"), a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
    }
    // Expects the save question of one table (geaendert).
    void expectTableQuestion(ui::Answer a) {
        dialogs.expectMessage(QStringLiteral("Änderung speichern?"), QStringLiteral("Datensatzprüfung"), a)
            .withIcon(ui::Icon::Question)
            .withButtons(ui::Buttons::YesNoCancel);
    }

    engine::Database db;
};

} // namespace vtest
