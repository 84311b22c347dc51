// The member records' message texts and captions, exactly as the users know them.
#pragma once

#include <QString>

namespace members::text {

// Save check.
inline const QString kSaveQuestion = QStringLiteral("Änderung speichern?");
inline const QString kSaveCaption = QStringLiteral("Speichern");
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
inline QString reportRaised(const QString& grund) {
    return QStringLiteral("Verbandsmeldung mit dem Meldegrund\n\n> ") + grund +
           QStringLiteral(" <\n\nerstellt.");
}

// First membership of a new member.
inline const QString kMitgliedschaftCaption = QStringLiteral("Mitgliedschaft");
inline const QString kKeinVerein = QStringLiteral("Kein Verein in Tabelle verfügbar.");
inline const QString kMitgliedschaftVorhanden = QStringLiteral("Mitgliedschaft bereits vorhanden.");
inline const QString kMitgliedschaftHinzugefuegt = QStringLiteral("Mitgliedschaft hinzugefügt.");
inline const QString kMitgliedschaftFehler =
    QStringLiteral("Mitgliedschaft konnte nicht hinzugefügt werden.\nBitte händisch erfassen.");

// The member account form, found by its form name.
inline const QString kKontoForm = QStringLiteral("frm_edit_mitgl_kto");

} // namespace members::text
