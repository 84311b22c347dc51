// What the two export forms share about their target file: the path trimmed, its folder made, the
// question before an existing file is replaced, and the write through a temporary file that takes
// the target's place only when every byte is written (an existing file stays whole until then).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace competitions {

// What an export run came to; the form says so (nothing written: a message was given or the user
// kept the old file).
enum class ExportErgebnis { Geschrieben, NichtsGeschrieben, Fehler };

// The form's closing message: `success` when written, "Export fehlgeschlagen." after a failure.
void zeigeErgebnis(ExportErgebnis result, const QString& success);

// A push button of the export forms, named for tests and the form's code.
QPushButton* exportButton(QWidget* parent, const char* name, const QString& caption);

// The start of an export run: `path` trimmed in place, its folder made, and the question before an
// existing file is replaced. nullopt: writing may go on; otherwise what the run came to (nothing
// written when the user kept the file, a failure when the folder cannot be made, after the error
// box). `procedure` names the caller in the error box.
std::optional<ExportErgebnis> exportZiel(QString& path, const QString& procedure);

// The row "Speichern unter" of an export form: the label lbl1, the read-only path txt_save_as
// holding `path`, and "..." (cmd_GetFile), which opens the save dialog proposing `proposal()`.
struct ZielZeile {
    QLabel* label = nullptr;
    QLineEdit* path = nullptr;
    QPushButton* choose = nullptr;
};
ZielZeile zielZeile(QWidget* parent, const QString& path, std::function<QString()> proposal,
                    const QString& filter);

// Writes `bytes` to `path` through a temporary file; false (after the error box) when it fails.
bool dateiErsetzen(const QString& path, const QByteArray& bytes, const QString& procedure);

// The standard error box for a file that could not be written.
void dateiFehler(const QString& path, const QString& message, const QString& procedure, int line);

class frm_wk_ergmldg;
// The form set a form of the set is created with (args[0]); nullptr without one.
frm_wk_ergmldg* formSetArg(const QVariantList& args);

// The folder `name` in the open area's data folder, created when missing; the data folder itself
// is the folder of the area's database.
QString datenOrdner(const QString& name);

} // namespace competitions
