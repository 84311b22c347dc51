/*
 * Shows the members in a read-only grid inside the first page of the tab widget and keeps grid and
 * member cursor in step. The model reads its cells from the `mitgl` cursor and adds one looked-up
 * column behind them. A click on a row moves the cursor, and checkrecord() and
 * _refresh_mitglkonto() then bring the rest of the form along. A click on one of the nine member
 * headings goes through _sortiere(), which switches the cursor to a stored index tag and marks the
 * heading with a picture. buildGrid() has to run first, since the other methods work on the model
 * it creates.
 */
#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "members/frm_edit_mitgl.h"
#include "ui/Dialogs.h"
#include "ui/FrozenGrid.h"
#include "ui/GridCellDelegate.h"
#include "ui/WindowFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace members {

using engine::Cursor;

namespace {

// The position in this list counts: kTags, the heading texts and the model's pictures follow the
// same order, and data() knows `geboren` by its index 3. A field moved here has to move in all of
// them.
const QStringList kFields = {"fname", "vname", "geschlecht", "geboren", "straße",
                             "land",  "plz",   "ort",        "zusatz1"};
// Index tag for the field at the same position. The names are matched with the table's tags
// regardless of case, but `straße` needs its own spelling STRASSE.
const QStringList kTags = {"FNAME", "VNAME", "GESCHLECHT", "GEBOREN", "STRASSE",
                           "LAND",  "PLZ",   "ORT",        "ZUSATZ1"};
const QString kNeutral = QStringLiteral("sort_o.bmp");

// The home-club cell: its text in a closed drop-down box (it never opens).
class DropDownCell : public ui::GridCellDelegate {
public:
    using ui::GridCellDelegate::GridCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The option is built by hand from the cell's rectangle, state and text, as the cell holds
        // no real combo box. The frame has to be drawn before the label: CC_ComboBox paints no
        // text, and drawn second it would cover it.
        QStyleOptionComboBox box;
        box.rect = option.rect;
        box.state = option.state;
        box.currentText = index.data().toString();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, option.widget);
    }
};

} // namespace

// The overview grid's model: the nine member columns and, while the editor shows it, the home club.
class OverviewModel : public ui::CursorModel {
public:
    // The home clubs are held by reference, not copied, so the hash must outlive the model;
    // entries added later appear at the next repaint. The field positions of `mkqnr` and `geboren`
    // are looked up once here, as data() needs them for every cell it paints.
    OverviewModel(Cursor& c, const QHash<QString, QString>& homeClubs, QObject* parent)
        : CursorModel(c, parent), homeClubs_(homeClubs), mkqnr_(c.fieldIndex(QStringLiteral("mkqnr"))),
          geboren_(c.fieldIndex(QStringLiteral("geboren"))), pictures_(9, kNeutral) {
        setReadOnly(true);
    }

    // The column count changes with the flag, so the switch is wrapped in a model reset. Views
    // drop their selection on a reset; the caller has to restore it.
    void setHomeClubColumn(bool on) {
        beginResetModel();
        homeClub_ = on;
        endResetModel();
    }
    bool homeClubColumn() const { return homeClub_; }
    // Asks the base class directly, so the extra column does not count itself: with nine cursor
    // columns this is section 9, the first one behind them. It is right only after setColumns().
    int homeClubSection() const { return CursorModel::columnCount(); }

    // Columns count from 1 here and in picture(), while sections count from 0: column 4 is entry 3
    // and section 3. Nothing checks the range, so callers must stay within 1 to 9.
    void setPicture(int column, const QString& file) {
        pictures_[size_t(column - 1)] = file;
        emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    }
    QString picture(int column) const { return pictures_[size_t(column - 1)]; }

    int columnCount(const QModelIndex& parent = {}) const override {
        return CursorModel::columnCount(parent) + (homeClub_ ? 1 : 0);
    }
    // The home club is answered before the base class is asked, because its section is no cursor
    // column. The member number is trimmed for the lookup, so the hash needs trimmed keys; a
    // member without an entry gets an empty text.
    QVariant data(const QModelIndex& index, int role) const override {
        Cursor* c = cursor();
        if (!c || !c->isOpen() || index.row() >= c->size())
            return {};
        if (homeClub_ && index.column() == homeClubSection()) {
            if (role != Qt::DisplayRole)
                return {};
            // Looked up for the rows on show only.
            return homeClubs_.value(c->valueAt(index.row(), mkqnr_).toText().trimmed());
        }
        // Only the displayed text of the birth date is replaced by the German form; other roles of
        // this column still come from the base class.
        if (index.column() == 3 && role == Qt::DisplayRole) {
            const engine::Date d = c->valueAt(index.row(), geboren_).toDate();
            return d.toGerman();
        }
        return CursorModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (homeClub_ && index.column() == homeClubSection())
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return CursorModel::flags(index);
    }
    // The home club heading has a text but no picture, since it cannot be sorted. For the other
    // nine sections the decoration is the sort picture and everything else is left to the base
    // class.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && homeClub_ && section == homeClubSection())
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("Stammverein")) : QVariant();
        if (o == Qt::Horizontal && role == Qt::DecorationRole && section >= 0 && section < 9)
            return forms::barPicture(pictures_[size_t(section)]);
        return CursorModel::headerData(section, o, role);
    }

private:
    const QHash<QString, QString>& homeClubs_;
    int mkqnr_;
    int geboren_;
    bool homeClub_ = true;
    std::vector<QString> pictures_;
};

void frm_edit_mitgl::buildGrid() {
    QWidget* page = pgf->widget(0);
    auto* layout = new QVBoxLayout(page);
    grdMitgl = new ui::FrozenGrid(page);
    grdMitgl->setObjectName(QStringLiteral("grdMitgl"));
    grdMitgl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current row stays highlighted when the grid loses the focus.
    QPalette pal = grdMitgl->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    grdMitgl->setPalette(pal);
    grdMitgl->frozenView()->setPalette(pal);
    layout->addWidget(grdMitgl);

    // The order of the next steps matters. The columns must be set before homeClubSection() can
    // name the delegate's section, and the grid needs its model before there is a selection model
    // to connect to below.
    model_ = new OverviewModel(*cursor(QStringLiteral("mitgl")), _a_stve, grdMitgl);
    model_->setColumns(
        kFields, {"Name", "Vorname", "Geschlecht", "Geboren", "Straße", "Land", "PLZ", "Ort", "Zusatz"});
    grdMitgl->setCursorModel(model_);
    grdMitgl->setColumnDelegate(model_->homeClubSection(), new DropDownCell(grdMitgl));
    // Names and streets are shown whole: the columns follow the rows in sight once they are read.
    connect(model_, &QAbstractItemModel::modelReset, grdMitgl,
            [this] { QTimer::singleShot(0, grdMitgl, [this] { ui::fitColumnsToHeaders(grdMitgl); }); });

    connect(grdMitgl->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // A selection that follows a move of the cursor leaves the rest to the mover.
                if (!syncing_ && now.isValid() && !grdMitgl->followingCursor())
                    gridCellChanged(now.row());
            });
    QHeaderView* header = grdMitgl->horizontalHeader();
    header->setSectionsClickable(true);
    // Sections count from 0 and _sortiere() from 1, hence the `+ 1`. The home club, section 9,
    // fails the range test and does nothing. On a double click Qt reports the first click as well,
    // so the set is sorted ascending before it turns descending.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < 9)
            (void)_sortiere(kTags[section], section + 1, QStringLiteral("ascending"));
    });
    connect(header, &QHeaderView::sectionDoubleClicked, this, [this](int section) {
        if (section >= 0 && section < 9)
            (void)_sortiere(kTags[section], section + 1, QStringLiteral("descending"));
    });
}

// Moves the cursor to the picked row. If the cursor is on row 4, the user picks row 7 and the move
// is refused, the selection goes back to row 4 and the pages stay as they are. `syncing_` is set
// meanwhile so that this jump back does not call the method again. When the cursor is already on
// the row, only the dependent parts are refreshed.
void frm_edit_mitgl::gridCellChanged(int row) {
    if (row != model_->currentRow() && !model_->setCurrentRow(row)) {
        syncing_ = true;
        grdMitgl->selectCursorRow();
        syncing_ = false;
        return;
    }
    // The bar's move buttons, the caption and the pages follow the new member.
    checkrecord();
    _refresh_mitglkonto();
}

// Takes a column from 1 to 9; anything else, or a call before buildGrid(), gives an empty text.
QString frm_edit_mitgl::headerPicture(int column) const {
    return model_ && column >= 1 && column <= 9 ? model_->picture(column) : QString();
}

// Returns true on every path, also when checkdata() stops it or no tag is found, so the result
// does not tell whether the order changed.
bool frm_edit_mitgl::_sortiere(const QString& tag, int column, const QString& direction) {
    // A new order reads the set again and goes to the first member: the save check comes first.
    if (!checkdata())
        return true;
    // All nine headings are set back first, so that at most one of them shows a direction
    // afterwards.
    for (int c = 1; c <= 9; ++c)
        model_->setPicture(c, kNeutral);
    Cursor* m = cursor(QStringLiteral("mitgl"));
    // The order is set with the name as the table spells it, not as the caller passed it. A tag
    // list that cannot be read ends like a missing tag, with the message and the old order kept.
    auto tags = session().database().listTags(m->schema(), m->tableName());
    QString found;
    if (tags.ok())
        for (const engine::TagInfo& t : *tags)
            if (t.def.name.trimmed().compare(tag.trimmed(), Qt::CaseInsensitive) == 0)
                found = t.def.name;
    if (found.isEmpty()) {
        ui::messageBox(QStringLiteral("Sie müssen zuerst eine Sortierung erstellen."),
                       QStringLiteral("Sortieren"), ui::Icon::Information);
        return true;
    }
    // Only the exact word "descending" sorts downwards; any other text means ascending.
    const bool descending = direction == u"descending";
    model_->setPicture(column, descending ? QStringLiteral("sort_a.bmp") : QStringLiteral("sort_d.bmp"));
    (void)m->setOrder(found, descending);
    (void)m->goTop();
    Refresh();
    return true;
}

// Drops the home club column and sets the nine columns again with the last heading changed to
// "Zusatz1". The resets clear the view's selection, so showCursorState() comes last. Before
// buildGrid() the call does nothing.
void frm_edit_mitgl::m_set_grid_value() {
    if (!model_)
        return;
    model_->setHomeClubColumn(false);
    model_->setColumns(
        kFields, {"Name", "Vorname", "Geschlecht", "Geboren", "Straße", "Land", "PLZ", "Ort", "Zusatz1"});
    grdMitgl->showCursorState();
}

} // namespace members
