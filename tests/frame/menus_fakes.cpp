/*
 * Counts the forms opened through registered factories and keeps the latest arguments and widget
 * of each name, looked up in lower case.
 */
#include "menus_fakes.h"

#include "ui/FormRegistry.h"

#include <QMdiArea>

namespace menustest {

// Each factory captures this recorder, so its name is unregistered before the recorder goes. A
// form already closed and destroyed leaves a null QPointer, which delete ignores.
FormRecorder::~FormRecorder() {
    for (const QString& name : names_) {
        ui::FormRegistry::instance().unregisterForm(name);
        delete entries_[name.toLower()].form.data();
    }
}

void FormRecorder::record(const QString& name) {
    names_.push_back(name);
    // Runs at each opening; arguments and form replace the previous ones, only the count adds up.
    ui::FormRegistry::instance().registerForm(name, [this, name](const QVariantList& args) {
        Entry& entry = entries_[name.toLower()];
        ++entry.count;
        entry.args = args;
        auto* form = new QWidget;
        form->setObjectName(name);
        entry.form = form;
        return form;
    });
}

int FormRecorder::opened(const QString& name) const {
    const auto it = entries_.find(name.toLower());
    return it == entries_.end() ? 0 : it->second.count;
}

QVariantList FormRecorder::lastArgs(const QString& name) const {
    const auto it = entries_.find(name.toLower());
    return it == entries_.end() ? QVariantList() : it->second.args;
}

QWidget* FormRecorder::last(const QString& name) const {
    const auto it = entries_.find(name.toLower());
    return it == entries_.end() ? nullptr : it->second.form.data();
}

} // namespace menustest
