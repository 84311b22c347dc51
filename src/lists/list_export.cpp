#include "lists/list_export.h"

#include "engine/Money.h"
#include "platform/Biff5Writer.h"
#include "report/CursorSource.h"
#include "report/Format.h"
#include "report/TextWriter.h"

#include <QFileInfo>

namespace lists {

report::Status exportRows(const engine::Cursor& rows, const QStringList& columns, ExportKind kind,
                          const QString& path) {
    const report::CursorSource data(rows);
    if (kind == ExportKind::Csv)
        return report::writeTextFile(data, columns, report::TextFileKind::MailMerge, path);
    QList<int> index;
    for (const QString& c : columns) {
        index << data.columnIndex(c);
        if (index.back() < 0)
            return report::Status::failure(QStringLiteral("Feld %1 ist nicht vorhanden.").arg(c));
    }
    platform::Biff5Writer book(columns);
    QVariantList values;
    for (int r = 0; r < data.rowCount(); ++r) {
        values.clear();
        for (int c : index)
            values << report::format::spreadsheetCell(data.value(r, c));
        book.addRow(values);
    }
    QString error;
    if (!book.save(path, &error))
        return report::Status::failure(
            QStringLiteral("Datei %1 kann nicht geschrieben werden.").arg(QFileInfo(path).fileName()), error);
    return report::Status::success();
}

} // namespace lists
