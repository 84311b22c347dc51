/*
 * Gives a form its own data session, an entry in the window registry and a close that the save
 * check can refuse. The trimmed name serves as object name and registry key, so the constructor
 * and destructor enter and remove the same string. Activate() is reached on two paths: through the
 * MDI area's signal while the form sits in a sub-window, and through its own activation event
 * while it is a top-level window.
 */
#include "forms/form_mit_navigation.h"

#include "engine/Database.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace forms {

namespace {

// CustomizeWindowHint switches off the default title bar buttons, so the hints listed beside it
// decide what appears.
constexpr Qt::WindowFlags kButtons =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

} // namespace

FormMitNavigation::FormMitNavigation(const QString& name, engine::Database& db, QWidget* parent)
    : QWidget(parent, Qt::Window | kButtons), session_(db), registeredName_(name.trimmed()) {
    setObjectName(registeredName_);
    _fenster.m_add_window(registeredName_);
}

FormMitNavigation::~FormMitNavigation() {
    _fenster.m_remove_window(registeredName_);
}

engine::Result<engine::Cursor*> FormMitNavigation::openTable(const QString& schema, const QString& table,
                                                             const QString& alias, bool shownInGrid) {
    return session_.openTable(schema, table, alias,
                              shownInGrid ? engine::Buffering::Table : engine::Buffering::Row);
}

void FormMitNavigation::_docustorder() {
    engine::Cursor* c = session_.selected();
    if (!c)
        return;
    engine::Database& db = c->database();
    if (db.hasTable(engine::kAreaSchema, QStringLiteral("order"))) {
        // The alias is compared trimmed and in lower case, and LIMIT 1 yields a single tag even
        // when several rows match. The table name is quoted because ORDER is a reserved word in
        // SQL.
        auto tag = db.queryValue(QStringLiteral("SELECT trim(ctag) FROM area.\"order\" "
                                                "WHERE lower(trim(calias)) = lower(?) LIMIT 1"),
                                 {engine::Value(c->alias().trimmed())});
        // A stored tag the table does not know leaves the order as it is.
        if (tag.ok() && !tag->isNull() && !tag->toText().isEmpty())
            (void)c->setOrder(tag->toText());
    }
    (void)c->goTop();
}

void FormMitNavigation::refresh() {
    update();
}

void FormMitNavigation::closeEvent(QCloseEvent* event) {
    if (!_pruef.daten_geaendert()) {
        event->ignore();
        return;
    }
    event->accept();
}

void FormMitNavigation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events recur each time the form is hidden and shown again; the flag keeps the position
    // the user has since given it.
    if (!centred_) {
        centred_ = true;
        centerWindow(this);
    }
}

bool FormMitNavigation::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        // Setting up the same sub-window twice would connect the signal twice, so dressed_
        // remembers which one is done.
        if (sub && sub != dressed_) {
            // Inside the main window the sub-window carries the title bar: a close box, no
            // minimise or maximise buttons.
            dressed_ = sub;
            sub->setWindowFlags(Qt::SubWindow | kButtons);
            if (QMdiArea* area = sub->mdiArea())
                connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
                    // The area emits this for its other sub-windows too, and with null when none
                    // is active.
                    if (w && w == dressed_)
                        Activate();
                });
        }
    } else if (event->type() == QEvent::WindowActivate && isWindow()) {
        Activate();
    }
    return QWidget::event(event);
}

} // namespace forms
