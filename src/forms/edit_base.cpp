#include "forms/edit_base.h"

#include "forms/printtools.h"
#include "ui/Dialogs.h"
#include "ui/FieldBinding.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace forms {

EditBase::EditBase(engine::Database& db, QWidget* parent)
    : QWidget(parent), own_(std::make_unique<engine::DataSession>(db)), session_(own_.get()) {
    installPrintService();
}

EditBase::EditBase(engine::DataSession& session, QWidget* parent) : QWidget(parent), session_(&session) {
    installPrintService();
}

void EditBase::installPrintService() {
    // A hook installed as the default (tests) wins; otherwise the form prints through the print
    // service on its own data session.
    oPRN = defaultPrintHook();
    if (!oPRN)
        oPRN = [this](const QString& report, const engine::Filter& filter) {
            return Printtools(session_, this).printreport(report, filter);
        };
}

EditBase::~EditBase() {
    bindings_.clear();
}

void EditBase::Refresh() {
    // Each control repaints itself when its value changes; repainting the whole form here would
    // draw every page and grid again on every move.
    for (auto& b : bindings_)
        b.binding->refresh();
}

bool EditBase::QueryUnload() {
    if (!checkdata())
        return false;
    release();
    return true;
}

void EditBase::unbindAll() {
    bindings_.clear();
}

void EditBase::release() {
    releasing_ = true;
    setAttribute(Qt::WA_DeleteOnClose);
    if (inCloseEvent_)
        return; // accepting the close event closes the window
    // Inside the main window's area the sub-window goes with the form.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void EditBase::closeEvent(QCloseEvent* e) {
    if (!releasing_) {
        // The window's close box: the close request decides.
        inCloseEvent_ = true;
        (void)QueryUnload();
        inCloseEvent_ = false;
    }
    if (releasing_)
        e->accept();
    else
        e->ignore();
}

void EditBase::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Resize();
}

ui::FieldBinding* EditBase::keep(ui::FieldBinding* b, engine::Cursor& c, QLineEdit* edit) {
    b->setRowStarter([this, cursor = &c] { return startRowForInput(*cursor); });
    connect(b, &ui::FieldBinding::writeFailed, this,
            [](const QString& message) { ui::messageBox(message, QStringLiteral("Hinweis")); });
    bindings_.push_back({std::unique_ptr<ui::FieldBinding>(b), edit});
    return b;
}

ui::FieldBinding* EditBase::bind(const QString& alias, const QString& field, QLineEdit* edit) {
    engine::Cursor* c = cursor(alias);
    return c ? keep(new ui::FieldBinding(*c, field, edit), *c, edit) : nullptr;
}

ui::FieldBinding* EditBase::bind(const QString& alias, const QString& field, QCheckBox* box) {
    engine::Cursor* c = cursor(alias);
    return c ? keep(new ui::FieldBinding(*c, field, box), *c) : nullptr;
}

ui::FieldBinding* EditBase::bind(const QString& alias, const QString& field, QComboBox* combo) {
    engine::Cursor* c = cursor(alias);
    return c ? keep(new ui::FieldBinding(*c, field, combo), *c) : nullptr;
}

void EditBase::writeBindings() {
    // Only text the user typed and has not yet left: check boxes and lists write at once, and
    // writing an untouched box could turn a NULL into an empty text.
    for (auto& b : bindings_)
        if (b.edit && b.edit->isModified()) {
            b.edit->setModified(false);
            (void)b.binding->write();
        }
}

void EditBase::flushBindings() {
    for (auto& b : bindings_)
        b.binding->flush();
}

engine::Value EditBase::controlText(const QString& name) const {
    auto* edit = findChild<QLineEdit*>(name);
    if (!edit)
        return {};
    // A bound box on a hidden page may not show its field yet.
    for (const auto& b : bindings_)
        if (b.edit == edit)
            b.binding->flush();
    return engine::Value(edit->text());
}

} // namespace forms
