/*
 * Builds the frame of a table form: the navigation bar on top, the body widget in the remaining
 * height, and the shared reactions to row moves and window activation. Init records the selected
 * alias in selectnumber, and every later Activate returns to that alias, so Init has to follow the
 * opening of the tables. checkrecord brings the move buttons and the display in line with the
 * current row, and engine errors end in one message box through Error.
 */
#include "forms/nav_form_base.h"

#include "forms/checkdata.h"
#include "forms/nav.h"
#include "ui/Dialogs.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

NavFormBase::NavFormBase(engine::Database& db, QWidget* parent) : EditBase(db, parent) {
    setWindowIcon(graphicsPicture(QStringLiteral("mv_neu_16.ico")));
    layout_ = new QVBoxLayout(this);
    Nav1 = new nav(*this);
    layout_->addWidget(Nav1);
    body_ = new QWidget(this);
    layout_->addWidget(body_, 1);
    // Moves, close and print only with input complete enough to leave the row.
    for (const char* name : {"cmdTop", "cmdNext", "cmdBot", "cmdPrev", "cmdClose"}) {
        // The handler runs long after this loop, so it keeps its own copy of the name. When dataok
        // answers false, runDefault is not reached.
        const QString n = QLatin1String(name);
        Nav1->setClick(n, [this, n] { return dataok() && Nav1->runDefault(n); });
    }
}

bool NavFormBase::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        Activate();
    // The base class gets the event in either case, after the alias has been selected again.
    return EditBase::event(e);
}

void NavFormBase::resizeEvent(QResizeEvent* e) {
    EditBase::resizeEvent(e);
    Nav1->Resize();
}

bool NavFormBase::checkrecord() {
    setMoveButtons(session().selected(), Nav1->button(QStringLiteral("cmdTop")),
                   Nav1->button(QStringLiteral("cmdPrev")), Nav1->button(QStringLiteral("cmdBot")),
                   Nav1->button(QStringLiteral("cmdNext")));
    Refresh();
    return true;
}

void NavFormBase::_docustorder() {
    engine::Cursor* c = session().selected();
    if (!c)
        return;
    if (engine::Status s = applyStoredOrder(*c); !s)
        Error(s.error(), QStringLiteral("_docustorder"));
}

void NavFormBase::Error(const engine::EngineError& error, const QString& method) {
    (void)method;
    QString text = error.message;
    // An error 12 with the text "X" is shown as "X 12"; for the two excepted numbers the text
    // stands alone.
    if (error.number != engine::ErrFileInUse && error.number != 4)
        text += QStringLiteral(" ") + QString::number(error.number);
    ui::messageBox(text, QStringLiteral("Fehler"), ui::Icon::Information);
}

void NavFormBase::Init() {
    selectnumber = session().selectedAlias();
}

void NavFormBase::Activate() {
    Resize();
    // Before Init has run there is no alias to return to, and the activation ends after the
    // resize.
    if (selectnumber.isEmpty())
        return;
    if (session().selectedAlias().compare(selectnumber, Qt::CaseInsensitive) != 0)
        if (engine::Status s = session().select(selectnumber); !s) {
            Error(s.error(), QStringLiteral("Activate"));
            // Going on would test the filter of whichever alias is still selected.
            return;
        }
    engine::Cursor* c = session().selected();
    // A filtered cursor standing at the end is taken as a filter without matching rows. The filter
    // is dropped before goTop, so that goTop finds rows again, and before the message box, so that
    // the activation after the box closes does not enter this branch once more.
    if (c && !c->filter().isEmpty() && c->eof()) {
        if (engine::Status s = c->setFilter({}); !s)
            Error(s.error(), QStringLiteral("Activate"));
        if (engine::Status s = c->goTop(); !s)
            Error(s.error(), QStringLiteral("Activate"));
        ui::messageBox(QStringLiteral("Keine Daten gefunden die der Bedingung entsprechen."),
                       QStringLiteral("Filtern..."), ui::Icon::Information);
        Refresh();
    }
}

} // namespace forms
