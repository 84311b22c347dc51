/*
 * Keeps one list of open forms for the whole program; its entries watch the widgets without owning
 * them.
 */
#include "reference/tbl_forms.h"

#include <memory>

namespace reference {

namespace {

std::unique_ptr<TblForms>& instance() {
    static std::unique_ptr<TblForms> list;
    return list;
}

QString key(const QString& name) {
    return name.trimmed().toUpper();
}

} // namespace

void TblForms::add(const QString& name, QWidget* form) {
    forms_.insert(key(name), QPointer<QWidget>(form));
}

void TblForms::remove(const QString& name, QWidget* form) {
    const auto it = forms_.find(key(name));
    // A form opened later under the same name has replaced the entry, so the earlier form must not
    // remove it; an entry whose widget is gone may go in any case.
    if (it != forms_.end() && (it.value() == form || it.value().isNull()))
        forms_.erase(it);
}

QList<QWidget*> TblForms::forms() const {
    QList<QWidget*> out;
    for (const auto& f : forms_)
        if (f)
            out.append(f.data());
    return out;
}

QWidget* TblForms::find(const QString& name) const {
    const auto it = forms_.find(key(name));
    // Also null when the entry remains but its widget has been destroyed.
    return it != forms_.end() ? it.value().data() : nullptr;
}

TblForms* oTblForms() {
    return instance().get();
}

// Destroys any earlier list, so pointers from oTblForms() must not be kept.
void createTblForms() {
    instance() = std::make_unique<TblForms>();
}

void dropTblForms() {
    instance().reset();
}

} // namespace reference
