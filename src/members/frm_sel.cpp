/*
 * Two selection dialogs, one for a member and one for a place, that fill a read-only list from the
 * store and return the key of the row chosen. Rows are read in sorted order, and the caller's
 * unsaved changes are laid over them by withPending, except in the member list of a single club.
 * The comparison functions repeat the ORDER BY of their queries, and the two must be changed
 * together. Moving in the list sets qxReturnValue at once, so the confirm button has only to
 * accept. On closing, a dialog can also close the table in the caller's session.
 */
#include "members/frm_sel.h"

#include "engine/DataSession.h"
#include "engine/Text.h"
#include "forms/caller_session.h"
#include "forms/controls.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace members {

using engine::Value;

namespace {

using Rows = std::vector<engine::Row>;
using RowLess = std::function<bool(const engine::Row&, const engine::Row&)>;

// Two values of a text column as the list's ORDER BY puts them: NULL first, then in the German
// order (COLLATE UNIQWT) or by code points (BINARY).
int compareText(const Value& a, const Value& b, bool german) {
    // The difference puts NULL first: NULL against "Berg" gives 0 - 1 = -1, the reverse gives 1,
    // and two NULLs give 0, so the next column decides.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    return german ? engine::uniqwtCompare(a.toText(), b.toText()) : a.toText().compare(b.toText());
}

// The rows the query read from the store (column 0 the row number, then `fields`) with the
// pending rows of the caller's cursor on that table laid over them: a row marked deleted leaves
// the list, a changed row shows its new values at its new place, an appended row joins it.
// `less` is the order of the query. Without a caller's cursor on that table the rows stay as read.
Rows withPending(Rows stored, const engine::Cursor* callers, const QString& table, const QStringList& fields,
                 const RowLess& less) {
    // A cursor on a query, another schema or another table has row numbers and fields that do not
    // fit these rows, so it must not be merged. The name comparison yields 0 for equal names,
    // ignoring case.
    if (!callers || !callers->isOpen() || callers->sourceKind() != engine::SourceKind::Table ||
        callers->schema() != engine::kAreaSchema || callers->tableName().compare(table, Qt::CaseInsensitive))
        return stored;
    const std::vector<engine::Cursor::PendingRow> pending = callers->pendingRows();
    if (pending.empty())
        return stored;
    // Changed and deleted rows are both collected here and taken out of the list. Changed ones are
    // put back below with their new values, deleted ones are not; appended rows are left out
    // because the query did not read them.
    std::unordered_set<int64_t> replaced;
    for (const engine::Cursor::PendingRow& p : pending)
        if (!p.appended)
            replaced.insert(p.recNo);
    // Old versions leave before anything is inserted, so no row appears twice and the rest stays
    // sorted, as the binary search below requires. With Adam, Berg, Claus and Berg changed to
    // Dorn, Adam and Claus remain and Dorn goes in after Claus.
    std::erase_if(stored, [&](const engine::Row& r) { return replaced.count(r[0].toInt()) > 0; });
    // The positions are looked up once, in the order of `fields`, which must match the query's
    // columns after the row number, since `less` and fillList address them by index.
    std::vector<int> columns;
    for (const QString& f : fields)
        columns.push_back(callers->fieldIndex(f));
    for (const engine::Cursor::PendingRow& p : pending) {
        if (p.deleted)
            continue;
        engine::Row row{Value(p.recNo)};
        // A field the cursor does not have gets an empty value, so the row keeps its full width
        // and later columns do not shift.
        for (int c : columns)
            row.push_back(c >= 0 ? p.values[size_t(c)] : Value());
        // upper_bound places the row after those equal to it, so pending rows that compare the
        // same keep the order they came in.
        stored.insert(std::upper_bound(stored.begin(), stored.end(), row, less), std::move(row));
    }
    return stored;
}

// A read-only list of the rows (their first column, the row number, left out) with one column
// per header.
QTableWidget* fillList(QWidget* body, const Rows& rows, const QStringList& headers, int hiddenColumn) {
    auto* grid = new QTableWidget(int(rows.size()), int(headers.size()), body);
    grid->setObjectName(QStringLiteral("grdListe"));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // The + 1 skips the row number: list column 0 shows row value 1. Each row therefore needs at
    // least one value more than there are headers.
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 0; col < int(headers.size()); ++col)
            grid->setItem(r, col, new QTableWidgetItem(rows[size_t(r)][size_t(col) + 1].toText().trimmed()));
    // A hidden column still holds its items, which is how the dialogs read a key the user does not
    // see; -1 hides nothing.
    if (hiddenColumn >= 0)
        grid->setColumnHidden(hiddenColumn, true);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return grid;
}

// Looks for the session that holds the alias, starting from the parent widget, and does nothing if
// there is none.
void closeInCaller(const QString& alias, QWidget* parent) {
    if (engine::DataSession* s = forms::sessionHolding(alias, parent))
        s->close(alias);
}

} // namespace

frm_sel_mitgl::frm_sel_mitgl(engine::Database& db, const QString& venr, bool closeMitgl,
                             bool showSelbstzahler, const engine::Cursor* callers, QWidget* parent)
    : formreturnvalue(parent), closeMitgl_(closeMitgl) {
    setObjectName(QStringLiteral("frm_sel_mitgl"));
    setWindowTitle(QStringLiteral("Mitglied wählen..."));
    // A blank club number lists all members; any other lists those assigned to that club through
    // mitglve.
    const QString club = venr.trimmed();
    Rows rows;
    if (club.isEmpty()) {
        auto stored = db.query(QStringLiteral("SELECT rowid, fname, vname, mkqnr, mid FROM area.mitgl "
                                              "ORDER BY fname COLLATE UNIQWT, vname COLLATE UNIQWT, mid"));
        // Name, first name, then the internal number, as the query orders them.
        const RowLess byName = [](const engine::Row& a, const engine::Row& b) {
            // Column 1 is the name and column 2 the first name. The first difference decides, and
            // two people with the same names fall back to the internal number in column 4.
            for (size_t c : {size_t(1), size_t(2)})
                if (const int d = compareText(a[c], b[c], true); d != 0)
                    return d < 0;
            return a[4].toInt() < b[4].toInt();
        };
        // A failed query counts as an empty list, so members still pending in the caller's cursor
        // can be chosen even then.
        rows = withPending(stored ? *stored : Rows{}, callers, QStringLiteral("mitgl"),
                           {QStringLiteral("fname"), QStringLiteral("vname"), QStringLiteral("mkqnr"),
                            QStringLiteral("mid")},
                           byName);
    } else if (auto stored = db.query(
                   QStringLiteral("SELECT m.rowid, m.fname, m.vname, v.venr, m.mkqnr FROM area.mitglve v "
                                  "JOIN area.mitgl m ON m.mkqnr = v.mkqnr WHERE v.venr = ? "
                                  "ORDER BY m.fname COLLATE UNIQWT, m.vname COLLATE UNIQWT, m.mid"),
                   {Value(club)});
               stored) {
        rows = std::move(*stored);
    }
    const QStringList headers =
        club.isEmpty()
            ? QStringList{QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Mitglieds-Nr.")}
            : QStringList{QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Verein"),
                          QStringLiteral("Mitglieds-Nr.")};
    // In a club's list column 3, the member number, is hidden; the full list shows all its
    // columns.
    grdListe = fillList(body(), rows, headers, club.isEmpty() ? -1 : 3);
    // The member number is the last header in both lists, so this gives column 2 for all members
    // and column 3 for a club.
    const int key = int(headers.size()) - 1;
    // The row is -1 when no cell is current; the value chosen last is then kept.
    connect(grdListe, &QTableWidget::currentCellChanged, this, [this, key](int row) {
        if (row >= 0)
            qxReturnValue = grdListe->item(row, key)->text().trimmed();
    });
    cmdDo->setText(QStringLiteral("Übernehmen"));
    cmdDo->setToolTip(QStringLiteral("Gewählten Eintrag übernehmen..."));
    cmdSelbstzahler = new QPushButton(QStringLiteral("Selbstzahler"), this);
    cmdSelbstzahler->setObjectName(QStringLiteral("cmdSelbstzahler"));
    cmdSelbstzahler->setToolTip(QStringLiteral("Mitglied ist Selbstzahler..."));
    cmdSelbstzahler->setVisible(showSelbstzahler);
    buttons_->insertWidget(1, cmdSelbstzahler);
    // Needs no chosen row: the fixed word replaces any member number picked before, so callers
    // have to tell "SELBST" from a real number.
    connect(cmdSelbstzahler, &QPushButton::clicked, this, [this] {
        qxReturnValue = QStringLiteral("SELBST");
        accept();
    });
    Cmd_exit1->setToolTip(QStringLiteral("Formular schließen..."));
}

void frm_sel_mitgl::doClick() {
    accept(); // the chosen number, false when no row was chosen
}

// Runs for accepting and for cancelling, so the caller's table is closed either way if that was
// asked for.
void frm_sel_mitgl::done(int r) {
    if (closeMitgl_)
        closeInCaller(QStringLiteral("mitgl"), parentWidget());
    formreturnvalue::done(r);
}

frm_sel_plz::frm_sel_plz(engine::Database& db, bool closePlz, const engine::Cursor* callers, QWidget* parent)
    : formreturnvalue(parent), closePlz_(closePlz) {
    setObjectName(QStringLiteral("frm_sel_plz"));
    setWindowTitle(QStringLiteral("Ort wählen..."));
    // The row number comes first here as well, because withPending matches pending rows by it.
    auto stored =
        db.query(QStringLiteral("SELECT rowid, plz, plzort, plzbereich, plzid FROM area.plz "
                                "ORDER BY plz, plzort COLLATE UNIQWT, plzbereich COLLATE UNIQWT, plzid"));
    // Only column 1, the postal code, is compared by code points; place and area, columns 2 and 3,
    // use the German order. This is the query's own rule, where plz has no COLLATE.
    const RowLess byCode = [](const engine::Row& a, const engine::Row& b) {
        for (size_t c : {size_t(1), size_t(2), size_t(3)})
            if (const int d = compareText(a[c], b[c], c > 1); d != 0)
                return d < 0;
        return a[4].toInt() < b[4].toInt();
    };
    const Rows rows = withPending(stored ? *stored : Rows{}, callers, QStringLiteral("plz"),
                                  {QStringLiteral("plz"), QStringLiteral("plzort"),
                                   QStringLiteral("plzbereich"), QStringLiteral("plzid")},
                                  byCode);
    // Column 3 holds plzid. It is hidden but read by the handler below, because one postal code
    // can stand for several places and would not identify the row.
    grdListe = fillList(
        body(), rows,
        {QStringLiteral("PLZ"), QStringLiteral("Ort"), QStringLiteral("Bereich"), QStringLiteral("Id")}, 3);
    connect(grdListe, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            qxReturnValue = grdListe->item(row, 3)->text().trimmed();
    });
    cmdDo->setText(QStringLiteral("Ünbernehmen "));
    cmdDo->setToolTip(QStringLiteral("Auswahl übernehmen und schließen..."));
    Cmd_exit1->setText(QStringLiteral("Schließen  "));
    Cmd_exit1->setToolTip(QStringLiteral("Schließen (ohne übernahme)..."));
}

void frm_sel_plz::doClick() {
    accept();
}

// The table is closed before the base class ends the dialog, whatever the result is.
void frm_sel_plz::done(int r) {
    if (closePlz_)
        closeInCaller(QStringLiteral("plz"), parentWidget());
    formreturnvalue::done(r);
}

} // namespace members
