// The signature settings `frm_us` ("Unterschriften verwalten"): up to three signature groups of
// the club's certificates in `urk.ini` of the data folder, each with its name, the two signature
// pictures, the two signers and the certificate's margins in cm. Modal; opened by name with the
// application folder and the data folder.
#pragma once

#include <QDialog>
#include <QString>
#include <QVariantList>

#include <array>

class QLineEdit;
class QPushButton;

namespace forms {
class FieldGuard;
}

namespace competitions {

class frm_us : public QDialog {
    Q_OBJECT
public:
    // Exactly two parameters (application folder, data folder); otherwise nullptr, silently.
    static frm_us* create(const QVariantList& args);

    // The nine keys of a group, in the order they are written.
    static const std::array<const char*, 9>& keys();
    static constexpr int kGroups = 3;

    QString _apppath;
    QString _datapath;
    QString iniPath() const;

    // Fills the fields from urk.ini.
    void m_read_ini();
    // Writes the fields into urk.ini; false (after the notice) when the file could not be written.
    bool m_write_ini();

    // The field of a group (1 to 3) and key ("BEZ", "OBEN", ...).
    QLineEdit* field(int group, const char* key) const;

private:
    frm_us(QString apppath, QString datapath);
    void build();
    void pickPicture(QLineEdit* path);
    void nameTyped(int group);
    bool marginPasses(int group, const char* key);

    std::array<std::array<QLineEdit*, 9>, kGroups> fields_{};
    forms::FieldGuard* guard_ = nullptr;
};

} // namespace competitions
