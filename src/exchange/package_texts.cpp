/*
 * Fills the German message templates with the caller's values and returns the finished string;
 * nothing here shows a message or keeps state.
 */
#include "exchange/package_texts.h"

#include "app/presence.h"

namespace exchange::texts {

QString dateiformat() {
    return QStringLiteral("Das gewählte Dateiformat ist nicht erlaubt.");
}

QString keineDatenFuerVerein(const QString& venr) {
    return QStringLiteral("Das Archiv enthält keine Daten für Verein %1.").arg(venr);
}

QString unvollstaendig(const QString& fileName) {
    return QStringLiteral("Die Importdaten sind unvollständig: Datei %1 fehlt.").arg(fileName);
}

QString feldanzahl(const QString& fileName, int line, int fields, int expected) {
    return QStringLiteral("Datei %1, Zeile %2: %3 Felder statt %4.")
        .arg(fileName)
        .arg(line)
        .arg(fields)
        .arg(expected);
}

QString wertUngueltig(const QString& fileName, int line, const QString& column) {
    return QStringLiteral("Datei %1, Zeile %2, Feld %3: Wert ungültig.").arg(fileName).arg(line).arg(column);
}

QString zeichensatz(const QString& fileName) {
    return QStringLiteral("Datei %1: Zeichensatz nicht lesbar (erwartet Windows-1252).").arg(fileName);
}

QString keineMitglieder() {
    return QStringLiteral("Die Importdaten enthalten keine Mitglieder.");
}

QString keineImportinformationen() {
    return QStringLiteral("keine Importinformationen in gefunden!");
}

QString falscherVerein(const QString& areaVenr, const QString& packageVenr) {
    // Both numbers go in with one arg call, so a percent sign in the first cannot be taken for the
    // placeholder of the second.
    return QStringLiteral("Importdaten sind ungültig!\nVereinsnummer aktueller Bereich: %1\n"
                          "Vereinsnummer der Importdaten  : %2")
        .arg(areaVenr, packageVenr);
}

QString tabellenFehler(const QString& dtable) {
    return QStringLiteral("Fehler beim Import der Tabelle %1.").arg(dtable);
}

QString bereichBelegt() {
    return app::kBereichAndererArbeitsplatz;
}

} // namespace exchange::texts
