// The standard error box: its exact text, caption, icon and button.
#include "common/AppTest.h"

#include "ui/ErrorBox.h"

namespace {

class ErrorBox : public vtest::AppTest {};

constexpr const char* kText = "Fehler Nr.: 1884\n"
                              "Zeile Nr.: 42\n"
                              "in Programm: checkdata\n"
                              "\n"
                              "Detail: commit(mitgl)\n"
                              "\n"
                              "UNIQUE constraint failed: mitgl.mkqnr";

TEST_F(ErrorBox, ShowsNumberLineProgramDetailAndMessage) {
    dialogs.expectMessage(kText, "Fehler").withIcon(ui::Icon::Information).withButtons(ui::Buttons::Ok);
    ui::showErrorBox(1884, 42, "checkdata", "commit(mitgl)", "UNIQUE constraint failed: mitgl.mkqnr");
}

// Any record with number, message and detail, like the engine's error record.
struct SomeError {
    int number;
    QString message;
    QString detail;
};

TEST_F(ErrorBox, TakesAnErrorRecordWithTheCallersLine) {
    const SomeError error{1884, "UNIQUE constraint failed: mitgl.mkqnr", "commit(mitgl)"};
    const QString text =
        QString(kText).replace("Zeile Nr.: 42", "Zeile Nr.: " + QString::number(__LINE__ + 2));
    dialogs.expectMessage(text, "Fehler");
    ui::showErrorBox(error, "checkdata");
}

} // namespace
