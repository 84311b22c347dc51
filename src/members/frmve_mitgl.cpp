/*
 * Shows the members of the open area as a tree that is filled one level at a time. The first show
 * event reads the letters; after that each click goes through NodeClick, where the first two
 * characters of the node's key choose which query runs. Every node is entered in nodes_ under its
 * key, which stops a second node with the same key and lets readMember find the club node that a
 * discipline or league belongs under. A failed query shows an error box and adds no nodes.
 */
#include "members/frmve_mitgl.h"

#include "engine/Database.h"
#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "forms/tree_nodes.h"
#include "members/pick_texts.h"
#include "ui/ErrorBox.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMdiSubWindow>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace members {

using engine::Value;

namespace {

// Text of a database value for labels and for node keys: null gives an empty text, an integer its
// decimal digits, anything else its trimmed text. Keys are looked up again later, so the same
// value has to give the same text each time.
QString t(const Value& v) {
    if (v.isNull())
        return {};
    if (v.kind() == Value::Kind::Integer)
        return QString::number(v.toInt());
    return v.toText().trimmed();
}

// Indexed by Image, whose values start at 1, hence the empty entry at 0. A new Image value needs
// its picture at the same position here and a larger icon array in node().
const char* const kPictures[] = {"",
                                 "expl_buchstabe.png",
                                 "expl_mitglied.png",
                                 "expl_ehrung.png",
                                 "expl_stammverein.png",
                                 "expl_verein.png",
                                 "expl_disziplin.png",
                                 "expl_liga.png"};

} // namespace

// Only builds the widgets; no query runs until showEvent, so creating the explorer does not touch
// the database.
frmve_mitgl::frmve_mitgl(engine::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("frmve_mitgl"));
    setWindowTitle(QStringLiteral("Mitglied-Explorer"));
    oTree = new QTreeWidget(this);
    oTree->setObjectName(QStringLiteral("oTree"));
    oTree->setHeaderHidden(true);
    cmd_exit = new forms::cmd_exit(this);
    cmd_exit->setObjectName(QStringLiteral("cmd_exit"));
    connect(oTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeClick(item); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(oTree, 1);
    layout->addLayout(buttons);
    setWindowState(Qt::WindowMaximized);
}

void frmve_mitgl::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A maximised window without a close box: it closes through "Schließen".
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const Qt::WindowFlags wanted = frame->windowFlags() & ~Qt::WindowCloseButtonHint;
    // Changing window flags hides a window in Qt, so it must be shown again, which can bring
    // another show event. Comparing first ends that loop: the second pass finds the close button
    // already gone and leaves the flags alone.
    if (frame->windowFlags() != wanted) {
        frame->setWindowFlags(wanted);
        frame->showMaximized();
    }
    // Show events also come when the window is hidden and shown again; the flag keeps the letters
    // from being read each time.
    if (!lettersBuilt_)
        buildLetters();
}

// Adds a node under the parent, or at the top level when the parent is null. The first node with a
// key wins; a repeated key adds nothing and gives nullptr.
QTreeWidgetItem* frmve_mitgl::node(QTreeWidgetItem* parent, const QString& key, const QString& text,
                                   Image image) {
    if (nodes_.contains(key))
        return nullptr;
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, forms::kNodeKeyRole, key);
    item->setData(0, forms::kNodeImageRole, int(image));
    // Shared by all explorers and filled on first use, so each picture is normally loaded once
    // however many nodes show it.
    static QIcon icons[8];
    if (icons[image].isNull())
        icons[image] = forms::graphicsPicture(QLatin1String(kPictures[image]));
    item->setIcon(0, icons[image]);
    if (parent)
        parent->addChild(item);
    else
        oTree->addTopLevelItem(item);
    nodes_.insert(key, item);
    return item;
}

void frmve_mitgl::buildLetters() {
    // Set before the query, so a failed read is not repeated by the next show event.
    lettersBuilt_ = true;
    auto r = db_.query(QStringLiteral("SELECT DISTINCT substr(fname, 1, 1) AS b FROM area.mitgl"
                                      " WHERE fname IS NOT NULL AND fname <> '' ORDER BY b COLLATE UNIQWT"));
    if (!r.ok()) {
        ui::showErrorBox(r.status().error(), QStringLiteral("frmve_mitgl.Activate"));
        return;
    }
    // The collation folds case, so "a" and "A" stand side by side and make one letter.
    for (const engine::Row& row : *r) {
        // The rows "m" and "M" both become the key "ABM_", and node() drops the second.
        const QString letter = row[0].toText().toUpper();
        node(nullptr, QStringLiteral("AB") + letter + u'_', letter, Letter);
    }
}

void frmve_mitgl::NodeClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Children present mean the level was already read, so the click only opens it. A node that
    // got no children is read again on the next click. Honour, discipline and league nodes match
    // neither prefix below and do nothing.
    if (item->childCount() > 0) {
        item->setExpanded(true);
        return;
    }
    const QString key = forms::nodeKey(item);
    if (key.startsWith(u"AB"))
        readLetter(item);
    else if (key.startsWith(u"MI"))
        readMember(item);
}

void frmve_mitgl::readLetter(QTreeWidgetItem* letter) {
    // The key "ABM_" gives "M". The query takes both cases of the letter, since buildLetters
    // folded them into one node.
    const QString upper = forms::nodeKey(letter).mid(2, 1);
    auto r = db_.query(
        QStringLiteral("SELECT mkqnr, fname, vname FROM area.mitgl WHERE substr(fname, 1, 1) IN (?, ?)"
                       " ORDER BY fname COLLATE UNIQWT, vname COLLATE UNIQWT, mid"),
        {Value(upper), Value(upper.toLower())});
    if (!r.ok()) {
        ui::showErrorBox(r.status().error(), QStringLiteral("frmve_mitgl.oTree.NodeClick"));
        return;
    }
    for (const engine::Row& row : *r) {
        // Both name parts are needed; if either is null the placeholder stands for the whole name.
        const QString text = row[1].isNull() || row[2].isNull()
                                 ? QStringLiteral("Name unbekannt")
                                 : t(row[1]) + QStringLiteral(", ") + t(row[2]);
        node(letter, QStringLiteral("MI") + t(row[0]) + u'_', text, Member);
    }
    if (letter->childCount() > 0)
        letter->setExpanded(true);
}

void frmve_mitgl::readMember(QTreeWidgetItem* member) {
    const QString key = forms::nodeKey(member);
    // Strips the two-letter prefix and the closing underscore: "MI1234_" has 7 characters, so 4
    // are taken from position 2, giving "1234".
    const QString mkqnr = key.mid(2, key.size() - 3);
    // Runs one query for this member. An error is shown and gives an empty list, so the remaining
    // groups are still read.
    auto rows = [&](const QString& sql) {
        auto r = db_.query(sql, {Value(mkqnr)});
        if (!r.ok())
            ui::showErrorBox(r.status().error(), QStringLiteral("frmve_mitgl.oTree.NodeClick"));
        return r.ok() ? *r : std::vector<engine::Row>{};
    };
    // The running number keeps honour keys apart when a member holds the same honour twice;
    // without it node() would drop the second.
    int number = 0;
    for (const engine::Row& row : rows(QStringLiteral("SELECT m.eh, m.ehjahr, e.ehbez FROM area.mitgleh m"
                                                      " JOIN area.eh e ON e.eh = m.eh WHERE m.mkqnr = ?"
                                                      " ORDER BY m.ehjahr, m.rowid"))) {
        const QString text = row[2].isNull() ? QString() : t(row[1]) + QStringLiteral(" - ") + t(row[2]);
        node(member, QStringLiteral("EH") + t(row[0]) + mkqnr + QString::number(++number) + u'_', text,
             Honour);
    }
    // Memberships flagged stve come first. The club key has no running number because club() must
    // be able to rebuild it, so a second membership in the same club adds no node and the flagged
    // one is kept.
    for (const engine::Row& row :
         rows(QStringLiteral("SELECT v.venr, v.stve, v.eindat, l.kurzbez1, l.kurzbez2 FROM area.mitglve v"
                             " JOIN area.lvve l ON l.venr = v.venr WHERE v.mkqnr = ?"
                             " ORDER BY coalesce(v.stve, 0) DESC, v.venr, v.rowid"))) {
        // The entry date with its four-digit year, as the member grid shows dates.
        const engine::Date entered = row[2].toDate();
        const QString text = t(row[0]) + QStringLiteral(" - ") + t(row[3]) + u' ' + t(row[4]) +
                             QStringLiteral(" / E :") + entered.toGerman();
        node(member, QStringLiteral("VE") + t(row[0]) + mkqnr + u'_', text,
             row[1].toBool() ? HomeClub : OtherClub);
    }
    member->setExpanded(true);
    // Start permissions and league entries hang under the club node of their club; without one
    // they are not shown.
    auto club = [&](const Value& venr) {
        // Gives nullptr when the club has no node, for example because the join with lvve found no
        // row for it.
        return nodes_.value(QStringLiteral("VE") + t(venr) + mkqnr + u'_');
    };
    // Club and member number are joined in the key without a separator: club 12 of member 3 and
    // club 1 of member 23 both give "VE123_". Testing the parent keeps an entry from being hung
    // under another member.
    for (const engine::Row& row : rows(QStringLiteral("SELECT d.venr, d.dz, z.dzbez FROM area.mitgldz d"
                                                      " JOIN area.dz z ON z.dz = d.dz WHERE d.mkqnr = ?"
                                                      " ORDER BY d.venr, d.dz")))
        if (QTreeWidgetItem* parent = club(row[0]); parent && parent->parent() == member)
            node(parent, QStringLiteral("DZ") + t(row[0]) + mkqnr + t(row[1]) + u'_',
                 row[2].isNull() ? QString() : disciplineCode(row[1]) + QStringLiteral(" - ") + t(row[2]),
                 Discipline);
    // The key holds both league and league discipline, so one league can appear several times
    // under a club, once for each discipline.
    for (const engine::Row& row : rows(QStringLiteral(
             "SELECT m.venr, m.li, m.lidz, l.libez, d.lidzbez FROM area.mitglli m"
             " JOIN area.lidz d ON d.li = m.li AND d.lidz = m.lidz JOIN area.li l ON l.li = d.li"
             " WHERE m.mkqnr = ?")))
        if (QTreeWidgetItem* parent = club(row[0]); parent && parent->parent() == member)
            node(parent, QStringLiteral("LD") + t(row[0]) + mkqnr + t(row[1]) + t(row[2]) + u'_',
                 row[3].isNull() ? QString() : t(row[3]) + QStringLiteral(" - ") + t(row[4]), League);
}

} // namespace members
