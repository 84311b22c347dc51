// The print-margin form "Druckränder" (frm_print_env) and the layout patch it makes.
//
// The margins (cm) live in print_rnd.ini, section [Druckrand], keys OBEN, UNTEN, LINKS, RECHTS, in
// the reports folder; values have one decimal and a decimal comma ("2,0"). Only the left margin can
// be changed on the form, and only the left margin is written into layouts: saving sets the header's
// hpos (left margin, 1/10000 inch; cm × 3937) of every listed layout that exists. The setting holds
// for the whole installation.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QDoubleSpinBox;
class QPushButton;

namespace forms {

struct PrintMargins {
    double oben = 0.5;
    double unten = 0.5;
    double links = 2.0;
    double rechts = 1.0;
};

// The layouts that carry the installation's left margin (bare names; files <name>.json).
const QStringList& printMarginLayouts();

// The path of print_rnd.ini in a reports folder.
QString printMarginIniPath(const QString& reportsFolder);
// A margin as the INI file holds it ("2,0").
QString formatMargin(double cm);
// The margin of an INI text; text that is not a number reads as 0.
double parseMargin(const QString& text);
// The margins of the INI file: the defaults when it is missing, and per key when its value reads
// "0,0"; a missing key reads as 0.
PrintMargins readPrintMargins(const QString& reportsFolder);
// The left margin in layout units: cm × 3937, rounded to three decimals.
double leftMarginUnits(double cm);

enum class PatchResult { Patched, Skipped, Failed };

// Sets the left margin of one layout of the reports folder from print_rnd.ini (m_set_rand). The
// layout is named with or without extension. Skipped without a message when the INI file or the
// layout is missing or the layout has no header record; Failed (with `error`) when the layout cannot
// be read or written.
PatchResult setPrintMargin(const QString& reportsFolder, const QString& layout, QString* error = nullptr);

// For platform::WorkingFolder::ensure: applies print_rnd.ini of the layout's folder to a layout file
// that has just been copied into the reports folder, when it is one of the listed layouts.
void reapplyPrintMargins(const QString& layoutFile);

class FrmPrintEnv : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrintEnv(const QString& reportsFolder, QWidget* parent = nullptr);

    // Fills the four boxes from the INI file.
    void m_read_ini();
    // Stores the four boxes and patches the listed layouts; reports the outcome.
    void m_write_ini();
    // Patches one layout from the INI file.
    void m_set_rand(const QString& layout);

    PrintMargins margins() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The message of a failing check of the box, nullopt when its value is acceptable.
    std::optional<QString> check(const QDoubleSpinBox* box) const;
    void save();

    QString reportsFolder_;
    QDoubleSpinBox* txt_oben1;
    QDoubleSpinBox* txt_unten1;
    QDoubleSpinBox* txt_links1;
    QDoubleSpinBox* txt_rechts1;
    QPushButton* cmdSpeichern;
    QPushButton* cmd_exit1;
    bool reported_ = false; // the last check that failed has shown its message
};

// The form by its name "frm_print_env" in the form registry (the application's reports folder).
void registerFrmPrintEnv();
// oApp.set_druck_rand: the same patch as m_set_rand in the application's reports folder.
PatchResult set_druck_rand(const QString& layout);

} // namespace forms
