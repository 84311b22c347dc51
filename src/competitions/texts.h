// The message texts and captions of the competition and association-report forms, exactly as
// the users know them. Later forms of the folder add theirs here.
#pragma once

#include <QString>

namespace competitions::text {

// Captions.
inline const QString kHinweis = QStringLiteral("Hinweis");
inline const QString kFehler = QStringLiteral("Fehler");
inline const QString kVerbandsmeldungen = QStringLiteral("Verbandsmeldungen");
inline const QString kVerbandsmeldung = QStringLiteral("Verbandsmeldung");

// Association reports (frm_vb_mldg).
inline const QString kVbMldgCaption = QStringLiteral("Verbandsmeldungen...");
inline const QString kNurVerein = QStringLiteral("Verbandsmeldung für Anwender Kreis/Bezirk nicht möglich.");
inline const QString kKeineMeldesaetze = QStringLiteral("Keine Meldesätze zum exportieren gefunden.");
inline const QString kKeineMeldungen = QStringLiteral("<keine Meldungen>");
inline const QString kDateiNichtAngegeben = QStringLiteral("Meldedatei nicht angegeben.");
inline const QString kDateiNichtAngelegt = QStringLiteral("Meldedatei konnte nicht angelegt werden.");
inline const QString kFehlerKopf = QStringLiteral("Fehler beim Schreiben der Spaltenüberschriften.");
inline const QString kFehlerMeldungen = QStringLiteral("Fehler beim Schreiben der Meldungen.");
inline const QString kKeineOffenen = QStringLiteral("Keine offenen Meldungen gefunden.");
inline const QString kDateiErstellt = QStringLiteral("Meldedatei erstellt.");
inline const QString kNichtAktualisiert = QStringLiteral("Meldesätze konnten nicht aktualisiert werden.");
inline const QString kAktualisiert = QStringLiteral("Meldesätze aktualisiert.");
inline const QString kKeinMeldedatum = QStringLiteral("Kein Meldedatum gewählt bzw. vorhanden.");
inline const QString kProtokollFrage = QStringLiteral("Soll das Meldeprotokoll angezeigt/gedruckt werden?");
// A value that would break the file's lines or columns: nothing is written.
inline const QString kUnzulaessig = QStringLiteral("Meldedatei nicht erstellt. Unzulässige Zeichen in:");
// The finished file could not be put in place of the old one.
inline QString dateiNichtErsetzt(const QString& target, const QString& temporary) {
    return QStringLiteral("Meldedatei\n\n") + target +
           QStringLiteral("\n\nkonnte nicht ersetzt werden. Die Meldungen stehen in\n\n") + temporary;
}
// The save dialog of the report file.
inline const QString kDateiname = QStringLiteral("Dateiname");

// Signature settings (frm_us).
inline const QString kUsCaption = QStringLiteral("Unterschriften verwalten");
inline const QString kGespeichert = QStringLiteral("Daten gespeichert");
inline const QString kNichtGespeichert = QStringLiteral("Daten konnten nicht gespeichert werden.");
inline const QString kHoehe162 = QStringLiteral("Druckbereich muss mindestens 16.2 cm hoch sein.");
inline const QString kHoehe125 = QStringLiteral("Druckbereich muss mindestens 12.5 cm hoch sein.");
inline const QString kBreite120 = QStringLiteral("Druckbereich muss mindestens 12.0 cm breit sein.");
inline const QString kOeffnen = QStringLiteral("Öffnen");
inline const QString kBilddatei = QStringLiteral("Bilddatei (*.bmp *.BMP *.jpg *.JPG *.gif *.GIF)");

} // namespace competitions::text
