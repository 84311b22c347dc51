// Record object: remembers the last action on the form's row ("NEW", "UNDO", "SAVE", "READ") and
// throws away by it. Reading, writing, deleting, checking and initialising the controls are
// hooks of the form that uses it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace forms {

class datensatz : public QObject {
    Q_OBJECT
public:
    explicit datensatz(QObject* parent = nullptr) : QObject(parent) {}

    QString _letzte_funktion;       // empty until the first action
    std::function<bool()> _changed; // the form's unsaved-change flag
    QPointer<QWidget> _oformmain;   // the calling form, refreshed by aktualisiere_fremdform

    virtual void lesen() {}
    virtual void schreiben() {}
    virtual void loeschen() {}
    virtual bool pruefen() { return true; }
    virtual void Init() {}

    // Throws away by the last action (see the header comment of each case in the code).
    void verwerfen();
    void aktualisiere_fremdform();
};

} // namespace forms
