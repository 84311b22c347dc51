/*
 * Shows a club's board as a two-branch tree, filled once from the constructor. fill opens the view
 * for the club number, turns each record into a BoardRow, lets isCurrentOffice choose the branch
 * and boardLine write the text, then closes the view again. The two helpers work on plain values
 * and need neither session nor widget.
 */
#include "reference/frm_vevorstand.h"

#include "engine/Cursor.h"
#include "engine/Database.h"
#include "forms/tree_nodes.h"
#include "ui/ErrorBox.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reference {

namespace {

const QString kView = QStringLiteral("v_vevorstand");

// Padded with blanks or cut to `width` characters (an umlaut is one character).
QString fixed(const QString& text, int width) {
    return text.left(width).leftJustified(width, u' ');
}

} // namespace

// The end date counts as ended: a term ending today is already history, one ending tomorrow is
// still current. If the end date or `today` is empty, aktiv alone decides.
bool isCurrentOffice(const BoardRow& row, const engine::Date& today) {
    if (!row.aktiv)
        return false;
    return !(row.bisdat.hasValue() && today.hasValue() && row.bisdat.qdate() <= today.qdate());
}

// Both forms put the start date in the same column: 20 + 2 + 50 = 72 characters of head, then
// seven for " seit: " or " von : ". An empty first name leaves a leading blank in the holder's
// field.
QString boardLine(const BoardRow& row, bool current) {
    const QString head = fixed(row.bez.trimmed(), 20) + QStringLiteral(": ") +
                         fixed(row.vname.trimmed() + u' ' + row.fname.trimmed(), 50);
    if (current)
        return head + QStringLiteral(" seit: ") + row.vondat.toGerman();
    return head + QStringLiteral(" von : ") + row.vondat.toGerman() + QStringLiteral(" bis: ") +
           row.bisdat.toGerman();
}

FrmVevorstand::FrmVevorstand(engine::DataSession& session, const QString& venr, const engine::Date& today,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("frm_vevorstand"));
    setWindowTitle(QStringLiteral("Vereinsvorstand"));
    auto* layout = new QVBoxLayout(this);
    oTree = new QTreeWidget(this);
    oTree->setObjectName(QStringLiteral("oTree"));
    oTree->setHeaderHidden(true);
    QFont mono(QStringLiteral("Courier New"));
    // The columns of boardLine line up only in a fixed-width font; the hint makes Qt choose
    // another one where Courier New is absent.
    mono.setStyleHint(QFont::Monospace);
    oTree->setFont(mono);
    layout->addWidget(oTree, 1);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("cmdSchliessen"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(760, 420);
    fill(session, venr, today);
}

void FrmVevorstand::fill(engine::DataSession& session, const QString& venr, const engine::Date& today) {
    // Both branches are made before the view is opened, so they also stand there, empty, after an
    // error.
    QTreeWidgetItem* now =
        forms::addNode(oTree, nullptr, QStringLiteral("A_"), QStringLiteral("Aktuelle Vorstandschaft"), 5);
    QTreeWidgetItem* past =
        forms::addNode(oTree, nullptr, QStringLiteral("H_"), QStringLiteral("Historie"), 5);
    // The view is read once into the tree and not kept open.
    const QString alias = session.isOpen(kView) ? QString() : kView;
    // If the session already has v_vevorstand open, the second alias keeps that cursor and its
    // club untouched.
    auto opened = session.openView(
        engine::kAreaSchema, kView, alias.isEmpty() ? QStringLiteral("v_vevorstand_1") : alias,
        {{QStringLiteral("wahlVE"), engine::Value(venr.trimmed())}}, false, engine::Buffering::None);
    if (!opened.ok()) {
        ui::showErrorBox(opened.status().error(), QStringLiteral("frm_vevorstand.Init"));
    } else {
        engine::Cursor& c = **opened;
        // Taken from the cursor so that exactly the one opened here is closed below.
        const QString used = c.alias();
        int number = 0;
        for (engine::Status s = c.goTop(); s && !c.eof(); s = c.skip(1)) {
            BoardRow row{
                c.value(QStringLiteral("bez")).toText(),    c.value(QStringLiteral("vname")).toText(),
                c.value(QStringLiteral("fname")).toText(),  c.value(QStringLiteral("vondat")).toDate(),
                c.value(QStringLiteral("bisdat")).toDate(), c.value(QStringLiteral("aktiv")).toBool()};
            const bool current = isCurrentOffice(row, today);
            // The number runs on across both branches, which keeps the node keys unique in the
            // whole tree: 1_, 2_, 3_ and so on.
            forms::addNode(oTree, current ? now : past, QString::number(++number) + u'_',
                           boardLine(row, current), 7);
        }
        session.close(used);
    }
    now->setExpanded(true);
    past->setExpanded(true);
}

} // namespace reference
