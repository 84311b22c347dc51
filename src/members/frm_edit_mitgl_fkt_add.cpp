/*
 * Assigns an office to a member: a level leads to its offices and units, the status shows who
 * holds the office, and "Übernehmen" writes the change. Choosing a level refills both lower lists,
 * and choosing an office or a unit sets the status text. That text also steers the writing,
 * because "frei" means that no holder's row is looked up or ended. `add` writes through a session
 * of its own, and the dialog stays open afterwards until it is dismissed.
 */
#include "members/frm_edit_mitgl_fkt_add.h"

#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "forms/clock.h"
#include "forms/controls.h"
#include "forms/field_guard.h"
#include "forms/input_boxes.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace members {

using engine::Value;

namespace {

const QString kCaption = QStringLiteral("Funktion zuordnen");
// Used both as shown text and as a mark: uebernehmen compares the status with it, so both places
// must share this constant.
const QString kFrei = QStringLiteral("frei");
const QString kMehrfach = QStringLiteral("mehrfach möglich");

QString t(const Value& v) {
    return v.isNull() ? QString() : v.toText().trimmed();
}

// The units a level offers, by the level's first letter.
QString unitSql(QChar letter) {
    const QString lvve = QStringLiteral("SELECT venr, kurzbez1, kurzbez2 FROM area.lvve");
    // The letters B, K and L pick rows of one table by its `sk` and `sb` columns, V reads the club
    // table, and any other letter, or none, offers the whole of `lvve`. The caller passes the
    // letter in upper case.
    switch (letter.unicode()) {
    case 'V':
        return QStringLiteral("SELECT venr, kurzbez1, kurzbez2 FROM area.ve ORDER BY venr");
    case 'B':
        return lvve + QStringLiteral(" WHERE sk = 0 AND sb > 0 AND venr LIKE '0%' ORDER BY venr");
    case 'K':
        return lvve + QStringLiteral(" WHERE sk > 0 AND sb > 0 AND venr LIKE '0%' ORDER BY venr");
    case 'L':
        return lvve + QStringLiteral(" WHERE sk = 0 AND sb = 0 ORDER BY venr");
    default:
        return lvve + QStringLiteral(" ORDER BY venr");
    }
}

// A list entry: the row's values, trimmed, one blank between them.
QString entry(const engine::Row& row) {
    // Null and blank values are dropped, so no double blanks arise: "0101 ", "SV" and null give
    // "0101 SV". Integers are written as plain digits.
    QStringList out;
    for (const Value& v : row)
        if (const QString piece = v.kind() == Value::Kind::Integer ? QString::number(v.toInt()) : t(v);
            !piece.isEmpty())
            out << piece;
    return out.join(u' ');
}

} // namespace

frm_edit_mitgl_fkt_add::frm_edit_mitgl_fkt_add(engine::Database& db, const QString& mkqnr, QWidget* parent)
    : QDialog(parent), _mid(mkqnr), db_(db) {
    setObjectName(QStringLiteral("frm_edit_mitgl_fkt_add"));
    setWindowTitle(QStringLiteral("Funktion zuordnen..."));
    setModal(true);
    setProperty("returnValue", true);

    cboOrg = new forms::cbo(this);
    cboOrg->setObjectName(QStringLiteral("cboOrg"));
    cboFkt = new forms::cbo(this);
    cboFkt->setObjectName(QStringLiteral("cboFkt"));
    cboVe = new forms::cbo(this);
    cboVe->setObjectName(QStringLiteral("cboVe"));
    txtStatus = new forms::txt_reo(this);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtDatum = new forms::DateBox(this);
    txtDatum->setObjectName(QStringLiteral("txtDatum"));
    // Today is the latest date that dateOk accepts, so the preset passes unchanged.
    txtDatum->setDate(forms::today());
    // The focus stays in the box while its date lies in the future.
    (new forms::FieldGuard(this))->guard(txtDatum, [this] { return dateOk(); });
    cmdOK = new QPushButton(QStringLiteral("Übernehmen"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* choice = new QGroupBox(QStringLiteral("Bereich und Funktion wählen..."), this);
    auto* choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(cboOrg);
    choiceLayout->addWidget(cboFkt);
    auto* unit = new QGroupBox(QStringLiteral("Verein / Kreis ... wählen..."), this);
    (new QVBoxLayout(unit))->addWidget(cboVe);
    auto* grid = new QGridLayout;
    grid->addWidget(new forms::lbl(QStringLiteral("Status"), this), 0, 0);
    grid->addWidget(txtStatus, 0, 1);
    grid->addWidget(new forms::lbl(QStringLiteral("Übernahme am"), this), 1, 0);
    grid->addWidget(txtDatum, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(unit);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The levels that have at least one office, by name.
    if (auto r = db_.query(QStringLiteral("SELECT o.orgebene, o.bez FROM area.org o WHERE EXISTS (SELECT 1 "
                                          "FROM area.fkt f WHERE trim(f.orgebene) = trim(o.orgebene))"
                                          " ORDER BY o.bez COLLATE UNIQWT"));
        r.ok())
        for (const engine::Row& row : *r)
            cboOrg->addItem(entry(row), t(row[0]));
    // Adding the first entry selects it by itself, so the selection is taken back here. The
    // signals are connected only afterwards, so levelChosen waits for a real choice.
    cboOrg->setCurrentIndex(-1);

    connect(cboOrg, &QComboBox::currentIndexChanged, this, [this] { levelChosen(); });
    connect(cboFkt, &QComboBox::currentIndexChanged, this, [this] { officeChosen(); });
    connect(cboVe, &QComboBox::currentIndexChanged, this, [this] { unitChosen(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { uebernehmen(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frm_edit_mitgl_fkt_add::levelChosen() {
    const QString level = cboOrg->currentData().toString().trimmed();
    // Clearing, filling and deselecting change the current index several times. The blockers hold
    // back officeChosen and unitChosen until the function ends, which would otherwise query and
    // set the status for entries nobody chose.
    const QSignalBlocker blockOffices(cboFkt);
    const QSignalBlocker blockUnits(cboVe);
    cboFkt->clear();
    cboVe->clear();
    // The office number is stored with the entry, and the later steps read it from there instead
    // of from the shown text.
    if (auto r = db_.query(QStringLiteral("SELECT fkt, bez, orgebene FROM area.fkt WHERE trim(orgebene) = ?"
                                          " ORDER BY fkt"),
                           {Value(level)});
        r.ok())
        for (const engine::Row& row : *r)
            cboFkt->addItem(entry(row), QVariant(int(row[0].toInt())));
    // Without a level the null character selects the default branch of unitSql, so the list then
    // offers all units of `lvve`.
    if (auto r = db_.query(unitSql(level.isEmpty() ? QChar() : level.at(0).toUpper())); r.ok())
        for (const engine::Row& row : *r)
            cboVe->addItem(entry(row), t(row[0]));
    // No entry counts as chosen after a new level; uebernehmen refuses to write until both lists
    // have a selection.
    cboFkt->setCurrentIndex(-1);
    cboVe->setCurrentIndex(-1);
}

// Tells whether the office exists and whether several members may hold it. A failed query counts
// as not found and shows the same message, so callers just return on `found` false.
frm_edit_mitgl_fkt_add::Office frm_edit_mitgl_fkt_add::office(int fkt) const {
    auto r = db_.query(QStringLiteral("SELECT mfzuord FROM area.fkt WHERE fkt = ?"), {Value(fkt)});
    if (!r.ok() || r->empty()) {
        ui::messageBox(QStringLiteral("Funktion nicht in Tabelle."), QStringLiteral("Funktion"),
                       ui::Icon::Information);
        return {};
    }
    return {true, r->front()[0].toBool()};
}

// Finds the row of the current holder: one whose end date is null or empty. A null `venr` searches
// all units, otherwise only the given one. The result is the rowid and member number, or 0 and an
// empty text when nobody holds the office or the query fails.
std::pair<int64_t, QString> frm_edit_mitgl_fkt_add::openRow(int fkt, const QString* venr) const {
    QString sql = QStringLiteral("SELECT rowid, mkqnr FROM area.mitglfkt WHERE fkt = ?"
                                 " AND (bisdat IS NULL OR bisdat = '')");
    std::vector<Value> params{Value(fkt)};
    if (venr) {
        sql += QStringLiteral(" AND trim(venr) = ?");
        params.push_back(Value(venr->trimmed()));
    }
    // With several open rows the one with the lowest rowid counts as the holder's.
    auto r = db_.query(sql + QStringLiteral(" ORDER BY rowid LIMIT 1"), params);
    if (!r.ok() || r->empty())
        return {0, QString()};
    return {r->front()[0].toInt(), t(r->front()[1])};
}

// Gives first and last name with a blank between them, or nullopt when no member has this number.
std::optional<QString> frm_edit_mitgl_fkt_add::holderName(const QString& mkqnr) const {
    auto r = db_.query(QStringLiteral("SELECT vname, fname FROM area.mitgl WHERE mkqnr = ?"), {Value(mkqnr)});
    if (!r.ok() || r->empty())
        return std::nullopt;
    return t(r->front()[0]) + u' ' + t(r->front()[1]);
}

void frm_edit_mitgl_fkt_add::officeChosen() {
    if (cboFkt->currentIndex() < 0)
        return;
    // A club office is held per club, so its holder can't be named until unitChosen knows the
    // club.
    if (cboOrg->currentData().toString().trimmed() == u"VE") {
        txtStatus->setText(QStringLiteral("Verein wählen..."));
        return;
    }
    const int fkt = cboFkt->currentData().toInt();
    const Office o = office(fkt);
    if (!o.found)
        return;
    // An office that several members may hold needs no search for a holder at this point.
    if (o.multiple) {
        txtStatus->setText(kMehrfach);
        return;
    }
    // No unit is passed, so an open row in any unit counts: the office is "frei" here only if
    // nobody holds it anywhere.
    const auto [row, holder] = openRow(fkt, nullptr);
    if (row == 0)
        txtStatus->setText(kFrei);
    else if (const auto name = holderName(holder))
        txtStatus->setText(*name);
}

void frm_edit_mitgl_fkt_add::unitChosen() {
    // Both lists need a selection, since the holder is looked up by office and unit together.
    if (cboVe->currentIndex() < 0 || cboFkt->currentIndex() < 0)
        return;
    const int fkt = cboFkt->currentData().toInt();
    const Office o = office(fkt);
    if (!o.found)
        return;
    // Only a row that is still open makes someone the unit's holder.
    const QString venr = cboVe->currentData().toString();
    // The search is limited to the chosen unit and replaces the status that officeChosen set. With
    // no open row the text depends on the office: "mehrfach möglich" if several may hold it,
    // otherwise "frei".
    const auto [row, holder] = openRow(fkt, &venr);
    if (row == 0)
        txtStatus->setText(o.multiple ? kMehrfach : kFrei);
    else if (const auto name = holderName(holder))
        txtStatus->setText(*name);
}

std::optional<engine::Date> frm_edit_mitgl_fkt_add::takeOverDate() const {
    return txtDatum->date();
}

bool frm_edit_mitgl_fkt_add::dateOk() {
    const auto date = takeOverDate();
    // A missing or empty date passes, so the focus can leave an empty box; uebernehmen rejects it
    // later as incomplete. Only a date after today is refused, today itself is accepted.
    if (date && !date->isEmpty() && date->qdate() > forms::todayQDate()) {
        ui::messageBox(QStringLiteral("Datum in der Zukunft nicht möglich."), QStringLiteral("Hinweis"),
                       ui::Icon::Information);
        return false;
    }
    return true;
}

void frm_edit_mitgl_fkt_add::uebernehmen() {
    const auto date = takeOverDate();
    // This check must come before `add`, which takes the date out of the optional without testing
    // it.
    if (cboFkt->currentIndex() < 0 || cboVe->currentIndex() < 0 || !date || date->isEmpty()) {
        ui::messageBox(QStringLiteral("Angaben nicht vollständig."), kCaption, ui::Icon::Information);
        return;
    }
    // The date is tested again on the button itself, so writing does not depend on the focus guard
    // having run.
    if (!dateOk())
        return;
    const int fkt = cboFkt->currentData().toInt();
    const QString venr = cboVe->currentData().toString().trimmed();
    // With "frei" nobody has to give up the office, so 0 is passed as the row to end.
    if (txtStatus->text() == kFrei) {
        if (add(fkt, venr, 0))
            ui::messageBox(QStringLiteral("Funktion hinzugefügt."), kCaption, ui::Icon::Information);
        return;
    }
    // The holder is read afresh from the table instead of from the status text, which carries only
    // a name and no row to end.
    const auto [row, holder] = openRow(fkt, &venr);
    // The member already holds this office in this unit; going on would end his own row and add
    // the same one again.
    if (row != 0 && holder == _mid.trimmed()) {
        ui::messageBox(QStringLiteral("Funktion bereits beim Mitglied eingetragen."), kCaption,
                       ui::Icon::Information);
        return;
    }
    // If row 17 belongs to another member, `add` ends row 17 on the take-over date and starts the
    // new row on that same date. With row 0 nobody is replaced.
    if (!add(fkt, venr, row))
        return;
    ui::messageBox(QStringLiteral("Funktion hinzugefügt."), kCaption, ui::Icon::Information);
    // When no row had to be ended, the second button now reads "Schließen", as the assignment is
    // already stored and there is nothing left to cancel.
    if (row == 0)
        cmdCancel->setText(QStringLiteral("Schließen"));
}

// Ends the holder's row (when there is one) on the take-over date and adds the member's row, in
// one transaction: when the store refuses the new row, the holder keeps the office.
bool frm_edit_mitgl_fkt_add::add(int fkt, const QString& venr, int64_t endRow) {
    const engine::Date from = *takeOverDate();
    // A session of its own keeps this write apart from the buffered changes in the office list's
    // cursor, which rereads the table after the dialog.
    engine::DataSession session(db_);
    auto opened = session.openTable(engine::kAreaSchema, QStringLiteral("mitglfkt"),
                                    QStringLiteral("mitglfkt"), engine::Buffering::Table);
    // From here on `st` carries the first failure: each step runs only while it is good, and the
    // end reports whatever stopped the chain.
    engine::Status st = opened.status();
    engine::Cursor* c = opened.ok() ? *opened : nullptr;
    // The holder's row is ended before the new one is appended. Both stay in the buffer until the
    // commit below.
    if (st && endRow != 0) {
        st = c->goTo(endRow);
        if (st)
            st = c->set(QStringLiteral("bisdat"), Value(from));
        if (st)
            st = c->set(QStringLiteral("aktiv"), Value(false));
    }
    if (st)
        st = c->appendRow({{QStringLiteral("fkt"), Value(fkt)},
                           {QStringLiteral("venr"), Value(venr)},
                           {QStringLiteral("mkqnr"), Value(_mid)},
                           {QStringLiteral("aktiv"), Value(true)},
                           {QStringLiteral("orgebene"), Value(cboOrg->currentData().toString().trimmed())},
                           {QStringLiteral("vondat"), Value(from)},
                           {QStringLiteral("bisdat"), Value(engine::Date::empty())}});
    if (st) {
        // The transaction opens only after all changes are buffered, so it spans just the write of
        // both rows.
        engine::Transaction tx(db_);
        st = tx.begun();
        if (st)
            st = c->commit(engine::CommitScope::AllRows, true);
        if (st)
            st = tx.commit();
        else
            (void)tx.rollback();
    }
    // The buffer is emptied in either case: after a failure this drops the refused changes, after
    // a success nothing is pending any more.
    if (c)
        c->revert();
    if (st)
        return true;
    // A violated unique key means that the table already has such a row, so the user gets the
    // plain notice instead of the error box.
    if (st.error().number == engine::ErrUniqueViolated)
        ui::messageBox(QStringLiteral("Funktion bereits beim Mitglied eingetragen."), kCaption,
                       ui::Icon::Information);
    else
        ui::showErrorBox(st.error(), QStringLiteral("frm_edit_mitgl_fkt_add.cmdOK.Click"));
    return false;
}

} // namespace members
