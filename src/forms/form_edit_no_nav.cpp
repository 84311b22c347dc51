/*
 * Runs a small edit form for one lookup table and mirrors its row in the explorer's tree. Init
 * opens the table, narrows it to the given row, loads the known keys and places the window beside
 * the explorer; it needs _main_alias and _primary_key set beforehand. Saving goes through
 * checkdata, whose callback adds or relabels the tree node and reloads the keys. The link between
 * form and tree is _nodekey, where "0" means no node, and statusaddnew tells a new row from an
 * existing one.
 */
#include "forms/form_edit_no_nav.h"

#include "app/app.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "forms/buttonbar.h"
#include "forms/checkdata.h"
#include "forms/controls.h"
#include "forms/edit_bars.h"
#include "forms/key_used.h"
#include "forms/tab_kurz.h"
#include "forms/tree_nodes.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeWidget>

namespace forms {

using engine::Cursor;
using engine::Value;

namespace {

const QString kExplorer = QStringLiteral("frmtblview");

bool isNumberType(engine::FieldType t) {
    return t == engine::FieldType::Integer || t == engine::FieldType::Numeric ||
           t == engine::FieldType::Currency;
}

// Gives a key as it appears in node keys and comparisons: a Number 5.0 becomes "5", a Money value
// goes through its own two-decimal text, and other kinds are trimmed text.
QString digits(const Value& v) {
    if (v.kind() == Value::Kind::Number) {
        const double d = v.toDouble();
        if (d == double(int64_t(d)))
            return QString::number(int64_t(d));
        return QString::number(d, 'f', -1);
    }
    if (v.kind() == Value::Kind::Money)
        return v.toMoney().toString(2, false);
    return v.toText().trimmed();
}

} // namespace

FormEditNoNav::FormEditNoNav(engine::DataSession& session, QWidget* parent) : EditNoNavHost(session, parent) {
    build();
}

FormEditNoNav::FormEditNoNav(engine::Database& db, QWidget* parent) : EditNoNavHost(db, parent) {
    build();
}

void FormEditNoNav::build() {
    setObjectName(QStringLiteral("form_edit_no_nav"));
    setWindowIcon(graphicsPicture(QStringLiteral("zorv.ico")));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    edit_no_nav1->setObjectName(QStringLiteral("Edit_no_nav1"));
    // The bar's print button prints the short list of the form's table.
    edit_no_nav1->setClick(QStringLiteral("cmdPrint"), [this] { return _print_kurzliste(_main_alias); });
}

Cursor* FormEditNoNav::mainCursor() const {
    return cursor(_main_alias);
}

// _omainform is a QPointer, so it turns null when the explorer is destroyed and callers then get
// no tree. The tree is found by its object name.
QTreeWidget* FormEditNoNav::explorerTree() const {
    return _omainform ? _omainform->findChild<QTreeWidget*>(QStringLiteral("oTree")) : nullptr;
}

// Decides by the type of the field in the table, not by _primary_key_typ, so key comparisons
// follow what is stored. A missing cursor or field counts as not a number.
bool FormEditNoNav::keyIsNumber() const {
    Cursor* c = mainCursor();
    const engine::FieldDef* f = c ? c->layout().field(_primary_key) : nullptr;
    return f && isNumberType(f->type);
}

bool FormEditNoNav::Init(const QString& nodeKey, const QString& aliasList,
                         const std::optional<Value>& rowKey) {
    _nodekey = nodeKey;

    // The check list: the names between "<" and ">", the form's own table first.
    QStringList named;
    static const QRegularExpression enclosed(QStringLiteral("<([^<>]*)>"));
    for (auto it = enclosed.globalMatch(aliasList); it.hasNext();)
        named << it.next().captured(1).trimmed();
    _acheckAlias.clear();
    // The list gets exactly _count_checkalias slots, and at least one so that slot 0 exists. With
    // a count of 3, "<a><b>" gives a, b and an empty name; then slot 0 is replaced by the main
    // alias.
    for (int i = 0; i < std::max(1, _count_checkalias); ++i)
        _acheckAlias << (i < named.size() ? named[i] : QString());
    _acheckAlias[0] = _main_alias;

    // A table already open in the session is used as it stands, which lets the form share the
    // explorer's cursor.
    if (!session().isOpen(_main_alias)) {
        auto opened =
            session().openTable(engine::kAreaSchema, _main_alias, _main_alias, engine::Buffering::Table);
        if (!opened.ok()) {
            ui::showErrorBox(opened.status().error(), QStringLiteral("form_edit_no_nav.Init"));
            return false;
        }
    }
    (void)session().select(_main_alias);
    Cursor* c = mainCursor();
    // A text key is trimmed before filtering and other kinds pass unchanged. With no key or a null
    // key no filter is set here.
    if (rowKey && !rowKey->isNull()) {
        const Value key = rowKey->isText() ? Value(rowKey->toText().trimmed()) : *rowKey;
        if (engine::Status s = c->setFilter(engine::Filter::equals(_primary_key, key)); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("form_edit_no_nav.Init"));
            return false;
        }
        (void)c->goTop();
    }

    selectnumber = session().selectedAlias();
    if (app::hasOApp())
        app::oApp()._felder = c->layout().fields;
    // Needs the open cursor, because it takes the table name and key field from it. _doppelter_key
    // later compares typed keys with this list.
    _fill_indexvalues();
    _enabled_control(_primary_key_control, false);
    if (_do_fill_listfield)
        _fill_listcontroll();

    // Centres the form in the space to the right of the explorer. With a room of 1000, an explorer
    // of 300 and a form of 400 the left edge is (1000 - 300 - 400) / 2 + 300 = 450.
    if (QWidget* explorer = ui::FormRegistry::instance().find(kExplorer)) {
        _omainform = explorer;
        QWidget* win = window();
        QWidget* room = win->parentWidget();
        const int roomWidth =
            room ? room->width() : (screen() ? screen()->availableGeometry().width() : explorer->width());
        // An explorer embedded in another widget, such as an MDI frame, is measured by that
        // parent, so the frame's border counts too.
        const int explorerWidth = explorer->window() == explorer || !explorer->parentWidget()
                                      ? explorer->width()
                                      : explorer->parentWidget()->width();
        win->move((roomWidth - explorerWidth - win->width()) / 2 + explorerWidth, win->y());
    }
    Refresh();
    return true;
}

bool FormEditNoNav::checkdata() {
    writeBindings();
    // The controls show what the buffer holds (a text cut to its field), which labels the node.
    EditBase::Refresh();
    // From here until the reset below, rowKeyText and controlValue answer from this copy, so the
    // node callbacks describe the saved row even if the cursor has moved. The right side is
    // evaluated while `taken` is still false and so reads the live values.
    saved_ = {true, rowKeyText(), controlValue(_primary_txt_control)};
    // Kept aside because the callback clears statusaddnew before the test further down needs it.
    const bool adding = statusaddnew;
    PerAliasRules rules;
    rules.refresh = [this] { Refresh(); };
    // If this runs again for a further alias, statusaddnew is already false, so the new node is
    // only relabelled and not added twice.
    rules.afterSave = [this](Cursor&) {
        if (statusaddnew) {
            // The new row has its node: the adding ends.
            _add_node();
            statusaddnew = false;
        } else
            _edit_node();
        // Reloaded after the save so that the key just written counts in the next duplicate check.
        _fill_indexvalues();
    };
    const CheckOutcome outcome = checkEachAlias(session(), _acheckAlias, rules);
    _lastcheck_discarded = outcome.discarded;
    // A new row the restriction does not hold stays the form's row.
    Cursor* c = mainCursor();
    // An end-of-file cursor after saving a new row means the current filter shows no row. The
    // filter is then replaced by one on the saved key, with "12" turned into the number 12 for a
    // numeric key field.
    if (outcome.proceed && adding && !outcome.discarded && c && c->eof() && !saved_.key.isEmpty()) {
        const Value key = keyIsNumber() ? Value(int64_t(saved_.key.toLongLong())) : Value(saved_.key);
        if (c->setFilter(engine::Filter::equals(_primary_key, key)).ok())
            (void)c->goTop();
        Refresh();
    }
    // Cleared whether or not the save went ahead; a copy left in place would hide the current row
    // from later reads.
    saved_ = {};
    return outcome.proceed;
}

void FormEditNoNav::Refresh() {
    EditNoNavHost::Refresh();
    // The base refresh runs first, then the key control is locked again. While a new row is being
    // entered it is left alone, so the key can be typed.
    if (!statusaddnew)
        _enabled_control(_primary_key_control, false);
}

// Runs on each show and each time the window becomes active, so it must be harmless to repeat.
// Selecting the main alias again matters because other windows can share the session.
void FormEditNoNav::Activate() {
    (void)session().select(_main_alias);
    if (_nodekey.isEmpty() || _nodekey == QLatin1String("0"))
        return;
    if (QTreeWidget* tree = explorerTree())
        showNode(tree, findNode(tree, _nodekey));
}

void FormEditNoNav::showEvent(QShowEvent* e) {
    EditNoNavHost::showEvent(e);
    Activate();
}

void FormEditNoNav::changeEvent(QEvent* e) {
    EditNoNavHost::changeEvent(e);
    // The event also arrives when the window loses activation; the second test lets only the gain
    // through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

// True means the user may leave the box: either the key is not yet known, or the adding was given
// up. False keeps the user there after an empty or a duplicate key.
bool FormEditNoNav::_doppelter_key(const Value& value) {
    const QString typed = value.isNull() ? QString() : digits(value);
    if (typed.isEmpty()) {
        if (ui::messageBox(QStringLiteral("Leeres Feld nicht erlaubt.\nErfassen abbrechen?"),
                           QStringLiteral("Fehler"), ui::Icon::Question,
                           ui::Buttons::YesNo) != ui::Answer::Yes)
            return false;
        // Giving up discards the buffered changes of all rows and ends the adding mode. Refresh
        // comes after the flag is cleared, so that it locks the key control again.
        if (Cursor* c = mainCursor())
            c->revert(engine::CommitScope::AllRows);
        statusaddnew = false;
        Refresh();
        return true;
    }
    bool found = false;
    // Typed text is read with German separators, so "1.234" equals a stored 1234 and "1,5" equals
    // 1.5. Text that is no number matches nothing and passes this check.
    if (keyIsNumber()) {
        bool ok = false;
        const double n = value.isNumeric() ? value.toDouble()
                                           : QLocale(QLocale::German, QLocale::Germany).toDouble(typed, &ok);
        if (value.isNumeric() || ok)
            for (const Value& v : _aindexvalues)
                found = found || (!v.isNull() && v.toDouble() == n);
    } else {
        // Both sides are trimmed but case counts: "ab " equals "ab" but not "AB".
        for (const Value& v : _aindexvalues)
            found = found || (!v.isNull() && engine::rtrimBlanks(v.toText()).trimmed() == typed);
    }
    if (found) {
        ui::messageBox(QStringLiteral("Wert bereits in der Tabelle vorhanden."), QStringLiteral("Fehler"),
                       ui::Icon::Information);
        return false;
    }
    return true;
}

// Returns true on every path; without a cursor, without the key field or after a failed query the
// list is simply empty.
bool FormEditNoNav::_fill_indexvalues() {
    _aindexvalues.clear();
    Cursor* c = mainCursor();
    if (!c || !c->layout().field(_primary_key))
        return true;
    // Every stored row, whatever restriction the form has set; rows only in the buffer are not.
    auto rows =
        c->database().query(QStringLiteral("SELECT %1 FROM %2.%3")
                                .arg(engine::quoteIdent(c->layout().field(_primary_key)->name),
                                     engine::quoteIdent(c->schema()), engine::quoteIdent(c->tableName())));
    if (rows.ok())
        for (const engine::Row& r : *rows)
            if (!r.empty())
                _aindexvalues.push_back(r.front());
    return true;
}

void FormEditNoNav::_get_next_key_value(const QString& control) {
    // Other key types get no proposal and are left for the user to type.
    if (_primary_key_typ != QLatin1String("N"))
        return;
    Cursor* c = mainCursor();
    if (!c || !c->layout().field(_primary_key))
        return;
    // Rows marked deleted keep their keys until the pack: a number below theirs would be refused.
    auto largest = c->maxIncludingDeleted(_primary_key);
    if (!largest.ok()) {
        ui::showErrorBox(largest.status().error(), QStringLiteral("_get_next_key_value"));
        return;
    }
    // An empty table starts at 1, and a largest key of 41 gives 42.
    const int64_t next = (largest->isNull() ? 0 : largest->toInt()) + 1;
    (void)c->set(_primary_key, Value(next));
    // The buffer already holds the number; the control is filled only if a line edit of that name
    // exists. The name "-" stands for no control.
    if (auto* edit = findChild<QLineEdit*>(control); edit && control != QLatin1String("-"))
        edit->setText(QString::number(next));
}

bool FormEditNoNav::_key_used(const QVariantList& args) {
    // The count is checked first because the call below reads positions 0 to 4 directly.
    if (args.size() != 5) {
        ui::messageBox(QStringLiteral("Zu wenig Parameter übergeben."), QStringLiteral("_key_used"),
                       ui::Icon::Information);
        return false;
    }
    return _key_used(args[0].toString(), args[1].toString(), args[2].toString(), Value::fromVariant(args[3]),
                     args[4].toString());
}

bool FormEditNoNav::_key_used(const QString& master, const QString& child, const QString& keyField,
                              const Value& keyValue, const QString& keyType) {
    (void)master;
    // The selected alias is put back after the lookup, so callers can go on with their current
    // table whatever the lookup selects.
    const QString remembered = session().selectedAlias();
    const auto found = keyUsed(session().database(), child, keyField, keyValue,
                               keyType == QLatin1String("N") ? KeyKind::Number : KeyKind::Text);
    if (!remembered.isEmpty())
        (void)session().select(remembered);
    // An error is reported here and returned as false, the same value as for an unused key. A
    // missing key field gets a plain message and other errors the error box.
    if (!found.ok()) {
        if (found.number() == kKeyFieldMissing)
            ui::messageBox(found.error().message, QStringLiteral("_key_used"), ui::Icon::Information);
        else
            ui::showErrorBox(found.error(), QStringLiteral("_key_used"));
        return false;
    }
    return *found;
}

QString FormEditNoNav::rowKeyText() const {
    if (saved_.taken)
        return saved_.key;
    Cursor* c = mainCursor();
    return c ? digits(c->value(_primary_key)) : QString();
}

// The saved copy covers only the node text control; other names are read live. Line edits, combo
// boxes and labels give trimmed text, other or missing widgets an empty string.
QString FormEditNoNav::controlValue(const QString& name) const {
    if (saved_.taken && name == _primary_txt_control)
        return saved_.text;
    QWidget* w = findChild<QWidget*>(name);
    if (qobject_cast<QLineEdit*>(w))
        return controlText(name).toText().trimmed();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText().trimmed();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().trimmed();
    return {};
}

void FormEditNoNav::_add_node() {
    QTreeWidget* tree = explorerTree();
    if (!tree || _nodekey.isEmpty())
        return;
    QTreeWidgetItem* own = findNode(tree, _nodekey);
    const QString rowKey = rowKeyText();
    QTreeWidgetItem* parent = nullptr;
    QString key;
    // The first letter of the current node tells where the new one hangs: below a table node, but
    // beside a row node under the same parent. From "S12_" a row 5 gets "DS125_"; beside a U node
    // under "DS125_" a row 7 gets "UDS125#7_".
    switch (_nodekey.front().unicode()) {
    case u'S':
        parent = own;
        key = QStringLiteral("D") + _nodekey.left(3) + rowKey + u'_';
        break;
    case u'D':
        parent = own ? own->parent() : nullptr;
        key = QStringLiteral("D") + nodeKey(parent).left(3) + rowKey + u'_';
        break;
    case u'U':
        parent = own ? own->parent() : nullptr;
        key = QStringLiteral("U") + nodeKey(parent).chopped(nodeKey(parent).isEmpty() ? 0 : 1) + u'#' +
              rowKey + u'_';
        break;
    case u'V':
        parent = own ? own->parent() : nullptr;
        key = QStringLiteral("V") + nodeKey(parent).chopped(nodeKey(parent).isEmpty() ? 0 : 1) + u'X' +
              rowKey + u'_';
        break;
    default:
        return;
    }
    if (!parent)
        return;
    const QString text = controlValue(_primary_txt_control);
    // A node that already carries this key is relabelled, so the tree does not get the row twice.
    QTreeWidgetItem* node = findNode(tree, key);
    if (node)
        node->setText(0, text);
    else
        node = addNode(tree, parent, key, text, 7);
    // The form now belongs to the new row; later relabelling and deleting go to this node.
    _nodekey = key;
    showNode(tree, node);
}

void FormEditNoNav::_edit_node() {
    QTreeWidget* tree = explorerTree();
    if (!tree || _nodekey.isEmpty() || _nodekey == QLatin1String("0"))
        return;
    // Only row nodes carry a row's text; a table node keeps its label.
    if (!QStringLiteral("DUV").contains(_nodekey.front()))
        return;
    if (QTreeWidgetItem* node = findNode(tree, _nodekey))
        node->setText(0, controlValue(_primary_txt_control));
}

void FormEditNoNav::_delete_node() {
    // Only row nodes qualify, so a form standing on a table node cannot remove that table's
    // branch.
    QTreeWidget* tree = explorerTree();
    QTreeWidgetItem* node = tree && !_nodekey.isEmpty() && QStringLiteral("DUV").contains(_nodekey.front())
                                ? findNode(tree, _nodekey)
                                : nullptr;
    if (node) {
        tree->setFocus();
        showNode(tree, node);
        // Destroying a QTreeWidgetItem also takes it out of its tree, so `node` must not be used
        // afterwards and the current item has to be asked for anew.
        delete node;
        // The explorer shows the row of the node the tree selects now.
        if (auto* explorer = dynamic_cast<TreeNodeClick*>(_omainform.data()); explorer && tree->currentItem())
            explorer->NodeClick(tree->currentItem());
    }
    // Reset even when no node was found; Activate, _edit_node and _add_node then leave the tree
    // alone until a new node key is set.
    _nodekey = QStringLiteral("0");
}

bool FormEditNoNav::_print_kurzliste(const QString& table) {
    const QString remembered = session().selectedAlias();
    // Remembers who opened `ve`: it is closed at the end only if this method opened it, so a
    // caller's open cursor survives the printing.
    const bool veWasOpen = session().isOpen(QStringLiteral("ve"));
    if (!veWasOpen)
        (void)session().openTable(engine::kAreaSchema, QStringLiteral("ve"), QStringLiteral("ve"));
    if (Cursor* ve = cursor(QStringLiteral("ve")))
        (void)ve->setOrder(QStringLiteral("venr"));
    bool printed = false;
    auto built = buildTabKurz(session(), table);
    if (!built.ok()) {
        ui::showErrorBox(built.status().error(), QStringLiteral("_print_kurzliste"));
    } else {
        // The report name gets the application's report directory when one is set; otherwise the
        // bare name is passed on.
        const QString reports = app::hasOApp() ? app::oApp().akt_report_dir : QString();
        creportname = reports.isEmpty() ? QStringLiteral("tab_kurz")
                                        : QDir(reports).filePath(QStringLiteral("tab_kurz"));
        printed = printWith(oPRN, creportname, {});
    }
    if (!veWasOpen)
        session().close(QStringLiteral("ve"));
    // The earlier alias is selected again on success and on failure alike, provided it is still
    // open.
    if (!remembered.isEmpty() && session().isOpen(remembered))
        (void)session().select(remembered);
    return printed;
}

} // namespace forms
