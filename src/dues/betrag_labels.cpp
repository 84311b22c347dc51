#include "dues/betrag_labels.h"

#include "app/app.h"
#include "platform/PathLookup.h"

#include <QFileInfo>

namespace dues {

QStringList betragLabels() {
    QStringList labels;
    QString ini;
    if (app::hasOApp() && !app::oApp().aktdb.isEmpty())
        ini = platform::paths::findEntry(QFileInfo(app::oApp().aktdb).absolutePath(),
                                         QStringLiteral("MV.INI"), platform::paths::EntryKind::File)
                  .value_or(QString());
    for (int n = 1; n <= 5; ++n) {
        QString caption;
        if (!ini.isEmpty())
            caption =
                app::oApp()
                    .readini(QStringLiteral("MitglBetragLabel"), QStringLiteral("Betrag_%1").arg(n), ini)
                    .value_or(QString())
                    .trimmed();
        labels << (caption.isEmpty() ? QStringLiteral("Betrag %1").arg(n) : caption);
    }
    return labels;
}

} // namespace dues
