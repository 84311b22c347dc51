/*
 * Reads the five captions from the MV.INI beside the open database. storedBetragLabels() returns
 * them raw, and betragLabels() trims them and fills gaps with defaults.
 */
#include "dues/betrag_labels.h"

#include "app/app.h"
#include "platform/PathLookup.h"

#include <QFileInfo>

namespace dues {

std::optional<QStringList> storedBetragLabels() {
    QString ini;
    // hasOApp() is asked first, because the path comes from the application object.
    if (app::hasOApp() && !app::oApp().aktdb.isEmpty())
        ini = platform::paths::findEntry(QFileInfo(app::oApp().aktdb).absolutePath(),
                                         QStringLiteral("MV.INI"), platform::paths::EntryKind::File)
                  .value_or(QString());
    if (ini.isEmpty())
        return std::nullopt;
    QStringList values;
    // A missing key adds an empty string, so the list keeps five entries and position n - 1
    // belongs to amount n.
    for (int n = 1; n <= 5; ++n)
        values << app::oApp()
                      .readini(QStringLiteral("MitglBetragLabel"), QStringLiteral("Betrag_%1").arg(n), ini)
                      .value_or(QString());
    return values;
}

QStringList betragLabels() {
    const QStringList stored = storedBetragLabels().value_or(QStringList());
    QStringList labels;
    for (int n = 1; n <= 5; ++n) {
        // value() yields an empty string beyond the end, so an empty list leads to five defaults.
        const QString caption = stored.value(n - 1).trimmed();
        labels << (caption.isEmpty() ? QStringLiteral("Betrag %1").arg(n) : caption);
    }
    return labels;
}

} // namespace dues
