#include "frame/next_step.h"

#include "app/app.h"
#include "engine/Database.h"
#include "ui/Status.h"

#include <QStringList>

namespace frame {

namespace {

struct Needed {
    const char* table;
    const char* caption; // as the table box names it
};
// The tables whose lists the member editor and the club form need to save their first row.
const Needed kTables[] = {
    {"la", "Länder"}, {"status", "Mitgliederstati"}, {"sb", "Bezirke"}, {"sk", "Kreise"}};

bool isEmpty(engine::Database& db, const QString& table) {
    auto found = db.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM area.\"%1\")").arg(table));
    return found.ok() && found->toInt() == 0;
}

QString& shownHint() {
    static QString hint;
    return hint;
}

} // namespace

QString nextStepHint(engine::Database& db) {
    if (!db.areaAttached())
        return {};
    QStringList empty;
    for (const Needed& n : kTables)
        if (isEmpty(db, QString::fromLatin1(n.table)))
            empty << QString::fromUtf8(n.caption);
    const bool noClub = isEmpty(db, QStringLiteral("ve"));
    const QString tables =
        QStringLiteral("Tabellen füllen (Daten > Tabellen): ") + empty.join(QStringLiteral(", "));
    if (noClub && !empty.isEmpty())
        return QStringLiteral("Neuer Bereich: Verein anlegen (Daten > Verein), ") + tables;
    if (noClub)
        return QStringLiteral("Neuer Bereich: Verein anlegen (Daten > Verein)");
    if (!empty.isEmpty())
        return QStringLiteral("Vor dem ersten Mitglied: ") + tables;
    return {};
}

void showNextStep() {
    if (!app::hasOApp())
        return;
    const QString hint = nextStepHint(app::oApp().db());
    QString& shown = shownHint();
    // A message shown since the last hint stays; an outdated hint goes.
    if (!hint.isEmpty() || (!shown.isEmpty() && ui::Status::messageText() == shown))
        ui::Status::message(hint);
    shown = hint;
}

} // namespace frame
