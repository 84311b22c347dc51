// The ZIP assistant: packs the matching files of a folder into a ZIP archive, and unpacks the
// matching entries of an archive into a folder.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace datastore {

class FrmZip : public QDialog {
    Q_OBJECT
public:
    explicit FrmZip(QWidget* parent = nullptr);

    // "Hinzufügen": checks the choices of the create group and packs the archive.
    void hinzufuegen();
    // "Entpacken": checks the choices of the extract group and unpacks the archive.
    void entpacken();

private:
    void pickMaskFile();
    void pickArchive();
    void pickSource();
    void pickExtractArchive();
    void pickTarget();

    QLineEdit* txtMask_ = nullptr;
    QLineEdit* txtArchive_ = nullptr;
    QLineEdit* txtSource_ = nullptr;
    QCheckBox* chkOverwriteArchive_ = nullptr;
    QCheckBox* chkSubfolders_ = nullptr;
    QComboBox* cboLevel_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;

    QLineEdit* txtExtractArchive_ = nullptr;
    QLineEdit* txtExtractMask_ = nullptr;
    QLineEdit* txtTarget_ = nullptr;
    QCheckBox* chkOverwriteFiles_ = nullptr;
    QLineEdit* txtExtractPassword_ = nullptr;
};

} // namespace datastore
