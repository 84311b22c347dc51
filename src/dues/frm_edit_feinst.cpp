/*
 * Edits a single row of the area table `feinst` through a bound year field. The constructor opens
 * the table with table buffering, makes sure there is a row to bind to, and then builds the field
 * and wires the bar. After that, save() stores the buffered change, undo() drops it, and
 * QueryUnload() runs the save check before the tables are released.
 */
#include "dues/frm_edit_feinst.h"

#include "dues/fibu_common.h"
#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dues {

using engine::Value;

namespace {
const QString kAlias = QStringLiteral("feinst");
} // namespace

FrmEditFeinst::FrmEditFeinst(engine::Database& db, QWidget* parent) : forms::mv_edit_form(db, parent) {
    setObjectName(QStringLiteral("frm_edit_feinst"));
    setWindowTitle(QStringLiteral("Einstellungen Finanzen"));
    _main_alias = kAlias;
    _acheckAlias = {kAlias};

    // When the table cannot be opened, the constructor ends here: no controls exist and opened_
    // stays false, which is how the creator learns of it through opened().
    auto opened = session().openTable(engine::kAreaSchema, kAlias, kAlias, engine::Buffering::Table);
    if (!opened) {
        ui::showErrorBox(opened.error(), QStringLiteral("frm_edit_feinst.Load"));
        return;
    }
    engine::Cursor* c = feinst();
    (void)c->goTop();
    if (c->rowCount() == 0) {
        // Each step runs only if the one before it succeeded. A failure is reported, but the form
        // is still built and counts as opened.
        engine::Status s = c->appendBlank();
        if (s)
            s = c->set(QStringLiteral("buchjahr"), Value(QDate::currentDate().year()));
        if (s)
            s = c->set(QStringLiteral("fibutyp"), Value(2));
        if (!s)
            ui::showErrorBox(s.error(), QStringLiteral("frm_edit_feinst.Init"));
    }

    auto* layout = new QVBoxLayout(body());
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    auto* jahr = new forms::txt(body());
    jahr->setObjectName(QStringLiteral("txt_buchjahr"));
    fields->addRow(new forms::lbl(QStringLiteral("Buchungsjahr"), body()), jahr);
    bind(kAlias, QStringLiteral("buchjahr"), jahr);
    // The range and the length together allow four digits at most: 2024 can be typed, a fifth
    // digit cannot.
    jahr->setValidator(new QIntValidator(0, 9999, jahr));
    jahr->setMaxLength(4);

    // The kind of bookkeeping is kept with the row but not offered.
    opgBuchhaltung_ = new QGroupBox(QStringLiteral("Buchhaltung"), body());
    opgBuchhaltung_->setObjectName(QStringLiteral("opgBuchhaltung"));
    auto* kinds = new QVBoxLayout(opgBuchhaltung_);
    kinds->addWidget(new QRadioButton(QStringLiteral("Kassenbuch"), opgBuchhaltung_));
    kinds->addWidget(new QRadioButton(QStringLiteral("Doppelte Buchführung"), opgBuchhaltung_));
    layout->addWidget(opgBuchhaltung_);
    opgBuchhaltung_->hide();
    layout->addStretch();

    Nav_tbl1->setClick(QStringLiteral("cmdSave"), [this] { return save(); });
    Nav_tbl1->setClick(QStringLiteral("cmdUndo"), [this] { return undo(); });
    for (const char* off : {"cmdDelete", "cmdAddNew", "cmdPrint"})
        if (QPushButton* b = Nav_tbl1->button(QString::fromLatin1(off)))
            b->setEnabled(false);
    resize(320, 160);
    opened_ = true;
}

engine::Cursor* FrmEditFeinst::feinst() const {
    return cursor(kAlias);
}

// Returning false keeps the form open, so the tables are released only after the save check has
// let the close go ahead.
bool FrmEditFeinst::QueryUnload() {
    if (!checkdata())
        return false;
    release();
    return true;
}

// The fields are written to the row first, so that saveTable() also sees the last entry typed.
// Without a cursor the result is false, and Refresh() runs in either case.
bool FrmEditFeinst::save() {
    writeBindings();
    engine::Cursor* c = feinst();
    const bool ok = c && saveTable(*c);
    Refresh();
    return ok;
}

bool FrmEditFeinst::undo() {
    if (engine::Cursor* c = feinst()) {
        c->revert(engine::CommitScope::AllRows);
        (void)c->goTop();
    }
    Refresh();
    return true;
}

} // namespace dues
