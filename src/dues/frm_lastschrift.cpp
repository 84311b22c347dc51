/*
 * Collects the entries for a direct-debit run, checks them and drives the run from building to
 * printed lists. A click on the execute button goes through _angaben_ok, input, buildLastschrift,
 * the file write, the user's confirmation and storeLastschrift, and each stage is reached only if
 * the one before it succeeded. The id returned by the store stays in _nid_asatz, which is what
 * lets the lists be printed again later. The bank fields are BlzEdit controls that hide their
 * digit grouping from the callers. The bank picker fills fields here by object name, so those
 * names are part of the contract between the two forms.
 */
#include "dues/frm_lastschrift.h"

#include "dues/begleitlisten.h"

#include "app/app.h"
#include "forms/money_picture.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dues {

namespace {

const QString kCaption = QStringLiteral("Lastschrift");
const QString kFehler = QStringLiteral("Fehler");
// The blanks in the mask are separators that become part of text(), so "12345678" is held as "123
// 456 78". Code that needs the bare digits has to go through value().
const QString kBlzMask = QStringLiteral("999 999 99;_");

} // namespace

// Starts a field that allows "<Alle>" without a mask, because a mask that accepts digits only
// could not hold that text. Other fields are masked from the start and never change.
BlzEdit::BlzEdit(bool allowAll, QWidget* parent) : forms::txt(parent), allowAll_(allowAll) {
    if (allowAll_)
        setText(kAlle);
    else
        setInputMask(kBlzMask);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { follow(t); });
}

QString BlzEdit::value() const {
    QString t = text();
    if (t == kAlle)
        return t;
    // Brings "123 456 78" back to "12345678" and drops the placeholder of unfilled positions, so a
    // partly filled field yields fewer than 8 digits.
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('_'));
    return t;
}

// The field that showed "<Alle>" takes the mask as soon as it holds anything else.
void BlzEdit::follow(const QString& text) {
    // Once a mask is set the field stays masked, since a non-empty inputMask() ends the function
    // here. Fields built without allowAll leave at the first condition.
    if (!allowAll_ || busy_ || !inputMask().isEmpty() || text == kAlle)
        return;
    // Setting the mask and the text can raise textChanged again, and the flag makes that nested
    // call return at once.
    busy_ = true;
    QString digits = text;
    // The digits are saved before the mask goes on and written back afterwards, so what was typed
    // or pasted is laid out anew by the mask. Pasted separators are removed first.
    digits.remove(QLatin1Char(' '));
    setInputMask(kBlzMask);
    setText(digits);
    // Adds one position for each full group of three digits. With 4 digits that is 4 + 1 = 5, just
    // behind "123 4"; with 8 it is 8 + 2 = 10, the end of "123 456 78".
    setCursorPosition(int(digits.size() + digits.size() / 3));
    busy_ = false;
}

FrmLastschrift::FrmLastschrift(engine::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("frm_lastschrift"));
    // FrmSelBlz::take compares this property, in upper case, with "FORM_LAST" before it writes
    // anything. With another value the picker shows a message and leaves the fields alone.
    setProperty("Name", kFormObject);
    setWindowTitle(QStringLiteral("Lastschrift von Beitrag..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Object names do more than label the widgets: the bank picker finds txt_blz, txt_bank,
    // txt_nur_blz and txt_nur_bank through findChild. After a rename here the picker would skip
    // that field without a message.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto dots = [&](const char* name, const QString& tip = {}) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        named(b, name);
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return b;
    };

    auto* haus = new QGroupBox(QStringLiteral("Ausführendes Institut"), this);
    auto* hausGrid = new QGridLayout(haus);
    txt_konto_ = new forms::txt(haus);
    named(txt_konto_, "txt_konto");
    txt_blz_ = new BlzEdit(false, haus);
    named(txt_blz_, "txt_blz");
    txt_bank_ = new forms::txt_reo(haus);
    named(txt_bank_, "txt_bank");
    auto* cmdHausBank = dots("cmdHausBank");
    hausGrid->addWidget(new forms::lbl(QStringLiteral("Konto-Nr."), haus), 0, 0);
    hausGrid->addWidget(txt_konto_, 0, 1);
    hausGrid->addWidget(new forms::lbl(QStringLiteral("Bankleitzahl"), haus), 1, 0);
    hausGrid->addWidget(txt_blz_, 1, 1);
    hausGrid->addWidget(cmdHausBank, 1, 2);
    hausGrid->addWidget(new forms::lbl(QStringLiteral("Bank"), haus), 2, 0);
    hausGrid->addWidget(txt_bank_, 2, 1, 1, 2);

    auto* grid = new QGridLayout;
    int row = 0;
    // Puts a caption and its control in the next grid row. It shares the counter `row` with the
    // check box line below, so the order of the calls is the order on screen.
    auto field = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new forms::lbl(caption, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    txt_empfaenger_ = new forms::txt(this);
    named(txt_empfaenger_, "txt_empfaenger");
    field(QStringLiteral("Empfänger"), txt_empfaenger_);
    txt_vw1_ = new forms::txt(this);
    named(txt_vw1_, "txt_vw1");
    // Limits the purpose line at entry, so a longer text cannot be typed. The second line has the
    // same limit but may stay empty, while _angaben_ok insists on the first.
    txt_vw1_->setMaxLength(27);
    field(QStringLiteral("Verwendungszweck"), txt_vw1_);
    txt_vw2_ = new forms::txt(this);
    named(txt_vw2_, "txt_vw2");
    txt_vw2_->setMaxLength(27);
    field(QStringLiteral("Verwendungszweck"), txt_vw2_);
    lstBetragArt_ = new forms::cbo(this);
    named(lstBetragArt_, "lstBetragArt");
    field(QStringLiteral("Lastschrift von"), lstBetragArt_);
    chkAlle_ = new forms::chk(QStringLiteral("Alle "), this);
    named(chkAlle_, "chkAlle");
    chkzusammen_ = new forms::chk(QStringLiteral("Zusammenfassen"), this);
    named(chkzusammen_, "chkzusammen");
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkAlle_);
    checks->addWidget(chkzusammen_);
    checks->addStretch(1);
    grid->addLayout(checks, row++, 1);

    auto* beteiligt = new QGroupBox(QStringLiteral("Beteiligtes Institut"), this);
    auto* betGrid = new QGridLayout(beteiligt);
    txt_nur_blz_ = new BlzEdit(true, beteiligt);
    named(txt_nur_blz_, "txt_nur_blz");
    txt_nur_bank_ = new forms::txt_reo(beteiligt);
    named(txt_nur_bank_, "txt_nur_bank");
    auto* cmdNurBLZ = dots("cmdNurBLZ");
    betGrid->addWidget(new forms::lbl(QStringLiteral("Bankleitzahl"), beteiligt), 0, 0);
    betGrid->addWidget(txt_nur_blz_, 0, 1);
    betGrid->addWidget(cmdNurBLZ, 0, 2);
    betGrid->addWidget(new forms::lbl(QStringLiteral("Bank"), beteiligt), 1, 0);
    betGrid->addWidget(txt_nur_bank_, 1, 1, 1, 2);

    auto* when = new QGridLayout;
    txt_BuchJahr_ = new forms::txt_reo(this);
    named(txt_BuchJahr_, "txt_BuchJahr");
    txt_BuchJahr_->setText(QString::number(QDate::currentDate().year()));
    txt_ZahlDat_ = new forms::txt(this);
    named(txt_ZahlDat_, "txt_ZahlDat");
    // Written in the German format because _angaben_ok and input() read the field back with
    // parseGerman.
    txt_ZahlDat_->setText(engine::Date::fromQDate(QDate::currentDate()).toGerman());
    when->addWidget(new forms::lbl(QStringLiteral("Buchungsjahr"), this), 0, 0);
    when->addWidget(txt_BuchJahr_, 0, 1);
    when->addWidget(new forms::lbl(QStringLiteral("Lastschrift zum"), this), 1, 0);
    when->addWidget(new forms::lbl(QStringLiteral("Ausführen am"), this), 2, 0);
    when->addWidget(txt_ZahlDat_, 2, 1);

    auto* file = new QHBoxLayout;
    txt_ausgabedatei_ = new forms::txt(this);
    named(txt_ausgabedatei_, "txt_ausgabedatei");
    // Mirrors the bare file name into the application object, where _do_dtaus_prot picks it up for
    // the lists. For "/data/TMP/DTAUS0.TXT" it stores "DTAUS0.TXT". The connection has to exist
    // before loadDefaults sets the default path, otherwise that first name would not arrive there.
    connect(txt_ausgabedatei_, &QLineEdit::textChanged, this, [](const QString& path) {
        if (app::hasOApp())
            app::oApp()._name_dtaus_file = QFileInfo(path.trimmed()).fileName();
    });
    auto* cmdPutFile = dots("cmdPutFile", QStringLiteral("Dateidialog öffnen..."));
    file->addWidget(new forms::lbl(QStringLiteral("Ausgabedatei"), this));
    file->addWidget(txt_ausgabedatei_, 1);
    file->addWidget(cmdPutFile);

    auto* order = new QGroupBox(QStringLiteral("Protokoll sortiert nach"), this);
    named(order, "optListOrder");
    auto* orderLayout = new QHBoxLayout(order);
    optBlz_ = new QRadioButton(QStringLiteral("Bankleitzahl"), order);
    named(optBlz_, "optBlz");
    optName_ = new QRadioButton(QStringLiteral("Namen"), order);
    named(optName_, "optName");
    optName_->setChecked(true);
    orderLayout->addWidget(optBlz_);
    orderLayout->addWidget(optName_);

    auto* notice = new QGroupBox(QStringLiteral("Hinweis"), this);
    auto* noticeLayout = new QVBoxLayout(notice);
    noticeLayout->addWidget(
        new forms::lbl(QStringLiteral("Die DTAUS wird in der vorliegenden Form"), notice));
    noticeLayout->addWidget(new forms::lbl(QStringLiteral(" von den Banken nicht mehr angenommen."), notice));

    cmdDo_ = new QPushButton(QStringLiteral("Ausführen"), this);
    named(cmdDo_, "cmdDo");
    cmdReport_ = new QPushButton(QStringLiteral("Begleitlisten"), this);
    named(cmdReport_, "cmdReport");
    // Stays disabled until cmdDo_Click has stored a run, as there is no header row to print before
    // that.
    cmdReport_->setEnabled(false);
    auto* close = new forms::cmd_exit(this);
    named(close, "cmdClose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDo_);
    buttons->addWidget(cmdReport_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(haus);
    layout->addLayout(grid);
    layout->addWidget(beteiligt);
    layout->addLayout(when);
    layout->addLayout(file);
    layout->addWidget(order);
    layout->addWidget(notice);
    layout->addLayout(buttons);

    connect(cmdHausBank, &QPushButton::clicked, this, [this] { pickBank(1); });
    connect(cmdNurBLZ, &QPushButton::clicked, this, [this] { pickBank(2); });
    connect(cmdPutFile, &QPushButton::clicked, this, [this] { putFile(); });
    connect(cmdDo_, &QPushButton::clicked, this, [this] { cmdDo_Click(); });
    connect(cmdReport_, &QPushButton::clicked, this, [this] { _do_dtaus_prot(); });
    // Comes last because it writes into the widgets created above and relies on their connections.
    loadDefaults();
}

// Prefills the house bank and payee from the row with the lowest venr. If the query fails or finds
// no row, these fields stay empty and _angaben_ok asks for them.
void FrmLastschrift::loadDefaults() {
    auto ve = db_.query(
        QStringLiteral("SELECT bank, blz, kontonr, kurzbez1, kurzbez2 FROM area.ve ORDER BY venr LIMIT 1"));
    if (ve && !ve->empty()) {
        const auto& r = ve->front();
        txt_bank_->setText(r[0].toText());
        txt_blz_->setText(r[1].toText().trimmed());
        txt_konto_->setText(r[2].toText().trimmed());
        const QString k1 = r[3].toText().trimmed(), k2 = r[4].toText().trimmed();
        // Joins both short names with a blank, so "Verein" and "Nord" give "Verein Nord". An empty
        // first name leaves the second alone, without a leading blank.
        txt_empfaenger_->setText(k1.isEmpty() ? k2 : k1 + QLatin1Char(' ') + k2);
    }
    if (auto kinds = betragsarten(db_))
        lstBetragArt_->addItems(*kinds);
    // Filling an empty combo box selects its first entry. Resetting to -1 forces a deliberate
    // choice, because _angaben_ok refuses a negative index unless "Alle" is ticked.
    lstBetragArt_->setCurrentIndex(-1);
    const QString aktdb = app::hasOApp() ? app::oApp().aktdb : QString();
    // Without an open database the file goes to the current directory. With one at
    // "/data/verein.db" the default is "/data/TMP/DTAUS0.TXT".
    txt_ausgabedatei_->setText(aktdb.isEmpty()
                                   ? QDir::current().filePath(QStringLiteral("DTAUS0.TXT"))
                                   : QFileInfo(aktdb).dir().filePath(QStringLiteral("TMP/DTAUS0.TXT")));
}

// Hands over the form itself and a field code, 1 for the house bank and 2 for the restricting
// bank. The picker writes the choice into the fields directly, so nothing is read back here.
void FrmLastschrift::pickBank(int code) {
    app::oApp().doformreturnvalue(QStringLiteral("frm_sel_blz"), {QVariant::fromValue<QObject*>(this), code});
}

void FrmLastschrift::putFile() {
    // A cancelled dialog keeps the path shown.
    if (auto path = ui::Dialogs::instance().saveFile(
            QStringLiteral("Dateiname"), QStringLiteral("DTAUS0.TXT"), QStringLiteral("TXT (*.TXT)")))
        txt_ausgabedatei_->setText(QDir::toNativeSeparators(*path));
}

void FrmLastschrift::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(255, 255, 255));
    gradient.setColorAt(1, QColor(190, 210, 235));
    painter.fillRect(rect(), gradient);
    QWidget::paintEvent(event);
}

// Always answers false, so a check can show its message, move the focus and leave in one return
// statement. The focus is set after the message box so that it lands on the field once the box is
// closed.
bool FrmLastschrift::refuse(const QString& message, QWidget* field) {
    ui::messageBox(message, kFehler, ui::Icon::Information);
    field->setFocus();
    return false;
}

// Stops at the first entry that fails, so the user sees one message per click and the cursor
// stands in the field concerned.
bool FrmLastschrift::_angaben_ok() {
    const QString konto = txt_konto_->text().trimmed();
    if (konto.isEmpty())
        return refuse(QStringLiteral("Konto nicht angegeben."), txt_konto_);
    if (!kontoOk(konto))
        return refuse(QStringLiteral("Kontonummer falsch."), txt_konto_);
    const QString blz = txt_blz_->value();
    if (blz.isEmpty())
        return refuse(QStringLiteral("Bankleitzahl nicht angegeben."), txt_blz_);
    if (!blzOk(blz))
        return refuse(QStringLiteral("Bankleitzahl falsch."), txt_blz_);
    if (txt_empfaenger_->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Empfänger nicht angegeben."), txt_empfaenger_);
    if (txt_vw1_->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Verwendungszweck nicht angegeben."), txt_vw1_);
    // Parsing can succeed and still give a date without a value, so both cases are refused with
    // the same message.
    const auto date = engine::Date::parseGerman(txt_ZahlDat_->text().trimmed());
    if (!date || !date->hasValue())
        return refuse(QStringLiteral("Datum nicht angegeben."), txt_ZahlDat_);
    const QString nur = txt_nur_blz_->value();
    if (nur != BlzEdit::kAlle && !blzOk(nur))
        return refuse(QStringLiteral("Bankleitzahl falsch."), txt_nur_blz_);
    if (txt_ausgabedatei_->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Datein- Name/Pfad nicht angegeben."), txt_ausgabedatei_);
    // The kind matters only when "Alle" is not ticked; with the tick an empty selection passes.
    if (!chkAlle_->isChecked() && lstBetragArt_->currentIndex() < 0)
        return refuse(QStringLiteral("Lastschrift von?"), lstBetragArt_);
    return true;
}

// Takes a snapshot of the fields, so that building and storing work from the same values. It does
// not check them itself: cmdDo_Click calls it only after _angaben_ok has accepted the entries.
LastschriftInput FrmLastschrift::input() const {
    LastschriftInput in;
    in.konto = txt_konto_->text().trimmed();
    in.blz = txt_blz_->value();
    in.empfaenger = txt_empfaenger_->text();
    in.vw1 = txt_vw1_->text();
    in.vw2 = txt_vw2_->text();
    in.alle = chkAlle_->isChecked();
    in.betragsart = lstBetragArt_->currentText();
    in.zusammen = chkzusammen_->isChecked();
    const QString nur = txt_nur_blz_->value();
    // The display text "<Alle>" is turned into an empty string here, so the run code never sees
    // the placeholder as a bank code.
    in.nurBlz = nur == BlzEdit::kAlle ? QString() : nur;
    in.zahldat = engine::Date::parseGerman(txt_ZahlDat_->text().trimmed()).value_or(engine::Date());
    return in;
}

// Carries out one complete run and answers its result code. Refused entries return -1 before
// anything is built and without a result message, since refuse() has already shown one.
int FrmLastschrift::cmdDo_Click() {
    // Both figures are cleared before the check, so a refused click also leaves them at zero.
    // _nid_asatz is left as it is, and the lists of the last stored run can still be printed.
    _nanzahlbuchungen = 0;
    _nbuchbetrag = engine::Money();
    if (!_angaben_ok())
        return -1;
    const LastschriftInput in = input();
    // This value survives only when buildLastschrift fails; each later branch replaces it.
    int result = LastError;
    auto built = buildLastschrift(db_, in);
    if (!built) {
        ui::showErrorBox(built.error(), QStringLiteral("frm_lastschrift.cmddo.click"));
    } else {
        const LastschriftRun& run = *built;
        // Payers left out are listed before the run is examined further, so the user learns of
        // them even when no debit remains.
        if (!run.skipped.empty()) {
            QString text = QStringLiteral("Wegen fehlerhafter Bankverbindung übergangen:");
            for (const SkippedPayer& p : run.skipped)
                text += QStringLiteral("\n%1 %2").arg(p.mid).arg(p.name);
            ui::messageBox(text, kCaption, ui::Icon::Information);
        }
        if (run.c.empty()) {
            result = LastNothing;
        } else {
            // The file is written before the question and the store, but committed only after the
            // store has succeeded. A failed write therefore leaves the database unchanged, and a
            // cancel or failed store never reaches commit().
            DtausFile file(txt_ausgabedatei_->text().trimmed(), dtausDevices);
            if (!file.askReplace()) {
                result = LastNothing;
            } else if (file.write(run.a, run.c) != DtausFile::Outcome::Written) {
                result = LastFailed;
            } else {
                // Set before the question because its text quotes them. They keep these values
                // when the user cancels or the store fails.
                _nanzahlbuchungen = int(run.c.size());
                _nbuchbetrag = run.total;
                const QString question = QStringLiteral("Es sind > ") + QString::number(_nanzahlbuchungen) +
                                         QStringLiteral(" < Buchungen mit einem Gesamtbetrag von > ") +
                                         forms::moneyPicture(_nbuchbetrag) +
                                         QStringLiteral(" < Euro auszuführen.\n\nLastschrift durchführen?");
                if (ui::messageBox(question, kCaption, ui::Icon::Question, ui::Buttons::OkCancel) !=
                    ui::Answer::Ok) {
                    result = LastCancelled;
                } else if (auto stored = storeLastschrift(db_, run, in.zahldat); !stored) {
                    result = LastFailed;
                } else {
                    // The new header id must be kept before _do_dtaus_prot runs below, since that
                    // method prints whatever run this member names.
                    _nid_asatz = *stored;
                    file.commit();
                    result = LastDone;
                }
            }
        }
    }
    showResult(result);
    if (result == LastDone) {
        _do_dtaus_prot();
        cmdReport_->setEnabled(true);
    }
    return result;
}

// Turns a result code into its message. LastError has no case of its own and ends in the default
// branch, after cmdDo_Click has already shown the error box.
void FrmLastschrift::showResult(int result) {
    switch (result) {
    case LastDone:
        ui::messageBox(QStringLiteral("Lastschrift durchgeführt."), kCaption, ui::Icon::Information);
        break;
    case LastCancelled:
        ui::messageBox(QStringLiteral("Lastschrift abgebrochen."), kFehler, ui::Icon::Information);
        break;
    case LastNothing:
        ui::messageBox(QStringLiteral("Keine Buchungen gefunden."), kCaption, ui::Icon::Information);
        break;
    case LastFailed:
        ui::messageBox(QStringLiteral("Lastschrift nicht durchgeführt."), kFehler, ui::Icon::Information);
        break;
    default:
        ui::messageBox(QStringLiteral("Unbekannter Meldecode."), kCaption, ui::Icon::Information);
        break;
    }
}

// Prints the lists of the run in _nid_asatz; 0 means none has been stored and nothing happens.
// Sort order and file name are read at the moment of printing, so the user can switch the option
// and print the same run in the other order.
void FrmLastschrift::_do_dtaus_prot() {
    if (_nid_asatz == 0)
        return;
    printBegleitlisten(db_, _nid_asatz, optBlz_->isChecked(),
                       app::hasOApp() ? app::oApp()._name_dtaus_file : QString());
}

} // namespace dues
