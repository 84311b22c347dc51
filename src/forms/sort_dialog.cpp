/*
 * Lets the user pick an order for the table open under an alias and applies it to that table's
 * cursor. The constructor lays out the controls and fills the order list; after that chosenTag()
 * supplies the selected tag to _dosort(), standardSort() and _deletesort(). table() looks the
 * cursor up in the session for each action, so the dialog itself holds no cursor. isortfolge
 * carries the direction from the two arrow buttons to _dosort(). storeDefault() writes the default
 * order in a transaction of its own, before any sorting takes place.
 */
#include "forms/sort_dialog.h"

#include "app/app.h"
#include "app/constants.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QButtonGroup>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace forms {

using engine::Value;

namespace {

const QString kCaption = QStringLiteral("Sortieren");

// The captions are UTF-8 and the tags plain ASCII, which is why _fillorderlist() decodes them
// differently: "Straße" read as Latin-1 would come out garbled.
struct FixedOrder {
    const char* caption;
    const char* tag;
};
// The fixed orders of the member table.
constexpr FixedOrder kOrders[] = {
    {"Name", "FNAME"},
    {"Vorname", "VNAME"},
    {"Name Vorname", "FNAME_VNAM"},
    {"Geburtsdatum", "GEBOREN"},
    {"Geschlecht", "GESCHLECHT"},
    {"Straße", "STRASSE"},
    {"Land", "LAND"},
    {"Postleitzahl", "PLZ"},
    {"Ort", "Ort"},
    {"Zusatz 1", "ZUSATZ1"},
};

// The parent owns the button, and `where` counts from the parent's corner: cmdDesc at x = 32
// inside cmdGrpSort at x = 216 appears at x = 248 of the dialog.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect where) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(where);
    return b;
}

} // namespace

// The dialog keeps a reference to the session, so the session must outlive it. The calling form is
// held in a QPointer and may be destroyed earlier.
_sort::_sort(engine::DataSession& session, const QString& alias, const QString& indexFile,
             const QString& custIndexName, QWidget* fromForm, QWidget* parent)
    : QDialog(parent), session_(session) {
    (void)indexFile; // the table's own tags are in the catalogue
    setObjectName(QStringLiteral("_sort"));
    setWindowTitle(QStringLiteral("Sortieren..."));
    setModal(true);
    _fromform = fromForm;
    // Must agree with the button checked below: idClicked reports user clicks only, so
    // setChecked() on cmdAsc would not set this value.
    isortfolge = 1;
    calias = alias.trimmed();

    auto* lblOrder = new lbl(QStringLiteral("Wählen Sie das Feld"), this);
    lblOrder->setGeometry(8, 6, 200, 18);
    lstOrder = new cbo(this);
    lstOrder->setObjectName(QStringLiteral("lstOrder"));
    lstOrder->setGeometry(8, 26, 200, 24);

    auto* lblDir = new lbl(QStringLiteral("Sortierfolge"), this);
    lblDir->setGeometry(216, 6, 70, 18);
    cmdGrpSort = new QWidget(this);
    cmdGrpSort->setObjectName(QStringLiteral("cmdGrpSort"));
    cmdGrpSort->setGeometry(216, 26, 62, 28);
    cmdAsc = button(cmdGrpSort, QStringLiteral("Command1"), {}, {0, 0, 30, 28});
    cmdAsc->setIcon(barPicture(QStringLiteral("sortasc.bmp")));
    cmdAsc->setToolTip(QStringLiteral("Aufsteigend"));
    cmdDesc = button(cmdGrpSort, QStringLiteral("Command2"), {}, {32, 0, 30, 28});
    cmdDesc->setIcon(barPicture(QStringLiteral("sortdesc.bmp")));
    cmdDesc->setToolTip(QStringLiteral("Absteigend"));
    // A button group is exclusive by default, so one direction is in force at a time. The ids
    // given below, 1 and 2, are exactly the values isortfolge takes.
    direction_ = new QButtonGroup(this);
    // Has to come before setChecked(), which does nothing on a button that is not checkable.
    for (QPushButton* b : {cmdAsc, cmdDesc})
        b->setCheckable(true);
    direction_->addButton(cmdAsc, 1);
    direction_->addButton(cmdDesc, 2);
    cmdAsc->setChecked(true);
    connect(direction_, &QButtonGroup::idClicked, this, [this](int id) { isortfolge = id; });

    cmdSort = button(this, QStringLiteral("cmdSort"), QStringLiteral("&Sortieren"), {292, 6, 100, 26});
    cmdMore = button(this, QStringLiteral("cmdMore"), QStringLiteral("S&tandardsort"), {292, 36, 100, 26});
    Cmd_exit1 = new cmd_exit(this);
    Cmd_exit1->setObjectName(QStringLiteral("Cmd_exit1"));
    Cmd_exit1->setText(QStringLiteral("&Abbrechen"));
    Cmd_exit1->setGeometry(292, 66, 100, 26);
    // The results can be dropped here because both methods report their failures themselves and
    // close the dialog only on success.
    connect(cmdSort, &QPushButton::clicked, this, [this] { (void)_dosort(); });
    connect(cmdMore, &QPushButton::clicked, this, [this] { (void)standardSort(); });

    // The extended area below the main height.
    auto* lblFields = new lbl(
        QStringLiteral("Wählen Sie ein oder mehrere Felder um eine neue Sortierung zu erstellen"), this);
    // These controls start at y = 104, outside the initial height of 100. The last of them ends at
    // 100 + 178 + 26 = 304, so the whole group fits into max_height, 311.
    lblFields->setGeometry(8, main_height + 4, 384, 18);
    lstFields = new QListWidget(this);
    lstFields->setObjectName(QStringLiteral("lstFields"));
    lstFields->setSelectionMode(QAbstractItemView::MultiSelection);
    lstFields->setDragDropMode(QAbstractItemView::InternalMove);
    lstFields->setGeometry(8, main_height + 24, 276, 150);
    optStandardSort = new QWidget(this);
    optStandardSort->setObjectName(QStringLiteral("optStandardSort"));
    optStandardSort->setGeometry(8, main_height + 178, 276, 26);
    optCreate = new QRadioButton(QStringLiteral("Sortierung erstellen"), optStandardSort);
    optCreate->setObjectName(QStringLiteral("Option1"));
    optCreate->setGeometry(0, 0, 140, 24);
    optNewDefault = new QRadioButton(QStringLiteral("Neue Standardsortierung"), optStandardSort);
    optNewDefault->setObjectName(QStringLiteral("Option2"));
    optNewDefault->setGeometry(140, 0, 136, 24);
    optCreate->setChecked(true);
    cmdCreateSort = button(this, QStringLiteral("cmdCreateSort"), QStringLiteral("Sortierung erstellen"),
                           {292, main_height + 24, 100, 26});
    // The two radio buttons share a parent and exclude each other, so watching optCreate alone
    // covers both changes: choosing optNewDefault arrives here as `on` = false.
    connect(optCreate, &QRadioButton::toggled, this, [this](bool on) {
        cmdCreateSort->setText(on ? QStringLiteral("Sortierung erstellen")
                                  : QStringLiteral("Standard-Sortierung erstellen"));
    });
    connect(cmdCreateSort, &QPushButton::clicked, this, [this] { (void)_createindextag(); });

    setMinimumSize(400, main_height);
    resize(400, main_height);

    // The custom index of the table, beside the area's data. Finding it changes no order.
    const QString name = custIndexName.trimmed().isEmpty() ? calias : custIndexName.trimmed();
    // Stays empty when there is no application object. The file name below is then relative, and
    // the test for an empty folder keeps a file of that name in the current directory from
    // counting as found.
    QString folder;
    if (app::hasOApp())
        folder = app::oApp().cprogdir + app::DATADIR + QString::number(app::oApp().aktbereich);
    ccustindexfile = QDir(folder).filePath(name + QStringLiteral(".cdx"));
    _custindexfound = !folder.isEmpty() && QFileInfo::exists(ccustindexfile);

    _fillorderlist();
}

// May return nullptr when no cursor is open under the alias, so each caller tests the result
// before using it.
engine::Cursor* _sort::table() const {
    return session_.cursor(calias);
}

// The state is set at each showing, not once in the constructor, so it follows the value `excl`
// has at that moment. Without an application object the button stays usable.
void _sort::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    cmdMore->setEnabled(!app::hasOApp() || app::oApp().excl);
}

// Rebuilds the list from the fixed orders alone, so an entry that _createindextag() appended is
// gone afterwards. The captions are sorted by German rules: the array begins with "Name", the list
// with "Geburtsdatum".
void _sort::_fillorderlist() {
    lstOrder->clear();
    std::vector<FixedOrder> orders(std::begin(kOrders), std::end(kOrders));
    QCollator german(QLocale(QLocale::German, QLocale::Germany));
    std::sort(orders.begin(), orders.end(), [&](const FixedOrder& a, const FixedOrder& b) {
        return german.compare(QString::fromUtf8(a.caption), QString::fromUtf8(b.caption)) < 0;
    });
    for (const FixedOrder& o : orders)
        lstOrder->addItem(QString::fromUtf8(o.caption), QString::fromLatin1(o.tag));
    // A combo box selects the first entry put into it when empty. Clearing the selection makes
    // chosenTag() return an empty string until the user really picks something.
    lstOrder->setCurrentIndex(-1);
}

QString _sort::chosenTag() const {
    return lstOrder->currentIndex() < 0 ? QString() : lstOrder->currentData().toString();
}

bool _sort::_dosort() {
    const QString tag = chosenTag();
    if (tag.isEmpty()) {
        ui::messageBox(QStringLiteral("Keine Auswahl getroffen."), kCaption, ui::Icon::None, ui::Buttons::Ok);
        return false;
    }
    engine::Cursor* c = table();
    if (!c) {
        ui::messageBox(QStringLiteral("Keine aktuelle Tabelle"), kCaption, ui::Icon::None, ui::Buttons::Ok);
        return false;
    }
    // Only a tag the table has gives an order; any other means the natural order.
    const engine::TagDef* known = c->layout().tag(tag);
    // The catalogue's own spelling of the tag is passed on, not the one from the list. The second
    // argument means descending: isortfolge 1 gives false, 2 gives true.
    engine::Status s = c->setOrder(known ? known->name : QString(), isortfolge == 2);
    // A status is true on success, so goTop() runs only after the order was set, and the one test
    // below covers both steps. The move puts the cursor on the first record of the new order.
    if (s)
        s = c->goTop();
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("_dosort"));
        return false;
    }
    accept();
    return true;
}

// The alias is compared trimmed and in upper case on both sides, so a row stored as "mitgl " is
// found for "MITGL" and updated instead of a second one being inserted. The count and the write
// share one transaction, and each step runs only if the one before it succeeded.
bool _sort::storeDefault(const QString& tag) {
    engine::Database& db = session_.database();
    const QString key = calias.toUpper();
    engine::Transaction tx(db);
    auto rows = db.queryValue(
        QStringLiteral("SELECT count(*) FROM area.\"order\" WHERE upper(trim(calias)) = ?"), {Value(key)});
    engine::Status s = rows.status();
    // `rows` may be read only after its status proved good; a failed count skips the write and the
    // commit and ends in the error box.
    if (s)
        s = rows->toInt() > 0
                ? db.exec(QStringLiteral("UPDATE area.\"order\" SET ctag = ? WHERE upper(trim(calias)) = ?"),
                          {Value(tag), Value(key)})
                : db.exec(QStringLiteral("INSERT INTO area.\"order\" (calias, ctag) VALUES (?, ?)"),
                          {Value(key), Value(tag)});
    if (s)
        s = tx.commit();
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("_sort"));
        return false;
    }
    return true;
}

bool _sort::standardSort() {
    const QString tag = chosenTag();
    if (tag.isEmpty()) {
        ui::messageBox(QStringLiteral("Keine Sortierung gewählt."), QStringLiteral("Hinweis"),
                       ui::Icon::Information);
        return false;
    }
    // The default is committed before the sort, so a false from _dosort() afterwards does not mean
    // that nothing was stored.
    if (!storeDefault(tag))
        return false;
    return _dosort();
}

bool _sort::_createindextag() {
    QStringList fields;
    // Items are read from top to bottom, not in the order of the clicks. Dragging a field upwards
    // therefore makes it an earlier part of the key.
    for (int i = 0; i < lstFields->count(); ++i)
        if (lstFields->item(i)->isSelected())
            fields << lstFields->item(i)->text().trimmed();
    if (fields.isEmpty()) {
        ui::messageBox(
            QStringLiteral("Index konnte nicht erstellt werden.\nEs wurden keine Felder ausgewählt."),
            kCaption, ui::Icon::None, ui::Buttons::Ok);
        return false;
    }
    // Tag names are held to ten characters: the fields geboren and fname give "geboren_fname", cut
    // to "geboren_fn".
    const QString tagName = fields.join(u'_').left(10);
    // Compares with the captions, not the tags, and ignores case. The single field "ort" matches
    // the fixed entry "Ort", which is then just selected; nothing is created and the result is
    // still true.
    const int existing = lstOrder->findText(tagName, Qt::MatchFixedString);
    if (existing >= 0) {
        lstOrder->setCurrentIndex(existing);
        return true;
    }
    engine::Cursor* c = table();
    if (c && c->sourceKind() == engine::SourceKind::Table) {
        engine::TagDef def;
        def.name = tagName.toLower();
        def.collation = engine::Collation::Machine;
        // All fields are checked while the definition is still local, so an unknown field ends the
        // method before the catalogue is touched.
        for (const QString& f : fields) {
            if (!c->layout().field(f))
                return false; // only fields of the table make a key
            def.parts.push_back(engine::part(f.toLower()));
        }
        // The database comes first: if it refuses the tag, the open cursor is not given one that
        // the table lacks.
        if (engine::Status s = session_.database().addTag(c->schema(), c->tableName(), def); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("_createindextag"));
            return false;
        }
        // The open table knows the tags it was opened with: it takes the new one as well, so that
        // "Sortieren" can put it into the order just created.
        if (engine::Status s = c->addTag(def); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("_createindextag"));
            return false;
        }
    }
    if (optNewDefault->isChecked() && !storeDefault(tagName))
        return false;
    _custindexfound = true;
    // Refilling clears the list, so the new entry has to be appended after it. It stands unsorted
    // at the end, at index 10 behind the ten fixed orders, and is selected there for the next
    // "Sortieren".
    _fillorderlist();
    lstOrder->addItem(tagName, tagName);
    lstOrder->setCurrentIndex(lstOrder->count() - 1);
    lstOrder->setFocus();
    // The member editor sets its overview grid's columns up again over the new order.
    if (_fromform && _fromform->metaObject()->indexOfMethod("m_set_grid_value()") >= 0)
        QMetaObject::invokeMethod(_fromform.data(), "m_set_grid_value", Qt::DirectConnection);
    return true;
}

bool _sort::_deletesort() {
    const QString tag = chosenTag();
    if (tag.isEmpty()) {
        ui::messageBox(QStringLiteral("Keine Sortierung gewählt."), kCaption, ui::Icon::None,
                       ui::Buttons::Ok);
        return false;
    }
    // Only tags beginning with C_ or CX may be deleted, in either case of letters: "c_plz" passes,
    // "PLZ" is refused as a main index.
    const QString upper = tag.toUpper();
    if (!upper.startsWith(QLatin1String("C_")) && !upper.startsWith(QLatin1String("CX"))) {
        ui::messageBox(QStringLiteral("Hauptindex kann nicht gelöscht werden."), kCaption, ui::Icon::None,
                       ui::Buttons::Ok);
        return false;
    }
    engine::Database& db = session_.database();
    // When the table is not open or has no such tag there is nothing to drop, and the method goes
    // on to the steps below.
    if (engine::Cursor* c = table(); c && c->layout().tag(tag)) {
        if (engine::Status s = db.dropTag(c->schema(), c->tableName(), tag); !s) {
            ui::showErrorBox(s.error(), QStringLiteral("_deletesort"));
            return false;
        }
    }
    // For a CX tag the alias's row in `order` goes as well, so no stored default remains for this
    // alias.
    if (upper.startsWith(QLatin1String("CX"))) {
        if (engine::Status s =
                db.exec(QStringLiteral("DELETE FROM area.\"order\" WHERE upper(trim(calias)) = ?"),
                        {Value(calias.toUpper())});
            !s) {
            ui::showErrorBox(s.error(), QStringLiteral("_deletesort"));
            return false;
        }
    }
    _fillorderlist();
    ui::messageBox(QStringLiteral("Sortierung gelöscht."), kCaption, ui::Icon::None, ui::Buttons::Ok);
    return true;
}

// Toggles by the current height, not by a flag: from 311 or more it goes back to 100, from
// anything lower, such as 200 after dragging, it goes up to 311.
void _sort::_moveformsize() {
    if (height() >= max_height) {
        resize(width(), main_height);
        cmdMore->setText(QStringLiteral("&Erweitert"));
    } else {
        resize(width(), max_height);
        cmdMore->setText(QStringLiteral("&Zurück"));
    }
}

} // namespace forms
