// The journal's actions that write, read back, delete, filter and print bookings.
#include "app/app.h"
#include "app/mainwindow.h"
#include "dues/fibu_account_pick.h"
#include "dues/fibu_common.h"
#include "dues/fibu_journal_model.h"
#include "dues/frm_buchen.h"
#include "engine/Database.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QDate>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>

namespace dues {

using engine::Money;
using engine::Value;

namespace {
const QString kCaption = QStringLiteral("Buchen");
} // namespace

// Collects the raw field contents first and then settles the VAT part, either from the booking
// read back or from the rate table. Both cmdBuchen and m_read_buchung use it, so the booking
// remembered for an edit and the one saved later are built the same way and can be compared.
Booking FrmBuchen::fromFields() const {
    Booking b;
    b.kind = kind();
    // Text that is no date becomes the empty date, and a number that cannot be parsed becomes 0;
    // checksPass turns both into refusals, the number only for kinds other than T.
    b.belegdat = engine::Date::parseGerman(txt_belegdat_->text()).value_or(engine::Date::empty());
    b.belegnr = txt_belegnr_->text().trimmed().toLongLong();
    b.buchtext = txt_buchtext_->text();
    b.konto = konto_->chosen();
    b.gkonto = gkonto_->chosen();
    b.stsatz = money(txt_stsatz_);
    b.betrag = money(txt_betrag_);
    b.stbetrag = money(txt_stbetrag_);
    b.steuerart = lst_steuerart_->currentText();
    // An edit that changes no amount, kind or account keeps the booking's VAT as stored.
    if (readBack_ && readBack_->kind == b.kind && readBack_->steuerart == b.steuerart &&
        readBack_->konto == b.konto && readBack_->gkonto == b.gkonto && readBack_->betrag == b.betrag) {
        // Voucher date, number and text are not part of the comparison, so an edit that moves only
        // the date keeps the rate and st_id stored with the booking.
        b.stsatz = readBack_->stsatz;
        b.stbetrag = readBack_->stbetrag;
        b.st_id = readBack_->st_id;
        return b;
    }
    // Otherwise the rate is the one of the tax kind shown, from the row that applies on the
    // voucher date, and the tax follows rate and amount.
    const auto row = rateRowFor(readRateRows(session().database()), b.belegdat);
    // Without a rate row for the voucher date the rate is zero and st_id is not set here.
    const Money rate = row ? rateOf(*row, b.steuerart) : Money();
    if (row && rateKindOf(b.steuerart) != RateKind::None)
        b.st_id = row->id;
    // The tax in the field survives only if the rate matches and the tax fits the amount. With 7
    // in the rate field and 19 in the table, the rate becomes 19 and the tax is worked out anew
    // from the amount.
    if (b.stsatz != rate || !taxFits(b.betrag, rate, b.stbetrag)) {
        b.stsatz = rate;
        b.stbetrag = taxFromGross(b.betrag, rate);
    }
    return b;
}

// Reports only the first rule that fails. Kinds E and A need a number and both accounts, T needs
// both accounts but no number, and V needs a number and an account but no counter account. An
// unknown kind is refused last, after the other fields have been checked.
bool FrmBuchen::checksPass(const Booking& b) {
    const bool income = b.kind == QLatin1String("E") || b.kind == QLatin1String("A");
    const bool transfer = b.kind == QLatin1String("T");
    QString refusal;
    // hasValue() comes first, so the year is taken only from a date that exists.
    if (!b.belegdat.hasValue() || b.belegdat.qdate().year() != buchjahr_)
        refusal = QStringLiteral("Belegdatum fehlt oder nicht im aktuellen Buchungsjahr.");
    else if (b.belegnr == 0 && !transfer)
        refusal = QStringLiteral("Belegnummer fehlt.");
    else if (b.konto == 0)
        refusal = QStringLiteral("Konto nicht angegeben.");
    else if ((income || transfer) && b.gkonto == 0)
        refusal = QStringLiteral("Gegenkonto nicht angegeben.");
    else if (!income && !transfer && b.kind != QLatin1String("V"))
        refusal = QStringLiteral("Buchungsart nicht angegeben.");
    if (refusal.isEmpty())
        return true;
    ui::messageBox(refusal, kCaption, ui::Icon::Information);
    return false;
}

// Shared end of a new booking and an edit: the cursor is read again and the entry fields are reset
// before the message opens, so the user already sees the new state behind it.
void FrmBuchen::afterWrite() {
    (void)buchung()->refresh();
    (void)buchung()->goTop();
    m_init_control();
    ui::messageBox(QStringLiteral("Buchung ausgeführt"), kCaption, ui::Icon::Information);
}

// editId_ decides the way: 0 books a new entry, anything else rewrites the booking that
// m_read_buchung loaded. After a refusal or an error the fields are left as typed, so the user can
// correct them and try again.
bool FrmBuchen::cmdBuchen() {
    const Booking b = fromFields();
    if (!checksPass(b))
        return false;
    const engine::Date today = engine::Date::fromQDate(QDate::currentDate());
    if (editId_ == 0) {
        if (auto id = journal_->book(b, today); !id) {
            ui::showErrorBox(id.error(), QStringLiteral("frm_buchen.cmdBuchen"));
            return false;
        }
        afterWrite();
        return true;
    }
    // The id kept since the read back is used, not the cursor's present row, so moving through the
    // grid meanwhile does not redirect the edit.
    auto done = journal_->rebook(editId_, b, today);
    if (!done) {
        ui::showErrorBox(done.error(), QStringLiteral("frm_buchen.cmdBuchen"));
        return false;
    }
    // A missing counter entry counts as a completed edit: the user gets a notice, then the normal
    // ending follows.
    if (*done == Rebooked::CounterMissing)
        ui::messageBox(QStringLiteral("Gegenbuchung nicht gefunden.\n\nBuchung wird gelöschet."),
                       QStringLiteral("Hinweis"), ui::Icon::Information);
    // The grid keeps its filter, the user's condition included.
    afterWrite();
    return true;
}

// Loads the cursor's current row into the fields and starts the edit. The order matters: the kind
// is chosen first, the account lookup may overwrite the rate, and readBack_ can be taken only when
// the fields are complete.
void FrmBuchen::m_read_buchung() {
    engine::Cursor* c = buchung();
    auto field = [c](const char* name) { return c->value(QString::fromLatin1(name)); };
    const int64_t id = field("id").toInt();
    m_choose_buchart(field("buchart").toText().trimmed());
    txt_belegdat_->setText(field("belegdat").toDate().toGerman());
    txt_belegnr_->setText(QString::number(field("belegnr").toInt()));
    txt_buchtext_->setText(field("buchtext").toText().trimmed());
    // Stored amounts may be negative while the fields show them without sign: -50.00 appears as
    // 50.00.
    auto unsigned_ = [](Money m) { return m < Money() ? -m : m; };
    setMoney(txt_stsatz_, field("stsatz").toMoney());
    setMoney(txt_stbetrag_, unsigned_(field("stbetrag").toMoney()));
    setMoney(txt_betrag_, unsigned_(field("betrag").toMoney()));
    konto_->choose(field("konto").toInt());
    const int64_t counter = field("gkonto").toInt();
    gkonto_->choose(counter);
    // Asked after choose(), so a counter account the control did not take over starts no lookup.
    if (gkonto_->chosen() != 0)
        m_get_kto_daten(counter);
    const int at = lst_steuerart_->findText(field("steuerart").toText().trimmed());
    if (at >= 0)
        lst_steuerart_->setCurrentIndex(at);
    // The account lookup set the counter account's rate: the booking shows its own.
    setMoney(txt_stsatz_, field("stsatz").toMoney());
    // Set a second time for the same reason as the rate: the steps in between may have changed it.
    setMoney(txt_stbetrag_, unsigned_(field("stbetrag").toMoney()));
    editId_ = id;
    readBack_.reset();
    // Kind, accounts and amount come through the fields, which lets an untouched edit compare
    // equal in fromFields. The tax kind, rate, tax and st_id are then replaced by the stored
    // values, because fromFields may just have recalculated them.
    Booking read = fromFields();
    read.steuerart = field("steuerart").toText().trimmed();
    read.stsatz = field("stsatz").toMoney();
    read.stbetrag = unsigned_(field("stbetrag").toMoney());
    // A cursor without the st_id column gives 0.
    read.st_id = c->fieldIndex(QStringLiteral("st_id")) >= 0 ? field("st_id").toInt() : 0;
    readBack_ = read;
}

bool FrmBuchen::cmdBearbeiten() {
    engine::Cursor* c = buchung();
    if (!c || c->eof() || c->bof())
        return false;
    m_read_buchung();
    return true;
}

bool FrmBuchen::cmdDelete() {
    engine::Cursor* c = buchung();
    if (!c || c->eof() || c->bof())
        return false;
    if (ui::messageBox(QStringLiteral("Aktuelle Buchung löschen?"), QStringLiteral("Löschen"),
                       ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
        return false;
    // Fetched before the removal, because the refresh below may leave the cursor on another row.
    const int64_t id = c->value(QStringLiteral("id")).toInt();
    if (engine::Status s = journal_->remove(id); !s) {
        ui::showErrorBox(s.error(), QStringLiteral("frm_buchen.cmdDelete"));
        return false;
    }
    // Ends the edit if its booking was the one deleted; otherwise the next cmdBuchen would try to
    // rebook an id that is gone.
    if (editId_ == id)
        editId_ = 0;
    (void)c->refresh();
    m_set_standardfilter();
    ui::messageBox(QStringLiteral("Buchung gelöscht."), QStringLiteral("Löschen"), ui::Icon::Information);
    return true;
}

// Tries the condition on top of the standard filter and keeps it only if at least one row remains.
// If setting it fails or nothing matches, the standard filter is put back, so the grid is not left
// empty by the condition.
void FrmBuchen::SetFilter(const engine::Filter& filter) {
    engine::Cursor* c = buchung();
    m_set_standardfilter();
    // Must be saved before setFilter replaces it, since it is also the filter to return to.
    const engine::Filter base = c->filter();
    engine::Status s = c->setFilter(base && filter);
    if (s)
        s = c->goTop();
    if (s && !c->eof()) {
        userFilter_ = filter;
        return;
    }
    (void)c->setFilter(base);
    (void)c->goTop();
    // Separates a failed filter, which shows the error, from a valid one without matches, which
    // shows the condition in readable form.
    if (!s)
        ui::showErrorBox(s.error(), QStringLiteral("frm_buchen.SetFilter"));
    else
        ui::messageBox(QStringLiteral("Kein entsprechender Datensatz gefunden.\n\n") + filter.display(),
                       QStringLiteral("Filter anwenden"), ui::Icon::Information);
}

// The dialog receives this form as a QObject and hands its condition back through the invokable
// SetFilter.
void FrmBuchen::cmdFilter() {
    (void)session().select(QStringLiteral("buchung"));
    (void)ui::FormRegistry::instance().doformreturnvalue(QStringLiteral("_filterdialog"),
                                                         {QVariant::fromValue<QObject*>(this)});
}

// Prints the rows the grid's filter admits, using a second cursor, curBJ. Once that cursor has
// been requested, each way out selects buchung again, so the other actions find their work area.
bool FrmBuchen::cmdPrint() {
    engine::Cursor* c = buchung();
    // The condition goes into the inner select on buchung alone, where its column names cannot
    // clash with those of konten. Its parameters are passed along below, as its SQL text carries
    // only the placeholders.
    const engine::Filter& shown = c->filter();
    // Chooses which of number and date sorts first; the id breaks ties, so entries with equal
    // number and date keep a fixed order.
    const bool byNumber = optBelegnr_->isChecked();
    engine::Query q;
    // The first account of each number names the entries posted on it.
    q.sql = QStringLiteral("SELECT b.id, b.konto, k.kontobez, b.gkonto, b.buchjahr, b.belegdat, b.buchtyp, "
                           "b.belegnr, b.buchtext, b.betrag, b.stbetrag, b.buchart "
                           "FROM (SELECT * FROM area.buchung%1) b "
                           "JOIN (SELECT kontonr, kontobez FROM area.konten k1 WHERE k1.rowid = "
                           "(SELECT min(k2.rowid) FROM area.konten k2 WHERE k2.kontonr = k1.kontonr)) k "
                           "ON b.konto = k.kontonr ORDER BY %2, b.id")
                .arg(shown.isEmpty() ? QString() : QStringLiteral(" WHERE ") + shown.sql(),
                     byNumber ? QStringLiteral("b.belegnr, b.belegdat")
                              : QStringLiteral("b.belegdat, b.belegnr"));
    q.params = shown.params();
    // These columns take their field descriptions from the buchung cursor, while kontobez comes
    // from konten and needs its own.
    for (const QString& name :
         {QStringLiteral("id"), QStringLiteral("konto"), QStringLiteral("gkonto"), QStringLiteral("buchjahr"),
          QStringLiteral("belegdat"), QStringLiteral("buchtyp"), QStringLiteral("belegnr"),
          QStringLiteral("buchtext"), QStringLiteral("betrag"), QStringLiteral("stbetrag"),
          QStringLiteral("buchart")})
        q.fields.push_back(c->layout().fields[c->fieldIndex(name)]);
    q.fields.push_back(engine::C(QStringLiteral("kontobez"), 50));
    // The cursor stays open after printing, so one from an earlier run is closed before the alias
    // is used again.
    session().close(QStringLiteral("curBJ"));
    auto bj = session().openQuery(q, QStringLiteral("curBJ"));
    if (!bj) {
        ui::showErrorBox(bj.error(), QStringLiteral("frm_buchen.cmdPrint"));
        (void)session().select(QStringLiteral("buchung"));
        return false;
    }
    (void)(*bj)->goTop();
    if ((*bj)->rowCount() == 0) {
        ui::messageBox(QStringLiteral("Keine Daten verfügbar."), kCaption, ui::Icon::Information);
        (void)session().select(QStringLiteral("buchung"));
        return false;
    }
    // Has to be filled before printWith starts, because the journal reads it during printing.
    _ve = clubLongName(session().database());
    if (app::hasOApp())
        app::oApp()._felder = (*bj)->layout().fields;
    const bool printed = forms::printWith(oPRN, QStringLiteral("buch_jour"), {});
    (void)session().select(QStringLiteral("buchung"));
    return printed;
}

void FrmBuchen::cmdClose() {
    restoreModeToolbar();
    release();
}

} // namespace dues
