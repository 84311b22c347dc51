/*
 * Builds a modeless window whose list picks a competition list and whose buttons print it, compute
 * the places, or open the signature settings and the certificates by form name. The code of the
 * chosen list is kept as item data and read back by value() when printing starts. The competition
 * year and the rereading of the entry tables come in as callbacks, so the year is asked for at
 * each click instead of being copied once. Database work goes through the session reference, which
 * has to outlive the window.
 */
#include "competitions/frm_print.h"

#include "app/app.h"
#include "competitions/auswertung.h"
#include "competitions/frm_daten.h"
#include "competitions/frm_wk_ergmldg.h"
#include "competitions/texts.h"
#include "competitions/wk_listen.h"
#include "engine/DataSession.h"
#include "engine/Database.h"
#include "forms/printtools.h"
#include "frame/form_window.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace competitions {
namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frm_print::frm_print(engine::DataSession& session, std::function<QString()> wkjahr,
                     std::function<void()> tablesChanged, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint), session_(session),
      wkjahr_(std::move(wkjahr)), tablesChanged_(std::move(tablesChanged)) {
    setObjectName(QStringLiteral("frm_print"));
    setWindowTitle(text::kPrintCaption);
    oPRN = std::make_unique<forms::Printtools>(&session_, this);

    optVariante = new QListWidget(this);
    optVariante->setObjectName(QStringLiteral("optVariante"));
    for (const CompetitionList& list : competitionLists()) {
        auto* item = new QListWidgetItem(list.caption, optVariante);
        // value() hands this code to the printing, so nothing depends on the caption or the row
        // number.
        item->setData(Qt::UserRole, list.code);
    }
    cmdPrint = button(this, "cmdPrint", QStringLiteral("Drucken"));
    Command1 = button(this, "Command1", QStringLiteral("Auswerten"));
    Command2 = button(this, "Command2", QStringLiteral("Einstellungen"));
    Command3 = button(this, "Command3", QStringLiteral("Urkunde"));
    cmd_exit1 = button(this, "cmd_exit1", QStringLiteral("Schließen"));

    connect(cmdPrint, &QPushButton::clicked, this,
            [this] { m_create_tmprpt(session_, *oPRN, value(), wkjahr_ ? wkjahr_() : QString()); });
    connect(Command1, &QPushButton::clicked, this, [this] { (void)auswerten(); });
    connect(Command2, &QPushButton::clicked, this, [] {
        app::App& a = app::oApp();
        // frm_us::create() takes exactly these two values; the data folder is the folder of the
        // current database file.
        a.doform(QStringLiteral("frm_us"), {a.cprogdir, QFileInfo(a.aktdb).absolutePath()});
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        app::App& a = app::oApp();
        // Six values in the order frm_urk::create() reads them; with any other number it returns
        // nullptr. Without a year callback the year is passed empty.
        a.doform(QStringLiteral("frm_urk"),
                 {a.cprogdir, QFileInfo(a.aktdb).absolutePath(), urkundeVerein(session_.database(), a.venr),
                  wkjahr_ ? wkjahr_() : QString(), QStringLiteral("Vereinsmeisterschaft"),
                  QStringLiteral("MV")});
    });
    connect(cmd_exit1, &QPushButton::clicked, this, &QWidget::hide);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdPrint, Command1, Command2, Command3})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmd_exit1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(optVariante, 1);
    layout->addLayout(buttons);
    resize(520, 300);
}

// Defined here because deleting the unique_ptr member needs the complete Printtools type, which
// the header only declares.
frm_print::~frm_print() = default;

frm_print* frm_print::create(const QVariantList& args) {
    // The callbacks below hold the set through a QPointer, which turns null when the set is
    // destroyed: the year is then empty and the reread does nothing.
    QPointer<frm_wk_ergmldg> set = qobject_cast<frm_wk_ergmldg*>(args.value(0).value<QObject*>());
    if (!set)
        return nullptr;
    return new frm_print(
        set->session(),
        [set] { return set && set->daten() ? QString::number(set->daten()->chosenYear()) : QString(); },
        [set] {
            if (set)
                set->tablesChanged();
        });
}

void frm_print::showEvent(QShowEvent* event) {
    // Shown in the main window's work area: its window there has no control box either.
    frame::form_window::hideCloseButton(this);
    QWidget::showEvent(event);
}

QString frm_print::value() const {
    // A list widget can have a current row that is not selected, for instance after it merely
    // received the focus, so both are checked.
    const QListWidgetItem* item = optVariante->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

bool frm_print::auswerten() {
    const engine::Status s = competitions::auswerten(session_.database());
    // Runs before the status is looked at, so the set rereads its tables after a failed run too,
    // and before a message box opens.
    if (tablesChanged_)
        tablesChanged_();
    if (!s) {
        ui::showErrorBox(s.error(), QStringLiteral("m_akt_wertung"));
        return false;
    }
    ui::messageBox(text::kPlatzberechnung, text::kHinweis, ui::Icon::Information);
    return true;
}

QString urkundeVerein(engine::Database& db, const QString& venr) {
    auto row = db.query(QStringLiteral("SELECT kurzbez1, kurzbez2 FROM area.ve WHERE venr = ? LIMIT 1"),
                        {engine::Value(venr.trimmed())});
    if (!row.ok() || row->empty())
        return text::kVereinUnbekannt;
    const QString code = (*row)[0][0].toText().trimmed();
    const QString name = (*row)[0][1].toText().trimmed();
    // With one part empty the concatenation gives the other without a stray blank; with both empty
    // the result is empty, not kVereinUnbekannt.
    if (code.isEmpty() || name.isEmpty())
        return code + name;
    return code + u' ' + name;
}

} // namespace competitions
