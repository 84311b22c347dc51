// The firearm ownership cards of one owner, a member ("M") or a club ("V"): `frm_edit_wbk`,
// form object `frm_wbk`, modal. It opens no tables of its own: it works on the open, buffered
// `wbk` and `wbkeintr` of the form that opened it (the member editor, the club form set), found
// through the data session that holds them. A card list, the card's fields, the grid of its weapon
// entries with their own buttons, the bar of the edit forms, and the printout of all the owner's
// cards.
#pragma once

#include "engine/Filter.h"
#include "forms/edit_base.h"

class QListWidget;
class QPlainTextEdit;
class QTableView;

namespace ui {
class CursorModel;
}

namespace forms {
class nav;
}

namespace members {

class frm_edit_wbk : public forms::EditBase {
    Q_OBJECT
public:
    // Opens on `session` (which holds wbk and wbkeintr) for the owner `key` of `kind`; a caption
    // other than "*" replaces the built one. nullptr for an empty key ("Übergabeparameter fehlt.").
    static frm_edit_wbk* open(engine::DataSession& session, const QString& key, const QString& caption,
                              const QString& kind);
    ~frm_edit_wbk() override;

    QString _var;      // owner kind
    QString _main_key; // owner key

    forms::nav* Nav1 = nullptr;
    QListWidget* lstWbk = nullptr; // "Waffenbesitzkarten": wbknr, the card's id as data
    QPlainTextEdit* edtAusamt = nullptr;
    QPlainTextEdit* edtVertreter = nullptr;
    QPlainTextEdit* edtAmtleintr = nullptr;
    QTableView* grdEintr = nullptr;

    // Rebuilds the card list, shows the owner's first card and sets the caption.
    void m_read_data();
    // The save check: false when the user cancels or a write is refused (changes kept).
    bool checkdata() override;
    void Refresh() override;

    // The entry buttons under the grid.
    bool neuerEintrag();
    bool eintragLoeschen();
    bool verwerfen();
    bool speichern();
    // "Bericht drucken": every card of the owner with its entries.
    bool drucken();

private:
    frm_edit_wbk(engine::DataSession& session, const QString& kind, const QString& key);
    void buildControls();
    engine::Cursor* cards() const;
    engine::Cursor* entries() const;
    // Makes the card with this id current (0: none) and shows its entries.
    void showCard(int64_t id);
    void setCaption();
    bool ownersRow(const engine::Cursor* c, const QString& keyField) const;
    bool saveButton();
    bool addCard();
    bool deleteCard();
    bool closeButton();
    void writeMemos();

    struct Memo {
        QString field;
        QPlainTextEdit* box;
    };
    std::vector<Memo> memos_;
    bool showing_ = false;
    ui::CursorModel* model_ = nullptr;
    engine::Filter cardsBefore_, entriesBefore_; // the caller's filters, back on closing
};

} // namespace members
