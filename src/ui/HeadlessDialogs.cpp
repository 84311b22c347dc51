/*
 * Answers each dialog at once from its own arguments, after writing a line to standard error. The
 * line is written before the answer is worked out, so a cancelled dialog leaves one too. File and
 * folder answers depend on what is on the disk at the time of the call.
 */
#include "ui/HeadlessDialogs.h"

#include <QFileInfo>
#include <QPrinter>
#include <cstdio>

namespace ui {

QString HeadlessDialogs::logLine(const QString& caption, const QString& text) {
    QString flat = text;
    // The pair must go first: otherwise "a\r\nb" would get two marks for one line break.
    flat.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    flat.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    flat.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return caption + QLatin1String(" | ") + flat;
}

void HeadlessDialogs::write(const QString& caption, const QString& text) {
    const QByteArray line = logLine(caption, text).toUtf8() + '\n';
    // Flushed at once, so the line is out even if the process ends abruptly afterwards.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

Answer HeadlessDialogs::message(const QString& text, const QString& caption, Icon, Buttons buttons,
                                Answer defaultButton) {
    write(caption, text);
    // QtDialogs takes its default button from the same function, so both kinds of run agree on it.
    return effectiveDefault(buttons, defaultButton);
}

std::optional<QString> HeadlessDialogs::input(const QString& prompt, const QString& caption,
                                              const QString& initial) {
    write(caption, prompt);
    return initial;
}

std::optional<QString> HeadlessDialogs::saveFile(const QString& caption, const QString& path,
                                                 const QString&) {
    write(caption, path);
    const QFileInfo info(path);
    // A path ending in a slash has no file name and counts as cancelled. A file that does not
    // exist yet is accepted.
    if (path.isEmpty() || info.fileName().isEmpty() || info.isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> HeadlessDialogs::openFile(const QString& caption, const QString& path,
                                                 const QString&) {
    write(caption, path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> HeadlessDialogs::pickFolder(const QString& caption, const QString& path) {
    write(caption, path);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

bool HeadlessDialogs::choosePrinter(QPrinter& printer, const QString& caption, PrintPages) {
    write(caption, printer.printerName());
    return true;
}

std::optional<QFont> HeadlessDialogs::chooseFont(const QFont& initial, const QString& caption) {
    write(caption, initial.family());
    return initial;
}

} // namespace ui
