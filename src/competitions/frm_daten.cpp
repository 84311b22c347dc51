/*
 * Runs the entry form in which a discipline, an age class and a member are chosen and a result is
 * entered. Choosing a discipline loads the classes, choosing a class loads the members and
 * entries, and picking a member checks the whole choice and enables or disables `cmdMove`. That
 * button hands the choice to `wk::m_move_to_meldungen`, after which the entries list is refreshed.
 * The SQL rules live in `wk`; member rows and level are kept in the form set. `syncing_` is raised
 * while code moves paired lists, so that their handlers stay quiet.
 */
#include "competitions/frm_daten.h"

#include "app/app.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "engine/DataSession.h"
#include "engine/Text.h"
#include "forms/altersklasse.h"
#include "forms/clock.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace competitions {

namespace {

constexpr int kKeyRole = Qt::UserRole;
// A second role beside Qt::UserRole, which `addItem`, `currentData` and `findData` use by default
// and which holds the code here.
constexpr int kDzkennRole = Qt::UserRole + 1;

// The pattern also accepts an empty text, so readers of such a field have to expect `toInt` to
// give 0.
QRegularExpressionValidator* digits(int n, QObject* parent) {
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(n)), parent);
}

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* warningLabel(const QString& name, QWidget* parent) {
    auto* label = named(new QLabel(parent), name);
    label->setWordWrap(true);
    frm_daten::setWarning(label, QString());
    return label;
}

} // namespace

// The form keeps a reference to the set and works on the set's database, so the set has to outlive
// it.
frm_daten::frm_daten(frm_wk_ergmldg& set)
    : clKonfig(konfig::create()), set_(set),
      altersklasse_(std::make_unique<forms::Altersklasse>(set.database())) {
    setObjectName(QStringLiteral("frm_Daten"));
    setWindowTitle(text::kWkErgmldgCaption);
    build();
    // The form shows maximised once it stands in its window.
    QTimer::singleShot(0, this, [this] {
        // A form that does not stand in an MDI window is left at its size.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->showMaximized();
    });
}

frm_daten::~frm_daten() = default;

void frm_daten::setWarning(QLabel* label, const QString& text) {
    label->setText(text);
    // Without a text the colours go too; otherwise an empty red bar would stay in the form.
    if (text.isEmpty()) {
        label->setAutoFillBackground(false);
        label->setStyleSheet(QString());
        return;
    }
    label->setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 255, 0); background-color: rgb(255, 0, 0); "
                                        "font-family: Verdana; font-size: 10pt; font-weight: bold; }"));
}

// Both halves have to exist before the lists are filled: `fillDisciplines` writes into lists made
// by `buildLeft`, and the member check also uses `txt_info_mitgl`, which `buildLeft` does not
// create.
void frm_daten::build() {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildLeft(), 0);
    layout->addWidget(buildRight(), 1);
    fillDisciplines();
    clearDetails();
}

QWidget* frm_daten::buildLeft() {
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    auto* choices = new QFormLayout;

    cbo1 = named(new forms::cbo(left), QStringLiteral("cbo1"));
    // With the clock in 2030 the list offers 2030 and 2031.
    const int year = forms::todayQDate().year();
    cbo1->addItems({QString::number(year), QString::number(year + 1)});
    // The area's year when the list offers it; otherwise the current year, and the check warns.
    const int at = cbo1->findText(QString::number(set_.application().nwkjahr));
    // The index is set before the signal is connected, so building the form does not start the
    // year check.
    cbo1->setCurrentIndex(at >= 0 ? at : 0);
    connect(cbo1, &QComboBox::currentIndexChanged, this, [this] { set_.m_check_wkjahr(); });
    choices->addRow(new forms::lbl(QStringLiteral("Für Wettkampfjahr"), left), cbo1);
    lb_check_wkj = warningLabel(QStringLiteral("lb_check_wkj"), left);
    choices->addRow(lb_check_wkj);

    // Disciplines and classes each have two lists over the same keys. A choice in either one is
    // carried to the other by key, because the two need not have the same order.
    lst_dz = named(new forms::cbo(left), QStringLiteral("lst_dz"));
    lst_dzbez = named(new forms::cbo(left), QStringLiteral("lst_dzbez"));
    auto* dzRow = new QHBoxLayout;
    dzRow->addWidget(lst_dz);
    dzRow->addWidget(lst_dzbez, 1);
    choices->addRow(new forms::lbl(QStringLiteral("Disziplin"), left), dzRow);
    lst_AK = named(new forms::cbo(left), QStringLiteral("lst_AK"));
    lst_akbez = named(new forms::cbo(left), QStringLiteral("lst_akbez"));
    auto* akRow = new QHBoxLayout;
    akRow->addWidget(lst_AK);
    akRow->addWidget(lst_akbez, 1);
    choices->addRow(new forms::lbl(QStringLiteral("Altersklasse"), left), akRow);
    column->addLayout(choices);

    for (QComboBox* list : {lst_dz, lst_dzbez})
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            // Index -1 means that the list lost its choice; it carries no key and starts nothing.
            if (!syncing_ && index >= 0)
                disciplineChosen(list->itemData(index).toString());
        });
    for (QComboBox* list : {lst_AK, lst_akbez})
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            if (!syncing_ && index >= 0)
                classChosen(list->itemData(index).toString());
        });

    opt_Mitgl = named(new QGroupBox(left), QStringLiteral("opt_Mitgl"));
    auto* options = new QHBoxLayout(opt_Mitgl);
    optGroup = new QButtonGroup(opt_Mitgl);
    auto* passend = named(new QRadioButton(QStringLiteral("nur passende Klasse"), opt_Mitgl),
                          QStringLiteral("opt_Mitgl1"));
    auto* alle =
        named(new QRadioButton(QStringLiteral("alle Klassen"), opt_Mitgl), QStringLiteral("opt_Mitgl2"));
    // The button ids are the values of `wk::Anzeige`, and `anzeige` compares the checked id with
    // them.
    optGroup->addButton(passend, int(wk::Anzeige::PassendeKlasse));
    optGroup->addButton(alle, int(wk::Anzeige::AlleKlassen));
    // The handler hangs on `idClicked`, which only a click sends, so this default does not load
    // any members.
    alle->setChecked(true);
    options->addWidget(passend);
    options->addWidget(alle);
    connect(optGroup, &QButtonGroup::idClicked, this, [this] { optionChosen(); });
    column->addWidget(opt_Mitgl);

    column->addWidget(new forms::lbl(QStringLiteral("Mitglieder"), left));
    lst_mitgl = named(new QTreeWidget(left), QStringLiteral("lst_mitgl"));
    // The fourth column is hidden and holds `mkqnr`, the key that `pickedMember` reads back from
    // the current row.
    lst_mitgl->setColumnCount(4);
    lst_mitgl->setHeaderLabels(
        {QStringLiteral(" Name, Vorname"), QStringLiteral(" Geboren "), QString(), QString()});
    lst_mitgl->setRootIsDecorated(false);
    lst_mitgl->setColumnWidth(0, 200);
    lst_mitgl->setColumnWidth(1, 75);
    lst_mitgl->setColumnWidth(2, 30);
    lst_mitgl->setColumnHidden(3, true);
    // The list opens only once a discipline is chosen, in `disciplineChosen`.
    lst_mitgl->setEnabled(false);
    lst_mitgl->installEventFilter(this);
    connect(lst_mitgl, &QTreeWidget::currentItemChanged, this, [this] { m_check_mitglied(); });
    column->addWidget(lst_mitgl, 1);

    co_ergebnis = named(new QGroupBox(left), QStringLiteral("co_ergebnis"));
    auto* result = new QHBoxLayout(co_ergebnis);
    result->addWidget(new forms::lbl(QStringLiteral("Ergebnis"), co_ergebnis));
    txt_ergebnis = named(new forms::txt(co_ergebnis), QStringLiteral("txt_ergebnis"));
    // Up to four digits, so 0 to 9999 and no sign or decimals.
    txt_ergebnis->setValidator(digits(4, txt_ergebnis));
    txt_ergebnis->setText(QStringLiteral("0"));
    result->addWidget(txt_ergebnis);
    cmdMove = named(new QPushButton(QStringLiteral("Übernehmen"), co_ergebnis), QStringLiteral("cmdMove"));
    cmdMove->setToolTip(QStringLiteral("Schützen in Meldetabelle aufnehmen"));
    // Only `m_check_mitglied` enables this button, after the picked member has passed.
    cmdMove->setEnabled(false);
    cmdMove->installEventFilter(this);
    connect(cmdMove, &QPushButton::clicked, this, [this] { moveClicked(); });
    result->addWidget(cmdMove);
    column->addWidget(co_ergebnis);

    optRW = named(new forms::chk(QStringLiteral("Rundenwettkampf"), left), QStringLiteral("optRW"));
    column->addWidget(optRW);
    lb_check_mitgl = warningLabel(QStringLiteral("lb_check_mitgl"), left);
    lb_ak_info = warningLabel(QStringLiteral("lb_ak_info"), left);
    column->addWidget(lb_check_mitgl);
    column->addWidget(lb_ak_info);
    return left;
}

void frm_daten::fillDisciplines() {
    auto rows = set_.database().query(
        QStringLiteral("SELECT dz, dzbez, ifnull(dzkenn, '') FROM area.dz ORDER BY dz"));
    if (!rows) {
        failed(rows.error(), QStringLiteral("frm_Daten.Init"));
        return;
    }
    // The first item added to an empty combo box becomes its current one. Unblocked, that would
    // call `disciplineChosen` while the form is still being built.
    const QSignalBlocker blockDz(lst_dz);
    const QSignalBlocker blockBez(lst_dzbez);
    std::vector<std::pair<QString, int>> byName;
    for (const engine::Row& r : *rows) {
        const QString code = r[0].toText().trimmed();
        // The trimmed code is stored as item data. `findData` compares whole values, so padding
        // left in one list would break the match with the other.
        lst_dz->addItem(code + QStringLiteral("  ") + r[1].toText(), code);
        lst_dz->setItemData(lst_dz->count() - 1, r[2].toText().trimmed(), kDzkennRole);
    }
    // The list by name, in German order.
    std::vector<engine::Row> sorted(rows->begin(), rows->end());
    // The query delivers the rows by code, and the stable sort keeps that order among equal names.
    std::stable_sort(sorted.begin(), sorted.end(), [](const engine::Row& a, const engine::Row& b) {
        return engine::uniqwtCompare(a[1].toText(), b[1].toText()) < 0;
    });
    for (const engine::Row& r : sorted) {
        const QString code = r[0].toText().trimmed();
        lst_dzbez->addItem(r[1].toText() + QStringLiteral("  ") + code, code);
        lst_dzbez->setItemData(lst_dzbez->count() - 1, r[2].toText().trimmed(), kDzkennRole);
    }
    // The form starts without a discipline, and `chosenDz` and `dzkenn` then answer empty strings.
    lst_dz->setCurrentIndex(-1);
    lst_dzbez->setCurrentIndex(-1);
}

QString frm_daten::chosenDz() const {
    return lst_dz->currentIndex() < 0 ? QString() : lst_dz->currentData().toString().trimmed();
}

// Reading `lst_dz` alone is enough, since `disciplineChosen` keeps both lists on the same code.
QString frm_daten::dzkenn() const {
    return lst_dz->currentIndex() < 0 ? QString() : lst_dz->currentData(kDzkennRole).toString();
}

QString frm_daten::chosenAkprim() const {
    return lst_AK->currentIndex() < 0 ? QString() : lst_AK->currentData().toString().trimmed();
}

wk::Anzeige frm_daten::anzeige() const {
    // No checked button gives -1, which counts as all classes.
    return optGroup->checkedId() == int(wk::Anzeige::PassendeKlasse) ? wk::Anzeige::PassendeKlasse
                                                                     : wk::Anzeige::AlleKlassen;
}

int frm_daten::chosenYear() const {
    return cbo1->currentText().toInt();
}

// Brings both lists to the code, moves the session's `dz` cursor to it, then loads the classes.
// The lists go first because `chosenDz` and `dzkenn` read them.
void frm_daten::disciplineChosen(const QString& code) {
    syncing_ = true;
    for (QComboBox* list : {lst_dz, lst_dzbez})
        list->setCurrentIndex(list->findData(code));
    syncing_ = false;
    if (engine::Cursor* dz = set_.session().cursor(QStringLiteral("dz")))
        (void)dz->seek(QStringLiteral("dz"), engine::Value(code));
    // Only the first character counts: a code 6.10 passes 1, a code 1.60 passes 0.
    set_.m_get_klassen(code.startsWith(u'6') ? 1 : 0);
    lst_mitgl->setEnabled(true);
}

void frm_daten::classChosen(const QString& akprim) {
    syncing_ = true;
    for (QComboBox* list : {lst_AK, lst_akbez})
        list->setCurrentIndex(list->findData(akprim));
    syncing_ = false;
    // The member picked under the previous class is let go before the list is loaded again.
    lst_mitgl->setCurrentItem(nullptr);
    lst_mitgl->clearSelection();
    optionChosen();
}

void frm_daten::optionChosen() {
    // The entries are refreshed unless a needed class was missing; a failed member query still
    // counts as true.
    if (m_get_mitglieder())
        m_refresh_lst_meldungen();
}

bool frm_daten::m_get_mitglieder() {
    const wk::Anzeige option = anzeige();
    // Members of a matching class cannot be looked up without a class, so the list is emptied and
    // false tells the caller to stop.
    if (option == wk::Anzeige::PassendeKlasse && chosenAkprim().isEmpty()) {
        ui::messageBox(text::kKlasseFehlt, text::kHinweis, ui::Icon::Information);
        fillMemberList({});
        return false;
    }
    auto rows = wk::mitglieder(set_.database(), option, chosenDz(), dzkenn(), chosenAkprim());
    if (!rows) {
        failed(rows.error(), QStringLiteral("m_get_mitglieder"));
        fillMemberList({});
        return true;
    }
    fillMemberList(*rows);
    return true;
}

void frm_daten::fillMemberList(const std::vector<wk::MitgliedZeile>& rows) {
    // An empty result becomes one placeholder row, so the list always shows something. The set's
    // copy has the same rows in the same order as the list.
    set_._amitglieder = rows.empty() ? std::vector<wk::MitgliedZeile>{wk::platzhalter()} : rows;
    // Clearing the list would otherwise fire `currentItemChanged` in the middle of the rebuild;
    // the check runs once at the end instead.
    const QSignalBlocker block(lst_mitgl);
    lst_mitgl->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(int(set_._amitglieder.size()));
    for (const wk::MitgliedZeile& m : set_._amitglieder) {
        // A member without a birth date gets an empty cell.
        const QString born =
            m.geboren.hasValue() ? m.geboren.qdate().toString(QStringLiteral("dd.MM.yyyy")) : QString();
        items << new QTreeWidgetItem(QStringList{m.name, born, m.geschlecht, m.mkqnr});
    }
    lst_mitgl->addTopLevelItems(items);
    m_check_mitglied();
}

QString frm_daten::pickedMember() const {
    QTreeWidgetItem* item = lst_mitgl->currentItem();
    // With no current row the key is an empty string.
    return item ? item->text(3) : QString();
}

bool frm_daten::m_check_mitglied() {
    // Old warnings go first, so that an early return does not leave those of the previous member
    // standing.
    setWarning(lb_check_mitgl, QString());
    setWarning(lb_ak_info, QString());
    txt_info_mitgl->clear();
    const QString mkqnr = pickedMember();
    // The placeholder row is no member and can never be taken over.
    if (wk::istPlatzhalter(mkqnr)) {
        cmdMove->setEnabled(false);
        return false;
    }
    // One snapshot of the form's choices, so the rules in `wk` do not read any widgets.
    const wk::Wahl wahl{chosenDz(), dzkenn(), chosenAkprim(), anzeige(), chosenYear()};
    auto p = wk::m_check_mitglied(set_.database(), *altersklasse_, mkqnr, wahl);
    if (!p) {
        failed(p.error(), QStringLiteral("m_check_mitglied"));
        cmdMove->setEnabled(false);
        return false;
    }
    setWarning(lb_check_mitgl, p->warnung);
    setWarning(lb_ak_info, p->klassenInfo);
    if (p->ok && anzeige() == wk::Anzeige::AlleKlassen) {
        // The entry will be made in the member's own class.
        syncing_ = true;
        // The lists move under `syncing_`; `classChosen` would otherwise drop the member just
        // checked and reload the list. A class that the lists do not hold gives -1, which leaves
        // no class chosen.
        for (QComboBox* list : {lst_AK, lst_akbez})
            list->setCurrentIndex(list->findData(p->klasse.trimmed()));
        syncing_ = false;
    }
    cmdMove->setEnabled(p->ok);
    return p->ok;
}

void frm_daten::moveClicked() {
    // An empty field and 0 both read as 0, so the focus goes back to the result and no entry is
    // made.
    if (txt_ergebnis->text().toInt() <= 0) {
        txt_ergebnis->setFocus();
        return;
    }
    m_move_to_meldungen();
}

QString frm_daten::m_get_mldg_ve() {
    auto e = wk::m_get_mldg_ve(set_.database(), set_.application().aktbereichkz);
    if (!e) {
        failed(e.error(), QStringLiteral("m_get_mldg_ve"));
        return QString();
    }
    // The level is kept in the set as a side effect. On an error it keeps its former value and the
    // answer is empty.
    set_._ebene = e->ebene;
    return e->mldg_ve;
}

QString frm_daten::m_get_wertungsklasse(const QString& mkqnr) {
    auto k = wk::m_get_wertungsklasse(set_.database(), mkqnr);
    if (!k) {
        failed(k.error(), QStringLiteral("m_get_wertungsklasse"));
        return QString();
    }
    return *k;
}

// Returns true only when an entry was made. An error shows the error box, a refusal shows its own
// text, and a take-over that was simply not done ends without a message.
bool frm_daten::m_move_to_meldungen() {
    const QString mkqnr = pickedMember();
    if (wk::istPlatzhalter(mkqnr))
        return false;
    // Called for the level it stores in the set; its return value is not used here.
    m_get_mldg_ve();
    const app::App& a = set_.application();
    const wk::Uebernahme u{mkqnr,
                           chosenDz(),
                           chosenAkprim(),
                           a.venr,
                           a.aktbereichkz,
                           chosenYear(),
                           txt_ergebnis->text().toLongLong(),
                           optRW->isChecked()};
    auto r = wk::m_move_to_meldungen(set_.database(), u);
    if (!r) {
        failed(r.error(), QStringLiteral("m_move_to_meldungen"));
        return false;
    }
    if (!r->ablehnung.isEmpty()) {
        ui::messageBox(r->ablehnung, text::kHinweis, ui::Icon::Information);
        return false;
    }
    if (!r->gemacht)
        return false;
    // The set hears of the changed tables before the entries list is read again. The focus then
    // returns to the members, ready for the next one.
    set_.tablesChanged();
    m_refresh_lst_meldungen();
    lst_mitgl->setFocus();
    return true;
}

bool frm_daten::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmdMove && event->type() == QEvent::FocusIn && txt_ergebnis->text().toInt() == 0) {
        // The focus move waits for the next event loop pass, since the button is still receiving
        // its own focus at this point. It keeps the button from holding the focus while the result
        // is 0.
        QTimer::singleShot(0, txt_ergebnis, [box = txt_ergebnis] { box->setFocus(); });
    } else if (watched == lst_mitgl && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // Tab leads from a member straight to a fresh result of 0, so the last member's result is
        // not carried over. Returning true swallows the key, or Qt would move the focus once more.
        txt_ergebnis->setText(QStringLiteral("0"));
        txt_ergebnis->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// When the set is already closing, this form only accepts the event; calling the set again would
// start its closing a second time.
void frm_daten::closeEvent(QCloseEvent* event) {
    // The close box closes the whole set, which gives back the main toolbar and menu bar.
    if (!set_.closing())
        set_._do_function(5);
    event->accept();
}

void frm_daten::failed(const engine::EngineError& error, const QString& procedure) {
    ui::showErrorBox(error, procedure);
}

} // namespace competitions
