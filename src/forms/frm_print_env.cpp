/*
 * Edits the installation's print margins and carries the left one into the report layouts. The
 * form fills its boxes from the INI file, checks them when the focus leaves a box and again on
 * saving, then writes the INI file and patches each listed layout. The patch takes its margin from
 * the INI file and not from the boxes, so the file has to be written first. The same patch serves
 * single layouts and freshly copied ones without the form being open.
 */
#include "forms/frm_print_env.h"

#include "forms/controls.h"
#include "platform/IniFile.h"
#include "platform/PathLookup.h"
#include "report/Layout.h"
#include "report/Units.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace forms {
namespace {

const QString kSection = QStringLiteral("Druckrand");
const QString kHinweis = QStringLiteral("Hinweis");
const QString kZero = QStringLiteral("0,0");

// The page the checks assume (cm).
constexpr double kPageWidth = 21.0;
constexpr double kPageHeight = 29.7;
// Sums of one-decimal values are compared with this slack (8.0 + 1.0 leaves exactly 12.0).
constexpr double kSlack = 1e-9;

// Used for both the boxes and the INI texts, so the two agree on the decimal comma. Group
// separators are neither written nor accepted: "2.0" with a dot is not a number here, and
// parseMargin turns it into 0.
QLocale german() {
    QLocale locale(QLocale::German, QLocale::Germany);
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QDoubleSpinBox* marginBox(QWidget* parent, const char* name, double initial, bool enabled) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setLocale(german());
    // One decimal, as in formatMargin, so a value survives the way from box to INI file and back
    // unchanged. A value from the INI file with more decimals is rounded when it is set, and one
    // outside the range is cut to it.
    box->setDecimals(1);
    box->setRange(0.0, 99.9);
    box->setSingleStep(0.1);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setValue(initial);
    box->setEnabled(enabled);
    selectOnEntry(box);
    return box;
}

// The layout file of a listed name in the reports folder ("abgl_prot", "abgl_prot.json").
QString layoutFile(const QString& reportsFolder, const QString& layout) {
    // Drops a folder and the last extension, so "abgl_prot.json" and "abgl_prot" lead to the same
    // file. A bare name that itself contains a dot would lose the part after its last dot.
    const QString base = QFileInfo(layout.trimmed()).completeBaseName();
    return platform::paths::locate(reportsFolder, base + QStringLiteral(".json"));
}

} // namespace

// Both m_write_ini and reapplyPrintMargins go by this list, so a name added here is patched on
// saving as well as after copying. Names stand without extension, and a listed layout with no file
// in the reports folder is skipped. The list is built on the first call and lives until the
// program ends, so the reference stays valid.
const QStringList& printMarginLayouts() {
    static const QStringList layouts = {"abgl_prot",
                                        "adr_daten",
                                        "adr_liste",
                                        "adr_liste_fkt",
                                        "adr_liste_fkt_g",
                                        "adr_liste_g",
                                        "ak",
                                        "akhg",
                                        "as",
                                        "begleit_liste",
                                        "begleit_zettel",
                                        "beitrag_op",
                                        "beitrag_zahler",
                                        "beitrag_ueb",
                                        "betrag_ueb",
                                        "brief",
                                        "buch_jour",
                                        "dz",
                                        "ea_liste",
                                        "ea_liste_ges",
                                        "ea_liste_kto",
                                        "ea_liste_monat",
                                        "eh",
                                        "etikett_tabellenfelder",
                                        "fibu_liste",
                                        "kto_rahmen",
                                        "kurz_gebliste_fkt",
                                        "kurz_gebliste_fkt_g",
                                        "kurz_liste",
                                        "kurz_liste_dz",
                                        "kurz_liste_dz_g",
                                        "kurz_liste_eh",
                                        "kurz_liste_eh_g",
                                        "kurz_liste_fkt",
                                        "kurz_liste_fkt_g",
                                        "kurz_liste_g",
                                        "kurz_liste_ja",
                                        "kurz_liste_ja_g",
                                        "kurz_liste_li",
                                        "kurz_liste_li_g",
                                        "kurz_liste_ms",
                                        "kurz_liste_ms_g",
                                        "kurz_liste_wk",
                                        "kurz_liste_wk_g",
                                        "la",
                                        "li",
                                        "mitglbu_prot",
                                        "mitgl_austritt",
                                        "mitgl_kto",
                                        "mitgl_ll",
                                        "mitgl_stamm",
                                        "mitgl_ve",
                                        "mitgl_wk",
                                        "opt",
                                        "plz",
                                        "sk",
                                        "statistik",
                                        "tab_kurz",
                                        "tel_liste",
                                        "tel_liste_fkt",
                                        "tel_liste_fkt_g",
                                        "tel_liste_g",
                                        "ust_liste",
                                        "ust_liste_ausw",
                                        "vbmldg",
                                        "ve_daten",
                                        "wbk",
                                        "wkj_prot",
                                        "wkmeldg_einzel",
                                        "wkmeldg_mannsch",
                                        "wk_einzelerg",
                                        "wk_mannscherg"};
    return layouts;
}

QString printMarginIniPath(const QString& reportsFolder) {
    return platform::paths::locate(reportsFolder, QStringLiteral("print_rnd.ini"));
}

QString formatMargin(double cm) {
    return german().toString(cm, 'f', 1).trimmed();
}

double parseMargin(const QString& text) {
    bool ok = false;
    const double value = german().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

PrintMargins readPrintMargins(const QString& reportsFolder) {
    // The defaults come from the member initialisers of PrintMargins, not from the initial values
    // the form's constructor gives its boxes.
    const PrintMargins defaults;
    const platform::IniFile ini(printMarginIniPath(reportsFolder));
    if (!ini.exists())
        return defaults;
    // The test is on the text, not on the number: "0,0" gives the default, for example 2.0 for
    // LINKS, while "0" or "0,00" is parsed and stays 0.
    auto read = [&](const char* key, double fallback) {
        const QString text = ini.read(kSection, QString::fromLatin1(key)).trimmed();
        return text == kZero ? fallback : parseMargin(text);
    };
    PrintMargins m;
    m.oben = read("OBEN", defaults.oben);
    m.unten = read("UNTEN", defaults.unten);
    m.links = read("LINKS", defaults.links);
    m.rechts = read("RECHTS", defaults.rechts);
    return m;
}

// A margin of 1.5 cm gives 5905.5 and 2.0 cm gives 7874. The same margin always yields the same
// rounded number, which setPrintMargin needs for its exact comparison with the stored hpos.
double leftMarginUnits(double cm) {
    return std::round(cm * report::units::perCm * 1000.0) / 1000.0;
}

// Reads the INI file anew on each call, so it applies what is stored there at that moment. A
// caller that changes the margins must write them before calling. The two existence checks come
// first, so that a missing file counts as Skipped and not as a load error.
PatchResult setPrintMargin(const QString& reportsFolder, const QString& layout, QString* error) {
    if (!platform::IniFile(printMarginIniPath(reportsFolder)).exists())
        return PatchResult::Skipped;
    const QString path = layoutFile(reportsFolder, layout);
    if (!QFileInfo(path).isFile())
        return PatchResult::Skipped;
    // "0,0" stands for the default here as on the form, so that layouts and form agree.
    const double hpos = leftMarginUnits(readPrintMargins(reportsFolder).links);
    report::Layout l;
    report::Status s = l.load(path);
    if (s) {
        report::Record* header = l.header();
        if (!header)
            return PatchResult::Skipped;
        // A layout that already has this margin counts as Patched without being saved, so its file
        // is not rewritten.
        if (header->hpos == hpos)
            return PatchResult::Patched;
        header->hpos = hpos;
        s = l.save(path);
    }
    // Reached after a failed load as well as after a failed save, since both leave their outcome
    // in s. The detail is put in brackets behind the message only when there is one.
    if (!s) {
        if (error)
            *error = s.detail.isEmpty() ? s.message : s.message + QStringLiteral(" (") + s.detail + ')';
        return PatchResult::Failed;
    }
    return PatchResult::Patched;
}

// The INI file is looked up in the folder of the layout file itself, and the name is matched
// without regard to case. The result is dropped, so a failed patch goes unnoticed by the caller.
void reapplyPrintMargins(const QString& layoutFile) {
    const QFileInfo info(layoutFile);
    if (!printMarginLayouts().contains(info.completeBaseName(), Qt::CaseInsensitive))
        return;
    setPrintMargin(info.absolutePath(), info.fileName());
}

FrmPrintEnv::FrmPrintEnv(const QString& reportsFolder, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      reportsFolder_(reportsFolder) {
    setObjectName(QStringLiteral("frm_print_env"));
    setWindowTitle(QStringLiteral("Druckränder"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("Randeinstellung"), this);
    group->setObjectName(QStringLiteral("grpRand"));
    // Only the left margin can be edited. The disabled boxes still matter: margins() reads them,
    // the checks count them and m_write_ini stores them along with the left one.
    txt_oben1 = marginBox(group, "txt_oben1", 0.5, false);
    txt_unten1 = marginBox(group, "txt_unten1", 1.0, false);
    txt_links1 = marginBox(group, "txt_links1", 2.0, true);
    txt_rechts1 = marginBox(group, "txt_rechts1", 0.5, false);
    auto* grid = new QGridLayout(group);
    const std::pair<const char*, QDoubleSpinBox*> rows[] = {
        {"Oben", txt_oben1}, {"Unten", txt_unten1}, {"Links", txt_links1}, {"Rechts", txt_rechts1}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        auto* caption = new QLabel(QString::fromUtf8(label), group);
        caption->setBuddy(box);
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("cm"), group), row, 2);
        // Without the filter eventFilter would not see the focus leave the box, and a bad value
        // would be noticed only on saving.
        box->installEventFilter(this);
        ++row;
    }

    cmdSpeichern = new QPushButton(QStringLiteral("Speichern"), this);
    cmdSpeichern->setObjectName(QStringLiteral("cmdSpeichern"));
    cmd_exit1 = new QPushButton(QStringLiteral("Schließen"), this);
    cmd_exit1->setObjectName(QStringLiteral("cmd_exit1"));
    connect(cmdSpeichern, &QPushButton::clicked, this, &FrmPrintEnv::save);
    connect(cmd_exit1, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmd_exit1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Comes last because the boxes must exist by now; it replaces the initial values given above.
    m_read_ini();
}

// Takes the values as last interpreted. Callers that may run while a text is being typed call
// interpretText on the box first.
PrintMargins FrmPrintEnv::margins() const {
    return PrintMargins{txt_oben1->value(), txt_unten1->value(), txt_links1->value(), txt_rechts1->value()};
}

void FrmPrintEnv::m_read_ini() {
    const PrintMargins m = readPrintMargins(reportsFolder_);
    txt_oben1->setValue(m.oben);
    txt_unten1->setValue(m.unten);
    txt_links1->setValue(m.links);
    txt_rechts1->setValue(m.rechts);
}

// Applies the stored margin; a change in the boxes that has not been saved has no effect here. The
// outcome is not reported.
void FrmPrintEnv::m_set_rand(const QString& layout) {
    setPrintMargin(reportsFolder_, layout);
}

// Makes no checks of its own; save() runs them before calling it. All four keys are written, so
// when the INI file was missing, the defaults shown in the boxes become stored values.
void FrmPrintEnv::m_write_ini() {
    platform::IniFile ini(printMarginIniPath(reportsFolder_));
    const PrintMargins m = margins();
    const std::pair<const char*, double> keys[] = {
        {"OBEN", m.oben}, {"UNTEN", m.unten}, {"LINKS", m.links}, {"RECHTS", m.rechts}};
    for (const auto& [key, value] : keys) {
        // The first key that cannot be written ends the save before any layout is touched.
        if (!ini.write(kSection, QString::fromLatin1(key), formatMargin(value))) {
            ui::messageBox(QStringLiteral("Die Druckränder konnten nicht gespeichert werden.\n") +
                               ini.errorString(),
                           kHinweis, ui::Icon::Warning);
            return;
        }
    }
    QStringList failed;
    for (const QString& layout : printMarginLayouts()) {
        QString error;
        // A failing layout does not stop the others; its error is collected for one common
        // message. Skipped layouts are not mentioned, as an installation need not have every
        // listed one.
        if (setPrintMargin(reportsFolder_, layout, &error) == PatchResult::Failed)
            failed << error;
    }
    if (!failed.isEmpty()) {
        ui::messageBox(QStringLiteral("Der linke Rand konnte nicht in alle Berichte geschrieben werden:\n") +
                           failed.join(QLatin1Char('\n')),
                       kHinweis, ui::Icon::Warning);
        return;
    }
    ui::messageBox(QStringLiteral("Daten gespeichert"), kHinweis, ui::Icon::Information);
}

// The box only selects which limit applies; the values come from all the boxes. Left and right
// share the width check: with 1.0 on the right, a left margin of 8.1 leaves 11.9 cm and fails. The
// limits are themselves allowed, which is what the slack is for.
std::optional<QString> FrmPrintEnv::check(const QDoubleSpinBox* box) const {
    const PrintMargins m = margins();
    if ((box == txt_links1 || box == txt_rechts1) && kPageWidth - m.links - m.rechts < 12.0 - kSlack)
        return QStringLiteral("Druckbereich muss mindestens 12.0 cm breit sein.");
    if (box == txt_oben1 && kPageHeight - m.oben - m.unten < 16.2 - kSlack)
        return QStringLiteral("Druckbereich muss mindestens 16.2 cm hoch sein.");
    if (box == txt_unten1 && kPageHeight - m.unten - m.oben < 12.5 - kSlack)
        return QStringLiteral("Druckbereich muss mindestens 12.5 cm hoch sein.");
    return std::nullopt;
}

bool FrmPrintEnv::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QDoubleSpinBox*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window (another window, a popup, a message box) is not leaving the box.
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The filter runs before the box handles the event itself, so the typed text has to be
            // turned into a value before check() reads it.
            box->interpretText();
            if (const std::optional<QString> message = check(box)) {
                reported_ = true;
                ui::messageBox(*message, kHinweis, ui::Icon::Information);
                // The focus is still on its way to another widget here, so setting it back waits
                // until control returns to the event loop. With the box as context, the call is
                // dropped if the box is destroyed before that.
                QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
            } else {
                reported_ = false;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks again because saving can start without the focus having left a box. It stops at the first
// failing box and stores nothing.
void FrmPrintEnv::save() {
    for (QDoubleSpinBox* box : {txt_links1, txt_rechts1, txt_oben1, txt_unten1}) {
        // The user could not correct a disabled box, so it is not checked by itself. The width
        // check of the left box still includes the right margin.
        if (!box->isEnabled())
            continue;
        box->interpretText();
        if (const std::optional<QString> message = check(box)) {
            // A check that failed when the focus left the box has told the user already.
            if (!reported_)
                ui::messageBox(*message, kHinweis, ui::Icon::Information);
            // Cleared so that another attempt with the same bad value shows the message again.
            reported_ = false;
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_write_ini();
}

} // namespace forms
