// A modal form that answers a value when it is released: "Weiter" (cmdDo) answers true, "Schließen"
// (Cmd_exit1) false; closing it any other way answers what qxReturnValue holds (false unless the
// derived form set another). The answer is handed to the form registry as its "returnValue".
#pragma once

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace frame {

class FormReturnValue : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QVariant qxReturnValue READ returnValue WRITE setReturnValue)
public:
    explicit FormReturnValue(QWidget* parent = nullptr);

    QVariant returnValue() const { return qxReturnValue_; }
    void setReturnValue(const QVariant& value) { qxReturnValue_ = value; }

    QPushButton* cmdDo() const { return cmdDo_; }
    QPushButton* cmdExit() const { return cmdExit1_; }

    // Releases the form with the value it holds.
    void release();

protected:
    void done(int result) override;

private:
    QVariant qxReturnValue_{false};
    QPushButton* cmdDo_;
    QPushButton* cmdExit1_;
};

} // namespace frame
