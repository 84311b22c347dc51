// "Funktion zuordnen...": the user picks a level, an office of that level and a unit; the form
// shows who holds the office and assigns it to the member from the take-over date on, handing it
// over from another member where needed. Every assignment is stored at once; closing undoes
// nothing. Modal; its answer is always true.
#pragma once

#include "engine/Date.h"

#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace engine {
class Database;
}

namespace forms {
class DateBox;
}

namespace members {

class frm_edit_mitgl_fkt_add : public QDialog {
    Q_OBJECT
public:
    frm_edit_mitgl_fkt_add(engine::Database& db, const QString& mkqnr, QWidget* parent = nullptr);

    QString _mid; // the member's number

    QComboBox* cboOrg;        // level: code and name, value the code
    QComboBox* cboFkt;        // office: number, name and level, value the number
    QComboBox* cboVe;         // unit: venr and the short names, value venr
    QLineEdit* txtStatus;     // who holds the office
    forms::DateBox* txtDatum; // "Übernahme am", may stay empty
    QPushButton* cmdOK;       // "Übernehmen"
    QPushButton* cmdCancel;   // "Abbrechen", "Schließen" after an assignment without a holder

    // The unit lists by the level's first letter (upper case).
    void levelChosen();
    void officeChosen();
    void unitChosen();
    // "Übernehmen".
    void uebernehmen();
    // The take-over date is not after today; otherwise tells so (the focus stays in the box).
    bool dateOk();
    // The date in "Übernahme am"; nullopt when it is no date.
    std::optional<engine::Date> takeOverDate() const;

private:
    struct Office {
        bool found = false;
        bool multiple = false; // mfzuord
    };
    Office office(int fkt) const;
    // The open row of the office (in the unit, or in any unit when `venr` is null): its rowid and
    // holder, or 0.
    std::pair<int64_t, QString> openRow(int fkt, const QString* venr) const;
    // The holder's name ("Vorname Name"); nullopt when the member row is missing.
    std::optional<QString> holderName(const QString& mkqnr) const;
    bool add(int fkt, const QString& venr, int64_t endRow);

    engine::Database& db_;
};

} // namespace members
