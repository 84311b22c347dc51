// Checks that run when the user leaves a box. A box whose check refuses keeps the focus, and
// nothing else of the form can be reached meanwhile: a click (on a button, a tab, another box) or
// an accelerator key aimed at another control of the form runs the check again and is dropped
// while it still refuses, so a button that takes no focus cannot run past the check either. The
// check shows its own message; dialogs are windows of their own and stay usable.
//
//   forms::FieldGuard guard(form);
//   guard.guard(txtGeboren, [&] { return notInFuture(txtGeboren); });
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace forms {

class FieldGuard : public QObject {
    Q_OBJECT
public:
    // True: the value passes and the box may be left. False: refused (the check has said why).
    using Check = std::function<bool()>;

    // The guard covers the controls inside `form` (and lives as long as it).
    explicit FieldGuard(QWidget* form);
    ~FieldGuard() override;

    // Guards `box` (a line edit, a combo box or any focusable control) with `check`. A box may
    // carry one check; a second call replaces it.
    void guard(QWidget* box, Check check);

    // Runs the check of the guarded box that has the focus, as leaving it would; true when there
    // is none or it passes. For code that acts without the focus moving (a menu entry, a
    // keyboard shortcut of the form).
    bool checkFocused();

    // The box that refused and holds the focus until its check passes; nullptr when none does.
    QWidget* refusing() const { return refusing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Guarded {
        QPointer<QWidget> box;
        Check check;
    };
    Guarded* guardedOf(const QObject* o);
    bool inForm(const QObject* o) const;
    // Runs the check of `g`; a refusal marks the box and brings the focus back to it.
    bool run(Guarded& g);
    void holdFocus();

    QPointer<QWidget> form_;
    std::vector<Guarded> guarded_;
    QPointer<QWidget> refusing_;
    bool checking_ = false;
    QPointer<QObject> dropRelease_;     // the widget whose press was dropped: its release goes too
    const QEvent* lastEvent_ = nullptr; // the press decided last, and its time stamp
    quint64 lastStamp_ = 0;
    bool lastDropped_ = false;
};

} // namespace forms
