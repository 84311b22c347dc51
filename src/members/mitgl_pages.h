// The member editor's pages "Mitglied", "Telefon", "Beitrag", "Freifelder" and "Sonstiges": each
// builds its controls on the page frame it is given, binds them to the member's tables and keeps
// what it shows beyond the bound fields (age, payer, total) up to date when the editor refreshes.
#pragma once

#include "engine/Database.h"
#include "engine/Value.h"

#include <QLabel>
#include <QObject>
#include <QString>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QTableView;
class QWidget;

namespace forms {
class AmountBox;
class DateBox;
class FieldGuard;
class txt;
} // namespace forms

namespace ui {
class CursorModel;
}

namespace members {

class frm_edit_mitgl;

// Every stored member pays for himself (`zahler` 0), in one statement.
engine::Status alleSelbstzahler(engine::Database& db);

// A caption the user renames with a double click.
class RenamableLabel : public QLabel {
    Q_OBJECT
public:
    RenamableLabel(const QString& caption, QString section, QString key, QWidget* parent);
    QString section() const { return section_; }
    QString key() const { return key_; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QString section_;
    QString key_;
};

// The area's MV.INI (beside the open database); empty while no area is open.
QString mvIniPath();
// The stored caption of a key, or `builtIn` when the file, the key or its value is missing.
QString storedCaption(const QString& section, const QString& key, const QString& builtIn);
// A typed caption without line breaks and other control characters, trimmed.
QString cleanCaption(const QString& typed);
// Writes a caption as cleanCaption gives it; false when it could not be written.
bool writeCaption(const QString& section, const QString& key, const QString& caption);

class PageMitglied : public QObject {
    Q_OBJECT
public:
    PageMitglied(frm_edit_mitgl& form, QWidget* page, forms::FieldGuard& guard);

    // The required-field checks of the save button, in their order; false: nothing is saved.
    bool requiredFieldsOk();
    void refresh(); // the age from the stored birth date
    void focusFirst();

private:
    void markOnEdit(QWidget* control, const QString& field);
    bool postcodeLeft();
    void pickPostcode();
    bool birthDateLeft();
    bool entryDateLeft();
    bool nationLeft();
    void showAge(const engine::Date& born);

    frm_edit_mitgl& form_;
    forms::txt* land_ = nullptr;
    forms::txt* plz_ = nullptr;
    forms::txt* ort_ = nullptr;
    forms::txt* alter_ = nullptr;
    forms::DateBox* geboren_ = nullptr;
    forms::DateBox* eintritt_ = nullptr;
    forms::DateBox* austritt_ = nullptr;
    QComboBox* nation_ = nullptr;
    QComboBox* geschlecht_ = nullptr;
};

class PageTelefon : public QObject {
    Q_OBJECT
public:
    PageTelefon(frm_edit_mitgl& form, QWidget* page);
    void refresh();

private:
    void add();
    void remove();

    frm_edit_mitgl& form_;
    QTableView* grid_ = nullptr;
    ui::CursorModel* model_ = nullptr;
};

class PageBeitrag : public QObject {
    Q_OBJECT
public:
    PageBeitrag(frm_edit_mitgl& form, QWidget* page, forms::FieldGuard& guard);

    QString zahlerName(int64_t mid) const;
    void fillZahler();
    void fillBanks();
    void computeTotal();
    void refresh(); // the age

private:
    void rateChosen(int index);
    void pickZahler();
    bool blzLeft();

    frm_edit_mitgl& form_;
    QComboBox* rate_ = nullptr;
    forms::AmountBox* beitrag_ = nullptr;
    forms::AmountBox* betrag_[5] = {};
    forms::AmountBox* total_ = nullptr;
    forms::txt* alter_ = nullptr;
    forms::txt* zahler_ = nullptr;
    forms::txt* blz_ = nullptr;
    QComboBox* bank_ = nullptr;
    QWidget* bankeinzug_ = nullptr;
};

// Pages "Freifelder" and "Sonstiges".
class PageFreifelder : public QObject {
    Q_OBJECT
public:
    PageFreifelder(frm_edit_mitgl& form, QWidget* freifelder, QWidget* sonstiges);
    void refresh(); // the notes box

private:
    frm_edit_mitgl& form_;
    QPlainTextEdit* notes_ = nullptr;
    bool showing_ = false;
};

} // namespace members
