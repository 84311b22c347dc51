// The message texts and captions of the competition and association-report forms, exactly as
// the users know them. Later forms of the folder add theirs here.
#pragma once

#include <QString>

namespace competitions::text {

// Captions.
inline const QString kHinweis = QStringLiteral("Hinweis");
// With inline, all units that include this header share one object per text; a plain const would
// give each unit its own.
inline const QString kFehler = QStringLiteral("Fehler");
inline const QString kVerbandsmeldungen = QStringLiteral("Verbandsmeldungen");
inline const QString kVerbandsmeldung = QStringLiteral("Verbandsmeldung");

// Association reports (frm_vb_mldg).
inline const QString kVbMldgCaption = QStringLiteral("Verbandsmeldungen...");
inline const QString kNurVerein = QStringLiteral("Verbandsmeldung für Anwender Kreis/Bezirk nicht möglich.");
// Two texts report that nothing was found, this one and kKeineOffenen; their wording differs, so
// one does not replace the other.
inline const QString kKeineMeldesaetze = QStringLiteral("Keine Meldesätze zum exportieren gefunden.");
// The angle brackets are part of the text.
inline const QString kKeineMeldungen = QStringLiteral("<keine Meldungen>");
inline const QString kDateiNichtAngegeben = QStringLiteral("Meldedatei nicht angegeben.");
// This text and the next two match the failures MeldedateiFile::Outcome tells apart: NotCreated,
// HeaderFailed and LineFailed. After a failed write the temporary file is gone and the target has
// not been replaced.
inline const QString kDateiNichtAngelegt = QStringLiteral("Meldedatei konnte nicht angelegt werden.");
inline const QString kFehlerKopf = QStringLiteral("Fehler beim Schreiben der Spaltenüberschriften.");
inline const QString kFehlerMeldungen = QStringLiteral("Fehler beim Schreiben der Meldungen.");
inline const QString kKeineOffenen = QStringLiteral("Keine offenen Meldungen gefunden.");
inline const QString kDateiErstellt = QStringLiteral("Meldedatei erstellt.");
// Writing the file and marking the reports are separate steps, hence separate texts.
// meldungenMarkieren() rolls back as a whole when it fails, so the reports are still open then
// even if the file exists.
inline const QString kNichtAktualisiert = QStringLiteral("Meldesätze konnten nicht aktualisiert werden.");
inline const QString kAktualisiert = QStringLiteral("Meldesätze aktualisiert.");
inline const QString kKeinMeldedatum = QStringLiteral("Kein Meldedatum gewählt bzw. vorhanden.");
inline const QString kProtokollFrage = QStringLiteral("Soll das Meldeprotokoll angezeigt/gedruckt werden?");
// A value that would break the file's lines or columns: nothing is written.
inline const QString kUnzulaessig = QStringLiteral("Meldedatei nicht erstellt. Unzulässige Zeichen in:");
// The finished file could not be put in place of the old one.
inline QString dateiNichtErsetzt(const QString& target, const QString& temporary) {
    // Fits a failed MeldedateiFile::commit(), after which the temporary file stays and holds every
    // line; that is why its path is named as well. Both arguments are plain strings, so swapping
    // them compiles but sends the user to the wrong file. The blank lines set each path apart.
    return QStringLiteral("Meldedatei\n\n") + target +
           QStringLiteral("\n\nkonnte nicht ersetzt werden. Die Meldungen stehen in\n\n") + temporary;
}
// The save dialog of the report file.
inline const QString kDateiname = QStringLiteral("Dateiname");

// Signature settings (frm_us).
inline const QString kUsCaption = QStringLiteral("Unterschriften verwalten");
inline const QString kGespeichert = QStringLiteral("Daten gespeichert");
inline const QString kNichtGespeichert = QStringLiteral("Daten konnten nicht gespeichert werden.");
// The limit is written into the text, here and in the next two, so a check that uses another value
// needs a new text too.
inline const QString kHoehe162 = QStringLiteral("Druckbereich muss mindestens 16.2 cm hoch sein.");
inline const QString kHoehe125 = QStringLiteral("Druckbereich muss mindestens 12.5 cm hoch sein.");
inline const QString kBreite120 = QStringLiteral("Druckbereich muss mindestens 12.0 cm breit sein.");
inline const QString kOeffnen = QStringLiteral("Öffnen");
// A Qt file filter: the words before the parentheses are the label, the patterns inside are
// separated by blanks. Both spellings of each ending are listed so that a match does not depend on
// how the platform treats case.
inline const QString kBilddatei = QStringLiteral("Bilddatei (*.bmp *.BMP *.jpg *.JPG *.gif *.GIF)");

// Competition entries (frm_wk_ergmldg, frm_Daten).
inline const QString kWkErgmldgCaption = QStringLiteral("Meldungen zum Wettkampf zusammenstellen");
// The entry tables are held by another form or another program: the form set does not open.
inline const QString kTabellenBelegt = QStringLiteral("Die Meldetabellen werden bereits verwendet.");
// The blank at the start belongs to the text.
inline const QString kWkjahrFalsch = QStringLiteral(
    " Meldejahr stimmt nicht mit Ihren Daten überein. Bitte aktualisieren Sie Ihre Daten (Datenabgleich)");
inline const QString kKlasseFehlt = QStringLiteral("Klasse nicht angegeben.");
inline const QString kBereitsErfasst = QStringLiteral("Schützen für Disziplin bereits erfasst.");
inline const QString kKeinStammverein = QStringLiteral("Stammverein konnte nicht gefunden werden.");
inline const QString kKeineMitgliedschaft = QStringLiteral("Mitgliedschaft konnte nicht gefunden werden.");
inline const QString kNichtStartberechtigt = QStringLiteral("Nicht Startberechtigter Ausländer!");
inline const QString kKeineUebereinstimmung = QStringLiteral("Keine Übereinstimmung mit der Meldeklasse.");
inline QString klasseBerechnet(const QString& klasse) {
    // The class is put in as given, so blanks around it would show between the signs; 12 reads "Es
    // wurde die Klasse > 12 < berechnet."
    return QStringLiteral("Es wurde die Klasse > ") + klasse + QStringLiteral(" < berechnet.");
}
inline const QString kMeldungMoeglich = QStringLiteral("Meldung möglich.");
inline const QString kMeldungNichtMoeglich = QStringLiteral("Meldung nicht möglich!");
// This text and the next three begin with a dash, so they read as items of a list of reasons. They
// contain no line break; whoever joins several has to add it.
inline const QString kKeineStartberechtigung = QStringLiteral("- keine Startberechtigung für Disziplin.");
// One text covers two causes, a missing permit and a discipline that is not allowed, so the user
// cannot tell from it which one applies.
inline const QString kWaffenrecht =
    QStringLiteral("- Erlaubnis nach Waffengesetz fehlt bzw. Disziplin nicht erlaubt!");
// The two texts on foreign members differ in the cause: no right to start at all here, a right
// limited to AK in the next.
inline const QString kAuslaenderOhne = QStringLiteral("- Ausländer ohne Startberechtigung.");
inline const QString kAuslaenderAk = QStringLiteral("- Ausländer mit AK Startberechtigung.");
inline const QString kAenderungSpeichern = QStringLiteral("Änderung speichern?");
inline const QString kErgebnis = QStringLiteral("Ergebnis");
inline const QString kPlatzierung = QStringLiteral("Platzierung");
inline const QString kLoeschen = QStringLiteral("Löschen");
inline const QString kKeinSchuetze = QStringLiteral("Kein Schütze markiert.");
// Asks about every member shown, while schuetzeLoeschen() below asks about a single one.
inline const QString kListeLoeschen = QStringLiteral("Alle angezeigten Mitglieder löschen?");
inline QString schuetzeLoeschen(const QString& name, const QString& kennzahl) {
    // Gives three lines: the name, the number and the question. The number follows the colon
    // directly, without a blank, and neither argument is trimmed here.
    return QStringLiteral("Mitglied: ") + name + QStringLiteral("\nKennzahl :") + kennzahl +
           QStringLiteral("\nlöschen?");
}

// Teams (frm_mann).
inline const QString kMannCaption = QStringLiteral("Mannschaften zusammenstellen");
inline const QString kDisziplinNichtGewaehlt = QStringLiteral("Disziplin nicht gewählt.");
// The four texts on the two lists form pairs: for the selection list and for the team list there
// is one text for an empty list and one for a list in which nothing is chosen.
inline const QString kKeineInAuswahl = QStringLiteral("Keine Mitglieder in der Auswahlliste.");
inline const QString kKeinMitgliedZurUebernahme = QStringLiteral("Kein Mitglied zur Übernahme gewählt.");
inline const QString kKeineInMannschaft = QStringLiteral("Keine Mitglieder in der Mannschaftsliste.");
inline const QString kKeinMitgliedZumEntfernen = QStringLiteral("Kein Mitglied zum Entfernen gewählt.");
inline const QString kMannschaftsnummer = QStringLiteral("Mannschaftsnummer.");
// Neither this text nor the next names the required number of shooters, so both hold for any team
// size.
inline const QString kZuWenigSchuetzen = QStringLiteral("Zu wenig Schützen.");
inline const QString kZuVieleSchuetzen = QStringLiteral("Zu viele Schützen.");

// Places and competition lists (frm_print).
inline const QString kPrintCaption = QStringLiteral("Melde- und Ergebnislisten");
// Speaks of records in general; the next text is the narrower one, for missing result data.
inline const QString kKeineDatensaetze = QStringLiteral("Keine Datensätze gefunden.");
inline const QString kKeineErgebnisdaten = QStringLiteral("Keine Ergebnisdaten gefunden.");
inline const QString kPlatzberechnung = QStringLiteral("Platzberechnung ausgeführt");
// The question mark is part of the text, which stands where a club name would.
inline const QString kVereinUnbekannt = QStringLiteral("Verein?");

} // namespace competitions::text
