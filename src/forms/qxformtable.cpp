/*
 * Builds the two-page form and keeps its grid and the session's cursor on the same row in both
 * directions. A row chosen in the grid goes through the model's guard, which calls checkdata,
 * before the cursor moves; cursor moves and model resets come back through showCurrentRow. The
 * navigation bar's buttons are wrapped so that the overview is locked while a new row is being
 * entered.
 */
#include "forms/qxformtable.h"

#include "forms/checkdata.h"
#include "forms/nav.h"
#include "ui/CursorModel.h"

#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace forms {

qxformtable::qxformtable(engine::Database& db, QWidget* parent) : NavFormBase(db, parent) {
    Pageframe1 = new QTabWidget(this);
    Pageframe1->setObjectName(QStringLiteral("Pageframe1"));
    Page1 = new QWidget;
    Page1->setObjectName(QStringLiteral("Page1"));
    Page2 = new QWidget;
    Page2->setObjectName(QStringLiteral("Page2"));
    Pageframe1->addTab(Page1, QStringLiteral("Detail"));
    Pageframe1->addTab(Page2, QStringLiteral("Übersicht"));
    Grid1 = new QTableView(Page2);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    (new QVBoxLayout(Page2))->addWidget(Grid1);
    Pageframe1->setCurrentIndex(1);
    // The page frame takes the place of the base form's body in the layout.
    body_->hide();
    layout_->addWidget(Pageframe1, 1);

    for (const char* name : {"cmdSave", "cmdUndo"}) {
        const QString n = QLatin1String(name);
        // Saving or undoing ends the entry of a new row, so the overview tab locked by cmdAddNew
        // is opened again. The name is captured by value because the handler outlives the loop.
        Nav1->setClick(n, [this, n] {
            Pageframe1->setTabEnabled(1, true);
            return Nav1->runDefault(n);
        });
    }
    Nav1->setClick(QStringLiteral("cmdAddNew"), [this] {
        // The row being left must pass its check first; if it fails, neither the page nor the tab
        // changes.
        if (!checkdata())
            return false;
        Pageframe1->setCurrentIndex(0);
        Pageframe1->setTabEnabled(1, false);
        return Nav1->runDefault(QStringLiteral("cmdAddNew"));
    });
    Nav1->setClick(QStringLiteral("cmdPrint"),
                   [this] { return dataok() && Nav1->runDefault(QStringLiteral("cmdPrint")); });
}

qxformtable::~qxformtable() {
    // model_ is destroyed before the base class deletes the child widgets, so the grid has to let
    // go of it here.
    Grid1->setModel(nullptr);
}

void qxformtable::setGridAlias(const QString& alias) {
    // The grid is detached before its old model is destroyed. An unknown alias then leaves the
    // grid empty.
    Grid1->setModel(nullptr);
    model_.reset();
    engine::Cursor* c = cursor(alias);
    if (!c)
        return;
    model_ = std::make_unique<ui::CursorModel>(*c);
    Grid1->setModel(model_.get());
    // Choosing a row in the grid moves the table there, after the check of the row it leaves;
    // when the check keeps the row, the grid goes back to it once the click is done.
    model_->setRowChangeGuard([this](int, int) { return checkdata(); });
    // setModel gives the grid a new selection model, so this connection must be made after it and
    // again for each alias.
    connect(Grid1->selectionModel(), &QItemSelectionModel::currentRowChanged, model_.get(),
            [this](const QModelIndex& now) {
                if (now.isValid() && !model_->setCurrentRow(now.row()))
                    QMetaObject::invokeMethod(this, &qxformtable::showCurrentRow, Qt::QueuedConnection);
            });
    // Moves of the bar take the grid along.
    connect(model_.get(), &ui::CursorModel::currentRowChanged, this, &qxformtable::showCurrentRow);
    connect(model_.get(), &QAbstractItemModel::modelReset, this, &qxformtable::showCurrentRow);
    showCurrentRow();
}

void qxformtable::showCurrentRow() {
    if (!model_)
        return;
    const int row = model_->currentRow();
    // Keeps the grid's column, taking column 0 when there is no current cell (-1). Without a
    // current row the index is invalid, which clears the selection.
    const QModelIndex at =
        row >= 0 ? model_->index(row, std::max(0, Grid1->currentIndex().column())) : QModelIndex();
    Grid1->selectionModel()->setCurrentIndex(at,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool qxformtable::checkdata() {
    // Values still in the controls must reach the row before it is checked.
    writeBindings();
    return checkCurrentRow(session()).proceed;
}

} // namespace forms
