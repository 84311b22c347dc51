// Modal base of the pickers and the login form: the form answers qxReturnValue when it goes.
// "Weiter" (cmdDo) sets it to true, "Schließen" (Cmd_exit1) to false; any other way of closing
// keeps what it holds. Derived pickers put the chosen value in qxReturnValue before closing.
#pragma once

#include <QDialog>
#include <QVariant>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace forms {

class cmd_exit;

class formreturnvalue : public QDialog {
    Q_OBJECT
public:
    explicit formreturnvalue(QWidget* parent = nullptr);

    QVariant qxReturnValue = false;
    cmd_exit* Cmd_exit1;
    QPushButton* cmdDo;
    QWidget* body() const { return body_; }

    // Runs the form modally and answers qxReturnValue.
    QVariant run();

    // The click of cmdDo: true, then the form goes (pickers replace it through doClick).
    virtual void doClick();

    void done(int r) override;

protected:
    QHBoxLayout* buttons_;

private:
    QWidget* body_;
};

} // namespace forms
