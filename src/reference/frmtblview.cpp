/*
 * Builds the table explorer's tree from sys.tblview and the tables it names, and opens the detail
 * form that belongs to a clicked node. The node key carries the whole route: buildTree composes it
 * from kind, table code and row keys, and routeOf takes it apart again for NodeClick. formulars_
 * links each table to its form and is filled by the build, so clicks depend on a finished
 * buildTree. Tree and detail forms share the application's data session; a click filters the
 * shared cursor there, and the explorer refuses to close while a detail form is open.
 */
#include "reference/frmtblview.h"

#include "app/app.h"
#include "engine/Cursor.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "engine/Sql.h"
#include "forms/buttonbar.h"
#include "forms/edit_bars.h"
#include "forms/form_edit_no_nav.h"
#include "forms/tree_nodes.h"
#include "reference/explorer_tables.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/FormRegistry.h"
#include "ui/Status.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace reference {

using engine::Value;

namespace {

constexpr int kGroupImage = 5;
constexpr int kTableImage = 6;
constexpr int kRowImage = 7;
constexpr int kMasterRowImage = 8; // rows of grp, li, sb and sk, which carry nested rows
constexpr int kStripWidth = 300;

const QString kWait = QStringLiteral("Erstelle --> ");

struct TreeDefRow {
    QString ebene, mainkey, subkey, usubkey, bezeichn, tabelle, formular;
};

// The rows of tblview in stored order, every field trimmed.
std::vector<TreeDefRow> treeDefinition(engine::Database& db) {
    std::vector<TreeDefRow> out;
    auto rows = db.query(QStringLiteral("SELECT ebene, mainkey, subkey, usubkey, bezeichn, tabelle, formular "
                                        "FROM sys.tblview ORDER BY rowid"));
    if (!rows.ok())
        return out;
    for (const engine::Row& r : *rows) {
        auto f = [&r](size_t i) { return i < r.size() ? r[i].toText().trimmed() : QString(); };
        out.push_back({f(0), f(1), f(2), f(3), f(4), f(5), f(6)});
    }
    return out;
}

// The groups and tables a restricted tree shows (empty sets: everything).
struct Restriction {
    std::set<QString> groups;
    std::set<QString> codes;
    bool everything = false;
};

// The name is compared without regard to case or outer blanks. Only ALLE sets `everything`; a name
// not listed here gives two empty sets with `everything` false, for which `shows` in buildTree
// accepts no group.
Restriction restrictionOf(const QString& tree) {
    const QString t = tree.trimmed().toUpper();
    if (t == QLatin1String("ADR"))
        return {{QStringLiteral("1")}, {QStringLiteral("15"), QStringLiteral("16")}};
    if (t == QLatin1String("EH"))
        return {{QStringLiteral("1")}, {QStringLiteral("12")}};
    if (t == QLatin1String("FKT"))
        return {{QStringLiteral("2")}, {QStringLiteral("21")}};
    Restriction all;
    all.everything = t == QLatin1String("ALLE");
    return all;
}

// The icons are created on the first call, which needs a running QApplication, and then shared by
// all nodes. Plain rows and unknown numbers take the file icon.
QIcon pictureOf(int image) {
    static const QIcon group = QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
    static const QIcon table = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    static const QIcon row = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    static const QIcon master = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    switch (image) {
    case kGroupImage:
        return group;
    case kTableImage:
        return table;
    case kMasterRowImage:
        return master;
    default:
        return row;
    }
}

// A node of the built tree: key, picture and the order it was added in are its own members,
// answered through the roles the trees' helpers read, so building thousands of rows sets only
// their texts.
class BuiltNode : public QTreeWidgetItem {
public:
    BuiltNode(QString key, int image, int stamp) : key_(std::move(key)), image_(image), stamp_(stamp) {}
    // Column 0 answers these four roles from the members alone, so a setData for one of them would
    // have no visible effect. The text and all other roles go to the base class.
    QVariant data(int column, int role) const override {
        if (column == 0) {
            switch (role) {
            case forms::kNodeKeyRole:
                return key_;
            case forms::kNodeImageRole:
                return image_;
            case forms::treesearch::kAddedOrderRole:
                return stamp_;
            case Qt::DecorationRole:
                return pictureOf(image_);
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    QString key_;
    int image_;
    int stamp_;
};

} // namespace

FrmTblview::FrmTblview(const QString& tree, QWidget* parent) : QWidget(parent), tree_(tree) {
    setObjectName(QStringLiteral("frmtblview"));
    setWindowTitle(QStringLiteral("Tabellen-Explorer"));
    auto* layout = new QVBoxLayout(this);
    oTree = new QTreeWidget(this);
    oTree->setObjectName(QStringLiteral("oTree"));
    oTree->setHeaderHidden(true);
    oTree->setUniformRowHeights(true);
    layout->addWidget(oTree, 1);
    cmdOpenSearch = new forms::treesearch(this);
    cmdOpenSearch->setObjectName(QStringLiteral("cmdOpenSearch"));
    layout->addWidget(cmdOpenSearch);
    auto* bottom = new QHBoxLayout;
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setIcon(forms::barPicture(QStringLiteral("close.bmp")));
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    resize(kStripWidth, height());
    connect(cmdClose, &QPushButton::clicked, this, [this] { closeRequest(); });
    connect(oTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { NodeClick(n); });
    // Enter and double click arrive here. When both signals come for the same node, the later one
    // finds the form open and takes the reuse branch of _open_detail_form.
    connect(oTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* n) { NodeClick(n); });

    // The tables mode comes first; then the tables and the tree.
    if (app::hasOApp())
        app::oApp().add_toolbar(QStringLiteral("tlb_tbl"));
    openTables();
    buildTree();
}

engine::DataSession& FrmTblview::session() const {
    return app::oApp().datasession();
}

// Works through all explorer tables even if one fails; each failure gets its own error box. Tables
// stay open when the explorer closes, which is why a cursor may already be there.
void FrmTblview::openTables() {
    engine::DataSession& s = session();
    for (const ExplorerTable& t : explorerTables()) {
        engine::Cursor* c = s.cursor(t.table);
        engine::Status st;
        if (!c) {
            auto opened = s.openTable(t.schema, t.table, t.table,
                                      t.buffered ? engine::Buffering::Row : engine::Buffering::None);
            if (!opened.ok()) {
                ui::showErrorBox(opened.status().error(), objectName());
                continue;
            }
            c = *opened;
        } else {
            // Open from an earlier run: reused, without the restriction a detail form left on it.
            st = c->setFilter(engine::Filter());
        }
        if (st)
            st = c->setOrder(t.order);
        if (!st)
            ui::showErrorBox(st.error(), objectName());
    }
}

// The first node with a key wins; a duplicate gives nullptr and uses no order stamp. The new node
// belongs to nobody yet, so the caller must hang it into the tree.
QTreeWidgetItem* FrmTblview::newNode(const QString& key, const QString& text, int image) {
    QTreeWidgetItem*& slot = nodes_[key];
    if (slot)
        return nullptr;
    auto* n = new BuiltNode(key, image, forms::treesearch::reserveAdded(1));
    n->setText(0, text);
    slot = n;
    return n;
}

// Two passes: the level 1 rows make the group nodes, then the level 2 rows make table nodes and
// data rows below them. A nested table finds its parents only if its master table stands earlier
// in tblview; rows without a parent are left out. nodes_ serves as the index for these lookups.
void FrmTblview::buildTree() {
    oTree->clear();
    nodes_.clear();
    formulars_.clear();
    engine::Database& db = session().database();
    const Restriction only = restrictionOf(tree_);
    const bool talk = only.everything;
    // An empty code asks about the group alone, as the first pass does; with a code, both group
    // and code must be in the sets.
    auto shows = [&only](const QString& group, const QString& code) {
        return only.everything || (only.groups.count(group) && (code.isEmpty() || only.codes.count(code)));
    };
    const std::vector<TreeDefRow> def = treeDefinition(db);

    for (const TreeDefRow& r : def) {
        if (r.ebene != QLatin1String("1") || !shows(r.mainkey, {}))
            continue;
        if (QTreeWidgetItem* n = newNode(QStringLiteral("E") + r.mainkey + u'_', r.bezeichn, kGroupImage)) {
            oTree->addTopLevelItem(n);
            if (talk)
                ui::Status::wait(kWait + r.bezeichn);
        }
    }

    std::set<QString> walked;
    for (const TreeDefRow& r : def) {
        if (r.ebene != QLatin1String("2"))
            continue;
        // Only a table the explorer knows, under its own code, present in the area.
        const TreeTable* t = treeTableByName(r.tabelle);
        if (!t || t->code != r.subkey || !db.hasTable(engine::kAreaSchema, t->table) ||
            !shows(r.mainkey, t->code))
            continue;
        // A nested table is built only under the definition row that names its master's code,
        // since that code becomes part of the keys of its rows.
        if (t->hang != Hang::TableNode && r.usubkey != t->masterCode)
            continue;
        // NodeClick looks the form up by table, so nested tables, which get no node of their own,
        // are entered as well.
        formulars_.insert(t->table, r.formular);

        QTreeWidgetItem* tableNode = nullptr;
        if (t->hang == Hang::TableNode) {
            QTreeWidgetItem* group = nodes_.value(QStringLiteral("E") + r.mainkey + u'_');
            if (!group)
                continue;
            tableNode = newNode(QStringLiteral("S") + t->code + u'_', r.bezeichn, kTableImage);
            if (!tableNode)
                continue;
            group->addChild(tableNode);
            if (talk)
                ui::Status::wait(kWait + t->table);
        } else if (talk) {
            ui::Status::wait(kWait + t->table.toUpper());
        }

        auto rows = db.prepare(t->select);
        if (!rows.ok()) {
            ui::showErrorBox(rows.status().error(), objectName());
            continue;
        }
        engine::Statement& st = *rows;
        walked.insert(t->table);
        const int image = t->carriesRows ? kMasterRowImage : kRowImage;
        // New rows go to their parents in one step per parent, in the order read.
        std::map<QTreeWidgetItem*, QList<QTreeWidgetItem*>> children;
        std::vector<QTreeWidgetItem*> parents;
        const QString rowPrefix = QStringLiteral("DS") + t->code;
        for (auto step = st.step(); step.ok() && *step; step = st.step()) {
            // Column 0 is the row's own key and column 3 its label; columns 1 and 2 hold the keys
            // of the one or two masters and are read for nested tables only.
            const QString key = st.column(0).toText();
            const QString label = st.column(3).toText();
            QTreeWidgetItem* parent = nullptr;
            QString nodeKey;
            if (t->hang == Hang::TableNode) {
                parent = tableNode;
                nodeKey = rowPrefix + key + u'_';
            } else {
                const QString m1 = st.column(1).toText().trimmed();
                if (m1.isEmpty())
                    continue;
                if (t->hang == Hang::UnderRow) {
                    parent = nodes_.value(QStringLiteral("DS") + r.usubkey + m1 + u'_');
                    // The parent's key without its final underscore goes into the new one: under
                    // DS123_ a row with key 7 becomes UDS123#7_.
                    if (parent)
                        nodeKey = QStringLiteral("U") + forms::nodeKey(parent).chopped(1) + u'#' + key + u'_';
                } else {
                    const QString m2 = st.column(2).toText().trimmed();
                    parent = nodes_.value(QStringLiteral("UDS") + r.usubkey + m1 + u'#' + m2 + u'_');
                    // One level deeper the pattern repeats with X as the mark: under UDS123#7_ a
                    // row with key 9 becomes VUDS123#7X9_.
                    if (parent)
                        nodeKey = QStringLiteral("V") + forms::nodeKey(parent).chopped(1) + u'X' + key + u'_';
                }
            }
            if (!parent)
                continue;
            if (QTreeWidgetItem* n = newNode(nodeKey, label, image)) {
                // The map is ordered by address, so `parents` records the order in which the
                // parents first appeared.
                auto [it, fresh] = children.try_emplace(parent);
                if (fresh)
                    parents.push_back(parent);
                it->second.append(n);
            }
        }
        // The nodes gathered for this table belong to the tree only from here on. It has to happen
        // before the next table is read, because no later step collects them.
        for (QTreeWidgetItem* p : parents)
            p->addChildren(children[p]);
    }

    // The build leaves every table it walked after its last row.
    for (const QString& table : walked)
        if (engine::Cursor* c = session().cursor(table); c && c->goBottom().ok() && !c->eof())
            (void)c->skip(1);
    // The index serves the build only; later lookups go through node(), which searches the tree
    // itself.
    nodes_.clear();
    update();
}

QTreeWidgetItem* FrmTblview::node(const QString& key) const {
    return forms::findNode(oTree, key);
}

// Reverses the keys made in buildTree and relies on table codes of exactly two characters. DS125_
// gives code 12 and value 5; UDS123#7_ gives 12 and 7; VUDS123#7X9_ gives 12 and 9. For U and V
// the code is the master's, not that of the row's own table. Taking the last underscore as the end
// allows underscores inside a value: DS12A_B_ yields A_B.
NodeRoute FrmTblview::routeOf(const QString& key) {
    NodeRoute r;
    if (key.isEmpty())
        return r;
    r.kind = key.front();
    const qsizetype last = key.lastIndexOf(u'_');
    auto between = [&key, last](QChar mark) {
        const qsizetype from = key.indexOf(mark);
        return from < 0 || last <= from ? QString() : key.mid(from + 1, last - from - 1);
    };
    switch (r.kind.unicode()) {
    case u'S':
        r.code = key.mid(1, 2);
        break;
    case u'D':
        r.code = key.mid(2, 2);
        r.value = last > 4 ? key.mid(4, last - 4) : QString();
        break;
    case u'U':
        r.code = key.mid(3, 2);
        r.value = between(u'#');
        break;
    case u'V':
        r.code = key.mid(4, 2);
        r.value = between(u'X');
        break;
    default:
        break;
    }
    return r;
}

// Group nodes and unknown keys do nothing. S and D keys hold the table's own code, while U and V
// keys hold the master's, so nestedTable finds the table from that code and the nesting level.
void FrmTblview::NodeClick(QTreeWidgetItem* n) {
    const QString key = forms::nodeKey(n);
    const NodeRoute r = routeOf(key);
    const TreeTable* t = nullptr;
    switch (r.kind.unicode()) {
    case u'E':
        return;
    case u'S':
    case u'D':
        t = treeTableByCode(r.code);
        if (t && t->hang != Hang::TableNode)
            t = nullptr;
        break;
    case u'U':
        t = nestedTable(r.code, Hang::UnderRow);
        break;
    case u'V':
        t = nestedTable(r.code, Hang::UnderCircle);
        break;
    default:
        return;
    }
    // The form tblview names for the table, when it is one of the explorer's detail forms.
    const DetailForm* f = t ? detailForm(formulars_.value(t->table)) : nullptr;
    // The form must also be the one meant for this very table and be registered; otherwise the
    // user just gets the notice.
    if (!f || f->table != t->table || !ui::FormRegistry::instance().isRegistered(f->name)) {
        ui::messageBox(QStringLiteral("Kein Form Verfügbar"), QStringLiteral("Hinweis"),
                       ui::Icon::Information);
        return;
    }
    if (r.kind == u'S')
        _open_detail_form(f->name, key, f->watched);
    else
        _open_detail_form(f->name, key, f->watched, f->keyField, r.value, f->keyType, f->table);
}

// Reuses the open form if there is one, otherwise opens it. False means that the open form kept
// its row or that no form came up.
bool FrmTblview::_open_detail_form(const QString& form, const QString& nodeKey, const QString& watched,
                                   const QString& keyField, const QString& keyValue, const QString& keyType,
                                   const QString& table) {
    const bool numeric = keyType == QLatin1String("N");
    // Key type N turns the text into a whole number, so " 12 " becomes 12, and text that is no
    // number becomes 0. Other types compare the trimmed text.
    const Value key = numeric ? Value(int64_t(keyValue.trimmed().toLongLong())) : Value(keyValue.trimmed());
    if (auto* open = dynamic_cast<forms::FormEditNoNav*>(ui::FormRegistry::instance().find(form))) {
        // Has to run before the filter is set, since filtering moves the shared cursor away from
        // the row being edited.
        if (!open->checkdata()) {
            // The form keeps its row: the tree shows the form's own node again.
            forms::showNode(oTree, node(open->_nodekey));
            open->edit_no_nav1->setFocus();
            return false;
        }
        if (!keyField.isEmpty()) {
            if (engine::Cursor* c = session().cursor(table)) {
                // The filter leaves the clicked row, goTop moves onto it, and only then can
                // Refresh show it. Without a key field the cursor is left as it is.
                if (engine::Status s = c->setFilter(engine::Filter::equals(keyField, key)); !s)
                    ui::showErrorBox(s.error(), objectName());
                (void)c->goTop();
            }
        }
        open->_nodekey = nodeKey;
        open->Refresh();
        open->edit_no_nav1->setFocus();
        return true;
    }
    // The form receives two arguments for a table node and a third, the typed key, for a row.
    QVariantList args{nodeKey, watched};
    if (!keyField.isEmpty())
        args << key.toVariant();
    return ui::FormRegistry::instance().doform(form, args) != nullptr;
}

// Gives the first open detail form, or an empty string when none is open. Names that detailForm
// does not know are ignored, so other open forms do not hold the explorer back.
QString FrmTblview::openDetailFormName() const {
    // Read when the explorer closes: the forms tblview names for its tables.
    for (const TreeDefRow& r : treeDefinition(session().database()))
        if (r.ebene == QLatin1String("2") && !r.formular.isEmpty() && detailForm(r.formular) &&
            ui::FormRegistry::instance().find(r.formular))
            return r.formular;
    return {};
}

bool FrmTblview::closeRequest() {
    if (!openDetailFormName().isEmpty()) {
        ui::messageBox(QStringLiteral("Bitte zuerst alle Detailfenster schließen."),
                       QStringLiteral("Schließen"), ui::Icon::Information);
        return false;
    }
    // Set before closing because the close call leads to closeEvent, which then lets the window go
    // without asking again.
    closing_ = true;
    // The other explorer tables remain open in the shared session, and the next openTables picks
    // them up.
    session().close(QStringLiteral("tblview"));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
    return true;
}

// The refusal applies only to a close that did not come through closeRequest, and not once the
// application has ended or is gone.
void FrmTblview::closeEvent(QCloseEvent* e) {
    // The window has no close box; only the close button closes it (the run's end releases it).
    if (!closing_ && app::hasOApp() && !app::oApp().ended() && !openDetailFormName().isEmpty()) {
        ui::messageBox(QStringLiteral("Bitte zuerst alle Detailfenster schließen."),
                       QStringLiteral("Schließen"), ui::Icon::Information);
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void FrmTblview::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Placed on the first show only, so a later hide and show keeps the position the window has by
    // then.
    if (placed_)
        return;
    placed_ = true;
    // A strip at the left edge over the full height of the main window's area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        if (QMdiArea* area = sub->mdiArea())
            sub->setGeometry(0, 0, kStripWidth, area->viewport()->height());
        sub->show();
    }
}

void FrmTblview::placeBeside(QWidget* form) {
    QWidget* explorer = ui::FormRegistry::instance().find(QStringLiteral("frmtblview"));
    auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    if (!explorer || !sub || !sub->mdiArea())
        return;
    // The frame is measured where there is one, because its width includes the border.
    QWidget* strip =
        qobject_cast<QMdiSubWindow*>(explorer->parentWidget()) ? explorer->parentWidget() : explorer;
    const int room = sub->mdiArea()->viewport()->width();
    // Centres the form in the space right of the strip and keeps its height position. With room
    // 1300, strip 300 and form 600 it moves to (1300 - 300 - 600) / 2 + 300 = 500, leaving 200 on
    // either side. A form wider than that space reaches over the strip: with room 1000 and form
    // 900 the result is 200.
    sub->move((room - strip->width() - sub->width()) / 2 + strip->width(), sub->y());
}

} // namespace reference
