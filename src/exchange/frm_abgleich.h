// The synchronisation form `frm_abgleich` ("Datenabgleich..."): the user picks the association's
// newer package, it is unpacked beside itself and its info file checked; "Abgleichen" runs the
// synchronisation (CompareFromInet), "Protokoll" prints the protocol, "zurücksetzen..." forgets
// the date of the last synchronisation.
#pragma once

#include "exchange/package.h"

#include <QString>
#include <QVariantList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace exchange {

class FrmAbgleich : public QWidget {
    Q_OBJECT
public:
    // The form of the open area; nullptr after its message when the area has no row in `user`.
    static FrmAbgleich* create(const QVariantList& args);

    int _kqnr_to_minr = 0;
    int _kqdat_to_eintritt = 0;
    int optCheck() const;
    int optnewfkt() const;

    // "Durchsuchen...", "Abgleichen", "Protokoll", "zurücksetzen...".
    void getFile_Click();
    void cmdAbgleich_Click();
    void cmdProtokoll_Click();
    void cmdReset_Click();
    // Unpacks the archive of txt_file; false when the unpacking failed.
    bool m_entpacke_zip();
    // The validity check of the chosen package's info file.
    bool m_erlaubte_daten();

    QString txtFile() const;
    void setStatus(const QString& text);
    QProgressBar* overallBar() const { return oPBges_; }
    QProgressBar* stepBar() const { return oPBakt_; }
    const std::optional<Package>& package() const { return package_; }
    qint64 userRowid() const { return userRowid_; }

private:
    FrmAbgleich(qint64 userRowid, const QString& abgldat);

    qint64 userRowid_ = 0;
    std::optional<Package> package_;
    QLineEdit* txt_bereich_ = nullptr;
    QLineEdit* txt_abgldat_ = nullptr;
    QLineEdit* txt_datenbestand_ = nullptr;
    QLineEdit* txt_file_ = nullptr;
    QLineEdit* txt_aktion_ = nullptr;
    QPushButton* cmdAbgleich_ = nullptr;
    QCheckBox* optCheck_ = nullptr;
    QCheckBox* optnewfkt_ = nullptr;
    QProgressBar* oPBges_ = nullptr;
    QProgressBar* oPBakt_ = nullptr;
};

// The run for the form; `action` "ABGL" is the only one that does anything.
void CompareFromInet(FrmAbgleich& form, const QString& action);

// Prints `tbl_prot` as the report abgl_prot: in written order at the end of a run, otherwise by
// member number; into abgl_prot.pdf of the list folder when the PDF printer is ready, else into
// the preview.
void print_abgl_prot(bool writtenOrder, int optCheck, QWidget* parent);

} // namespace exchange
