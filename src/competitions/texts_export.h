// The message texts of the entries export, the result spreadsheet and the certificates.
#pragma once

#include <QString>

namespace competitions::text {

// Entries file (frm_copy_mdax).
inline const QString kCopyMdaxCaption = QStringLiteral("Meldungen exportieren");
inline const QString kMeldungenExportiert = QStringLiteral("Meldungen exportiert.");
inline const QString kExportFehlgeschlagen = QStringLiteral("Export fehlgeschlagen.");
// The export reads only rows with mldg_valid = 1, so the table can hold entries and the export
// still find none.
inline const QString kKeineGueltigenMeldungen = QStringLiteral("Keine gültigen Meldungen vorhanden.");
inline const QString kSpeichernUnter = QStringLiteral("Speichern unter");
inline QString dateiVorhanden(const QString& path) {
    // The path gets a line of its own, and a blank line separates the statement from the question.
    return QStringLiteral("Datei \n") + path + QStringLiteral("\nist bereits vorhanden.\n\nÜberschreiben?");
}

// Result spreadsheet (frmExportErgebnisse).
inline const QString kExportErgCaption = QStringLiteral("Ergebnisexport im Format XLS");
inline const QString kErgebnisseExportiert = QStringLiteral("Ergebnisse exportiert.");
inline const QString kKeineFelder = QStringLiteral("Keine Felder gewählt.");

// Certificates (frm_urk).
inline const QString kUrkCaption = QStringLiteral("Urkunden drucken");
// Not the same constant as kHinweis in texts.h: both live in this namespace, and names and texts
// differ only in the capital I.
inline const QString kHInweis = QStringLiteral("HInweis");
inline const QString kKeineDisziplin = QStringLiteral("Keine Disziplin gewählt.");
inline const QString kKeineKlasse = QStringLiteral("Keine Klasse gewählt.");
inline const QString kKeineDaten = QStringLiteral("Keine Daten gefunden.");
inline const QString kBearbeiten = QStringLiteral("<Bearbeiten>");
inline QString kopieFehlt(const QString& path) {
    // Three texts report a missing file, each with its own wording and line breaks: this one and
    // bildFehlt() set the path between blank lines, gruppenbildFehlt() keeps everything on one
    // line.
    return QStringLiteral("Datei \n\n") + path + QStringLiteral("\n\nkonnte nicht gefunden werden.");
}
inline QString bildFehlt(const QString& path) {
    return QStringLiteral("Datei\n\n") + path + QStringLiteral("\n\nnicht gefunden.");
}
inline QString gruppenbildFehlt(const QString& path) {
    return QStringLiteral("Datei ") + path + QStringLiteral(" nicht gefunden.");
}

} // namespace competitions::text
