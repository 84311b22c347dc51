// The member editor `frm_edit_mitgl`: one modeless window over the area's shared set of open
// tables that shows one member at a time on eleven pages and all members in the overview grid of
// the first page, with the member bar below the pages.
//
// Opening makes it the current main form, takes the mode toolbar away and loads the menu bar
// `mv_mitgl`; closing closes every table of the shared set and brings back the main toolbar.
#pragma once

#include "members/mv_edit_mitgl.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

class QLabel;
class QBoxLayout;
class QTabWidget;
class QTableView;

namespace forms {
class FieldGuard;
}

namespace ui {
class FrozenGrid;
}

namespace members {

class nav_mitgl;
class OverviewModel;
class PageBeitrag;
class PageFreifelder;
class PageMitglied;
class PageTelefon;

class frm_edit_mitgl : public mv_edit_mitgl {
    Q_OBJECT
public:
    // Opens the editor on the shared set; nullptr when a table could not be opened (the standard
    // error box has been shown, the main toolbar and menu are back).
    static frm_edit_mitgl* open(engine::DataSession& shared);
    ~frm_edit_mitgl() override;

    // The tables of the editor in opening order (the member table first).
    static const QStringList& tables();

    // A pick list: the texts shown and the values stored (same length).
    struct PickList {
        QStringList shown;
        QVariantList stored;
    };
    PickList _kontaktart, _ehbez, _vb, _ali, _alidz, _ave, _adzdz, _dzve, _avemi, _akmi, _abanken;
    // The home club of each member with one, by member number (club text B).
    QHash<QString, QString> _a_stve;
    // The current member's clubs (club number and name), filled by _get_mitgl_ve.
    PickList _amitglve;

    QTabWidget* pgf = nullptr;
    ui::FrozenGrid* grdMitgl = nullptr;

    // A field of a cursor of the editor (the member toolbar reads the current member this way).
    Q_INVOKABLE QVariant fieldValue(const QString& alias, const QString& field) const;
    // Shows a page by the member toolbar's code; other codes do nothing.
    Q_INVOKABLE void _activate_page_nr(int code);
    // Sets the overview grid's nine member columns up again (after a new sort order was made).
    Q_INVOKABLE void m_set_grid_value();
    // Fills _amitglve with the current member's clubs.
    Q_INVOKABLE void _get_mitgl_ve();

    // Sorts the member table by `tag` (direction "ascending" or "descending") and marks the
    // column's header; without such a tag it tells so and keeps the order. Always true.
    bool _sortiere(const QString& tag, int column, const QString& direction);
    // Keeps an open member account form on the current member.
    void _refresh_mitglkonto();
    // The header picture of a grid column (1 to 9): "sort_o.bmp", "sort_d.bmp" or "sort_a.bmp".
    QString headerPicture(int column) const;

    // Pages "Mitglied" to "Sonstiges": the payer's name ("< Selbstzahler >" for none), the bank
    // list rebuilt, the total of the dues amounts, a renamed caption (the one to show).
    QString _get_zahler_name(int64_t mid) const;
    void _get_bank_name();
    void _berechne_gesamtbetrag();
    QString _new_label_caption(const QString& caption, const QString& key, const QString& section);
    // "Alle Selbstzahler": after the question every stored member pays for himself.
    void cmdAlleSelbstzahlerClick();
    // The guard of the boxes whose leave check can keep the focus.
    forms::FieldGuard* fieldGuard() const { return guard_; }

    void Refresh() override;
    void showPageMitglied() override;
    void showOverviewPage() override;
    void printStammblatt() override;
    void afterMove() override;
    // Typing while no member is shown (an area without members, a filter that shows none) starts
    // a new member, as "Neuen Datensatz anfügen" does, and keeps what was typed.
    bool startRowForInput(engine::Cursor& c) override;

protected:
    void showEvent(QShowEvent* e) override;
    // The payer box of page "Beitrag" (filled on opening, after moves and on showing the page).
    virtual void fillZahler();
    // The required-field checks that run before the bar's save; false stops the save.
    virtual bool requiredFieldsOk();
    // What the pages show of the current member beyond the bound controls (the name on page 5,
    // the age boxes of pages 2 and 9).
    virtual void refreshPages() {}

private:
    explicit frm_edit_mitgl(engine::DataSession& shared);
    bool openTables();
    void fillPickLists();
    void buildPages();
    void buildGrid();
    void setCaption();
    void pageShown(int index);
    void page5Shown();
    void gridCellChanged(int row);
    void buildPersonalPages(QBoxLayout* below);
    void refreshPersonalPages();
    void focusSalutation();

    // The pages of the member's rows: competition data, memberships, start permissions, leagues,
    // honours and association reports, with the detail forms their "Bearbeiten" buttons open.
    void buildRowPages();
    void buildCompetitionPage(QWidget* page);
    void refreshCompetitionPage();
    void openDetailForm(const QString& name, const QVariantList& args, const QString& reread);
    QLabel* lblWkName_ = nullptr;

    nav_mitgl* bar_ = nullptr;
    OverviewModel* model_ = nullptr;
    bool switching_ = false; // a page step is showing another page
    bool syncing_ = false;   // the grid follows the cursor
    forms::FieldGuard* guard_ = nullptr;
    PageMitglied* pageMitglied_ = nullptr;
    PageTelefon* pageTelefon_ = nullptr;
    PageBeitrag* pageBeitrag_ = nullptr;
    PageFreifelder* pageFreifelder_ = nullptr;
};

} // namespace members
