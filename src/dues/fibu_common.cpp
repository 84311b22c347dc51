/*
 * Shared steps of the cash-book forms: storing or dropping a table's pending rows, tying a grid to
 * a cursor, and passing texts to reports. The grid link runs both ways: a new current row in the
 * grid asks the model to move, and a moved or reset model selects its row in the grid. Comparing
 * the two row numbers ends the loop, and a refused move puts the grid back.
 */
#include "dues/fibu_common.h"

#include "app/app.h"
#include "app/mainwindow.h"
#include "engine/Database.h"
#include "forms/checkdata.h"
#include "forms/edit_base.h"
#include "forms/printtools.h"
#include "ui/Dialogs.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QToolBar>

namespace dues {

bool saveTable(engine::Cursor& c, const std::function<bool()>& check) {
    if (check && !check())
        return false;
    if (c.commit(engine::CommitScope::AllRows, true).ok())
        return true;
    ui::messageBox(forms::text::kNotSaved, forms::text::kSaveCaption, ui::Icon::Information);
    return false;
}

bool askSaveTable(engine::Cursor& c, const std::function<bool()>& check) {
    if (!c.hasChanges())
        return true;
    switch (ui::messageBox(forms::text::kSaveQuestion, forms::text::kSaveCaption, ui::Icon::Question,
                           ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        return saveTable(c, check);
    case ui::Answer::No:
        c.revert(engine::CommitScope::AllRows);
        // Discarding can drop appended rows from under the cursor and leave it past the end; it
        // then goes to the last row. An empty table stays at eof.
        if (c.eof() && c.rowCount() > 0)
            (void)c.goBottom();
        return true;
    default:
        return false;
    }
}

void showCursorRow(QTableView* grid, ui::CursorModel* model) {
    const int row = model->currentRow();
    const QModelIndex at =
        row >= 0 ? model->index(row, std::max(0, grid->currentIndex().column())) : QModelIndex();
    grid->selectionModel()->setCurrentIndex(at,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void connectGrid(QTableView* grid, ui::CursorModel* model, ui::CursorModel::RowChangeGuard guard) {
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    if (guard)
        model->setRowChangeGuard(std::move(guard));
    // This connection must follow setModel(), which gives the grid a new selection model.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [grid, model](const QModelIndex& now) {
                         // With the cursor on row 2 and a click on row 5, a refusing guard leaves
                         // the cursor at 2. The way back is queued so the grid first finishes the
                         // change it is still reporting.
                         if (now.isValid() && now.row() != model->currentRow() &&
                             !model->setCurrentRow(now.row()))
                             QMetaObject::invokeMethod(
                                 grid, [grid, model] { showCursorRow(grid, model); }, Qt::QueuedConnection);
                     });
    QObject::connect(model, &ui::CursorModel::currentRowChanged, grid,
                     [grid, model] { showCursorRow(grid, model); });
    // A reset clears the grid's current index, so it is set anew from the cursor.
    QObject::connect(model, &QAbstractItemModel::modelReset, grid,
                     [grid, model] { showCursorRow(grid, model); });
    showCursorRow(grid, model);
}

QString clubLongName(engine::Database& db) {
    auto v = db.queryValue(QStringLiteral("SELECT langbez FROM area.ve ORDER BY venr LIMIT 1"));
    return v ? v->toText().trimmed() : QString();
}

forms::PrintHook printHookWithVe(forms::EditBase& form, const QString* ve) {
    return printHookWithValues(form, {{QStringLiteral("_ve"), ve}});
}

forms::PrintHook printHookWithValues(forms::EditBase& form,
                                     std::vector<std::pair<QString, const QString*>> values) {
    // The default hook is looked up here, when the hook is built; if it exists, `values` is not
    // used.
    if (forms::PrintHook hook = forms::defaultPrintHook())
        return hook;
    // The form is held by reference and the texts by pointer, so both must outlive the hook.
    return [&form, values = std::move(values)](const QString& report, const engine::Filter& filter) {
        forms::Printtools tools(&form.session(), &form);
        for (const auto& [name, text] : values)
            tools.context.setValue(name, *text);
        return tools.printreport(report, filter);
    };
}

void restoreModeToolbar() {
    if (!app::hasOApp())
        return;
    if (QToolBar* bar = app::oApp().m_is_toolbar_loaded(app::oApp().c_akt_toolbar)) {
        bar->setEnabled(true);
        if (auto* window = app::oApp().window())
            window->addToolBar(Qt::TopToolBarArea, bar);
    }
}

} // namespace dues
