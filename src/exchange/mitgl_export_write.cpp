/*
 * Turns a finished export result into a workbook, an HTML page or a delimited text file and tells
 * the user how it went. The entry is m_export: it checks the path, the folder, the row count and
 * an existing target, in that order, before it picks a writer by the format text. The writers work
 * on the same rows and show no dialogs themselves; writeExportXls and writeExportText answer with
 * a bool and an error text, which m_export turns into the error box.
 */
#include "exchange/mitgl_export_write.h"

#include "forms/cursotohtml.h"
#include "platform/Biff5Writer.h"
#include "platform/codepage.h"
#include "report/Format.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace exchange {

namespace {

const QString kExport = QStringLiteral("Export");

// An empty value is an empty cell, not an empty text.
QVariant cell(const QVariant& v) {
    QVariant c = report::format::spreadsheetCell(v);
    // Tests for a string first, so a value that comes back as the number 0 stays a 0 and does not
    // turn into an empty cell.
    if (c.typeId() == QMetaType::QString && c.toString().isEmpty())
        return {};
    return c;
}

// Goes by the column's declared type, not by the value in it, so a column is treated the same way
// in each line of the text file.
bool isText(const engine::FieldDef& f) {
    return f.type == engine::FieldType::Char || f.type == engine::FieldType::Memo;
}

} // namespace

bool writeExportXls(const ExportResult& rows, const QString& path, QString* error) {
    platform::Biff5Writer book(rows.columnNames());
    const int columns = int(rows.columns.size());
    QVariantList values;
    for (int r = 0; r < rows.rowCount(); ++r) {
        values.clear();
        // An empty value is appended too; skipping it would move the later values of the row one
        // column to the left.
        for (int c = 0; c < columns; ++c)
            values << cell(rows.value(r, c));
        book.addRow(values);
    }
    return book.save(path, error);
}

QString exportHtml(const ExportResult& rows) {
    const forms::Cursotohtml html;
    return forms::Cursotohtml::declareWindows1252(html.createhtmlbody(html.createhtml(rows)));
}

bool writeExportText(const ExportResult& rows, const QString& path, const TextFileOptions& options,
                     QString* error) {
    QString text;
    const int columns = int(rows.columns.size());
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            // The separator goes in front of each column but the first, so three columns give two
            // separators and no trailing one.
            if (c > 0)
                text += options.separator;
            const QString value = report::format::defaultText(rows.value(r, c));
            // The qualifier also surrounds an empty text: with the default settings that gives two
            // blanks between the separators. Other types go out bare.
            text += isText(rows.columns[size_t(c)]) ? options.qualifier + value + options.qualifier : value;
        }
        text += QStringLiteral("\r\n");
    }
    QSaveFile file(path);
    const QByteArray bytes = platform::codepage::toWindows1252(text);
    // The order counts: commit puts the new file in place of the target and is reached only after
    // a successful open and a complete write. On an earlier failure the QSaveFile is destroyed
    // uncommitted and an existing target keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool m_export(const ExportResult& rows, const QString& format, const QString& path,
              const TextFileOptions& options) {
    if (path.trimmed().isEmpty()) {
        ui::messageBox(QStringLiteral("Ausgabepfad nicht angegeben."), kExport, ui::Icon::Information);
        return false;
    }
    const QFileInfo target(path);
    // mkpath makes missing parent folders too; writeExportText opens its file in this folder and
    // could not do so without it.
    if (!target.absoluteDir().exists())
        QDir().mkpath(target.absolutePath());
    if (rows.rowCount() == 0) {
        ui::messageBox(QStringLiteral("Keine Daten gefunden."), QStringLiteral("Liste"),
                       ui::Icon::Information);
        return false;
    }
    // Asked after the row check, so nobody has to decide about replacing a file when there is
    // nothing to write.
    if (target.exists()) {
        const QString question = QStringLiteral("Die Datei \n\n") + path.trimmed() +
                                 QStringLiteral("\n\nist bereits vorhanden.\n\nÜberschreiben?");
        if (ui::messageBox(question, kExport, ui::Icon::Question, ui::Buttons::OkCancel) != ui::Answer::Ok)
            return false;
    }
    // Blanks around the format and its case do not matter: " xls " selects the same branch as
    // "XLS".
    const QString kind = format.trimmed().toUpper();
    const QString written = QStringLiteral("Daten nach \n\n") + path + QStringLiteral("\n\nexportiert.");
    QString error;
    if (kind == QLatin1String("XLS") || kind == QLatin1String("CSV") || kind == QLatin1String("TXT")) {
        // TXT alone goes to the text writer and uses `options`; XLS and CSV both go through the
        // workbook writer.
        const bool ok = kind == QLatin1String("TXT") ? writeExportText(rows, path, options, &error)
                                                     : writeExportXls(rows, path, &error);
        if (!ok) {
            ui::showErrorBox(engine::EngineError{engine::ErrGeneric,
                                                 QStringLiteral("Die Datei %1 kann nicht geschrieben werden.")
                                                     .arg(QDir::toNativeSeparators(path)),
                                                 error},
                             QStringLiteral("frm_mitgl_export.m_export"));
            return false;
        }
        ui::messageBox(written, QStringLiteral("Ausgabe"), ui::Icon::Information);
        return true;
    }
    if (kind == QLatin1String("HTML")) {
        if (!forms::Cursotohtml().createhtmlfile(exportHtml(rows), path))
            return false; // no message of its own
        ui::messageBox(QStringLiteral("HTML-Dokument unter \n\n") + path + QStringLiteral("\n\ngespeichert."),
                       kExport, ui::Icon::Information);
        return true;
    }
    return false; // no format chosen: nothing written, nothing shown
}

} // namespace exchange
