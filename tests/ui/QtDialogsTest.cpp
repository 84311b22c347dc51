// The program's real message box: German button texts, default button, Escape, plain text.
#include "ui/QtDialogs.h"
#include "common/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using ui::Answer;
using ui::Buttons;

// Shows a message box through QtDialogs and lets `act` work on it once it is up.
Answer showAndAct(const QString& text, Buttons buttons, Answer defaultButton,
                  const std::function<void(QMessageBox*)>& act) {
    // The box is modal, so message() returns only after it has closed. The timer therefore has to
    // run before the call and fires inside the event loop of the box. `act` must close the box, or
    // showAndAct does not return.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until the box is up there is no active modal widget. The cast then yields null and the
        // tick passes without effect.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before `act`, so that events handled while it works cannot start it a second
            // time.
            poll.stop();
            act(box);
        }
    });
    poll.start();
    ui::QtDialogs dialogs;
    return dialogs.message(text, "Speichern", ui::Icon::Question, buttons, defaultButton);
}

QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    texts.sort(); // the layout orders the buttons by platform rules
    return texts;
}

struct Case {
    Buttons buttons;
    Answer defaultButton;
    QStringList texts;
    int key; // key pressed on the box
    Answer expected;
};

class QtMessageBox : public testing::TestWithParam<Case> {};

// The texts are read before the key is sent, because the key closes the box and ends message().
TEST_P(QtMessageBox, GermanButtonsDefaultAndEscape) {
    const Case& c = GetParam();
    QStringList texts;
    const Answer answer =
        showAndAct("Änderung speichern?", c.buttons, c.defaultButton, [&](QMessageBox* box) {
            texts = buttonTexts(box);
            QTest::keyClick(box, Qt::Key(c.key));
        });
    // Both lists are sorted before comparing, so "&Ja", "&Nein", "&Abbrechen" matches whatever
    // order the platform lays out.
    QStringList expectedTexts = c.texts;
    expectedTexts.sort();
    EXPECT_EQ(texts, expectedTexts);
    EXPECT_EQ(answer, c.expected);
}

// Escape on YesNo gives No although that set has no Cancel button. Return on YesNoCancel with
// default No gives No, so the default wins over the first button.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtMessageBox,
    testing::Values(
        Case{Buttons::Ok, Answer::None, {"&OK"}, Qt::Key_Return, Answer::Ok},
        Case{Buttons::OkCancel, Answer::None, {"&OK", "&Abbrechen"}, Qt::Key_Escape, Answer::Cancel},
        Case{Buttons::YesNo, Answer::None, {"&Ja", "&Nein"}, Qt::Key_Return, Answer::Yes},
        Case{Buttons::YesNo, Answer::None, {"&Ja", "&Nein"}, Qt::Key_Escape, Answer::No},
        Case{Buttons::YesNoCancel, Answer::No, {"&Ja", "&Nein", "&Abbrechen"}, Qt::Key_Return, Answer::No},
        // A default the set does not offer falls back to the first.
        Case{Buttons::YesNo, Answer::Cancel, {"&Ja", "&Nein"}, Qt::Key_Return, Answer::Yes}));

// text() returns the markup unchanged in either format, so only the textFormat check proves that
// <b>x</b> is shown literally.
TEST(QtMessageBoxText, ShownAsPlainTextWithCaptionAndClickedButton) {
    QString shownText, caption;
    const Answer answer = showAndAct("Sie haben > Wiederholen < gewählt!\n<b>x</b>", Buttons::YesNoCancel,
                                     Answer::None, [&](QMessageBox* box) {
                                         caption = box->windowTitle();
                                         shownText = box->text();
                                         EXPECT_EQ(box->textFormat(), Qt::PlainText);
                                         // The button is found by its text, including the & of its
                                         // shortcut, and the click is what closes the box.
                                         for (QAbstractButton* b : box->buttons())
                                             if (b->text() == "&Abbrechen")
                                                 b->click();
                                     });
    EXPECT_EQ(answer, Answer::Cancel);
    EXPECT_EQ(caption, "Speichern");
    EXPECT_EQ(shownText, "Sie haben > Wiederholen < gewählt!\n<b>x</b>");
}

} // namespace
