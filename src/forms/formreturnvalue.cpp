/*
 * Builds a modal dialog with an empty body above a row of two buttons and keeps its answer in
 * qxReturnValue. Both buttons store their answer first and then close, which leads to done(),
 * where the answer is copied to a property of the dialog.
 */
#include "forms/formreturnvalue.h"

#include "forms/buttonbar.h"
#include "forms/controls.h"
#include "ui/FormRegistry.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace forms {

formreturnvalue::formreturnvalue(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral(" "));
    setWindowIcon(graphicsPicture(QStringLiteral("mv_neu_16.ico")));
    auto* layout = new QVBoxLayout(this);
    body_ = new QWidget(this);
    layout->addWidget(body_, 1);
    buttons_ = new QHBoxLayout;
    layout->addLayout(buttons_);
    // The leading stretch takes the spare width and pushes the buttons to the right.
    buttons_->addStretch(1);
    cmdDo = new QPushButton(QStringLiteral("Weiter"), this);
    cmdDo->setObjectName(QStringLiteral("cmdDo"));
    Cmd_exit1 = new cmd_exit(this);
    Cmd_exit1->setObjectName(QStringLiteral("Cmd_exit1"));
    buttons_->addWidget(cmdDo);
    buttons_->addWidget(Cmd_exit1);
    connect(cmdDo, &QPushButton::clicked, this, [this] { doClick(); });
    Cmd_exit1->setClick([this] {
        // Has to come before close(), since done() copies the value while the dialog is closing.
        qxReturnValue = false;
        close();
    });
}

void formreturnvalue::doClick() {
    qxReturnValue = true;
    accept();
}

void formreturnvalue::done(int r) {
    // The form registry hands this on as the form's answer.
    setProperty(ui::FormRegistry::kReturnValue, qxReturnValue);
    QDialog::done(r);
}

QVariant formreturnvalue::run() {
    // The member is read after exec() returns, so the dialog must not be set to delete itself on
    // close.
    exec();
    return qxReturnValue;
}

} // namespace forms
