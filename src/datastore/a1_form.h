// The index rebuild form `a1_form` ("Wiederherstellen der Indexdatein"): makes a backup, then
// replaces the tags of every table listed in `mvtbls` by the rebuild's tag set (index_rebuild.h).
#pragma once

#include "engine/Database.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace datastore {

// How a backup before the rebuild ended.
enum class BackupOutcome : int {
    Done,    // the backup was written
    Refused, // not made because other windows are open: the rebuild goes on without it
    Failed,  // the backup failed: the rebuild does not start
};

// The backup of the open area (reason, calling form). Set by the backup when it is available;
// until then every backup counts as failed.
using MvBackupHook = BackupOutcome (*)(const QString& reason, QWidget* callingForm);
void set_mv_backup_hook(MvBackupHook hook);
BackupOutcome run_mv_backup(const QString& reason, QWidget* callingForm);

// What the form works on.
struct A1Context {
    engine::Database* db = nullptr;
    QString schema = engine::kAreaSchema;
    QString sysSchema = engine::kSysSchema;
    QString tblsysFolder; // seed files of the system tables; empty: the loaded tables as they are
    std::function<BackupOutcome(const QString& reason, QWidget* form)> backup; // empty: run_mv_backup
    std::function<void()> quit; // ends the program after a failed rebuild
    // The area to this program alone for the rebuild: a holder kept while it runs, or nullptr
    // while other programs are in the area. Empty: the area counts as this program's alone.
    std::function<std::shared_ptr<void>()> areaToItself;
};

class A1Form : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool _error READ error)
public:
    explicit A1Form(A1Context context, QWidget* parent = nullptr);

    bool error() const { return error_; }

    // The rebuild ("Ausführen").
    void m_run();

private:
    void label(const QString& text);
    void progress(int value);
    void fail(const engine::EngineError& e, const QString& method);

    A1Context ctx_;
    bool error_ = false;
    QPlainTextEdit* txtInfo_;
    QPushButton* command1_;
    QPushButton* cmdExit1_;
    QProgressBar* oPB_;
    QLabel* lbPB_;
};

// The form on the application object's open area, for the form registry.
QWidget* make_a1_form();
// Registers `a1_form` with the form registry.
void register_a1_form();

} // namespace datastore
