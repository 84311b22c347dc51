// The start screen `frm_start` (form name "FRM_START"): the program's name and installed version,
// and the update check. Before it is shown it asks the update server whether a newer version is
// published; then the user downloads the update, downloads and installs it, or starts working.
// An update is announced or started only after its SHA-256 digest, published by the same server
// beside it as `<name>.sha256`, matched; it is written into a per-user download folder.
#pragma once

#include "frame/update_check.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace frame {

struct StartScreenSettings {
    QString serverUrl;        // the update folder on the server; empty: no check
    QString installFolder;    // where mv_info.txt is kept and a left-over mv.exe is deleted
    QString downloadFolder;   // where the update is saved
    QString installedVersion; // the program's product version
    update::Fetch fetch;      // the GET of the check and the download
    // Starts the saved installer (no arguments); answers whether it started.
    std::function<bool(const QString& program)> startInstaller;
    // Ends the run before the installer starts.
    std::function<void()> quit;

    // The program's: settings of the installation, the working folder, the user's download folder,
    // the version block, networkGet, QProcess, AppQuit with 9999.
    static StartScreenSettings program();
    // Tests put their own in place (nullopt: the program's again).
    static void setOverride(std::optional<StartScreenSettings> settings);
    // The override when one is set, else the program's.
    static StartScreenSettings current();
};

class FrmStart : public QWidget {
    Q_OBJECT

public:
    enum Option { Download = 1, DownloadAndInstall = 2, StartProgram = 3 };

    // Runs the initialisation with its update check; the screen is to be shown after it.
    explicit FrmStart(StartScreenSettings settings, QWidget* parent = nullptr);
    static QWidget* create(const QVariantList& args);

    const QString& aktversion() const { return aktversion_; }
    const QString& neueversion() const { return neueversion_; }
    const QString& name_update_file() const { return name_update_file_; }
    const QString& dateigroesse() const { return dateigroesse_; }
    // Full path of the update saved by the last successful download.
    const QString& savedFile() const { return savedFile_; }

    int selectedOption() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void m_check_update();
    // Download, digest check and saving; true when the verified file is saved.
    bool m_download();
    void onOk();
    void closeScreen();
    void setStatus(int status, const QString& text);
    void setUpdateLabel(const QString& text, std::optional<QColor> colour = std::nullopt);
    void offerUpdate(bool offer);
    QString infoPath() const;

    StartScreenSettings settings_;
    std::optional<QUrl> base_;
    QString aktversion_;
    QString neueversion_;
    QString name_update_file_;
    QString dateigroesse_;
    QString savedFile_;
    bool placed_ = false;

    QLabel* version_;
    QLabel* update_;
    QLabel* status_;
    QGroupBox* options_;
    QRadioButton* download_;
    QRadioButton* install_;
    QRadioButton* start_;
    QPushButton* ok_;
};

} // namespace frame
