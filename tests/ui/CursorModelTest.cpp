// The grid model and the bound controls over a buffered cursor.
#include "ui/CursorModel.h"
#include "engine/CursorFixture.h"
#include "ui/FieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace engine;

namespace {

class GridModel : public CursorDb {
protected:
    void SetUp() override {
        CursorDb::SetUp();
        addMember("KQ0001", "Müller", "  Hans", "Köln");
        addMember("KQ0002", "Abel", "Zoe", "Bonn");
        addMember("KQ0003", "Zander", "Udo", "Ulm");
        cursor = open("mitgl", Buffering::Table);
        ASSERT_TRUE(cursor);
        ASSERT_OK(cursor->setOrder("fname"));
        ASSERT_OK(cursor->goTop());
    }
    QString stored(const QString& mkqnr, const QString& field) {
        return db
            .queryValue(QStringLiteral("SELECT %1 FROM area.mitgl WHERE mkqnr = ?").arg(field),
                        {Value(mkqnr)})
            ->toText();
    }
    std::unique_ptr<Cursor> cursor;
};

TEST_F(GridModel, ShowsAndEditsABufferedCursor) {
    ui::CursorModel model(*cursor);
    model.setColumns({"fname", "vname", "ort", "aktiv"}, {"Name", "Vorname"});
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "ort");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Abel");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Hans"); // shown trimmed
    EXPECT_EQ(model.data(model.index(1, 3), Qt::CheckStateRole).toInt(), Qt::Checked);

    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    EXPECT_FALSE(view.grab().isNull());

    // An edit goes into the buffer, not the table.
    ASSERT_TRUE(model.setData(model.index(1, 2), "Bergisch Gladbach-Refrath-Süd")); // longer than 20
    EXPECT_EQ(cursor->position(), 1);
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "Bergisch Gladbach-Re");
    EXPECT_EQ(cursor->fieldState("ort"), FieldState::Changed);
    EXPECT_EQ(stored("KQ0001", "ort"), "Köln");
    ASSERT_TRUE(model.setData(model.index(1, 3), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(cursor->value("aktiv"), Value(false));

    // The form vetoes leaving a changed row.
    int asked = 0;
    model.setRowChangeGuard([&](int from, int to) {
        ++asked;
        EXPECT_EQ(from, 1);
        EXPECT_EQ(to, 2);
        return !cursor->rowChanged();
    });
    EXPECT_FALSE(model.setData(model.index(2, 0), "Zahn"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(cursor->position(), 1);
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "Zander");
    ASSERT_OK(cursor->commit());
    EXPECT_EQ(stored("KQ0001", "ort"), "Bergisch Gladbach-Re");
    EXPECT_TRUE(model.setCurrentRow(2));

    // An appended row shows at the end.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ASSERT_OK(cursor->appendRow({{"fname", Value("Neu")}}));
    EXPECT_GE(reset.count(), 1);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "Neu");
    cursor->close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(GridModel, BoundControlsFollowThePointerAndWriteCutToWidth) {
    QLineEdit name;
    QCheckBox active;
    QComboBox place;
    place.addItem("Köln", "Köln");
    place.addItem("Bonn", "Bonn");
    place.addItem("Ulm", "Ulm");
    ui::FieldBinding bName(*cursor, "fname", &name);
    ui::FieldBinding bActive(*cursor, "aktiv", &active);
    ui::FieldBinding bPlace(*cursor, "ort", &place);
    EXPECT_EQ(name.text(), "Abel");
    EXPECT_EQ(name.maxLength(), 20);
    EXPECT_TRUE(active.isChecked());
    EXPECT_EQ(place.currentText(), "Bonn");

    ASSERT_OK(cursor->skip());
    EXPECT_EQ(name.text(), "Müller");
    EXPECT_EQ(place.currentText(), "Köln");
    EXPECT_FALSE(cursor->rowChanged()); // showing a row changes nothing

    name.setMaxLength(100); // a longer text still reaches the field cut to its width
    name.setText("  Müller-Lüdenscheidt-Überlingen");
    emit name.editingFinished();
    EXPECT_EQ(cursor->value("fname").toText(), "  Müller-Lüdenscheid");
    EXPECT_EQ(name.text(), "Müller-Lüdenscheid");
    active.setChecked(false);
    EXPECT_EQ(cursor->value("aktiv"), Value(false));
    place.setCurrentIndex(2);
    emit place.activated(2);
    EXPECT_EQ(cursor->value("ort").toText(), "Ulm");
    EXPECT_EQ(cursor->fieldState("fname"), FieldState::Changed);
    EXPECT_EQ(cursor->fieldState("ort"), FieldState::Changed);
    cursor->revert();
    EXPECT_EQ(name.text(), "Müller");
    EXPECT_TRUE(active.isChecked());
    EXPECT_EQ(place.currentText(), "Köln");
}

TEST_F(GridModel, LeavingAReadOnlyBoxWritesNothing) {
    // The focus passes through a read-only box (a page's grid taking it, say): the row stays as read,
    // whatever the box shows.
    QLineEdit shown;
    shown.setReadOnly(true);
    ui::FieldBinding binding(*cursor, "fname", &shown);
    shown.setText("anders");
    emit shown.editingFinished();
    EXPECT_EQ(cursor->value("fname").toText(), "Abel");
    EXPECT_FALSE(cursor->rowChanged());
}

TEST_F(GridModel, LeavingABoxAsItShowsTheFieldWritesNothing) {
    // A NULL text or date left without typing stays NULL and the row unchanged, also behind a
    // date mask that leaves only its dots; what is typed is written.
    engine::TableDef notes;
    notes.name = QStringLiteral("notiz");
    notes.fields = {engine::IAuto("id"), engine::C("text", 20), engine::D("datum")};
    ASSERT_OK(db.createTable(engine::kAreaSchema, notes));
    ASSERT_OK(db.exec("INSERT INTO area.notiz (text, datum) VALUES (NULL, NULL)"));
    auto row = open("notiz", Buffering::Row);
    ASSERT_TRUE(row);
    ASSERT_OK(row->goTop());
    struct Case {
        const char* field;
        const char* mask;
        const char* typed;
    } cases[] = {{"text", "", "Dr."}, {"datum", "", "01.02.1990"}, {"datum", "99.99.9999", "01.02.1990"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.mask);
        ASSERT_TRUE(row->value(c.field).isNull());
        QLineEdit box;
        if (*c.mask)
            box.setInputMask(c.mask);
        ui::FieldBinding binding(*row, c.field, &box);
        emit box.editingFinished();
        EXPECT_TRUE(row->value(c.field).isNull());
        EXPECT_FALSE(row->rowChanged());
        box.setText(c.typed);
        emit box.editingFinished();
        EXPECT_FALSE(row->value(c.field).isNull());
        EXPECT_TRUE(row->rowChanged());
        row->revert();
    }
}

TEST_F(GridModel, TextTypedInOneBoxSurvivesAnotherBoxWritingTheRow) {
    QLineEdit name, place;
    ui::FieldBinding bName(*cursor, "fname", &name);
    ui::FieldBinding bPlace(*cursor, "ort", &place);
    // Both boxes typed into; the first is written (left), the second not yet.
    name.setText("Abele");
    name.setModified(true);
    place.setText("Bad Honnef");
    place.setModified(true);
    ASSERT_OK(bName.write());
    EXPECT_EQ(place.text(), "Bad Honnef");
    ASSERT_OK(bPlace.write());
    EXPECT_EQ(cursor->value("fname").toText(), "Abele");
    EXPECT_EQ(cursor->value("ort").toText(), "Bad Honnef");
    // A revert shows the stored row again, typed text included.
    place.setText("Siegburg");
    place.setModified(true);
    cursor->revert();
    bPlace.refresh();
    EXPECT_EQ(place.text(), "Bonn");
    EXPECT_FALSE(place.isModified());
}

// A text box on a page not chosen (or in a group put away) is set when it is shown, with the row
// the pointer stands on then; in a window not shown yet as in a shown one.
TEST_F(GridModel, BoxesOutOfSightShowTheirFieldWhenShown) {
    for (const bool windowShown : {false, true}) {
        SCOPED_TRACE(windowShown ? "window shown" : "window not shown");
        ASSERT_OK(cursor->goTop());
        QTabWidget pages;
        auto* first = new QWidget;
        auto* second = new QWidget;
        pages.addTab(first, "Eins");
        pages.addTab(second, "Zwei");
        auto* name = new QLineEdit(first);
        auto* group = new QGroupBox(first);
        auto* inGroup = new QLineEdit(group);
        auto* place = new QLineEdit(second);
        auto* carrier = new QLineEdit(first); // hidden itself: code reads it, so it is always set
        carrier->hide();
        new QVBoxLayout(first);
        first->layout()->addWidget(name);
        first->layout()->addWidget(group);
        group->hide();
        ui::FieldBinding bName(*cursor, "fname", name);
        ui::FieldBinding bGroup(*cursor, "vname", inGroup);
        ui::FieldBinding bPlace(*cursor, "ort", place);
        ui::FieldBinding bCarrier(*cursor, "mkqnr", carrier);
        if (windowShown)
            pages.show();

        ASSERT_OK(cursor->skip()); // Müller, Köln
        ASSERT_OK(cursor->skip()); // Zander, Ulm
        EXPECT_EQ(name->text(), "Zander");
        EXPECT_EQ(carrier->text(), "KQ0003");
        pages.setCurrentIndex(1);
        EXPECT_EQ(place->text(), "Ulm");
        ASSERT_OK(cursor->skip(-1));
        EXPECT_EQ(place->text(), "Köln"); // shown: set at once
        pages.setCurrentIndex(0);
        group->show();
        EXPECT_EQ(inGroup->text(), "Hans");

        // Typed text not yet left is replaced by a move at once, hidden or not, so that it
        // cannot be written later into the row moved to.
        pages.setCurrentIndex(1);
        place->setText("Bad Honnef");
        place->setModified(true);
        pages.setCurrentIndex(0);
        ASSERT_OK(cursor->goTop());
        EXPECT_EQ(place->text(), "Bonn");
        EXPECT_FALSE(place->isModified());
        EXPECT_FALSE(cursor->rowChanged());
    }
}

// A model that keeps its rows on a re-read of as many rows: the view keeps its current cell and
// shows the new values, and is told the cursor's row; a re-read of another number of rows resets.
TEST_F(GridModel, AListReadAgainWithAsManyRowsKeepsTheViewsRows) {
    ui::CursorModel model(*cursor);
    model.setColumns({"fname"});
    model.setKeepsRowsOnReread(true);
    QTableView view;
    view.setModel(&model);
    ASSERT_OK(cursor->setFilter(Filter::equals("ort", "Köln") || Filter::equals("ort", "Bonn")));
    view.setCurrentIndex(model.index(1, 0));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy current(&model, &ui::CursorModel::currentRowChanged);

    ASSERT_OK(cursor->setFilter(Filter::equals("ort", "Ulm") || Filter::equals("ort", "Köln")));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Müller");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Zander");
    ASSERT_GE(current.count(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), model.currentRow());

    ASSERT_OK(cursor->setFilter({}));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "Zander");
}

} // namespace

// An amount typed into a money cell that the money type cannot hold is refused, not stored as
// the nearest end of the range; amounts inside it are taken exactly.
TEST_F(GridModel, MoneyCellsRefuseAmountsOutsideTheRange) {
    TableDef t;
    t.name = QStringLiteral("konto");
    t.fields = {IAuto("id"), Y("betrag")};
    ASSERT_OK(db.createTable(kAreaSchema, t));
    ASSERT_OK(db.exec("INSERT INTO area.konto (betrag) VALUES (0)"));
    auto konto = open("konto", Buffering::Table);
    ASSERT_TRUE(konto);
    ASSERT_OK(konto->goTop());
    ui::CursorModel model(*konto);
    model.setColumns({"betrag"}, {"Betrag"});
    struct Case {
        QVariant typed;
        bool taken;
        const char* shown;
    } cases[] = {{QVariant(120.5), true, "120,5000"},
                 {QVariant(1e15), false, "120,5000"},
                 {QVariant(-1e300), false, "120,5000"},
                 {QVariant(QStringLiteral("48,00")), true, "48,0000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toString().toStdString());
        EXPECT_EQ(model.setData(model.index(0, 0), c.typed), c.taken);
        EXPECT_EQ(konto->value("betrag").toMoney().toString(4, false), c.shown);
    }
}
