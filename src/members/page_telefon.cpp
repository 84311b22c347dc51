// Page "Telefon": the member's contact entries in a grid; a new entry waits for the member's
// save, a deletion is written at once.
#include "members/frm_edit_mitgl.h"
#include "members/mitgl_pages.h"
#include "members/texts.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace members {

using engine::Value;

namespace {

// The constructor, add and remove ask the form for the contact cursor under this name.
const QString kTel = QStringLiteral("mitgltel");

// The contact kind: its name shown, its id stored, chosen from the pick list.
class KindDelegate : public QStyledItemDelegate {
public:
    KindDelegate(const frm_edit_mitgl::PickList& kinds, QObject* parent)
        : QStyledItemDelegate(parent), kinds_(kinds) {}

    // Ids are compared as text, so a number and a string with the same digits match; the first
    // match wins. The loop runs over `stored` and reads `shown` at the same index, so `shown` must
    // be at least as long.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        for (qsizetype i = 0; i < kinds_.stored.size(); ++i)
            if (!value.toString().isEmpty() && kinds_.stored[i].toString() == value.toString())
                return kinds_.shown[i].trimmed();
        // An id "0" that the list does not hold shows as a blank cell, while another unknown id
        // shows as itself.
        return value.toString() == u"0" ? QString() : QStyledItemDelegate::displayText(value, locale);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        for (qsizetype i = 0; i < kinds_.shown.size(); ++i)
            combo->addItem(kinds_.shown[i].trimmed(), kinds_.stored.value(i));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // An id missing from the list gives index -1, so the box opens with nothing chosen.
        // setModelData then writes nothing, and merely opening and closing the editor keeps the
        // unknown id.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
    }

private:
    // A reference, not a copy: entries loaded into the list later appear at the next paint, and
    // the list has to outlive this delegate.
    const frm_edit_mitgl::PickList& kinds_;
};

} // namespace

PageTelefon::PageTelefon(frm_edit_mitgl& form, QWidget* page) : QObject(page), form_(form) {
    auto* layout = new QVBoxLayout(page);
    grid_ = new QTableView(page);
    grid_->setObjectName(QStringLiteral("grdTel"));
    grid_->verticalHeader()->hide(); // no deletion mark column
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Hinzufügen"), page);
    add->setObjectName(QStringLiteral("cmdAddTel"));
    add->setToolTip(QStringLiteral("Neuen Kontakt hinzufügen"));
    auto* del = new QPushButton(QStringLiteral("Löschen"), page);
    del->setObjectName(QStringLiteral("cmdDelTel"));
    del->setToolTip(QStringLiteral("Gewählten Kontakt löschen"));
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &PageTelefon::add);
    connect(del, &QPushButton::clicked, this, &PageTelefon::remove);

    // Without a cursor the page still gets its buttons and an empty grid; add and remove ask for
    // the cursor again and return if there is none.
    if (engine::Cursor* c = form_.cursor(kTel)) {
        model_ = new ui::CursorModel(*c, this);
        model_->setColumns(
            {QStringLiteral("telbez_id"), QStringLiteral("tel_email"), QStringLiteral("vermerk")},
            {QStringLiteral("Kontaktart"), QStringLiteral("Telefon/Fax/EMail..."),
             QStringLiteral("Vermerk")});
        grid_->setModel(model_);
        // Column 0 must stay `telbez_id` in the column list above, since the delegate is bound to
        // the position and not to the field.
        grid_->setItemDelegateForColumn(0, new KindDelegate(form_._kontaktart, grid_));
        grid_->horizontalHeader()->setStretchLastSection(true);
        // Connected after setModel, because setModel gives the view a new selection model. The
        // handler moves the cursor along with the grid, which remove relies on: it deletes the
        // cursor's row. Comparing the rows first avoids a second move when the grid merely follows
        // the cursor, as in add.
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    if (now.isValid() && now.row() != model_->currentRow())
                        (void)model_->setCurrentRow(now.row());
                });
    }
}

// Repaints the cells from what the model holds and reads nothing anew; a table view draws its
// cells on the viewport.
void PageTelefon::refresh() {
    grid_->viewport()->update();
}

void PageTelefon::add() {
    if (!form_.checkdata())
        return; // cancelled, or the member could not be saved
    engine::Cursor* c = form_.cursor(kTel);
    engine::Cursor* m = form_.cursor(QStringLiteral("mitgl"));
    // The new contact takes its key from the member's current row, so there must be one.
    if (!c || !m || m->eof() || m->bof())
        return;
    // Just the link to the member is filled in; kind, number and note are left for the user to
    // enter in the grid.
    if (engine::Status s = c->appendRow({{QStringLiteral("mkqnr"), m->value(QStringLiteral("mkqnr"))}}); !s) {
        ui::messageBox(text::kNotSaved, text::kMitgliedCaption);
        return;
    }
    if (model_)
        grid_->setCurrentIndex(model_->index(model_->currentRow(), 0));
    grid_->setFocus(Qt::OtherFocusReason);
}

void PageTelefon::remove() {
    engine::Cursor* c = form_.cursor(kTel);
    if (!c || c->eof() || c->bof() || c->rowCount() == 0)
        return;
    if (engine::Status s = c->deleteRow(); !s)
        return;
    // Written at once, over whatever another user changed meanwhile.
    if (engine::Status s = c->commit(engine::CommitScope::AllRows, true); !s) {
        // Takes back the deletion still pending in the cursor; left there, it would be tried again
        // at the next save.
        c->revert(engine::CommitScope::CurrentRow); // the contact stays
        ui::messageBox(text::kNotSaved, text::kMitgliedCaption);
    }
    // Reached after success and after a failed write alike, so the form shows the rows as they now
    // stand.
    form_.Refresh();
}

} // namespace members
