// Pages 4, 6, 7, 8 and 12 of the member editor: memberships, start permissions with disability
// classifications, leagues, honours and association reports, each a read-only grid of the
// member's rows, and the "Bearbeiten" buttons that open the detail form of one row.
#include "members/frm_edit_mitgl.h"
#include "members/page_grid.h"
#include "members/pick_texts.h"
#include "ui/FormRegistry.h"

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace members {

using engine::Cursor;
using engine::Value;

namespace {

// The name must be one from kPages, and buildPages must have made the frames already.
QWidget* page(QTabWidget* pgf, const char* name) {
    return pgf->findChild<QWidget*>(QLatin1String(name));
}

// The buttons made here share the object name "cmdEdit", so a search for one has to start at its
// page and not at the editor. A null tip leaves the button without a tooltip.
QPushButton* editButton(QWidget* page, const char* tip) {
    auto* b = new QPushButton(QStringLiteral("Bearbeiten"), page);
    b->setObjectName(QStringLiteral("cmdEdit"));
    if (tip)
        b->setToolTip(QString::fromUtf8(tip));
    return b;
}

} // namespace

// Opens the form registered under `name`; `args` are positional and must follow the order of that
// form's create function. `reread` is the alias of the table to read again afterwards. If the
// registry returns no dialog, nothing is connected.
void frm_edit_mitgl::openDetailForm(const QString& name, const QVariantList& args, const QString& reread) {
    auto* dialog = qobject_cast<QDialog*>(ui::FormRegistry::instance().doform(name, args));
    if (!dialog)
        return;
    // What the form wrote shows on the page once it is closed.
    connect(dialog, &QDialog::finished, this, [this, reread] {
        // The alias is looked up at closing time, not kept as a pointer from opening time. The
        // rows are read again before Refresh so that the controls show the new state. "finished"
        // comes for accepted and rejected dialogs alike, so both reread.
        if (Cursor* c = cursor(reread))
            (void)c->refresh();
        Refresh();
    });
}

// Fills the frames made by buildPages. The tables mitglve, mitgldz, mitglbh, mitglli, mitgleh and
// mldg, and mitglak for page 5, must be open before, because their cursors are dereferenced
// without a test.
void frm_edit_mitgl::buildRowPages() {
    // Reads a field of the current row, or gives an empty Value when the table is closed or its
    // pointer is on no row. The buttons keep a copy and call it at the click, so they pass the row
    // chosen then and not the one from building time.
    auto valueOf = [this](const char* alias, const char* field) {
        Cursor* c = cursor(QLatin1String(alias));
        return c && !c->eof() && !c->bof() ? c->value(QLatin1String(field)) : Value();
    };
    // Makes a column's formatter that looks up the shown text for a stored key. It holds the list
    // by reference: a list filled again later is used without building the grid anew, but the list
    // must live as long as the grid.
    auto pick = [](const PickList& list) {
        return [&list](const Value& v) { return pickText(list.shown, list.stored, v); };
    };

    // 4 "Mitgliedschaften": looked at only.
    QWidget* ve = page(pgf, "VEREIN");
    auto* veGrid = new PageGrid(*cursor(QStringLiteral("mitglve")), ve);
    // The field venr feeds two columns, once as the bare number and once as the name found in
    // _avemi. The order of these calls gives the column indexes.
    veGrid->column(QStringLiteral("Ve-Nr."), QStringLiteral("venr"))
        .column(QStringLiteral("Kurz-"))
        .column(QStringLiteral("Bezeichnung"), QStringLiteral("venr"), pick(_avemi))
        .column(QStringLiteral("Eintritt"), QStringLiteral("eindat"))
        .column(QStringLiteral("Austritt"), QStringLiteral("ausdat"))
        .column(QStringLiteral("Status"), QStringLiteral("status"))
        .column(QStringLiteral("St.-Ve"), QStringLiteral("stve"),
                [](const Value& v) { return v.toBool() ? QStringLiteral("Ja") : QStringLiteral("-"); });
    auto* veLayout = new QVBoxLayout(ve);
    QTableView* veView = pageGridView(ve, veGrid, QStringLiteral("grdVe"));
    // Index 1 is "Kurz-", which has no field behind it. A column put in before it would shift the
    // index.
    veView->setColumnHidden(1, true);
    veLayout->addWidget(veView, 1);
    QPushButton* veEdit = editButton(ve, "Mitgliedschaft bearbeiten, hinzufügen, löschen...");
    veLayout->addWidget(veEdit, 0, Qt::AlignRight);
    // With no membership row the club number goes out as empty text, and the member number still
    // tells the form whose membership is meant.
    connect(veEdit, &QPushButton::clicked, this, [this, valueOf] {
        openDetailForm(
            QStringLiteral("frm_edit_mitgl_ve"),
            {valueOf("mitgl", "mkqnr").toText(), valueOf("mitglve", "venr").toText(), windowTitle()},
            QStringLiteral("mitglve"));
    });
    // Disabling the frame disables the grid and the button in it as well, so the handler above
    // cannot be reached by a click until the frame is enabled.
    ve->setEnabled(false);

    // 5 "Wettkampfdaten".
    buildCompetitionPage(page(pgf, "Wettkampf"));

    // 6 "Disziplinen": moving in either grid refreshes the editor.
    QWidget* dz = page(pgf, "Disziplin");
    auto* dzLayout = new QVBoxLayout(dz);
    auto* dzGrid = new PageGrid(*cursor(QStringLiteral("mitgldz")), dz);
    dzGrid->column(QStringLiteral("Disziplin"), QStringLiteral("dz"), pick(_adzdz))
        .column(QStringLiteral("Verein"), QStringLiteral("venr"), pick(_dzve))
        .column(QStringLiteral("Verein nicht in LV"), QStringLiteral("vnameext"))
        .column(QStringLiteral("Pass-DZ"), QStringLiteral("dzpass"))
        .column(QStringLiteral("WK-DZ"), QStringLiteral("dzwk"))
        .column(QStringLiteral("Freigabe"), QStringLiteral("dzfreigabe"))
        .column(QStringLiteral("SoErl"), QStringLiteral("werttyp"), werttypText);
    // The disability classifications stand below the disciplines on the same page, with a cursor
    // of their own.
    auto* bhGrid = new PageGrid(*cursor(QStringLiteral("mitglbh")), dz);
    bhGrid->column(QStringLiteral("Gruppe"), QStringLiteral("dzgruppe"))
        .column(QStringLiteral("Eintrag"), QStringLiteral("sagruppe"))
        .column(QStringLiteral("Gültiger Wert"), QStringLiteral("wert"));
    for (auto [grid, name] : {std::pair{dzGrid, "grdDz"}, std::pair{bhGrid, "grdBh"}}) {
        QTableView* view = pageGridView(dz, grid, QLatin1String(name));
        // The selection model comes with the view's model, so this must follow pageGridView;
        // setting another model later would leave the connection on the old selection model.
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Refresh(); });
        dzLayout->addWidget(view, 1);
    }
    QPushButton* dzEdit = editButton(dz, "Startberechtigung bearbeiten, hinzufügen, löschen...");
    dzLayout->addWidget(dzEdit, 0, Qt::AlignRight);
    dzEdit->hide();
    // Only the discipline grid decides which row is opened; the row chosen in the lower grid plays
    // no part.
    connect(dzEdit, &QPushButton::clicked, this, [this, valueOf] {
        openDetailForm(QStringLiteral("frm_edit_mitgl_dz"),
                       {valueOf("mitgl", "mkqnr").toText(), valueOf("mitgldz", "dz").toText(), windowTitle()},
                       QStringLiteral("mitgldz"));
    });

    // 7 "Ligen".
    QWidget* li = page(pgf, "Liga");
    auto* liLayout = new QVBoxLayout(li);
    auto* liGrid = new PageGrid(*cursor(QStringLiteral("mitglli")), li);
    liGrid->column(QStringLiteral("WKJ"), QStringLiteral("wkjahr"))
        .column(QStringLiteral("Liga"), QStringLiteral("li"), pick(_ali))
        .column(QStringLiteral("Disziplin"), QStringLiteral("lidz"), pick(_alidz))
        .column(QStringLiteral("Verein"), QStringLiteral("venr"), pick(_ave))
        .column(QStringLiteral("Eingetragen"), QStringLiteral("eintragdat"));
    liLayout->addWidget(pageGridView(li, liGrid, QStringLiteral("grdLi")), 1);
    QPushButton* liEdit = editButton(li, "Ligendisziplin bearbeiten, hinzufügen, löschen...");
    liLayout->addWidget(liEdit, 0, Qt::AlignRight);
    liEdit->hide();
    // The discipline (lidz) goes before the league (li), the reverse of the grid's columns. The
    // cast to qlonglong gives QVariant a type it knows, since int64_t may be a plain long on some
    // platforms.
    connect(liEdit, &QPushButton::clicked, this, [this, valueOf] {
        openDetailForm(QStringLiteral("frm_edit_mitgl_li"),
                       {valueOf("mitgl", "mkqnr").toText(), qlonglong(valueOf("mitglli", "lidz").toInt()),
                        qlonglong(valueOf("mitglli", "li").toInt()), windowTitle()},
                       QStringLiteral("mitglli"));
    });

    // 8 "Ehrungen".
    QWidget* eh = page(pgf, "Ehrung");
    auto* ehLayout = new QVBoxLayout(eh);
    auto* ehGrid = new PageGrid(*cursor(QStringLiteral("mitgleh")), eh);
    // The formatter below keeps a reference to the database, not to this local name, so it stays
    // valid after the function returns as long as the database does.
    engine::Database& db = session().database();
    ehGrid->column(QStringLiteral("EH-Jahr"), QStringLiteral("ehjahr"))
        .column(QStringLiteral("Ehrung"), QStringLiteral("eh"), pick(_ehbez))
        .column(QStringLiteral("Verband"), QStringLiteral("eh"),
                [&db](const Value& v) {
                    // Runs one query for each value it formats, with eh as the key. A failed query
                    // leaves the cell blank instead of reporting an error.
                    auto r = db.queryValue(QStringLiteral("SELECT vb FROM area.eh WHERE eh = ?"), {v});
                    return r.ok() ? r->toText().trimmed() : QString();
                })
        .column(QStringLiteral("Erfasst"), QStringLiteral("erfdat"));
    QTableView* ehView = pageGridView(eh, ehGrid, QStringLiteral("grdEh"));
    ehLayout->addWidget(ehView, 1);
    QPushButton* ehEdit = editButton(eh, "Ehrung bearbeiten, hinzufügen, löschen...");
    ehLayout->addWidget(ehEdit, 0, Qt::AlignRight);
    connect(ehEdit, &QPushButton::clicked, this, [this, valueOf] {
        openDetailForm(
            QStringLiteral("frm_edit_mitgl_eh"),
            {valueOf("mitgl", "mkqnr").toText(), qlonglong(valueOf("mitgleh", "eh").toInt()), windowTitle()},
            QStringLiteral("mitgleh"));
    });
    // Compares the frame and not a fixed index, so the order of the tabs may change. The view is
    // the context object, so the connection ends with it.
    connect(pgf, &QTabWidget::currentChanged, ehView, [this, ehView](int index) {
        if (pgf->widget(index) == ehView->parentWidget())
            ehView->setFocus();
    });

    // 12 "Verbandsmeldungen".
    QWidget* mldg = page(pgf, "Meldung");
    auto* mldgLayout = new QVBoxLayout(mldg);
    auto* mldgGrid = new PageGrid(*cursor(QStringLiteral("mldg")), mldg);
    mldgGrid->column(QStringLiteral("Meldegrund"), QStringLiteral("grund"))
        .column(QStringLiteral("Status"), QStringLiteral("status"), mldgStatusText)
        .column(QStringLiteral("Erstellt"), QStringLiteral("erstellt"))
        .column(QStringLiteral("Gemeldet"), QStringLiteral("gemeldet"))
        .column(QStringLiteral("Vermerk"), QStringLiteral("vermerk"));
    QTableView* mldgView = pageGridView(mldg, mldgGrid, QStringLiteral("grdMldg"));
    mldgLayout->addWidget(mldgView, 1);
    QPushButton* mldgEdit = editButton(mldg, nullptr);
    mldgLayout->addWidget(mldgEdit, 0, Qt::AlignRight);
    // Reports are made by the saves, never here: without a report to open the button rests.
    auto mldgChosen = [this, mldgEdit] {
        // The cursor is fetched at each call, so a closed table simply disables the button. Rows
        // alone are not enough: the pointer must also stand on one of them.
        Cursor* c = cursor(QStringLiteral("mldg"));
        mldgEdit->setEnabled(c && c->rowCount() > 0 && !c->eof() && !c->bof());
    };
    connect(mldgView->selectionModel(), &QItemSelectionModel::currentChanged, mldgEdit, mldgChosen);
    // A save may have added a report while another page was in front, without any move in this
    // grid, so the state is taken again on every page change.
    connect(pgf, &QTabWidget::currentChanged, mldgEdit, mldgChosen);
    // No signal has come yet, so the first state is set by hand.
    mldgChosen();
    connect(mldgEdit, &QPushButton::clicked, this, [this, valueOf] {
        // The button's state is only as fresh as the last signal. The test is repeated at the
        // click so that the form is not opened for a report that is gone.
        if (Cursor* c = cursor(QStringLiteral("mldg")); !c || c->rowCount() == 0 || c->eof() || c->bof())
            return;
        // Unlike the other forms this one gets the numeric mid and not the member number, followed
        // by the report's own number.
        openDetailForm(QStringLiteral("frm_edit_mitgl_mldg"),
                       {qlonglong(valueOf("mitgl", "mid").toInt()),
                        qlonglong(valueOf("mldg", "mldg").toInt()), windowTitle()},
                       QStringLiteral("mldg"));
    });
}

} // namespace members
