/*
 * Shows the dialog that closes one competition year and starts the next, and prints the protocol
 * of that run. Its three buttons all go through _do_function, whose codes start the run, preview
 * the protocol or close the form. The run passes its checks in a fixed order, from the typed year
 * through the confirmation, the sole use of the area and the protocol to the backup, and only then
 * calls wkj_close_run. While the form is open it replaces the application's toolbar and menu, and
 * it gives them back once, on closing or on destruction.
 */
#include "competitions/frm_wkj.h"

#include "app/app.h"
#include "app/mainwindow.h"
#include "app/presence.h"
#include "competitions/wkj_lauf.h"
#include "datastore/mv_backup.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "forms/list_output.h"
#include "forms/report_direct.h"
#include "forms/tbl_prot.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace competitions {

namespace {

const QString kCaption = QStringLiteral("Wechsel des Wettkampfjahres");
const QString kWechsel = QStringLiteral("Wechsel Wettkampfjahr");
const QString kUngueltig = QStringLiteral("Neues Wettkampfjahr ungültig.");
const QString kBackupGrund = QStringLiteral("Vor Wechsel Wettkampfjahr");
const QString kSicherungFehlgeschlagen = QStringLiteral("Sicherung ist fehlgeschlagen.");
const QString kErfolg =
    QStringLiteral("Wechsel des Wettkampfjahres erfolgreich abgeschlossen.\nBitte lesen Sie das Protokoll.");
const QString kAbgebrochen = QStringLiteral("Wechsel des Wettkampfjahre wurde abgebrochen.");

void info(const QString& text, const QString& caption = kWechsel) {
    ui::messageBox(text, caption, ui::Icon::Information);
}

QLineEdit* readOnly(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// A single choice that can be switched off again (the keep marks).
QRadioButton* keepChoice(const QString& name, const QString& caption, QWidget* parent) {
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    // Radio buttons with the same parent exclude each other by default. The three keep marks share
    // one group box, so without this line checking one would switch off the others.
    option->setAutoExclusive(false);
    option->setChecked(true);
    return option;
}

} // namespace

frm_wkj* frm_wkj::create(app::App& app) {
    return new frm_wkj(app);
}

frm_wkj::frm_wkj(app::App& app) : app_(app), Altersklasse1(app.db()) {
    // The form set's form keeps the template's name, which the backup lets stay open.
    setObjectName(QStringLiteral("FRM_START"));
    setWindowTitle(kCaption);
    // The form deletes itself once it is closed, so a pointer from create() must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    takeOverBars();
}

frm_wkj::~frm_wkj() {
    restoreBars();
}

void frm_wkj::build() {
    auto* layout = new QVBoxLayout(this);
    auto* years = new QGridLayout;
    years->addWidget(new QLabel(QStringLiteral("Aktuelles Wettkampfjahr"), this), 0, 0);
    txt_aktWKJ = readOnly(QStringLiteral("txt_aktWKJ"), this);
    txt_aktWKJ->setText(QString::number(app_.nwkjahr));
    years->addWidget(txt_aktWKJ, 0, 1);
    years->addWidget(new QLabel(QStringLiteral("Neues Wettkampfjahr"), this), 1, 0);
    // Proposes the following year, for example 2026 when the current one is 2025; the user can
    // overwrite it.
    txt_NewWKJ = new QLineEdit(QString::number(app_.nwkjahr + 1), this);
    txt_NewWKJ->setObjectName(QStringLiteral("txt_NewWKJ"));
    years->addWidget(txt_NewWKJ, 1, 1);
    layout->addLayout(years);

    auto* changes = new QGroupBox(QStringLiteral("Folgende Änderungen durchführen"), this);
    auto* grid = new QGridLayout(changes);
    optAK = new QCheckBox(QStringLiteral("Altersklasse wird berechnet"), changes);
    optAK->setObjectName(QStringLiteral("optAK"));
    optAK->setChecked(true);
    // Checked and locked: the box only tells the user about this step, and m_wkj_close does not
    // read it.
    optAK->setEnabled(false);
    grid->addWidget(optAK, 0, 0);
    optKZKlassenEntscheid = keepChoice(QStringLiteral("optKZKlassenEntscheid"),
                                       QStringLiteral("Markierung 'Klassenentscheid' beibehalten"), changes);
    grid->addWidget(optKZKlassenEntscheid, 0, 1);
    optDZ = new QCheckBox(QStringLiteral("Startberechtigungen löschen"), changes);
    optDZ->setObjectName(QStringLiteral("optDZ"));
    grid->addWidget(optDZ, 1, 0);
    optStartberechtigung = keepChoice(QStringLiteral("optStartberechtigung"),
                                      QStringLiteral("Markierung 'Startberechtigung' beibehalten"), changes);
    grid->addWidget(optStartberechtigung, 1, 1);
    optLiga = new QCheckBox(QStringLiteral("Ligeneinträge löschen"), changes);
    optLiga->setObjectName(QStringLiteral("optLiga"));
    grid->addWidget(optLiga, 2, 0);
    optKZLiga = keepChoice(QStringLiteral("optKZLiga"),
                           QStringLiteral("Markierung 'Ligawettkampf' beibehalten"), changes);
    grid->addWidget(optKZLiga, 2, 1);
    layout->addWidget(changes);

    auto* state = new QGroupBox(QStringLiteral("Bearbeitungsstatus..."), this);
    auto* counts = new QGridLayout(state);
    counts->addWidget(new QLabel(QStringLiteral("Zu bearbeiten"), state), 0, 0);
    txt_gesamt = readOnly(QStringLiteral("txt_gesamt"), state);
    counts->addWidget(txt_gesamt, 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("Bearbeitet"), state), 1, 0);
    txt_bearbeitet = readOnly(QStringLiteral("txt_bearbeitet"), state);
    counts->addWidget(txt_bearbeitet, 1, 1);
    layout->addWidget(state);

    auto* buttons = new QHBoxLayout;
    // The position in this table decides the code: button 0 sends 1, button 1 sends 2 and button 2
    // sends 3. The order here, the names below and the cases in _do_function have to change
    // together.
    const std::pair<QPushButton**, const char*> made[] = {
        {&cmdAusfuehren, "&Ausführen"}, {&cmdProtokoll, "&Protokoll"}, {&cmdSchliessen, "S&chließen"}};
    const char* names[] = {"cmdAusfuehren", "cmdProtokoll", "cmdSchliessen"};
    for (int i = 0; i < 3; ++i) {
        QPushButton* b = new QPushButton(QString::fromUtf8(made[i].second), this);
        b->setObjectName(QString::fromLatin1(names[i]));
        *made[i].first = b;
        buttons->addWidget(b);
        // The index is captured by value, because the loop variable is gone when the button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { _do_function(i + 1); });
    }
    layout->addLayout(buttons);
}

void frm_wkj::takeOverBars() {
    // The name is remembered here because restoreBars() needs it to bring back this same toolbar,
    // whatever is current by then.
    toolbar_ = app_.c_akt_toolbar;
    if (QToolBar* bar = app_.m_is_toolbar_loaded(toolbar_))
        bar->hide();
    app_.loadMenu(QStringLiteral("mv_wkj"));
}

void frm_wkj::restoreBars() {
    // closeEvent and the destructor both come here. Without the flag the later destructor call
    // would load the main menu again, over anything another form had loaded in the meantime.
    if (restored_)
        return;
    restored_ = true;
    if (QToolBar* bar = app_.m_is_toolbar_loaded(toolbar_)) {
        // Docks the toolbar at the top of the main window again; show() is still needed because
        // takeOverBars() hid it.
        if (auto* window = app_.window())
            window->addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
    app_.loadMenu(QStringLiteral("mv_menu"));
}

// Gives the bars back at closing time already, since the deletion that follows is deferred. The
// destructor covers a form that is destroyed without being closed.
void frm_wkj::closeEvent(QCloseEvent* event) {
    restoreBars();
    event->accept();
}

void frm_wkj::_do_function(int code) {
    switch (code) {
    case 1:
        m_wkj_close();
        break;
    case 2:
        m_print_protokoll();
        break;
    case 3:
        m_close_form();
        break;
    default:
        info(QStringLiteral("Unbekannter Funktionsparameter."), QStringLiteral("Do_Funktion"));
    }
}

// Each check that fails returns before anything is changed and leaves the button enabled, so the
// user can correct the input and try again. The area and the protocol are held by local objects,
// and so stay held until the method returns, through the backup and the run.
void frm_wkj::m_wkj_close() {
    const QString typed = txt_NewWKJ->text().trimmed();
    // Exactly four digits are accepted, after blanks at both ends are removed: " 2026 " passes,
    // while "26" and "2026a" do not. This also means that toInt() below cannot fail.
    if (!QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(typed).hasMatch()) {
        info(kUngueltig);
        return;
    }
    // Kept in a local so that the question, the run and the reset after a failure all use the same
    // year.
    const int altesJahr = app_.nwkjahr;
    if (ui::messageBox(
            QStringLiteral("Soll das Wettkampfjahr %1 wirklich abgeschlossen werden?").arg(altesJahr),
            kWechsel, ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    // The run rewrites every member's age classes and the installation's protocol: no other
    // program may be in the area, and no other run may write the protocol meanwhile.
    const app::AreaToItself alone(app_);
    if (!alone.ok()) {
        info(app::kBereichAndererArbeitsplatz);
        return;
    }
    auto protocol = forms::hold_tbl_prot(QStringLiteral("frm_wkj"));
    if (!protocol) {
        info(protocol.error().message);
        return;
    }
    // The backup is made after the area and the protocol are held, so that it matches the state
    // the run starts from. It counts as done only if the call succeeds and _backupok is set as
    // well.
    if (!datastore::mv_backup(kBackupGrund, this) || !app_._backupok) {
        info(kSicherungFehlgeschlagen);
        return;
    }

    WkjLauf lauf;
    lauf.bereich = app_.aktbereich;
    lauf.altesJahr = altesJahr;
    lauf.neuesJahr = typed.toInt();
    // Each group of data has a pair of choices, delete the entries and keep the mark, which are
    // passed on independently of each other. Startberechtigung is the pair optDZ and
    // optStartberechtigung; Klassenentscheid has only the keep choice.
    lauf.optionen.klassenentBehalten = optKZKlassenEntscheid->isChecked();
    lauf.optionen.ligaLoeschen = optLiga->isChecked();
    lauf.optionen.ligaBehalten = optKZLiga->isChecked();
    lauf.optionen.startberLoeschen = optDZ->isChecked();
    lauf.optionen.startberBehalten = optStartberechtigung->isChecked();
    WkjFortschritt fortschritt;
    fortschritt.gesamt = [this](int n) { txt_gesamt->setText(QString::number(n)); };
    fortschritt.bearbeitet = [this](int n) {
        txt_bearbeitet->setText(QString::number(n));
        // Lets the window repaint the counter during the run, which blocks the event loop. User
        // input is held back, so that no click can start a second run or close the form in the
        // middle of this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const engine::Status s = wkj_close_run(app_.db(), Altersklasse1, lauf, fortschritt);
    // Override cursors are stacked, so this call pairs with the one before the run; it comes ahead
    // of the message boxes, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    // Applies after success and failure alike: a further run needs the form to be opened again.
    cmdAusfuehren->setEnabled(false);
    if (s) {
        // The application's year moves on only once the run has succeeded, so that other forms
        // never compare against a year that was not reached.
        app_.nwkjahr = lauf.neuesJahr;
        info(kErfolg);
        return;
    }
    ui::showErrorBox(s.error(), QStringLiteral("m_wkj_close"));
    info(kAbgebrochen);
    app_.nwkjahr = altesJahr;
}

void frm_wkj::m_print_protokoll() {
    // A session of its own keeps the protocol cursor apart from the shared one. It is declared
    // first and lives until the method ends, so the rows stay valid while the preview reads them.
    engine::DataSession session(app_.db());
    // Comes before the table is opened, so that the protocol can be shown even if no run has been
    // made yet.
    if (engine::Status s = forms::ensure_tbl_prot(app_.db()); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("m_print_protokoll"));
        return;
    }
    auto rows = session.openTable(engine::kSysSchema, forms::kTblProt);
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("m_print_protokoll"));
        return;
    }
    (void)forms::previewReport(QStringLiteral("wkj_prot"), **rows, forms::clubContext(app_.db()), this);
}

void frm_wkj::m_close_form() {
    // Goes through closeEvent, which restores the bars; the form is deleted afterwards.
    close();
}

} // namespace competitions
