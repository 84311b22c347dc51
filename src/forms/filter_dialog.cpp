/*
 * Lets the user put together conditions on the tables of a calling object and applies them as one
 * row filter. The constructor takes the session and the table aliases from the caller,
 * _addfielditems lists the fields of a table, and the type of the chosen field decides which
 * operators and inputs pass. Accepted conditions and their connectors sit in items_, which
 * lstFilter mirrors row by row. On apply, _getfilterstring checks their order and combines the
 * filters that filterOf makes, and the result goes either to the caller's own SetFilter or to the
 * session's selected cursor.
 */
#include "forms/filter_dialog.h"

#include "app/constants.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Date.h"
#include "engine/Money.h"
#include "engine/Sql.h"
#include "engine/Text.h"
#include "forms/buttonbar.h"
#include "forms/caller_session.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QMetaMethod>
#include <QPushButton>

#include <algorithm>

namespace forms {

using engine::Filter;
using engine::Value;

namespace {

const QString kFilterCaption = QStringLiteral("Filtern...");
const QString kOperatorCaption = QStringLiteral("Operator");
const QString kNoTable = QStringLiteral("Keine aktuelle Tabelle");
// indexOfMethod compares against the normalised signature, in which Qt drops const and the
// reference, so the text must name the plain type. A mismatch makes apply pass over the caller's
// SetFilter and filter the cursor itself.
const char* const kSetFilter = "SetFilter(engine::Filter)";

// The letters feed groupOf, which sorts fields into the kinds of input the dialog can check. The
// switch has no default, so a compiler can point out a new FieldType without a letter; the return
// below it covers values outside the enum.
QChar typeLetter(engine::FieldType t) {
    switch (t) {
    case engine::FieldType::Char:
        return u'C';
    case engine::FieldType::Memo:
        return u'M';
    case engine::FieldType::Integer:
        return u'I';
    case engine::FieldType::Numeric:
        return u'N';
    case engine::FieldType::Currency:
        return u'Y';
    case engine::FieldType::Date:
        return u'D';
    case engine::FieldType::DateTime:
        return u'T';
    case engine::FieldType::Logical:
        return u'L';
    }
    return u'C';
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

// The typed "wie" pattern ("*" any run of characters, everything else itself) as a pattern of
// the engine's LIKE, where "%" and "_" are wildcards and "\" escapes them.
QString escapedLikePattern(const QString& star) {
    QString out;
    for (QChar ch : star) {
        if (ch == u'*')
            out += u'%';
        else if (ch == u'%' || ch == u'_' || ch == u'\\')
            out += u'\\', out += ch;
        else
            out += ch;
    }
    return out;
}

// With "50%*" the pattern becomes "50\%%": the typed percent sign stands for itself and the star
// for any run of characters. The escape character passed here has to be the one escapedLikePattern
// writes.
bool starMatches(const QString& star, const QString& text) {
    return engine::germanLike(escapedLikePattern(star), text, u'\\');
}

// The comparison of two ordered values by the operator.
template <class T> bool compareBy(const QString& op, const T& a, const T& b) {
    // Built from == and < alone, so T needs no other operators; a <= b, for example, is a < b or a
    // == b. LIKE is not known here and gives false, so filterOf deals with it beforehand.
    if (op == QLatin1String("=") || op == QLatin1String("=="))
        return a == b;
    if (op == QLatin1String("<>"))
        return !(a == b);
    if (op == QLatin1String("<"))
        return a < b;
    if (op == QLatin1String("<="))
        return a < b || a == b;
    if (op == QLatin1String(">"))
        return b < a;
    if (op == QLatin1String(">="))
        return b < a || a == b;
    return false;
}

Filter::Op engineOp(const QString& op) {
    if (op == QLatin1String("<>"))
        return Filter::Op::Ne;
    if (op == QLatin1String("<"))
        return Filter::Op::Lt;
    if (op == QLatin1String("<="))
        return Filter::Op::Le;
    if (op == QLatin1String(">"))
        return Filter::Op::Gt;
    if (op == QLatin1String(">="))
        return Filter::Op::Ge;
    return Filter::Op::Eq;
}

} // namespace

_filterdialog::_filterdialog(QObject* callobject, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("_filterdialog"));
    setWindowTitle(QStringLiteral("Filterbedingung"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    lstTabelle = new cbo(this);
    lstTabelle->setObjectName(QStringLiteral("lstTabelle"));
    lstFields = new cbo(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstOP = new cbo(this);
    lstOP->setObjectName(QStringLiteral("lstOP"));
    FilterValue = new txt(this);
    FilterValue->setObjectName(QStringLiteral("FilterValue"));
    eFilterValueInfo = new QLineEdit(QStringLiteral("Eingabe:"), this);
    eFilterValueInfo->setObjectName(QStringLiteral("eFilterValueInfo"));
    eFilterValueInfo->setReadOnly(true);
    lstFilter = new QListWidget(this);
    lstFilter->setObjectName(QStringLiteral("lstFilter"));

    grid->addWidget(new lbl(QStringLiteral("Tabelle"), this), 0, 0);
    grid->addWidget(lstTabelle, 1, 0);
    grid->addWidget(new lbl(QStringLiteral("Feldbezeichner"), this), 0, 1);
    grid->addWidget(lstFields, 1, 1);
    grid->addWidget(new lbl(QStringLiteral("Vergleich"), this), 0, 2);
    grid->addWidget(lstOP, 1, 2);
    grid->addWidget(new lbl(QStringLiteral("Vergleichswert"), this), 0, 3);
    grid->addWidget(FilterValue, 1, 3);
    grid->addWidget(eFilterValueInfo, 2, 3);
    grid->addWidget(new lbl(QStringLiteral("Filterausdruck"), this), 3, 0, 1, 4);
    grid->addWidget(lstFilter, 4, 0, 1, 4);

    cmdAdd = makeButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Hinzufügen"),
                        QStringLiteral("Hinzufügen der aktuellen Filterbedingung"));
    cmdAddAnd = makeButton(this, QStringLiteral("cmdAddAnd"), QStringLiteral("&UND"),
                           QStringLiteral("Hinzufügen einer UND-Verknüpfung"));
    cmdAddOR = makeButton(this, QStringLiteral("cmdAddOR"), QStringLiteral("&ODER"),
                          QStringLiteral("Hinzufügen einer ODER-Verknüpfung"));
    cmdDelete = makeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Löschen"),
                           QStringLiteral("Löschen der aktuellen oder aller Filterbedingungen"));
    cmdReset = makeButton(this, QStringLiteral("cmdReset"), QStringLiteral("&Zurücksetzen"),
                          QStringLiteral("Entfernt einen gesetzten Filter"));
    Command1 = makeButton(this, QStringLiteral("Command1"), {}, QStringLiteral("Filter anwenden"));
    Command1->setIcon(barPicture(QStringLiteral("dofilter_16.bmp")));
    Cmd_exit1 = makeButton(this, QStringLiteral("Cmd_exit1"), {},
                           QStringLiteral("Formular schließen (ohne Filter anzuwenden / aufzuheben)"));
    Cmd_exit1->setIcon(barPicture(QStringLiteral("close.bmp")));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdAddAnd, cmdAddOR, cmdDelete, cmdReset})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Cmd_exit1);
    grid->addLayout(buttons, 5, 0, 1, 4);

    struct OpEntry {
        const char* shown;
        const char* value;
    };
    for (OpEntry e : {OpEntry{"gleich", "=="},
                      {"größer", ">"},
                      {"größer gleich", ">="},
                      {"kleiner", "<"},
                      {"kleiner gleich", "<="},
                      {"ungleich", "<>"},
                      {"wie", "LIKE"}})
        lstOP->addItem(QString::fromUtf8(e.shown), QString::fromLatin1(e.value));
    // A combo box selects its first item when it is filled. Clearing the choice makes the user
    // pick an operator, since _addfilteritem refuses an index below 0.
    lstOP->setCurrentIndex(-1);

    // activated fires only on a user's choice, whereas currentIndexChanged also reports changes
    // made by code. That is why the constructor calls _addfielditems itself after selecting the
    // first table.
    connect(lstTabelle, &QComboBox::activated, this, [this] { _addfielditems(lstTabelle->currentText()); });
    connect(lstFields, &QComboBox::currentIndexChanged, this, [this] { fieldChosen(); });
    connect(lstOP, &QComboBox::activated, this, [this] { operatorChosen(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { (void)_addfilteritem(); });
    connect(cmdAddAnd, &QPushButton::clicked, this, [this] { (void)_additem_and_or(kAnd); });
    connect(cmdAddOR, &QPushButton::clicked, this, [this] { (void)_additem_and_or(kOr); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { _removeitem(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { reset(); });
    connect(Command1, &QPushButton::clicked, this, [this] { (void)apply(); });
    connect(Cmd_exit1, &QPushButton::clicked, this, [this] { reject(); });

    const CallerTables caller = callerTables(callobject);
    if (!callobject || !caller.session) {
        ui::messageBox(QStringLiteral("Kein Object"), app::APPTITLE, ui::Icon::None, ui::Buttons::Ok);
        return;
    }
    ocallobject = callobject;
    session_ = caller.session;
    for (const QString& alias : caller.aliases)
        if (!alias.trimmed().isEmpty())
            lstTabelle->addItem(alias.trimmed());
    if (lstTabelle->count() > 0) {
        lstTabelle->setCurrentIndex(0);
        _addfielditems(lstTabelle->currentText());
    }
}

// This is the cursor the filter is applied to. It need not be the table chosen in lstTabelle, and
// filterOf treats conditions on other tables differently.
engine::Cursor* _filterdialog::current() const {
    return session_ ? session_->selected() : nullptr;
}

// Letters without a case, among them C, M and T, count as text, and so does a null letter. Telling
// "no field" from "text field" therefore takes an isNull test.
_filterdialog::Group _filterdialog::groupOf(QChar type) {
    switch (type.unicode()) {
    case u'N':
    case u'F':
    case u'I':
    case u'B':
    case u'Y':
        return Group::Number;
    case u'D':
        return Group::Date;
    case u'L':
        return Group::Logical;
    default:
        return Group::Text;
    }
}

// An alias without a cursor leaves cFelder empty, and the list then shows only kNoTable.
// _getfieldtyp finds no field of that name, so the entry cannot become part of a condition.
void _filterdialog::_addfielditems(const QString& alias) {
    cFelder.clear();
    engine::Cursor* c = session_ ? session_->cursor(alias.trimmed()) : nullptr;
    if (c)
        for (const engine::FieldDef& f : c->layout().fields)
            cFelder.push_back({f.name, typeLetter(f.type)});
    QCollator german(QLocale(QLocale::German, QLocale::Germany));
    std::sort(cFelder.begin(), cFelder.end(),
              [&](const FieldInfo& a, const FieldInfo& b) { return german.compare(a.name, b.name) < 0; });
    // Adding the first item to the emptied box selects it and would run fieldChosen. With the
    // signals blocked that does not happen, so cFieldtyp is cleared by hand at the end to match
    // the empty selection.
    const QSignalBlocker quiet(lstFields);
    lstFields->clear();
    if (cFelder.empty())
        lstFields->addItem(kNoTable);
    for (const FieldInfo& f : cFelder)
        lstFields->addItem(f.name);
    lstFields->setCurrentIndex(-1);
    cFieldtyp = QChar();
}

QChar _filterdialog::_getfieldtyp() const {
    const QString name = lstFields->currentText();
    for (const FieldInfo& f : cFelder)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.type;
    return QChar();
}

void _filterdialog::fieldChosen() {
    cFieldtyp = _getfieldtyp();
    // The mask of a date field would otherwise stay for the next field and keep it from taking
    // free text. Only the Date case sets one again.
    FilterValue->setInputMask(QString());
    if (cFieldtyp.isNull())
        return;
    switch (groupOf(cFieldtyp)) {
    case Group::Text:
        eFilterValueInfo->setText(QStringLiteral("Eingabe: Beliebiger Text"));
        break;
    case Group::Date:
        eFilterValueInfo->setText(QStringLiteral("Eingabe: Gültiges Datum (tt.mm.yyyy)"));
        FilterValue->setInputMask(QStringLiteral("99.99.9999"));
        break;
    case Group::Number:
        eFilterValueInfo->setText(QStringLiteral("Eingabe: Numerischer Wert"));
        break;
    case Group::Logical:
        eFilterValueInfo->setText(QStringLiteral("Eingabe: JA / NEIN"));
        break;
    }
}

// Besides judging the operator, this stores it in coperator, the form used to build the condition.
// "==" stays for text and becomes "=" for numbers, dates and logical values. With no field chosen
// the operator is accepted and coperator is left alone; a refused operator leaves it alone too.
bool _filterdialog::operatorAllowed(const QString& op, bool tell) {
    if (cFieldtyp.isNull())
        return true;
    QString refusal;
    const Group g = groupOf(cFieldtyp);
    if (g == Group::Number && op == QLatin1String("LIKE"))
        refusal = QStringLiteral("<LIKE> für numersiches Feld nicht möglich.");
    else if (g == Group::Logical && op != QLatin1String("==") && op != QLatin1String("<>"))
        refusal = QStringLiteral("Für logisches Feld ist nur <ungleich oder gleich> erlaubt.");
    else if (g == Group::Date && op == QLatin1String("LIKE"))
        refusal = QStringLiteral("<LIKE> für Datumsfeld nicht möglich.");
    if (refusal.isEmpty()) {
        coperator = (op == QLatin1String("==") && g != Group::Text) ? QStringLiteral("=") : op;
        return true;
    }
    if (tell)
        ui::messageBox(refusal, kOperatorCaption, ui::Icon::None, ui::Buttons::Ok);
    return false;
}

// lastOp_ holds the last row that passed, and a refused choice sets the box back to it.
void _filterdialog::operatorChosen() {
    if (operatorAllowed(lstOP->currentData().toString(), true)) {
        lastOp_ = lstOP->currentIndex();
        return;
    }
    const QSignalBlocker quiet(lstOP);
    lstOP->setCurrentIndex(lastOp_);
}

bool _filterdialog::_checkfiltervalue() {
    // The field may have changed since the operator was picked, so the check is repeated and
    // coperator renewed: "==" chosen for a text field has to become "=" once a number field is
    // selected.
    if (!operatorAllowed(lstOP->currentData().toString(), true))
        return false;
    const QString value = FilterValue->text().trimmed();
    switch (groupOf(cFieldtyp)) {
    case Group::Number: {
        bool ok = !value.isEmpty() && std::all_of(value.begin(), value.end(),
                                                  [](QChar ch) { return ch.isDigit() || ch == u','; });
        if (ok)
            (void)QLocale(QLocale::German, QLocale::Germany).toDouble(value, &ok);
        if (!ok) {
            ui::messageBox(QStringLiteral("Kein numerischer Wert."), kFilterCaption, ui::Icon::None,
                           ui::Buttons::Ok);
            return false;
        }
        return true;
    }
    case Group::Logical:
        if (value != QLatin1String("JA") && value != QLatin1String("NEIN")) {
            ui::messageBox(QStringLiteral("Wert ist nicht logisch"), kFilterCaption, ui::Icon::None,
                           ui::Buttons::Ok);
            return false;
        }
        return true;
    case Group::Date: {
        const std::optional<engine::Date> d = engine::Date::parseGerman(value);
        if (!d || !d->hasValue()) {
            ui::messageBox(QStringLiteral("Kein gültiges Datum."), kFilterCaption, ui::Icon::None,
                           ui::Buttons::Ok);
            return false;
        }
        return true;
    }
    case Group::Text:
        return true;
    }
    return true;
}

bool _filterdialog::lastIsConnector() const {
    return !items_.empty() && items_.back().connector;
}

// items_ and lstFilter must change together, since _removeitem uses one row number for both.
void _filterdialog::insertItem(int row, const Item& item) {
    items_.insert(items_.begin() + row, item);
    lstFilter->insertItem(row, item.connector ? (item.isAnd ? kAnd : kOr) : item.cond.text);
}

bool _filterdialog::_addfilteritem() {
    QString value = FilterValue->text().trimmed();
    // The date mask leaves its dots in an untouched field, so ".." must count as empty. Removing
    // them changes only this local copy; the condition is built from a fresh read of the box
    // further down.
    if (groupOf(cFieldtyp) == Group::Date && value.remove(u'.').trimmed().isEmpty())
        value.clear();
    const bool fieldChosen = lstFields->currentIndex() >= 0 && !cFieldtyp.isNull();
    if (!fieldChosen || lstOP->currentIndex() < 0 || value.isEmpty()) {
        ui::messageBox(QStringLiteral("Filterbedingung ist nicht vollständig."), kFilterCaption,
                       ui::Icon::None, ui::Buttons::Ok);
        lstFields->setFocus();
        return false;
    }
    if (!_checkfiltervalue())
        return false;
    if (!items_.empty() && !lastIsConnector()) {
        ui::messageBox(QStringLiteral("Die Bedingung muss mit <UND> oder <ODER> verknüpft werden."),
                       kFilterCaption, ui::Icon::Information);
        return false;
    }

    // text is what the user sees, while filterOf works from alias, field, group, op and value.
    // Both sides have to be filled so that they mean the same.
    Condition c;
    c.alias = lstTabelle->currentText().trimmed();
    c.field = lstFields->currentText();
    c.group = groupOf(cFieldtyp);
    c.op = coperator;
    const QString ref = c.alias + u'.' + c.field;
    const QString typed = FilterValue->text().trimmed();
    switch (c.group) {
    case Group::Text:
        c.value = Value(typed);
        c.text = c.op == QLatin1String("LIKE") ? QStringLiteral("LIKE('%1', %2)").arg(typed, ref)
                                               : QStringLiteral("ALLTRIM(%1) %2 '%3'").arg(ref, c.op, typed);
        break;
    case Group::Number: {
        const double d = QLocale(QLocale::German, QLocale::Germany).toDouble(typed);
        // Currency fields get a Money value and the other number types a double. The shown text
        // uses a decimal point, so "12,5" appears as 12.5.
        c.value = cFieldtyp == u'Y' ? Value(engine::Money::fromDouble(d)) : Value(d);
        c.text = QStringLiteral("%1 %2 %3").arg(ref, c.op, QString(typed).replace(u',', u'.'));
        break;
    }
    case Group::Date: {
        // The same text has passed _checkfiltervalue above, so the optional holds a date here.
        // Month and day are shown without leading zeros.
        const engine::Date d = *engine::Date::parseGerman(typed);
        c.value = Value(d);
        const QDate q = d.qdate();
        c.text = QStringLiteral("%1 %2 {^%3-%4-%5}").arg(ref, c.op).arg(q.year()).arg(q.month()).arg(q.day());
        break;
    }
    case Group::Logical:
        c.value = Value(typed == QLatin1String("JA"));
        c.text =
            QStringLiteral("%1 %2 %3")
                .arg(ref, c.op, typed == QLatin1String("JA") ? QStringLiteral(".T.") : QStringLiteral(".F."));
        break;
    }
    Item item;
    item.cond = c;
    insertItem(int(items_.size()), item);
    return true;
}

bool _filterdialog::_additem_and_or(const QString& itemText) {
    if (items_.empty()) {
        ui::messageBox(itemText + QStringLiteral(" in erster Zeile nicht möglich."), kFilterCaption,
                       ui::Icon::Information);
        return false;
    }
    Item item;
    item.connector = true;
    item.isAnd = itemText == kAnd;
    // A connector at the end is replaced, not doubled: pressing ODER after UND leaves only the OR.
    // takeItem hands the list item over to the caller, so it is deleted here.
    if (lastIsConnector()) {
        items_.pop_back();
        delete lstFilter->takeItem(lstFilter->count() - 1);
    }
    insertItem(int(items_.size()), item);
    return true;
}

void _filterdialog::_removeitem() {
    const QList<QListWidgetItem*> chosen = lstFilter->selectedItems();
    // With no row selected, the whole filter is emptied.
    if (chosen.isEmpty()) {
        items_.clear();
        lstFilter->clear();
        return;
    }
    // The row is read before the item is deleted, and both containers lose the same one. Taking a
    // condition out of the middle can leave two connectors side by side, which _getfilterstring
    // refuses later.
    const int row = lstFilter->row(chosen.first());
    items_.erase(items_.begin() + row);
    delete lstFilter->takeItem(row);
}

Filter _filterdialog::filterOf(const Condition& c, engine::Cursor& cur) const {
    const QString firstField = cur.layout().fields.empty() ? QString() : cur.layout().fields.front().name;
    // An IN list without values serves as the filter that lets no row pass.
    const Filter never = Filter::inList(firstField, {});
    if (c.alias.compare(cur.alias(), Qt::CaseInsensitive) != 0) {
        // Another table: decided by its current row now.
        engine::Cursor* other = session_ ? session_->cursor(c.alias) : nullptr;
        const Value v = other ? other->value(c.field) : Value();
        // A table without a cursor or a null value fails under each operator, even "<>".
        if (v.isNull())
            return never;
        bool pass = false;
        switch (c.group) {
        case Group::Text:
            pass = c.op == QLatin1String("LIKE") ? starMatches(c.value.toText(), v.toText())
                                                 : compareBy(c.op, v.toText().trimmed(), c.value.toText());
            break;
        case Group::Number:
            pass = compareBy(c.op, v.toDouble(), c.value.toDouble());
            break;
        case Group::Date:
            pass = compareBy(c.op, v.toDate(), c.value.toDate());
            break;
        case Group::Logical:
            pass = compareBy(c.op, v.toBool(), c.value.toBool());
            break;
        }
        // A condition that holds becomes a Filter without a restriction. The verdict is fixed at
        // this moment and does not follow later moves in the other table.
        return pass ? Filter() : never;
    }
    if (c.group == Group::Text && c.op == QLatin1String("LIKE")) {
        // Without a typed "%" or "_" the star is simply swapped, "Mei*" becoming "Mei%". Doing the
        // same with "50%*" would give "50%%", which also matches 500, so there the distinct stored
        // values are tested one by one with starMatches and the hits are listed. No hit, or a
        // failed query, gives the filter that passes no row.
        const QString star = c.value.toText();
        if (!star.contains(u'%') && !star.contains(u'_'))
            return Filter::like(c.field, QString(star).replace(u'*', u'%'));
        // "%" and "_" typed by the user stand for themselves: the stored values that match.
        std::vector<Value> hits;
        auto rows = cur.database().query(QStringLiteral("SELECT DISTINCT %1 FROM %2.%3")
                                             .arg(engine::quoteIdent(c.field.toLower()),
                                                  engine::quoteIdent(cur.schema()),
                                                  engine::quoteIdent(cur.tableName())));
        if (rows.ok())
            for (const engine::Row& r : *rows)
                if (!r.empty() && !r.front().isNull() && starMatches(star, r.front().toText()))
                    hits.push_back(r.front());
        return hits.empty() ? never : Filter::inList(c.field, hits);
    }
    if (c.group == Group::Text)
        return Filter::compareTrimmed(c.field, engineOp(c.op), c.value.toText());
    return Filter::compare(c.field, engineOp(c.op), c.value);
}

std::optional<Filter> _filterdialog::_getfilterstring() {
    // The list must run condition, connector, condition …; a connector may end it.
    for (size_t i = 0; i < items_.size(); ++i) {
        // Even places need a condition, odd ones a connector. A, AND, OR fails at index 2, and A,
        // B fails at index 1. Deleting single rows in the dialog can produce such lists.
        const bool wantCondition = i % 2 == 0;
        if (items_[i].connector == wantCondition) {
            QString refusal;
            if (i == 0)
                refusal = lstFilter->item(0)->text() + QStringLiteral(" in erster Zeile nicht möglich.");
            else if (wantCondition)
                refusal = QStringLiteral("Filterbedingung ist nicht vollständig.");
            else
                refusal = QStringLiteral("Die Bedingung muss mit <UND> oder <ODER> verknüpft werden.");
            ui::messageBox(refusal, kFilterCaption, ui::Icon::Information);
            return std::nullopt;
        }
    }
    engine::Cursor* cur = current();
    QString expr;
    Filter result;
    // AND binds tighter than OR: group collects a run of ANDs and an OR folds it into result. For
    // A AND B OR C, group is A && B when the OR moves it to result; C then starts a new group,
    // which the code after the loop adds.
    Filter group;
    bool groupOpen = false;
    bool any = false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.connector) {
            // Leaving before the OR branch keeps the group open for the fold after the loop, so A
            // OR gives just A.
            if (i + 1 == items_.size())
                break; // a connector in the last place is dropped
            expr += it.isAnd ? QStringLiteral(" AND") : QStringLiteral(" OR");
            if (!it.isAnd) {
                result = any ? (result || group) : group;
                any = true;
                groupOpen = false;
            }
            continue;
        }
        expr += i == 0 ? it.cond.text : u' ' + it.cond.text;
        const Filter f = cur ? filterOf(it.cond, *cur) : Filter();
        group = groupOpen ? (group && f) : f;
        groupOpen = true;
    }
    if (groupOpen)
        result = any ? (result || group) : group;
    // Set at the end because result is replaced while the groups are folded.
    result.setDisplay(expr);
    return result;
}

// A false result leaves the dialog open, after a bad order of conditions or a cursor error. An
// empty list is not refused: it yields a Filter with no condition and an empty text.
bool _filterdialog::apply() {
    const std::optional<Filter> f = _getfilterstring();
    if (!f)
        return false;
    // A caller with its own SetFilter receives the filter, and the cursor is not touched here.
    if (ocallobject && ocallobject->metaObject()->indexOfMethod(kSetFilter) >= 0) {
        QMetaObject::invokeMethod(ocallobject, "SetFilter", Q_ARG(engine::Filter, *f));
        accept();
        return true;
    }
    if (engine::Cursor* cur = current()) {
        engine::Status s = cur->setFilter(*f);
        if (s)
            s = cur->goTop();
        if (!s) {
            ui::showErrorBox(s.error(), QStringLiteral("_getfilterstring"));
            (void)cur->setFilter({});
            (void)cur->goTop();
            return false;
        }
        // End of data right after goTop means that no row passes. The filter is removed before the
        // message appears, and the dialog then still closes.
        if (cur->eof()) {
            (void)cur->setFilter({});
            (void)cur->goTop();
            ui::messageBox(QStringLiteral("Kein entsprechender Datensatz gefunden.\n\n") + f->display(),
                           QStringLiteral("Filter anwenden"), ui::Icon::Information);
        }
    }
    accept();
    return true;
}

// Takes the filter off the selected cursor and closes the dialog; the conditions in items_ stay as
// they are.
void _filterdialog::reset() {
    if (engine::Cursor* cur = current()) {
        (void)cur->setFilter({});
        (void)cur->goTop();
    }
    accept();
}

} // namespace forms
