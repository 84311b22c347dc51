/*
 * Collects the settings of a charging run, prepares its postings in memory and stores them after
 * the user agrees. A click on "Ausführen" clears buffer_ and both totals, copies the fields into
 * run_, and lets prepareAmount append the postings of each ticked amount to buffer_. Only then
 * does it ask, and store receives the same run_ and buffer_ that the question was based on. The
 * due date is checked separately when its field loses focus; the result is kept in
 * sollDatRefused_, which the click consults first.
 */
#include "dues/frm_beitrag_soll.h"

#include "dues/betrag_labels.h"
#include "forms/controls.h"
#include "forms/money_picture.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace dues {

namespace {

const QString kCaption = QStringLiteral("Sollstellung");
const QString kFehler = QStringLiteral("Fehler");

// Qt reads a single "&" in a checkbox caption as a shortcut mark and hides it. Doubling it makes a
// label such as "Kurs & Material" appear as written.
QString escapeMnemonic(QString s) {
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

FrmBeitragSoll::FrmBeitragSoll(engine::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("frm_beitrag_soll"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Must come before the checkboxes are built, since their captions are taken from here.
    // currentRun uses the same list, so caption and stored kind stay in step as long as the form
    // is open.
    labels_ = betragLabels();

    auto* grid = new QGridLayout;
    // Adds one caption and edit pair to the given grid row and hands the edit back, so that it can
    // be assigned to its member in the same statement.
    auto field = [&](int row, const QString& name, const QString& caption, QLineEdit* edit) {
        edit->setObjectName(name);
        grid->addWidget(new forms::lbl(caption, this), row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    const QDate today = QDate::currentDate();
    txt_BuchJahr_ =
        field(0, QStringLiteral("txt_BuchJahr"), QStringLiteral("Buchungsjahr"), new forms::txt(this));
    // The validator keeps letters and numbers above 9999 out, but the field can still be left
    // empty. cmdDo_Click therefore tests for an empty year itself.
    txt_BuchJahr_->setValidator(new QIntValidator(0, 9999, txt_BuchJahr_));
    txt_BuchJahr_->setText(QString::number(today.year()));
    txt_SollDat_ =
        field(1, QStringLiteral("txt_SollDat"), QStringLiteral("Sollstellung zum"), new forms::txt(this));
    txt_SollDat_->setText(engine::Date::fromQDate(today).toGerman());
    txt_SollDat_->installEventFilter(this);
    txt_BuchDat_ =
        field(2, QStringLiteral("txt_BuchDat"), QStringLiteral("Ausführung am"), new forms::txt_reo(this));
    txt_BuchDat_->setText(engine::Date::fromQDate(today).toGerman());

    auto* amounts = new QGroupBox(QStringLiteral("Sollstellung von"), this);
    auto* amountsLayout = new QVBoxLayout(amounts);
    // Amount n sits in chkB_[n - 1]. Amount 1 has a fixed caption and the others take labels_ from
    // index 0: n = 2 reads labels_[0], n = 6 reads labels_[4]. value() gives an empty caption
    // instead of failing when the list is shorter.
    for (int n = 1; n <= kAmounts; ++n) {
        const QString caption = n == 1 ? QStringLiteral("Beitrag") : labels_.value(n - 2);
        auto* box = new forms::chk(escapeMnemonic(caption), amounts);
        box->setObjectName(QStringLiteral("chkB%1").arg(n));
        amountsLayout->addWidget(box);
        chkB_[n - 1] = box;
    }
    chkBankeinzug_ = new forms::chk(QStringLiteral("Nur Bankabbucher"), this);
    chkBankeinzug_->setObjectName(QStringLiteral("chkBankeinzug"));
    chkBankeinzug_->setChecked(true);
    ChkNochmals_ = new forms::chk(QStringLiteral("Wiederholungslauf"), this);
    ChkNochmals_->setObjectName(QStringLiteral("ChkNochmals"));

    cmdDo_ = new QPushButton(QStringLiteral("Ausführen"), this);
    cmdDo_->setObjectName(QStringLiteral("cmdDo"));
    connect(cmdDo_, &QPushButton::clicked, this, [this] { cmdDo_Click(); });
    auto* close = new forms::cmd_exit(this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Closing never runs the due date's leaving check.
    close->setFocusPolicy(Qt::NoFocus);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDo_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(amounts);
    layout->addWidget(chkBankeinzug_);
    layout->addWidget(ChkNochmals_);
    layout->addLayout(buttons);
}

// Checks the due date when the cursor leaves the field for another control. Switching to another
// window or opening a popup such as the context menu does not count as leaving, so neither brings
// up the message.
bool FrmBeitragSoll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txt_SollDat_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The focus change is still in progress here, so the return to the field waits for the
        // next turn of the event loop. Using the edit as context drops the call if it is destroyed
        // before then.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !checkSollDat())
            QTimer::singleShot(0, txt_SollDat_, [edit = txt_SollDat_] { edit->setFocus(); });
    }
    return QWidget::eventFilter(watched, event);
}

bool FrmBeitragSoll::checkSollDat() {
    const auto date = engine::Date::parseGerman(txt_SollDat_->text().trimmed());
    bool yearOk = false;
    const int year = txt_BuchJahr_->text().trimmed().toInt(&yearOk);
    // The order of the tests matters: the parse result and its value must be known to exist before
    // qdate() is asked for the year.
    sollDatRefused_ = !(date && date->hasValue() && yearOk && date->qdate().year() == year);
    if (sollDatRefused_) {
        ui::messageBox(QStringLiteral("Sollstellung liegt nicht im Buchungsjahr."), kCaption,
                       ui::Icon::Information);
        return false;
    }
    // Rewrites an accepted date in the standard German form, and touches the field only when the
    // text differs.
    if (txt_SollDat_->text() != date->toGerman())
        txt_SollDat_->setText(date->toGerman());
    return true;
}

// Takes a snapshot of the fields, so the run does not depend on them afterwards. Dates that cannot
// be read become empty ones here; cmdDo_Click has ruled that out for the due date before it calls
// this.
SollRun FrmBeitragSoll::currentRun(bool repeat) const {
    SollRun run;
    run.buchjahr = txt_BuchJahr_->text().trimmed().toInt();
    run.solldat = engine::Date::parseGerman(txt_SollDat_->text().trimmed()).value_or(engine::Date());
    run.buchdat = engine::Date::parseGerman(txt_BuchDat_->text().trimmed()).value_or(engine::Date());
    run.nurBankeinzug = chkBankeinzug_->isChecked();
    run.wiederholung = repeat;
    // The first amount is stored under its own constant, not under the caption "Beitrag". The
    // others use the plain label without the doubled "&" of the checkbox.
    run.betragsart[0] = kMitgliedsbeitrag;
    for (int n = 2; n <= kAmounts; ++n)
        run.betragsart[size_t(n - 1)] = labels_.value(n - 2);
    return run;
}

// Measures what prepare added by comparing the buffer before and after: if the count goes from 12
// to 20, 8 postings are added to the running number. The totals are updated even when prepare
// fails, but the click then never shows them.
engine::Status FrmBeitragSoll::prepareAmount(int n, bool repeat) {
    run_.wiederholung = repeat;
    const int before = buffer_.count();
    const engine::Money totalBefore = buffer_.total();
    engine::Status s = prepare(db_, run_, n, buffer_);
    _nanzahlbuchungen += buffer_.count() - before;
    _nbuchbetrag += buffer_.total() - totalBefore;
    return s;
}

// Both wrappers work on run_ as it stands, so cmdDo_Click has to fill it first. They differ only
// in the repeat flag, which prepareAmount writes into run_.
engine::Status FrmBeitragSoll::_do_sollstellung(int n) {
    return prepareAmount(n, false);
}

engine::Status FrmBeitragSoll::_do_wiederholen(int n) {
    return prepareAmount(n, true);
}

// Checks the due date, asks about a repeat run, prepares, asks again with number and total, then
// stores. The two early exits answer -1 without a result message and leave buffer_ empty and the
// totals at zero.
int FrmBeitragSoll::cmdDo_Click() {
    _nanzahlbuchungen = 0;
    _nbuchbetrag = engine::Money();
    buffer_.clear();
    // A due date refused on leaving, or one that is no date at all, stops the click.
    if (sollDatRefused_ ||
        !engine::Date::parseGerman(txt_SollDat_->text().trimmed()).value_or(engine::Date()).hasValue() ||
        txt_BuchJahr_->text().trimmed().isEmpty()) {
        // A refused date has already been reported when the field was left, so the message appears
        // only for the other two cases.
        if (!sollDatRefused_)
            ui::messageBox(QStringLiteral("Sollstellung liegt nicht im Buchungsjahr."), kCaption,
                           ui::Icon::Information);
        txt_SollDat_->setFocus();
        return -1;
    }
    const bool repeat = ChkNochmals_->isChecked();
    if (repeat &&
        ui::messageBox(QStringLiteral("Sie haben > Wiederholen < gewählt!\n\n"
                                      "Der Wiederholungslauf sollte nur ausgeführt werden, wenn:\n\n"
                                      " - Die gewählte Sollstellung vorher storniert wurde.\n"
                                      " - Eine Datensicherung ausgeführt wurden."),
                       QStringLiteral("Sollstellung wiederholen"), ui::Icon::Information,
                       ui::Buttons::OkCancel) != ui::Answer::Ok)
        return -1;

    run_ = currentRun(repeat);
    // Keeps this value only if preparing fails, because the other branches all assign their own
    // result.
    int result = SollError;
    engine::Status prepared;
    // The status is part of the loop condition, so the first failing amount ends the loop. Nothing
    // has been stored by then, and the error branch skips the question.
    for (int n = 1; n <= kAmounts && prepared; ++n)
        if (chkB_[n - 1]->isChecked())
            prepared = repeat ? _do_wiederholen(n) : _do_sollstellung(n);
    if (!prepared) {
        ui::showErrorBox(prepared.error(), QStringLiteral("frm_beitrag_soll.cmddo.click"));
    } else if (_nanzahlbuchungen > 0) {
        const QString question = QStringLiteral("Es sind > ") + QString::number(_nanzahlbuchungen) +
                                 QStringLiteral(" < Buchungen mit einem Gesamtbetrag von > ") +
                                 forms::moneyPicture(_nbuchbetrag) +
                                 QStringLiteral(" < Euro auszuführen.\n\nSollstellung durchführen?");
        if (ui::messageBox(question, kCaption, ui::Icon::Question, ui::Buttons::OkCancel) == ui::Answer::Ok)
            result = store(db_, run_, buffer_) ? SollDone : SollFailed;
        else
            result = SollCancelled;
    } else {
        result = SollNothing;
    }
    // What was prepared is done with: stored, declined or failed, the next click reads again.
    buffer_.clear();
    showResult(result);
    return result;
}

// SollError has no case of its own and ends in the default branch, after cmdDo_Click has shown the
// error box.
void FrmBeitragSoll::showResult(int result) {
    switch (result) {
    case SollDone:
        ui::messageBox(QStringLiteral("Sollstellung durchgeführt."), kCaption, ui::Icon::Information);
        break;
    case SollCancelled:
        ui::messageBox(QStringLiteral("Sollstellung abgebrochen."), kFehler, ui::Icon::Information);
        break;
    case SollNothing:
        ui::messageBox(QStringLiteral("Keine Buchungen gefunden."), kCaption, ui::Icon::Information);
        break;
    case SollFailed:
        ui::messageBox(QStringLiteral("Sollstellung nicht durchgeführt."), kFehler, ui::Icon::Information);
        break;
    default:
        ui::messageBox(QStringLiteral("Unbekannter Meldecode."), kCaption, ui::Icon::Information);
        break;
    }
}

} // namespace dues
