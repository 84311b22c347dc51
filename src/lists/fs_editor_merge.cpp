// The mail merge of the letter editor: the letter as it stands in the editor, printed once for
// every marked member.
#include "app/app.h"
#include "lists/fs_editor.h"
#include "lists/text_merge.h"
#include "platform/RtfCodec.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QPrinter>
#include <QTextEdit>

#include <optional>

namespace lists {

namespace {

// A printer that writes a file (the printer dialog's "print to file", a PDF printer) would
// overwrite that file with every job.
bool printsToFile(const QPrinter& printer) {
    return !printer.outputFileName().isEmpty();
}

void printFailed() {
    ui::showErrorBox(1, __LINE__, QStringLiteral("_text_merge"), QString(),
                     QStringLiteral("Der Serienbrief konnte nicht gedruckt werden."));
}

} // namespace

bool FsEditor::_text_merge() {
    QPrinter printer(QPrinter::HighResolution);
    if (!ui::Dialogs::instance().choosePrinter(printer, QStringLiteral("Drucken"), ui::PrintPages::All))
        return false;
    QTextDocument* document = editor()->document();
    const QByteArray unfilled = platform::rtf::write(*document);
    const auto bound = bindTemplate(unfilled);
    if (const QString* unknown = std::get_if<QString>(&bound)) {
        ui::showErrorBox(1, __LINE__, QStringLiteral("_text_merge"), *unknown,
                         QStringLiteral("Unbekannter Platzhalter ") + *unknown + QLatin1Char('.'));
        return false;
    }
    const MergeTemplate& letter = std::get<MergeTemplate>(bound);
    bool ok = true;
    const bool changed = _text_changed;
    auto rows = mergeRows(app::oApp().db(), _sortstring, _absender.trimmed());
    if (!rows) {
        ui::showErrorBox(rows.error(), QStringLiteral("_text_merge"));
        ok = false;
    } else {
        // Into a file every letter goes into one document, in order; onto a printer each
        // member's letter is a print job of its own.
        std::optional<LetterSeries> series;
        if (printsToFile(printer))
            series.emplace(printer);
        for (const engine::Row& member : rows.value()) {
            loading_ = true;
            platform::rtf::read(fill(letter, member), *document);
            loading_ = false;
            if (series) {
                ok = series->add(*document);
            } else {
                letterPrintJob()(*document, printer);
                ok = printer.printerState() != QPrinter::Error;
            }
            if (!ok)
                break;
        }
        if (series && !series->finish())
            ok = false;
        if (!ok)
            printFailed();
    }
    // The editor holds the letter as it was before the run.
    loading_ = true;
    platform::rtf::read(unfilled, *document);
    loading_ = false;
    _text_changed = changed;
    if (ok)
        ui::messageBox(QStringLiteral("Druck Serienbrief abgeschlossen."), QStringLiteral("Seriendruck"),
                       ui::Icon::Information);
    return ok;
}

} // namespace lists
