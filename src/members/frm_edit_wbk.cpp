/*
 * Edits the ownership cards of one owner and the weapon entries of the chosen card, on cursors the
 * session already holds open. One filter narrows the cards to the owner, a second narrows the
 * entries to the current card, and a change of card ends in showCard, which sets that second
 * filter and refills the fields. Typed text goes from the boxes into the buffered card row first
 * and reaches the store with a later save. While showing_ is set the form itself is filling the
 * controls, and the signal handlers stay quiet. Closing gives unchanged cursors their earlier
 * filters back.
 */
#include "members/frm_edit_wbk.h"

#include "app/app.h"
#include "engine/Database.h"
#include "forms/checkdata.h"
#include "forms/controls.h"
#include "forms/input_boxes.h"
#include "forms/nav.h"
#include "ui/CursorModel.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace members {

using engine::Cursor;
using engine::Filter;
using engine::Value;

namespace {

const QString kCards = QStringLiteral("wbk");
const QString kEntries = QStringLiteral("wbkeintr");
const QString kTitle = QStringLiteral("Waffenbesitzkarte");

QString trimmed(const Value& v) {
    return v.isNull() ? QString() : v.toText().trimmed();
}

// A short name in the caption of a club's cards: " - " in place of an empty one.
QString orDash(const Value& v) {
    const QString t = trimmed(v);
    return t.isEmpty() ? QStringLiteral(" - ") : t;
}

} // namespace

// Reached through open(), which has checked that both cursors exist. buildControls relies on that:
// it dereferences entries() for the grid's model without a test of its own.
frm_edit_wbk::frm_edit_wbk(engine::DataSession& session, const QString& kind, const QString& key)
    : forms::EditBase(session), _var(kind), _main_key(key) {
    setObjectName(QStringLiteral("frm_wbk"));
    setWindowTitle(kTitle);
    setWindowModality(Qt::ApplicationModal);
    // Both tables are named here, so checkdata and saveButton cover what was typed in the entry
    // grid as well as the card's own fields.
    _acheckAlias = {kCards, kEntries};
    _main_alias = kCards;
    buildControls();
}

frm_edit_wbk::~frm_edit_wbk() {
    // The grid goes before the filters are put back, so no view is attached to the entries while
    // they change. Refresh tests this pointer for null before it touches the grid.
    delete grdEintr;
    grdEintr = nullptr;
    unbindAll();
    // The caller's tables show again what they showed before.
    if (Cursor* c = cards(); c && !c->hasChanges())
        (void)c->setFilter(cardsBefore_);
    // Each cursor is judged by itself: pending entries keep this form's filter on the entries,
    // while the cards may still get theirs back.
    if (Cursor* e = entries(); e && !e->hasChanges())
        (void)e->setFilter(entriesBefore_);
}

Cursor* frm_edit_wbk::cards() const {
    return cursor(kCards);
}

Cursor* frm_edit_wbk::entries() const {
    return cursor(kEntries);
}

frm_edit_wbk* frm_edit_wbk::open(engine::DataSession& session, const QString& key, const QString& caption,
                                 const QString& kind) {
    if (key.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Übergabeparameter fehlt."), kTitle, ui::Icon::Information);
        return nullptr;
    }
    // A table that is not open ends the call without a message, unlike a blank key, so the caller
    // has to test the result for nullptr in both cases.
    if (!session.isOpen(kCards) || !session.isOpen(kEntries))
        return nullptr;
    auto* form = new frm_edit_wbk(session, kind, key);
    // Both filters have to be remembered before m_read_data runs, because it replaces them; the
    // destructor would otherwise put back this form's own filters.
    form->cardsBefore_ = form->cards()->filter();
    form->entriesBefore_ = form->entries()->filter();
    form->m_read_data();
    // This has to follow m_read_data, which ends by setting the built caption and would overwrite
    // the given one.
    if (caption != u"*")
        form->setWindowTitle(caption);
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->geometry().width() <= 800)
        form->setWindowState(Qt::WindowMaximized);
    return form;
}

void frm_edit_wbk::buildControls() {
    Nav1 = new forms::nav(*this);
    // With these buttons off, the user changes cards through the list, whose handler writes the
    // boxes back before the cursor moves.
    for (const char* name : {"cmdTop", "cmdNext", "cmdBot", "cmdPrev", "cmdSort", "cmdFilter"})
        Nav1->button(QLatin1String(name))->setEnabled(false);
    Nav1->setClick(QStringLiteral("cmdAddNew"), [this] { return addCard(); });
    Nav1->setClick(QStringLiteral("cmdSave"), [this] { return saveButton(); });
    // Takes back the pending rows of both tables, where verwerfen reverts the entries alone.
    // Refresh must follow: the memo boxes still hold the discarded text, and the next writeMemos
    // would put it into the card again.
    Nav1->setClick(QStringLiteral("cmdUndo"), [this] {
        for (Cursor* c : {cards(), entries()})
            c->revert(engine::CommitScope::AllRows);
        Refresh();
        return true;
    });
    Nav1->setClick(QStringLiteral("cmdDelete"), [this] { return deleteCard(); });
    Nav1->setClick(QStringLiteral("cmdPrint"), [this] { return drucken(); });
    Nav1->setClick(QStringLiteral("cmdClose"), [this] { return closeButton(); });

    lstWbk = new QListWidget(this);
    lstWbk->setObjectName(QStringLiteral("lstWbk"));
    // The row is -1 when the list has no current item. The boxes are written back before showCard
    // because that call moves the cursor; afterwards their text would land in the newly chosen
    // card.
    connect(lstWbk, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_ || row < 0)
            return;
        writeBindings();
        writeMemos();
        showCard(lstWbk->item(row)->data(Qt::UserRole).toLongLong());
    });

    auto* fields = new QFormLayout;
    struct Line {
        const char* name;
        const char* field;
        const char* caption;
    };
    for (const Line& l :
         {Line{"txtWbknr", "wbknr", "WBK-Nummer"}, Line{"txtAusort", "ausort", "Ausstellungsort"},
          Line{"txtAusdat", "ausdat", "Ausgestellt am"}}) {
        forms::txt* box = QByteArray(l.field) == "ausdat" ? new forms::DateBox(this) : new forms::txt(this);
        box->setObjectName(QLatin1String(l.name));
        bind(kCards, QLatin1String(l.field), box);
        fields->addRow(QString::fromUtf8(l.caption), box);
    }
    // These multi-line boxes are not bound through bind(). They are kept in memos_, loaded by
    // Refresh and written by the handler below and by writeMemos. The tuple holds the address of
    // the member pointer, so the loop can create the box and store it in the class.
    for (auto [box, name, field, caption] :
         {std::tuple{&edtAusamt, "edtAusamt", "ausamt", "Ausstellendes Amt"},
          std::tuple{&edtVertreter, "edtVertreter", "vertreter", "Vertreten durch"},
          std::tuple{&edtAmtleintr, "edtAmtleintr", "amtleintr", "Amtl. Eintragungen"}}) {
        *box = new QPlainTextEdit(this);
        (*box)->setObjectName(QLatin1String(name));
        (*box)->setMaximumHeight(60);
        fields->addRow(QString::fromUtf8(caption), *box);
        memos_.push_back({QLatin1String(field), *box});
        // The field name and box are captured as copies because the loop variables are gone when
        // the signal comes. Each edit goes into the card's buffer at once; without a current card
        // there is no row to take it.
        connect(*box, &QPlainTextEdit::textChanged, this, [this, f = QString::fromLatin1(field), b = *box] {
            if (showing_)
                return;
            if (Cursor* c = cards(); c && !c->eof() && !c->bof())
                (void)c->set(f, Value(b->toPlainText()));
        });
    }

    model_ = new ui::CursorModel(*entries(), this);
    model_->setColumns({"lfdnr", "waffenart", "munition", "erwerbbis", "hersteller", "herstnr", "erwerbmun",
                        "erwerbam", "erwerbvon", "abgabeam", "abgabean"},
                       {"Lfd. Nr.", "Art", "Munition/Kaliber", "Erwerb bis", "Hersteller / Warenbez.",
                        "Hersteller-Nr", "Ber. Mun.-Erw.", "Erw. am", "Erworben von", "Überl. am",
                        "Überlassen an"});
    grdEintr = new QTableView(this);
    grdEintr->setObjectName(QStringLiteral("grdEintr"));
    grdEintr->setModel(model_);
    grdEintr->verticalHeader()->hide();
    connect(grdEintr->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // The comparison keeps a selection that merely follows the cursor from setting the
                // same row again.
                if (now.isValid() && now.row() != model_->currentRow())
                    model_->setCurrentRow(now.row());
            });

    auto* entryButtons = new QHBoxLayout;
    struct Button {
        const char* name;
        const char* caption;
        bool (frm_edit_wbk::*action)();
    };
    for (const Button& b : {Button{"cmdNeuerEintrag", "Neuer Eintrag", &frm_edit_wbk::neuerEintrag},
                            Button{"cmdEintragLoeschen", "Eintrag löschen", &frm_edit_wbk::eintragLoeschen},
                            Button{"cmdVerwerfen", "Verwerfen", &frm_edit_wbk::verwerfen},
                            Button{"cmdSpeichern", "Speichern", &frm_edit_wbk::speichern}}) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        connect(button, &QPushButton::clicked, this, [this, a = b.action] { (this->*a)(); });
        entryButtons->addWidget(button);
    }
    entryButtons->addStretch();

    auto* top = new QHBoxLayout;
    auto* list = new QVBoxLayout;
    list->addWidget(new forms::lbl(QStringLiteral("Waffenbesitzkarten"), this));
    list->addWidget(lstWbk);
    top->addLayout(list, 1);
    top->addLayout(fields, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Nav1);
    layout->addLayout(top);
    layout->addWidget(grdEintr, 1);
    layout->addLayout(entryButtons);
    resize(900, 560);
}

// Works on the filtered cursor and always ends on the first row, so a caller that wants to keep
// the chosen card has to select it again afterwards, as drucken does.
void frm_edit_wbk::m_read_data() {
    Cursor* c = cards();
    if (engine::Status s = c->setFilter(Filter::equals(QStringLiteral("mkqnr_venr"), Value(_main_key))); !s)
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_wbk.m_read_data"));
    // Clearing and filling the list can change its current row. Without the flag the handler would
    // write the boxes into the cursor and call showCard while the list is half built.
    showing_ = true;
    lstWbk->clear();
    for (int pos = 0; pos < c->size(); ++pos) {
        if (c->isDeletedAt(pos))
            continue;
        auto* item = new QListWidgetItem(trimmed(c->valueAt(pos, c->fieldIndex(QStringLiteral("wbknr")))));
        // The item carries the record number because list rows and cursor positions differ once a
        // deleted row is skipped. With positions 0, 1 and 2 and position 1 deleted, list row 1
        // stands for position 2.
        item->setData(Qt::UserRole, QVariant::fromValue(c->recNoAt(pos)));
        lstWbk->addItem(item);
    }
    showing_ = false;
    (void)c->goTop();
    // An owner without cards passes 0, which makes showCard leave the cursor alone and empty the
    // entry grid.
    showCard(c->eof() ? 0 : c->recNo());
    setCaption();
}

// The caller's current row is the owner's (the caller passed its key); otherwise the owner's row is
// read from the store.
bool frm_edit_wbk::ownersRow(const Cursor* c, const QString& keyField) const {
    // Both sides are trimmed, so padding around a stored key does not make the owner's row look
    // like a different one.
    return c && !c->eof() && !c->bof() && trimmed(c->value(keyField)) == _main_key.trimmed();
}

// Kind "V" takes the names from ve, any other kind from mitgl. If the open cursor is on another
// row or missing, and the query fails or finds nothing, the names stay NULL and the caption is
// built without them.
void frm_edit_wbk::setCaption() {
    QString names;
    if (_var == u"V") {
        Value k1, k2;
        if (Cursor* ve = cursor(QStringLiteral("ve")); ownersRow(ve, QStringLiteral("venr"))) {
            k1 = ve->value(QStringLiteral("kurzbez1"));
            k2 = ve->value(QStringLiteral("kurzbez2"));
        } else if (auto r = session().database().query(
                       QStringLiteral("SELECT kurzbez1, kurzbez2 FROM area.ve WHERE venr = ?"),
                       {Value(_main_key)});
                   r.ok() && !r->empty()) {
            k1 = r->front()[0];
            k2 = r->front()[1];
        }
        // With "ABC" and a NULL second name this gives "ABC", a space and " - "; a member's
        // missing name below is simply left blank.
        names = orDash(k1) + u' ' + orDash(k2);
    } else {
        Value vname, fname;
        if (Cursor* m = cursor(QStringLiteral("mitgl")); ownersRow(m, QStringLiteral("mkqnr"))) {
            vname = m->value(QStringLiteral("vname"));
            fname = m->value(QStringLiteral("fname"));
        } else if (auto r = session().database().query(
                       QStringLiteral("SELECT vname, fname FROM area.mitgl WHERE mkqnr = ?"),
                       {Value(_main_key)});
                   r.ok() && !r->empty()) {
            vname = r->front()[0];
            fname = r->front()[1];
        }
        names = trimmed(vname) + u' ' + trimmed(fname);
    }
    setWindowTitle(QStringLiteral("Waffenbesitzkarte -> ") + names);
}

// If the move fails, the message appears and the method goes on with the row the cursor is on. The
// entry filter is taken from that row and not from the id, so fields and grid still belong to the
// same card.
void frm_edit_wbk::showCard(int64_t id) {
    Cursor* c = cards();
    if (id != 0 && c->recNo() != id)
        if (engine::Status s = c->goTo(id); !s)
            ui::showErrorBox(s.error(), QStringLiteral("frm_edit_wbk.lstWbk.Click"));
    const bool none = c->eof() || c->bof();
    // No card: no entries either (no card has the id 0).
    if (engine::Status s = entries()->setFilter(
            Filter::equals(QStringLiteral("wbk_id"), Value(none ? int64_t(0) : c->recNo())));
        !s)
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_wbk.lstWbk.Click"));
    (void)entries()->goTop();
    Refresh();
}

void frm_edit_wbk::Refresh() {
    forms::EditBase::Refresh();
    Cursor* c = cards();
    const bool none = !c || c->eof() || c->bof();
    // setPlainText and setCurrentRow raise the signals connected in buildControls. Unguarded, they
    // would write to the cursor, and the list's handler would call showCard, which comes back to
    // Refresh.
    showing_ = true;
    for (const Memo& m : memos_) {
        m.box->setPlainText(none ? QString() : c->value(m.field).toText());
        m.box->setEnabled(!none);
    }
    // The list row is looked up by record number. A current card that has no item in the list
    // leaves the selection as it was.
    if (!none)
        for (int i = 0; i < lstWbk->count(); ++i)
            if (lstWbk->item(i)->data(Qt::UserRole).toLongLong() == c->recNo())
                lstWbk->setCurrentRow(i);
    showing_ = false;
    if (grdEintr)
        grdEintr->viewport()->update();
}

void frm_edit_wbk::writeMemos() {
    Cursor* c = cards();
    if (!c || c->eof() || c->bof())
        return;
    // Only a text that differs is set, so merely looking at a card or saving it untouched does not
    // mark its row as changed.
    for (const Memo& m : memos_)
        if (c->value(m.field).toText() != m.box->toPlainText())
            (void)c->set(m.field, Value(m.box->toPlainText()));
}

// The check is given the session and the table names, not the controls, so text still in the boxes
// has to be moved into the cursor first.
bool frm_edit_wbk::checkdata() {
    writeBindings();
    writeMemos();
    return forms::checkAllOnce(session(), _acheckAlias).proceed;
}

// Does the work of checkdata and then refreshes the form. The message is for an outcome that
// neither proceeds nor is marked failed; a failed one gets no message here.
bool frm_edit_wbk::saveButton() {
    writeBindings();
    writeMemos();
    const forms::CheckOutcome outcome = forms::checkAllOnce(session(), _acheckAlias);
    if (!outcome.proceed && !outcome.failed)
        ui::messageBox(QStringLiteral("Speichern fehlgeschlagen."), QStringLiteral("Fehler beim Speichern"),
                       ui::Icon::Information);
    Refresh();
    return outcome.proceed;
}

// Pending work is dealt with first, and when that check does not let the user proceed no row is
// appended.
bool frm_edit_wbk::addCard() {
    if (!checkdata())
        return false;
    Cursor* c = cards();
    engine::Status s = c->appendBlank();
    // The owner's key goes in before the card is shown, since m_read_data finds cards by
    // mkqnr_venr and a row without it would not come up for this owner.
    if (s)
        s = c->set(QStringLiteral("mkqnr_venr"), Value(_main_key));
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_wbk.cmdAddNew.Click"));
        return false;
    }
    showCard(c->recNo());
    if (auto* box = findChild<QLineEdit*>(QStringLiteral("txtWbknr")))
        box->setFocus();
    return true;
}

bool frm_edit_wbk::deleteCard() {
    Cursor* c = cards();
    if (c->eof() || c->bof())
        return false;
    if (ui::messageBox(forms::text::kDeleteQuestion, forms::text::kDeleteCaption, ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    // The number is taken while the card is still current; the delete call needs it to name the
    // entries that go with the card.
    const Value id(c->recNo());
    if (engine::Status s =
            forms::deleteCurrentRow(session(), *c, {}, {{kEntries, QStringLiteral("wbk_id"), id}});
        !s) {
        ui::messageBox(forms::text::kNotDeleted, forms::text::kDeleteCaption, ui::Icon::Information);
        Refresh();
        return false;
    }
    // What was still typed into the card's entries went with it.
    entries()->revert(engine::CommitScope::AllRows);
    m_read_data();
    return true;
}

// Without a current card the form is released directly. Otherwise QueryUnload decides, and its
// answer is passed on to the bar.
bool frm_edit_wbk::closeButton() {
    Cursor* c = cards();
    if (c->eof() || c->bof()) {
        release();
        return true;
    }
    return QueryUnload();
}

// The card's number is read only after the save has gone through, so the entry is tied to the row
// as it stands then. A refused save leaves the grid without a new line.
bool frm_edit_wbk::neuerEintrag() {
    if (!saveButton())
        return false;
    Cursor* c = cards();
    if (c->eof() || c->bof())
        return false;
    Cursor* e = entries();
    engine::Status s = e->appendBlank();
    if (s)
        s = e->set(QStringLiteral("wbk_id"), Value(c->recNo()));
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_edit_wbk.cmdNeuerEintrag.Click"));
        return false;
    }
    Refresh();
    // appendBlank made the new entry the current row, so the model's current row is the line to
    // put the focus on.
    const QModelIndex cell = model_->index(model_->currentRow(), 0);
    grdEintr->setCurrentIndex(cell);
    grdEintr->setFocus();
    return true;
}

// Deletes without asking. The commit covers all rows, so other edits pending in the grid are
// stored along with the deletion; if it fails, only the current row is reverted and those edits
// stay pending.
bool frm_edit_wbk::eintragLoeschen() {
    Cursor* e = entries();
    if (e->eof() || e->bof())
        return false;
    engine::Status s = e->deleteRow();
    if (s)
        s = e->commit(engine::CommitScope::AllRows, true);
    if (!s) {
        ui::messageBox(QStringLiteral("Änderung konnte nicht gespeichert werden."),
                       forms::text::kDeleteCaption, ui::Icon::Information);
        e->revert(engine::CommitScope::CurrentRow);
    }
    m_read_data();
    return s.ok();
}

bool frm_edit_wbk::verwerfen() {
    entries()->revert(engine::CommitScope::AllRows);
    Refresh();
    return true;
}

// Stores the entries alone. Changes to the card's own fields stay pending until the bar's save or
// another check takes them.
bool frm_edit_wbk::speichern() {
    if (engine::Status s = entries()->commit(engine::CommitScope::AllRows, true); !s) {
        // What the user typed stays in the grid to be corrected or discarded.
        ui::messageBox(QStringLiteral("Fehler beim Speichern."), forms::text::kSaveCaption,
                       ui::Icon::Information);
        Refresh();
        return false;
    }
    Refresh();
    return true;
}

} // namespace members
