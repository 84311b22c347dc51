#include "members/frm_sel.h"

#include "engine/DataSession.h"
#include "forms/caller_session.h"
#include "forms/controls.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace members {

using engine::Value;

namespace {

// A read-only list of the rows with one column per header; the value of column `keyColumn`
// of the current row becomes the form's answer.
QTableWidget* fillList(QWidget* body, const std::vector<engine::Row>& rows, const QStringList& headers,
                       int hiddenColumn) {
    auto* grid = new QTableWidget(int(rows.size()), int(headers.size()), body);
    grid->setObjectName(QStringLiteral("grdListe"));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    for (int r = 0; r < int(rows.size()); ++r)
        for (int col = 0; col < int(headers.size()); ++col)
            grid->setItem(r, col, new QTableWidgetItem(rows[size_t(r)][size_t(col)].toText().trimmed()));
    if (hiddenColumn >= 0)
        grid->setColumnHidden(hiddenColumn, true);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return grid;
}

void closeInCaller(const QString& alias, QWidget* parent) {
    if (engine::DataSession* s = forms::sessionHolding(alias, parent))
        s->close(alias);
}

} // namespace

frm_sel_mitgl::frm_sel_mitgl(engine::Database& db, const QString& venr, bool closeMitgl,
                             bool showSelbstzahler, QWidget* parent)
    : formreturnvalue(parent), closeMitgl_(closeMitgl) {
    setObjectName(QStringLiteral("frm_sel_mitgl"));
    setWindowTitle(QStringLiteral("Mitglied wählen..."));
    const QString club = venr.trimmed();
    auto rows =
        club.isEmpty()
            ? db.query(QStringLiteral("SELECT fname, vname, mkqnr FROM area.mitgl "
                                      "ORDER BY fname COLLATE UNIQWT, vname COLLATE UNIQWT, mid"))
            : db.query(QStringLiteral("SELECT m.fname, m.vname, v.venr, m.mkqnr FROM area.mitglve v "
                                      "JOIN area.mitgl m ON m.mkqnr = v.mkqnr WHERE v.venr = ? "
                                      "ORDER BY m.fname COLLATE UNIQWT, m.vname COLLATE UNIQWT, m.mid"),
                       {Value(club)});
    const QStringList headers =
        club.isEmpty()
            ? QStringList{QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Mitglieds-Nr.")}
            : QStringList{QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Verein"),
                          QStringLiteral("Mitglieds-Nr.")};
    grdListe = fillList(body(), rows ? *rows : std::vector<engine::Row>{}, headers, club.isEmpty() ? -1 : 3);
    const int key = int(headers.size()) - 1;
    connect(grdListe, &QTableWidget::currentCellChanged, this, [this, key](int row) {
        if (row >= 0)
            qxReturnValue = grdListe->item(row, key)->text().trimmed();
    });
    cmdDo->setText(QStringLiteral("Übernehmen"));
    cmdDo->setToolTip(QStringLiteral("Gewählten Eintrag übernehmen..."));
    cmdSelbstzahler = new QPushButton(QStringLiteral("Selbstzahler"), this);
    cmdSelbstzahler->setObjectName(QStringLiteral("cmdSelbstzahler"));
    cmdSelbstzahler->setToolTip(QStringLiteral("Mitglied ist Selbstzahler..."));
    cmdSelbstzahler->setVisible(showSelbstzahler);
    buttons_->insertWidget(1, cmdSelbstzahler);
    connect(cmdSelbstzahler, &QPushButton::clicked, this, [this] {
        qxReturnValue = QStringLiteral("SELBST");
        accept();
    });
    Cmd_exit1->setToolTip(QStringLiteral("Formular schließen..."));
}

void frm_sel_mitgl::doClick() {
    accept(); // the chosen number, false when no row was chosen
}

void frm_sel_mitgl::done(int r) {
    if (closeMitgl_)
        closeInCaller(QStringLiteral("mitgl"), parentWidget());
    formreturnvalue::done(r);
}

frm_sel_plz::frm_sel_plz(engine::Database& db, bool closePlz, QWidget* parent)
    : formreturnvalue(parent), closePlz_(closePlz) {
    setObjectName(QStringLiteral("frm_sel_plz"));
    setWindowTitle(QStringLiteral("Ort wählen..."));
    auto rows =
        db.query(QStringLiteral("SELECT plz, plzort, plzbereich, plzid FROM area.plz "
                                "ORDER BY plz, plzort COLLATE UNIQWT, plzbereich COLLATE UNIQWT, plzid"));
    grdListe = fillList(
        body(), rows ? *rows : std::vector<engine::Row>{},
        {QStringLiteral("PLZ"), QStringLiteral("Ort"), QStringLiteral("Bereich"), QStringLiteral("Id")}, 3);
    connect(grdListe, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            qxReturnValue = grdListe->item(row, 3)->text().trimmed();
    });
    cmdDo->setText(QStringLiteral("Ünbernehmen "));
    cmdDo->setToolTip(QStringLiteral("Auswahl übernehmen und schließen..."));
    Cmd_exit1->setText(QStringLiteral("Schließen  "));
    Cmd_exit1->setToolTip(QStringLiteral("Schließen (ohne übernahme)..."));
}

void frm_sel_plz::doClick() {
    accept();
}

void frm_sel_plz::done(int r) {
    if (closePlz_)
        closeInCaller(QStringLiteral("plz"), parentWidget());
    formreturnvalue::done(r);
}

} // namespace members
