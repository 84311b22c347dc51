// The standard error box: what failed, where, and the engine's or system's message.
#pragma once

#include <QString>
#include <concepts>
#include <source_location>

namespace ui {

// The text of the box, lines separated by line feeds:
//   Fehler Nr.: <number>
//   Zeile Nr.: <line>
//   in Programm: <procedure>
//   (empty line)
//   Detail: <detailLine>
//   (empty line)
//   <message>
QString errorBoxText(int number, int line, const QString& procedure, const QString& detailLine,
                     const QString& message);

// Shows the standard error box (information icon, caption "Fehler", button OK).
void showErrorBox(int number, int line, const QString& procedure, const QString& detailLine,
                  const QString& message);

// Any error record with `number`, `message` and `detail` (the engine's error record among them):
// the detail stands in the detail line; the line defaults to the caller's source line.
template <typename Error>
requires requires(const Error& e) {
    { e.number } -> std::convertible_to<int>;
    { e.message } -> std::convertible_to<QString>;
    { e.detail } -> std::convertible_to<QString>;
}
void showErrorBox(const Error& error, const QString& procedure,
                  std::source_location where = std::source_location::current()) {
    showErrorBox(static_cast<int>(error.number), static_cast<int>(where.line()), procedure,
                 QString(error.detail), QString(error.message));
}

} // namespace ui
