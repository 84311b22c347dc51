// The member records' message texts and captions, exactly as the users know them.
#pragma once

#include <QString>

namespace members::text {

// Save check.
inline const QString kSaveQuestion = QStringLiteral("Änderung speichern?");
inline const QString kSaveCaption = QStringLiteral("Speichern");
// Also shown under kMitgliedCaption by the page "Telefon", when a contact cannot be appended or
// its deletion cannot be written.
inline const QString kNotSaved = QStringLiteral("Änderung konnte nicht gespeichert werden.");
inline const QString kBankMissing = QStringLiteral("Fehlende Angaben für Bankeinzugsverfahren.");
inline const QString kHinweisCaption = QStringLiteral("Hinweis");
inline const QString kDuplicate = QStringLiteral("Mitglied bereits vorhanden.");
inline const QString kMitgliedCaption = QStringLiteral("Mitglied");

// Association reports: reason texts and the notice of a raised report.
inline const QString kGrundNeu = QStringLiteral("Neumeldung (KA 41)");
inline const QString kGrundAenderung = QStringLiteral("Änderung (KA 43)");
inline const QString kGrundLoeschung = QStringLiteral("Löschung (KA 49)");
inline const QString kKeinVermerk = QStringLiteral("*kein Vermerk*");
// Sets the reason on a line of its own between blank lines: kGrundNeu gives "> Neumeldung (KA 41)
// <" in the middle. The parts are joined and not filled in with arg, so a percent sign in `grund`
// stays as it is.
inline QString reportRaised(const QString& grund) {
    return QStringLiteral("Verbandsmeldung mit dem Meldegrund\n\n> ") + grund +
           QStringLiteral(" <\n\nerstellt.");
}

// First membership of a new member.
inline const QString kMitgliedschaftCaption = QStringLiteral("Mitgliedschaft");
inline const QString kKeinVerein = QStringLiteral("Kein Verein in Tabelle verfügbar.");
inline const QString kMitgliedschaftVorhanden = QStringLiteral("Mitgliedschaft bereits vorhanden.");
inline const QString kMitgliedschaftHinzugefuegt = QStringLiteral("Mitgliedschaft hinzugefügt.");
// The first line says what failed, the second asks the user to enter the membership by hand.
inline const QString kMitgliedschaftFehler =
    QStringLiteral("Mitgliedschaft konnte nicht hinzugefügt werden.\nBitte händisch erfassen.");

// Leaving and its undo.
inline const QString kMitgliedschaftGeaendertFehler =
    QStringLiteral("Mitgliedschaft konnte nicht geändert werden.\nBitte händisch erfassen.");
inline const QString kResetQuestion = QStringLiteral("Austritt zurücksetzen?");
inline const QString kFrageCaption = QStringLiteral("Frage");
// Says that there is no leaving date, so there is nothing for a reset to undo.
inline const QString kKeinAustritt = QStringLiteral("Kein Austrittsdatum vorhanden.");
inline const QString kResetDone = QStringLiteral("Autrittsdatum zurückgesetzt");
inline const QString kResetMeldung = QStringLiteral("Verbandsmeldung...");
// This text and the next two start with "- ", the form of list items, so each can stand on its own
// line below kResetMeldung.
inline const QString kResetGemeldet = QStringLiteral("- Austritt bereits gemeldet!");
inline const QString kResetNeumeldung = QStringLiteral("- Neumeldung (KZ 41) hinzugefügt.");
inline const QString kResetAufgehoben = QStringLiteral("- Austritt (KA 49) aufgehoben");
// The caller passes the date already formatted; it is neither checked nor converted here, and an
// empty one leaves the text ending in a blank.
inline QString resetNote(const QString& germanDate) {
    return QStringLiteral("zurückgesetzt am ") + germanDate;
}

// Deletion.
inline const QString kLoeschenMitgliedCaption = QStringLiteral("Löschen Mitglied");
inline const QString kOhneNummer = QStringLiteral("Mitglied ohne Mitglieds-Nr. kann nicht gelöscht werden.");
// Gives the reason first and the result second: while the association report has not been run, the
// member cannot be deleted.
inline const QString kNichtGemeldet =
    QStringLiteral("Verbandsmeldung noch nicht ausgeführt.\nLöschung nicht möglich.");
inline const QString kDeleteQuestion = QStringLiteral("Datensatz löschen?");
inline const QString kLoeschenCaption = QStringLiteral("Löschen");
// Says that the related records are gone as well, so it fits only once the whole deletion has
// succeeded.
inline const QString kDeleted = QStringLiteral("Datensatz und alle Entsprechnungen gelöscht.");
inline const QString kDeleteErrorCaption = QStringLiteral("Fehler beim Löschen");

// The member account form, found by its form name.
inline const QString kKontoForm = QStringLiteral("frm_edit_mitgl_kto");

} // namespace members::text
