// Page "Beitrag": the dues rate and amounts with their total, the payer, the bank data of the
// direct debit and the dates of the last charging runs.
#include "engine/Database.h"
#include "forms/altersklasse.h"
#include "forms/field_guard.h"
#include "forms/input_boxes.h"
#include "members/frm_edit_mitgl.h"
#include "members/mitgl_pages.h"
#include "members/texts.h"
#include "ui/Dialogs.h"
#include "ui/FormRegistry.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace members {

using engine::Money;
using engine::Value;

namespace {

const QString kSelbst = QStringLiteral("< Selbstzahler >");
const QString kBetragSection = QStringLiteral("MitglBetragLabel");

} // namespace

// Fills the grid from top to bottom with row as the running line; the last widget of a line
// advances it. Bound controls follow the mitgl cursor through the form, while the age and the
// payer's name are unbound and are set by refresh and fillZahler.
PageBeitrag::PageBeitrag(frm_edit_mitgl& form, QWidget* page, forms::FieldGuard& guard)
    : QObject(page), form_(form) {
    const QString m = QStringLiteral("mitgl");
    auto* grid = new QGridLayout(page);
    int row = 0;
    auto label = [&](const QString& caption, int r, int col) {
        grid->addWidget(new forms::lbl(caption, page), r, col);
    };
    // Creates an amount box and binds it in one step; placing it in the grid is left to the
    // caller.
    auto amount = [&](const QString& name, const QString& field, int digits) {
        auto* a = new forms::AmountBox(digits, page);
        a->setObjectName(name);
        form_.bind(m, field, a);
        return a;
    };

    // The rate list: name and amount shown, the id hidden.
    label(QStringLiteral("Beitrags-KZ"), row, 0);
    rate_ = new forms::cbo(page);
    rate_->setObjectName(QStringLiteral("cboBeitrag"));
    // Three columns: name, amount, id. The id is also kept under UserRole in column 0, where a
    // combo box looks up its item data by default; the exact amount is kept under UserRole in
    // column 1 for rateChosen.
    auto* rates = new QStandardItemModel(0, 3, rate_);
    // If the query fails, the list stays empty and the rest of the page is still built.
    if (auto rows = form_.session().database().query(
            QStringLiteral("SELECT bezeichn, betrag, id FROM area.beitrag ORDER BY rowid"));
        rows.ok())
        for (const engine::Row& r : *rows) {
            auto* name = new QStandardItem(r[0].toText().trimmed());
            name->setData(r[2].toVariant(), Qt::UserRole);
            // The query hands the currency column on as its stored ten-thousandths.
            const Money amount = Money::fromUnits(r[1].toInt());
            // The text is cut to two decimals for display, while the item's data keeps the full
            // amount. A stored 455000 is 45.50.
            auto* betrag = new QStandardItem(amount.toString(2));
            betrag->setData(QVariant::fromValue(amount), Qt::UserRole);
            rates->appendRow({name, betrag, new QStandardItem(r[2].toText())});
        }
    rate_->setModel(rates);
    auto* view = new QTableView(rate_);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // setView hands the combo's model to the table view, so it has to come before hideColumn:
    // without a model there is no column 2 to hide.
    rate_->setView(view);
    view->hideColumn(2);
    form_.bind(m, QStringLiteral("beitragid"), rate_);
    // activated is sent only when the user picks an entry, not when the binding sets the index.
    // Showing another member therefore does not overwrite his dues with the rate's amount.
    connect(rate_, &QComboBox::activated, this, &PageBeitrag::rateChosen);
    grid->addWidget(rate_, row++, 1, 1, 2);

    label(QStringLiteral("Jahresbeitrag"), row, 0);
    beitrag_ = amount(QStringLiteral("txtBeitrag"), QStringLiteral("beitrag"), 4);
    grid->addWidget(beitrag_, row, 1);
    // Stands one line higher, beside the rate list, which takes columns 1 and 2. The caption thus
    // sits directly above its date box in column 3.
    label(QStringLiteral("Letze Sollstellung"), row - 1, 3);
    auto* einzdat = new forms::DateBox(page);
    einzdat->setObjectName(QStringLiteral("txtEinzdat"));
    form_.bind(m, QStringLiteral("einzdat"), einzdat);
    grid->addWidget(einzdat, row++, 3);
    // Each further amount gets one line: caption, amount and date. The names count from 1 and the
    // array from 0, so n = 1 means txtBetrag1, field betrag1 and betrag_[0].
    for (int n = 1; n <= 5; ++n) {
        const QString key = QStringLiteral("Betrag_%1").arg(n);
        auto* caption =
            new RenamableLabel(storedCaption(kBetragSection, key, QStringLiteral("Betrag %1").arg(n)),
                               kBetragSection, key, page);
        caption->setObjectName(QStringLiteral("lblBetrag%1").arg(n));
        caption->setToolTip(QStringLiteral("Ändern des Feldbezeichners durch doppelklick möglich."));
        // The pointer is captured by value, because the loop variable is gone by the time the
        // label is double-clicked.
        connect(caption, &RenamableLabel::doubleClicked, this, [this, caption] {
            caption->setText(form_._new_label_caption(caption->text(), caption->key(), caption->section()));
        });
        grid->addWidget(caption, row, 0);
        betrag_[n - 1] = amount(QStringLiteral("txtBetrag%1").arg(n), QStringLiteral("betrag%1").arg(n), 4);
        grid->addWidget(betrag_[n - 1], row, 1);
        auto* date = new forms::DateBox(page);
        date->setObjectName(QStringLiteral("txtEinzdat%1").arg(n));
        form_.bind(m, QStringLiteral("einzdat%1").arg(n), date);
        grid->addWidget(date, row++, 3);
    }
    // The total follows every keystroke in the amounts.
    for (forms::AmountBox* a : {beitrag_, betrag_[0], betrag_[1], betrag_[2], betrag_[3], betrag_[4]})
        connect(a, &QLineEdit::textEdited, this, &PageBeitrag::computeTotal);

    label(QStringLiteral("Gesamtbetrag"), row, 0);
    total_ = amount(QStringLiteral("txtBetragges"), QStringLiteral("betragges"), 5);
    // The total can only be computed; typing in it would be overwritten by the next edit of an
    // amount.
    total_->setReadOnly(true);
    grid->addWidget(total_, row++, 1);
    label(QStringLiteral("Alter des Mitglieds"), row, 0);
    alter_ = new forms::txt_reo(page);
    alter_->setObjectName(QStringLiteral("txtAlterBeitrag"));
    grid->addWidget(alter_, row++, 1);

    label(QStringLiteral("Beitragszahler"), row, 0);
    // Not bound: the zahler field holds a mid, while this box shows the name that belongs to it.
    zahler_ = new forms::txt_reo(page);
    zahler_->setObjectName(QStringLiteral("txtZahler"));
    auto* pick = new QPushButton(QStringLiteral("..."), page);
    pick->setObjectName(QStringLiteral("cmdZahler"));
    connect(pick, &QPushButton::clicked, this, &PageBeitrag::pickZahler);
    grid->addWidget(zahler_, row, 1, 1, 2);
    grid->addWidget(pick, row++, 3);

    auto* debit = new forms::chk(QStringLiteral("Einzugsermächtigung"), page);
    debit->setObjectName(QStringLiteral("chkBankeinzug"));
    form_.bind(m, QStringLiteral("bankeinzug"), debit);
    bankeinzug_ = debit;
    grid->addWidget(debit, row++, 1);
    label(QStringLiteral("Bankleitzahl"), row, 0);
    blz_ = new forms::txt(page);
    blz_->setObjectName(QStringLiteral("txtBlz"));
    form_.bind(m, QStringLiteral("blz"), blz_);
    bank_ = new forms::cbo(page);
    bank_->setObjectName(QStringLiteral("cboBank"));
    // The list is filled before it is bound, so the member's bank can already be found in it. Code
    // box and bank list are bound to the same field, blz.
    fillBanks();
    form_.bind(m, QStringLiteral("blz"), bank_);
    grid->addWidget(blz_, row, 1);
    grid->addWidget(bank_, row++, 2, 1, 2);
    label(QStringLiteral("Kontonummer"), row, 0);
    auto* konto = new forms::txt(page);
    konto->setObjectName(QStringLiteral("txtKontonr"));
    form_.bind(m, QStringLiteral("kontonr"), konto);
    grid->addWidget(konto, row++, 1);
    label(QStringLiteral("Kontoinhaber"), row, 0);
    auto* inhaber = new forms::txt(page);
    inhaber->setObjectName(QStringLiteral("txtBankinh"));
    form_.bind(m, QStringLiteral("bankinh"), inhaber);
    grid->addWidget(inhaber, row++, 1, 1, 3);
    // The empty last row takes the spare height, which keeps the lines together at the top.
    grid->setRowStretch(row, 1);

    guard.guard(blz_, [this] { return blzLeft(); });
}

// Copies the rate's amount into the yearly dues; the rate's id goes its own way through the
// binding.
void PageBeitrag::rateChosen(int index) {
    auto* model = rate_->model();
    const QVariant amount = model->index(index, 1).data(Qt::UserRole);
    // An index outside the list gives an invalid value, and then the dues and the total stay as
    // they are.
    if (!amount.isValid())
        return;
    beitrag_->setMoney(amount.value<Money>());
    // Written to the cursor explicitly, because setting the box from code does not count as
    // typing. Without a current row the amount is only displayed.
    if (engine::Cursor* c = form_.cursor(QStringLiteral("mitgl")); c && !c->eof() && !c->bof())
        (void)c->set(QStringLiteral("beitrag"), Value(amount.value<Money>()));
    computeTotal();
}

void PageBeitrag::computeTotal() {
    // An amount left empty counts as nothing.
    Money sum;
    // Yearly dues of 45.50, a first amount of 10.00 and four empty boxes give 55.50.
    for (forms::AmountBox* a : {beitrag_, betrag_[0], betrag_[1], betrag_[2], betrag_[3], betrag_[4]})
        sum += a->money().value_or(Money());
    total_->setMoney(sum);
    engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
    // Written only when the sum differs from the stored one; otherwise recomputing an unchanged
    // total would leave the member with a pending change and bring up the save question.
    if (c && !c->eof() && !c->bof() && c->value(QStringLiteral("betragges")) != Value(sum))
        (void)c->set(QStringLiteral("betragges"), Value(sum));
}

void PageBeitrag::refresh() {
    engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
    const engine::Date born = c ? c->value(QStringLiteral("geboren")).toDate() : engine::Date();
    // Without a cursor or a birth date the age is shown as 0, not left blank.
    alter_->setText(QString::number(born.hasValue() ? forms::Altersklasse::getalter_akt(born) : 0));
}

// Falls back to the self-payer text for 0 or a negative mid, for a mid no longer in the table and
// for a failed query, so the result is never empty.
QString PageBeitrag::zahlerName(int64_t mid) const {
    if (mid > 0) {
        auto r = form_.session().database().query(
            QStringLiteral("SELECT vname, fname FROM area.mitgl WHERE mid = ?"), {Value(mid)});
        if (r.ok() && !r->empty())
            return r->front()[0].toText().trimmed() + u' ' + r->front()[1].toText().trimmed();
    }
    return kSelbst;
}

void PageBeitrag::fillZahler() {
    engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
    // Off a row 0 is passed on, which zahlerName turns into the self-payer text.
    const bool onRow = c && !c->eof() && !c->bof();
    zahler_->setText(zahlerName(onRow ? c->value(QStringLiteral("zahler")).toInt() : 0));
}

void PageBeitrag::pickZahler() {
    const auto answer = ui::FormRegistry::instance().doformreturnvalue(
        QStringLiteral("frm_sel_mitgl"), {QString(), QVariant(false), QVariant(true)});
    // No answer, a bool or a blank text carries no member number, and the payer stays as he was.
    if (!answer || answer->typeId() == QMetaType::Bool || answer->toString().trimmed().isEmpty())
        return;
    engine::Cursor* c = form_.cursor(QStringLiteral("mitgl"));
    if (!c || c->eof() || c->bof())
        return;
    const QString chosen = answer->toString().trimmed();
    // Choosing the self-payer stores 0, the value for which bankDataMissing demands complete bank
    // data.
    if (chosen == u"SELBST") {
        (void)c->set(QStringLiteral("zahler"), Value(0));
        zahler_->setText(kSelbst);
        return;
    }
    // The member himself, also while he is entered and not yet saved (the picker lists him then).
    engine::Row payer;
    if (c->value(QStringLiteral("mkqnr")).toText().trimmed() == chosen) {
        payer = {c->value(QStringLiteral("mid")), c->value(QStringLiteral("vname")),
                 c->value(QStringLiteral("fname"))};
    } else {
        // The exact member number: "12" is not "120".
        auto r = form_.session().database().query(
            QStringLiteral("SELECT mid, vname, fname FROM area.mitgl WHERE mkqnr = ?"), {Value(chosen)});
        // A number that is not in the table, or a failed query, leaves both the field and the
        // shown name unchanged.
        if (!r.ok() || r->empty())
            return;
        payer = r->front();
    }
    (void)c->set(QStringLiteral("zahler"), payer[0]);
    // The field takes the mid, the box the name. The box is set by hand because it is not bound.
    zahler_->setText(payer[1].toText().trimmed() + u' ' + payer[2].toText().trimmed());
}

// Reads the banks again into the form's _abanken and rebuilds the list from it. Called by the
// constructor and again after blzLeft has added a bank.
void PageBeitrag::fillBanks() {
    frm_edit_mitgl::PickList& banks = form_._abanken;
    // Emptied before the query, so a second call does not append the banks twice. shown and stored
    // run in parallel: entry i of one belongs to entry i of the other.
    banks = {};
    if (auto rows = form_.session().database().query(
            QStringLiteral("SELECT bank, blz FROM area.blz ORDER BY bank COLLATE UNIQWT"));
        rows.ok())
        for (const engine::Row& r : *rows) {
            banks.shown << r[0].toText().trimmed();
            banks.stored << r[1].toText().trimmed();
        }
    // Taken from the text box, because clearing the list loses its own selection.
    const QString current = blz_->text().trimmed();
    bank_->clear();
    for (qsizetype i = 0; i < banks.shown.size(); ++i)
        bank_->addItem(banks.shown[i], banks.stored[i]);
    // findData compares the codes kept as item data. An unknown code gives -1, which leaves the
    // list without a selection.
    bank_->setCurrentIndex(bank_->findData(current));
}

// Check for the bank code box: it settles a short code under direct debit first, then looks up a
// full one and offers to record an unknown bank. Only the answer No gives false; a bank that
// cannot be saved does not hold the user here.
bool PageBeitrag::blzLeft() {
    const QString code = blz_->text().trimmed();
    // The constructor stores the chk it created in bankeinzug_, which is what the cast relies on.
    auto* debit = static_cast<QCheckBox*>(bankeinzug_);
    // A short code matters only with direct debit on; without it "1234" passes unasked and ends at
    // the length test below.
    if (code.size() < 8 && debit->isChecked()) {
        switch (ui::messageBox(QStringLiteral("Bankleitzahl unvollständig\n\nBank auswählen?"),
                               text::kMitgliedCaption, ui::Icon::Question, ui::Buttons::YesNoCancel)) {
        case ui::Answer::Yes:
            break; // the bank can be chosen in the list
        case ui::Answer::No:
            return false;
        default:
            debit->setChecked(false); // the binding writes it
            break;
        }
    }
    // Only codes of exactly eight characters are looked up or recorded. After Yes or Cancel above
    // the code is still short, so the check ends here with true.
    if (code.size() != 8)
        return true;
    engine::Database& db = form_.session().database();
    auto known = db.queryValue(QStringLiteral("SELECT count(*) FROM area.blz WHERE blz = ?"), {Value(code)});
    // A known code only needs its bank shown in the list; a failed query is treated like an
    // unknown code and goes on to the question.
    if (known.ok() && known->toInt() > 0) {
        bank_->setCurrentIndex(bank_->findData(code));
        return true;
    }
    // Cancelling gives an empty name. That and the untouched default text both mean that no bank
    // is recorded.
    const QString name = ui::inputBox(QStringLiteral("Bankbezeichnung"), QStringLiteral("Unbekannte Bank"),
                                      QStringLiteral("Unbekannte Bank"))
                             .value_or(QString());
    if (name.trimmed().isEmpty() || name.trimmed().toUpper() == u"UNBEKANNTE BANK")
        return true; // the member keeps the code without a bank
    // The new bank is written at once, apart from the member's save.
    engine::Cursor* blz = form_.cursor(QStringLiteral("blz"));
    if (!blz)
        return true;
    engine::Status s =
        blz->appendRow({{QStringLiteral("blz"), Value(code)}, {QStringLiteral("bank"), Value(name)}});
    // The commit runs only if the row was appended, so s holds the first error of the two steps.
    if (s)
        s = blz->commit(engine::CommitScope::AllRows, true);
    if (!s) {
        // Without this the refused row would stay pending in the blz cursor.
        blz->revert(engine::CommitScope::AllRows);
        ui::messageBox(text::kNotSaved, text::kMitgliedCaption);
        return true;
    }
    // The list is read again first, since findData can find the new code only once its entry is
    // there.
    fillBanks();
    bank_->setCurrentIndex(bank_->findData(code));
    return true;
}

} // namespace members
