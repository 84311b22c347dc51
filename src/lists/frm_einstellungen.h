// The settings dialog of a letter `frm_Einstellungen` ("Einstellungen..."), modeless: name, pre-printed
// paper, left and right margin in centimetres and sender line with its button "..." that proposes
// the club's sender line. "Übernehmen" hands the values to the editor and turns the second button
// from "Abbrechen" into "OK".
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lists {

class FsEditor;

class FrmEinstellungen : public QDialog {
    Q_OBJECT

public:
    explicit FrmEinstellungen(FsEditor* editor, QWidget* parent);

    // Shows the dialog for a new letter (its defaults) or for the open letter (its stored values).
    void openFor(bool forNew);
    bool forNew() const { return forNew_; }

    // Centimetres as the field shows them ("2,00", "2,5") and back (comma or point; nullopt when
    // the text is no number).
    static QString cmText(double cm);
    static std::optional<double> cmValue(const QString& text);

private:
    void takeOver();
    void proposeSender();

    FsEditor* editor_;
    bool forNew_ = true;
    QLineEdit* name_;
    QLineEdit* vordruck_;
    QLineEdit* links_;
    QLineEdit* rechts_;
    QLineEdit* absender_;
    QPushButton* second_;
};

// The club's sender line from the area's ve row: its `absender`, else built of the name and
// address parts; nullopt after the message when an address part is there but no name.
std::optional<QString> clubSender();

} // namespace lists
