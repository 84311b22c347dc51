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

class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace engine {
class Cursor;
}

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
// order of the check; none when the row has no club number (no club shown).
QStringList missingClubFields(const engine::Cursor& ve);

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
    QTabWidget* pages_ = nullptr;
    QComboBox* cboSb_ = nullptr;
    QComboBox* cboSk_ = nullptr;
    QPlainTextEdit* edtSonstig_ = nullptr;
    AdrContacts* contacts_ = nullptr;
    std::unique_ptr<FrmTblVeForm> face_;
    QStringList opened_; // tables this set opened in the shared session (closed with it)
    bool showing_ = false;
};

} // namespace reference
