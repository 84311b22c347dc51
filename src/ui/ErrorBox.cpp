/*
 * Builds the text of the error box and shows it through the current Dialogs instance, so an
 * installed or headless instance receives it too.
 */
#include "ui/ErrorBox.h"

#include "ui/Dialogs.h"

namespace ui {

QString errorBoxText(int number, int line, const QString& procedure, const QString& detailLine,
                     const QString& message) {
    // Joined rather than filled in with arg(), so a percent sign in a message stays as it is.
    return QStringLiteral("Fehler Nr.: ") + QString::number(number) + QLatin1Char('\n') +
           QStringLiteral("Zeile Nr.: ") + QString::number(line) + QLatin1Char('\n') +
           QStringLiteral("in Programm: ") + procedure + QLatin1String("\n\n") + QStringLiteral("Detail: ") +
           detailLine + QLatin1String("\n\n") + message;
}

void showErrorBox(int number, int line, const QString& procedure, const QString& detailLine,
                  const QString& message) {
    Dialogs::instance().message(errorBoxText(number, line, procedure, detailLine, message),
                                QStringLiteral("Fehler"), Icon::Information, Buttons::Ok, Answer::Ok);
}

} // namespace ui
