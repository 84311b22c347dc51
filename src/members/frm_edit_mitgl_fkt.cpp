/*
 * Shows a member's office rows in an editable grid and lets the bar add, delete or end them.
 * `open` checks the member number, opens the table, empties the placeholder dates, filters to the
 * member and only then builds model and grid. Grid and cursor follow each other: a new grid row
 * moves the cursor, and Refresh moves the grid to the cursor's row. The names of offices and units
 * come from lookups held in the model, which are read again after the add dialog has run.
 */
#include "members/frm_edit_mitgl_fkt.h"

#include "engine/Database.h"
#include "forms/checkdata.h"
#include "forms/clock.h"
#include "forms/nav.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace members {

using engine::Cursor;
using engine::Value;

namespace {

const QString kDelete = QStringLiteral("Löschen");
const QString kPlaceholder = QStringLiteral("1970-01-01");

// Keys of both tables pass through here, so a padded "0101 " and "0101" meet in the unit lookup,
// and null becomes an empty key.
QString trimmedKey(const Value& v) {
    return v.isNull() ? QString() : v.toText().trimmed();
}

} // namespace

// The office rows with the office's name and level and the unit's long name beside them; only
// the row's own fields can be changed.
class FktListModel : public ui::CursorModel {
public:
    FktListModel(Cursor& rows, engine::Database& db, QObject* parent)
        : ui::CursorModel(rows, parent), db_(db) {
        // The first three columns all sit on `fkt`. Column 0 shows the number itself, while `data`
        // puts the office's name into column 1 and its level into column 2. Column 3 sits on
        // `venr` but shows the unit's long name.
        setColumns({"fkt", "fkt", "fkt", "venr", "vondat", "bisdat"},
                   {"FKT", "Bezeichnung", "Im", "Verein / Kreis / Bezirk...", "Seit", "Bis"});
        reloadLookups();
    }

    // Both maps are emptied first, so entries deleted from the tables disappear. When a query
    // fails its map stays empty and the cells that depend on it are blank, without a message.
    void reloadLookups() {
        offices_.clear();
        units_.clear();
        if (auto r = db_.query(QStringLiteral("SELECT fkt, bez, orgebene FROM area.fkt")); r.ok())
            for (const engine::Row& row : *r)
                offices_.insert(row[0].toInt(), {row[1].toText().trimmed(), row[2].toText().trimmed()});
        if (auto r = db_.query(QStringLiteral("SELECT venr, langbez FROM area.lvve")); r.ok())
            for (const engine::Row& row : *r)
                units_.insert(trimmedKey(row[0]), row[1].toText().trimmed());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int col = index.column();
        // Only text of columns 1 to 3 is replaced; fonts, colours and the other columns come from
        // the base model.
        if ((col < 1 || col > 3) || (role != Qt::DisplayRole && role != Qt::EditRole))
            return ui::CursorModel::data(index, role);
        const Cursor* c = cursor();
        // The view can ask for a row that the cursor no longer has after it shrank; such a cell is
        // empty.
        if (!c || index.row() >= c->size())
            return {};
        // An unknown unit gives an empty text, as QHash returns a default value for a missing key.
        if (col == 3)
            return units_.value(trimmedKey(c->valueAt(index.row(), c->fieldIndex(QStringLiteral("venr")))));
        const int fkt = int(c->valueAt(index.row(), c->fieldIndex(QStringLiteral("fkt"))).toInt());
        const auto it = offices_.find(fkt);
        if (it == offices_.end())
            return {};
        return col == 1 ? it->first : it->second;
    }

    // Columns 1 to 3 show looked-up text over a key column, so an edit there would write a name
    // where a key belongs.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = ui::CursorModel::flags(index);
        if (index.column() >= 1 && index.column() <= 3)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

private:
    // Held by reference and used by each reload, so the database must outlive the model.
    engine::Database& db_;
    // Office number to name (first) and level (second).
    QHash<int, std::pair<QString, QString>> offices_;
    QHash<QString, QString> units_;
};

frm_edit_mitgl_fkt::frm_edit_mitgl_fkt(engine::Database& db) : forms::form_edit(db) {
    setObjectName(QStringLiteral("frm_edit_mitgl_fkt"));
    setWindowModality(Qt::ApplicationModal);
    for (const char* name : {"cmdSave", "cmdUndo", "cmdPrint", "cmdSort", "cmdFilter"})
        Nav1->button(QLatin1String(name))->setEnabled(false);
    Nav1->setClick(QStringLiteral("cmdAddNew"), [this] { return addNew(); });
    Nav1->setClick(QStringLiteral("cmdDelete"), [this] { return deleteOrEnd(); });
}

// The grid goes first, while the model and the base part of the form still exist, so the view
// never outlives the rows it shows.
frm_edit_mitgl_fkt::~frm_edit_mitgl_fkt() {
    delete grdFkt;
    grdFkt = nullptr;
}

frm_edit_mitgl_fkt* frm_edit_mitgl_fkt::open(engine::Database& db, const QString& mkqnr,
                                             const QString& caption) {
    if (mkqnr.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Übergabewert fehlt."), QStringLiteral("Memo"), ui::Icon::Information);
        return nullptr;
    }
    auto* form = new frm_edit_mitgl_fkt(db);
    form->_mitglied_id = mkqnr;
    if (!form->openTables()) {
        delete form;
        return nullptr;
    }
    form->setWindowTitle(caption);
    form->Init();
    form->checkrecord();
    return form;
}

bool frm_edit_mitgl_fkt::openTables() {
    auto& s = session();
    // With table buffering the dates emptied below stay pending in the cursor until a commit.
    auto c = s.openTable(engine::kAreaSchema, QStringLiteral("mitglfkt"), QStringLiteral("mitglfkt"),
                         engine::Buffering::Table);
    if (!c.ok()) {
        ui::showErrorBox(c.status().error(), QStringLiteral("frm_edit_mitgl_fkt.Init"));
        return false;
    }
    _acheckAlias = {QStringLiteral("mitglfkt")};
    _amainalias = QStringLiteral("mitglfkt");
    _main_alias = QStringLiteral("mitglfkt");
    // This runs before the filter is set, because it visits rows of every member and not just the
    // one shown.
    if (!clearPlaceholderDates())
        return false;
    Cursor* rows = *c;
    // The comparison trims the stored number too, so padded keys still match.
    if (engine::Status st = rows->setFilter(engine::Filter::compareTrimmed(
            QStringLiteral("mkqnr"), engine::Filter::Op::Eq, _mitglied_id.trimmed()));
        !st) {
        ui::showErrorBox(st.error(), QStringLiteral("frm_edit_mitgl_fkt.Init"));
        return false;
    }
    (void)rows->goTop();

    // The form is the model's parent, so the model survives the grid's deletion in the destructor.
    model_ = new FktListModel(*rows, s.database(), this);
    grdFkt = new QTableView(body());
    grdFkt->setObjectName(QStringLiteral("grdFkt"));
    grdFkt->setModel(model_);
    grdFkt->verticalHeader()->hide();
    grdFkt->horizontalHeader()->setStretchLastSection(true);
    connect(grdFkt->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // The cursor moves only when its row differs. When Refresh selects the cursor's
                // own row, this test ends the exchange instead of sending the move back again.
                if (now.isValid() && now.row() != model_->currentRow())
                    model_->setCurrentRow(now.row());
                checkrecord();
            });
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdFkt);
    resize(760, 300);
    return true;
}

bool frm_edit_mitgl_fkt::clearPlaceholderDates() {
    Cursor* c = cursor(QStringLiteral("mitglfkt"));
    // Every row of every member: first the ends, then the starts.
    for (const char* field : {"bisdat", "vondat"}) {
        // Only the two fixed names of the loop are put into the SQL text; the date is passed as a
        // parameter.
        const QString f = QLatin1String(field);
        auto ids = session().database().query(
            QStringLiteral("SELECT rowid FROM area.mitglfkt WHERE \"%1\" = ? ORDER BY rowid").arg(f),
            {Value(kPlaceholder)});
        if (!ids.ok()) {
            ui::showErrorBox(ids.status().error(), QStringLiteral("frm_edit_mitgl_fkt.Init"));
            return false;
        }
        for (const engine::Row& row : *ids) {
            // Each row is reached by its rowid and emptied through the cursor, not by an UPDATE,
            // so the change lands in the buffer. The first failure shows the error and makes
            // openTables fail, which closes the form.
            engine::Status st = c->goTo(row[0].toInt());
            if (st)
                st = c->set(f, Value(engine::Date::empty()));
            if (!st) {
                ui::showErrorBox(st.error(), QStringLiteral("frm_edit_mitgl_fkt.Init"));
                return false;
            }
        }
    }
    return true;
}

void frm_edit_mitgl_fkt::Refresh() {
    forms::form_edit::Refresh();
    // The base can call Refresh before openTables has built the grid and the model.
    if (!grdFkt)
        return;
    const int row = model_->currentRow();
    // A negative row means there is nothing to select. Setting the index only on a difference
    // avoids a needless selection change.
    if (row >= 0 && grdFkt->currentIndex().row() != row)
        grdFkt->setCurrentIndex(model_->index(row, 0));
    grdFkt->viewport()->update();
}

void frm_edit_mitgl_fkt::Activate() {
    Resize();
}

bool frm_edit_mitgl_fkt::addNew() {
    (void)ui::FormRegistry::instance().doformreturnvalue(QStringLiteral("frm_edit_mitgl_fkt_add"),
                                                         {_mitglied_id});
    Cursor* c = cursor(QStringLiteral("mitglfkt"));
    // The row number is remembered because the refresh below can move the cursor. A 0 stands for
    // no current row.
    const int64_t here = c->recNo();
    if (engine::Status st = c->refresh(); !st)
        Error(st.error(), QStringLiteral("cmdAddNew.Click"));
    // The dialog may have run for a while, so names are read again before the grid shows the new
    // row.
    model_->reloadLookups();
    // The former row stays current even though a row was added. If there was none, or it can no
    // longer be reached, the first row is taken.
    if (here == 0 || !c->goTo(here))
        (void)c->goTop();
    checkrecord();
    return true;
}

bool frm_edit_mitgl_fkt::deleteOrEnd() {
    Cursor* c = cursor(QStringLiteral("mitglfkt"));
    if (!c || c->eof() || c->bof())
        return false;
    // The three answers mean three things: Yes deletes the row, No keeps it but ends the office
    // today, and Cancel changes nothing.
    const ui::Answer answer = ui::messageBox(QStringLiteral("Datensatz endgültig löschen?"), kDelete,
                                             ui::Icon::Question, ui::Buttons::YesNoCancel);
    if (answer == ui::Answer::Yes) {
        // A failed delete leaves the row shown and returns false; only a successful one reads the
        // rows again and goes to the top.
        if (engine::Status st = forms::deleteCurrentRow(session(), *c, _acheckAlias); !st) {
            ui::messageBox(forms::text::kNotDeleted, kDelete, ui::Icon::Information);
            Refresh();
            return false;
        }
        (void)c->refresh();
        (void)c->goTop();
        checkrecord();
        ui::messageBox(QStringLiteral("Datensatz endgültig gelöscht."), kDelete, ui::Icon::Information);
        return true;
    }
    if (answer == ui::Answer::No) {
        // The office ends today and is no longer held.
        engine::Status st = c->set(QStringLiteral("bisdat"), Value(forms::today()));
        if (st)
            st = c->set(QStringLiteral("aktiv"), Value(false));
        // The commit covers all rows, so other pending changes in the buffer, such as emptied
        // placeholder dates, are written along with the ended office.
        if (st)
            st = c->commit(engine::CommitScope::AllRows, true);
        if (!st) {
            ui::messageBox(forms::text::kNotSaved, kDelete, ui::Icon::Information);
            Refresh();
            return false;
        }
        checkrecord();
        ui::messageBox(QStringLiteral("Bei gewählter Funktion Bis-Datum gesetzt."), kDelete,
                       ui::Icon::Information);
        return true;
    }
    ui::messageBox(QStringLiteral("Löschen abgebrochen."), kDelete, ui::Icon::Information);
    return false;
}

} // namespace members
