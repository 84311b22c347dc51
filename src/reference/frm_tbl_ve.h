// `frm_tbl_ve`: the area's own club rows (`ve`) in club mode. The list form "Verein(e)" holds the
// tree of districts, circles and clubs with the tree search; the edit form "Verein bearbeiten..."
// holds the head fields and the pages "Adresse", "Telefon / Fax...", "Gründung", "Hausbank" and
// "Sonstiges". The set works in the program's shared data session, so the forms opened from the
// club toolbar (the firearm cards among them) see the same open, buffered tables. Clubs are
// neither added nor deleted here.
#pragma once

#include "forms/formset_tbl_tree.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace forms {
class cbo;
class txt;
} // namespace forms

namespace engine {
class Cursor;
class Value;
} // namespace engine

namespace reference {

class AdrContacts;
class FrmTblVe;

// The object of club mode that `_o_form` of oApp holds: the club toolbar reads the shown club
// through fieldValue and finds the list form "frm_list" of the set by its "formSet" property.
class FrmTblVeForm : public QWidget {
    Q_OBJECT
public:
    explicit FrmTblVeForm(FrmTblVe& set);
    Q_INVOKABLE QVariant fieldValue(const QString& alias, const QString& field) const;
    FrmTblVe& set() const { return set_; }

private:
    FrmTblVe& set_;
};

// The captions of the required club fields that are empty in the current `ve` row, in the fixed
// order of the check; none when the row has no club number (no club shown). A club being added
// (the first of a fresh area) needs its number too ("Verein Nr." first), once anything is typed.
QStringList missingClubFields(const engine::Cursor& ve);
// Whether the current `ve` row is a club being added in which nothing was typed yet.
bool untouchedNewClub(const engine::Cursor& ve);

class FrmTblVe : public forms::FormsetTblTree {
    Q_OBJECT
public:
    // Opens the set in the shared session, enters club mode and shows the club that is current;
    // nullptr (after the error box) when a table cannot be opened.
    static FrmTblVe* open(engine::DataSession& shared);
    ~FrmTblVe() override;

    FrmTblVeForm* face() const { return face_.get(); }
    engine::Cursor* ve() const;

    // The required-field check: "Fehlende Angaben bei" and the missing captions (false), else true.
    bool dataok();
    bool closeSet() override;
    void Refresh() override;

    // The circle list: every circle, or only those of one district.
    void fillCircles(const engine::Value& district);
    // "...": the address of a member of the club, picked in frm_sel_mitgl, into the club row.
    void copyAddress();
    // "Bericht drucken": ve_daten for the shown club.
    bool print();

private:
    explicit FrmTblVe(engine::DataSession& shared);
    bool openTables();
    void buildHead(QWidget* body);
    void buildPages(QWidget* body);
    void wireBar();
    void showFirstClubNode();
    // With no club row at all, appends the first club (its number typed in the form).
    void startFirstClub();
    void setNumberEditable(bool editable);
    // Reverts a club being added in which nothing was typed; true when it did.
    bool dropUntouchedNewClub();
    // The edit form's save check, passed at once by a club being added with nothing typed.
    bool saveCheck();
    // Appends the rows of `sql` (a name, a number) to a list as "name  number" with the number.
    void readChoices(QComboBox& box, const QString& sql, const std::vector<engine::Value>& params);
    void readCircles(QComboBox& box, const engine::Value& district);
    QTabWidget* pages_ = nullptr;
    forms::txt* venr_ = nullptr;
    forms::cbo* cboSb_ = nullptr;
    forms::cbo* cboSk_ = nullptr;
    QPlainTextEdit* edtSonstig_ = nullptr;
    AdrContacts* contacts_ = nullptr;
    std::unique_ptr<FrmTblVeForm> face_;
    QStringList opened_; // tables this set opened in the shared session (closed with it)
    bool showing_ = false;
};

} // namespace reference
