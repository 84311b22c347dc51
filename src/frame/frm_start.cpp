/*
 * Shows the start screen, looks for a newer program version and lets the user download it, install
 * it or just go on. The constructor builds the widgets and runs m_check_update(), which fills
 * base_, neueversion_ and name_update_file_ from the server's info file and enables the options
 * when an update exists. onOk() acts on the chosen option; m_download() uses the values of the
 * check and leaves the path of the verified file in savedFile_. Network, installer start and
 * program end are functions in StartScreenSettings, which can be replaced as a whole through
 * setOverride().
 */
#include "frame/frm_start.h"

#include "app/app.h"
#include "app/constants.h"
#include "frame/form_window.h"
#include "frame/installation_settings.h"
#include "platform/AppPaths.h"
#include "platform/PathLookup.h"
#include "platform/VersionInfo.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Status.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace frame {

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QString kProcedure = QStringLiteral("frm_start.m_check_update");
// Shown instead of the running check when no update server is set: no check is made at all.
const QString kNoCheck = QStringLiteral("Keine Prüfung auf Update: kein Update-Server eingestellt.");

// The function-local static is built on first use, so it does not depend on the order in which
// globals are initialised. An empty optional means that program() supplies the settings.
std::optional<StartScreenSettings>& overrideSettings() {
    static std::optional<StartScreenSettings> settings;
    return settings;
}

// Usable with or without the application object; without it the folders come from the environment.
platform::AppPaths paths() {
    return app::hasOApp() ? app::oApp().paths() : platform::AppPaths::fromEnvironment();
}

// The update goes into the user's own download folder, never into the program's folders.
QString userDownloadFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The platform can fail to name a download folder; the user's temporary folder then takes its
    // place.
    if (folder.isEmpty())
        folder = paths().userTempFolder();
    return QDir(folder).filePath(QStringLiteral("vareno"));
}

bool startDetached(const QString& program) {
    QFile file(program);
    // A freshly written file normally has no execute permission on Unix-like systems, and the
    // start would fail there. The existing permission bits are kept and only the owner's read and
    // execute bits are added.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return QProcess::startDetached(program, QStringList());
}

// Writes `data` completely or not at all; answers the bytes written (-1 on failure).
qint64 writeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const qint64 written = file.write(data);
    // Leaving without commit() discards the temporary file QSaveFile writes to, so a file already
    // at `path` stays as it was. Empty `data` is no error here and answers 0, which is why the
    // callers test for <= 0 and not just for -1.
    if (written != data.size() || !file.commit())
        return -1;
    return written;
}

// Finds the file whatever the case of its name, which matters on case-sensitive file systems; when
// there is none, nothing happens.
void removeIgnoringCase(const QString& folder, const QString& name) {
    if (const auto path = platform::paths::findEntry(folder, name, platform::paths::EntryKind::File))
        QFile::remove(*path);
}

} // namespace

// Collects the settings for normal operation. The folders are read once, so the server setting and
// the install folder come from the same working folder.
StartScreenSettings StartScreenSettings::program() {
    const platform::AppPaths folders = paths();
    StartScreenSettings settings;
    settings.serverUrl = updateServerSetting(folders.workingFolder());
    settings.installFolder = folders.workingFolder();
    settings.downloadFolder = userDownloadFolder();
    settings.installedVersion = platform::VersionInfo::current().value(u"ProductVersion");
    settings.fetch = [](const QUrl& url, const update::Progress& progress) {
        return update::networkGet(url, progress);
    };
    settings.startInstaller = startDetached;
    settings.quit = [] { app::AppQuit(app::QUIT_UPDATE); };
    return settings;
}

// Affects only screens created afterwards, since each form keeps its own copy of the settings;
// std::nullopt brings program() back.
void StartScreenSettings::setOverride(std::optional<StartScreenSettings> settings) {
    overrideSettings() = std::move(settings);
}

StartScreenSettings StartScreenSettings::current() {
    return overrideSettings() ? *overrideSettings() : program();
}

FrmStart::FrmStart(StartScreenSettings settings, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("FRM_START"));

    auto* header = new QLabel(this);
    header->setObjectName(QStringLiteral("imgHeader"));
    header->setScaledContents(true);
    if (const auto picture = platform::paths::resolve(paths().graphics(), QStringLiteral("zorv_header.png"),
                                                      platform::paths::EntryKind::File))
        header->setPixmap(QPixmap(*picture));
    auto* title = new QLabel(QStringLiteral("Mitgliederverwaltung"), this);
    title->setObjectName(QStringLiteral("lblTitel"));
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("lblVersion"));
    update_ = new QLabel(QStringLiteral("Prüfe auf Update"), this);
    update_->setObjectName(QStringLiteral("lblUpdate"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));

    options_ = new QGroupBox(this);
    options_->setObjectName(QStringLiteral("opgOptionen"));
    download_ = new QRadioButton(QStringLiteral("Update herunterladen"), options_);
    download_->setObjectName(QStringLiteral("optDownload"));
    install_ = new QRadioButton(QStringLiteral("Update herunterladen und installieren"), options_);
    install_->setObjectName(QStringLiteral("optInstall"));
    start_ = new QRadioButton(QStringLiteral("Programm starten"), options_);
    start_->setObjectName(QStringLiteral("optStart"));
    auto* optionLayout = new QVBoxLayout(options_);
    optionLayout->addWidget(download_);
    optionLayout->addWidget(install_);
    optionLayout->addWidget(start_);
    start_->setChecked(true);
    // Needs the group and all three buttons to exist already. Until the check finds an update, the
    // options are disabled with "Programm starten" chosen, so OK simply closes the screen.
    offerUpdate(false);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &FrmStart::onOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(title);
    layout->addWidget(version_);
    layout->addWidget(update_);
    layout->addWidget(status_);
    layout->addWidget(options_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);

    // Init.
    aktversion_ = settings_.installedVersion;
    version_->setText(QStringLiteral("Version - ") + aktversion_);
    dateigroesse_ = QStringLiteral("0 kB");
    removeIgnoringCase(settings_.installFolder, QStringLiteral("mv.exe"));
    // Must come last: the check writes to the labels and options built above and compares against
    // aktversion_. The fetch hands back its reply directly, so the constructor returns only once
    // the check is over.
    m_check_update();
}

QWidget* FrmStart::create(const QVariantList&) {
    return new FrmStart(StartScreenSettings::current());
}

void FrmStart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_)
        return;
    // Set before the flags are changed, because hiding and showing the sub-window again can bring
    // another show event, which must not place the form a second time.
    placed_ = true;
    // Without title bar, centred on the main window's form area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
        sub->adjustSize();
        QMdiArea* area = sub->mdiArea();
        // Half of the free space goes on each side: a 600 x 400 window in a 1000 x 700 viewport
        // lands at (200, 150). The size is taken after adjustSize(), as the missing title bar
        // changes it.
        if (area)
            sub->move((area->viewport()->width() - sub->width()) / 2,
                      (area->viewport()->height() - sub->height()) / 2);
        // Changing the window flags has hidden the sub-window, so it must be shown again before it
        // can be activated.
        sub->show();
        if (area)
            area->setActiveSubWindow(sub);
    }
    // Enter confirms with OK at once.
    ok_->setFocus(Qt::OtherFocusReason);
}

void FrmStart::keyPressEvent(QKeyEvent* event) {
    // A default button answers Enter by itself only inside a QDialog; this form is a plain QWidget
    // and has to pass the key on. Qt reports the main key as Key_Return and the one on the number
    // pad as Key_Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        ok_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmStart::closeScreen() {
    // The sub-window of the main window goes with the screen, so no empty frame stays behind.
    form_window::closeFrame(this);
}

// With neither update option checked the answer is StartProgram, the choice that changes nothing.
int FrmStart::selectedOption() const {
    if (download_->isChecked())
        return Download;
    if (install_->isChecked())
        return DownloadAndInstall;
    return StartProgram;
}

// The check removes, writes and reads the info file through this one path, so all three steps
// concern the same file.
QString FrmStart::infoPath() const {
    return platform::paths::locate(settings_.installFolder, update::kInfoFile);
}

void FrmStart::setStatus(int status, const QString& text) {
    status_->setText(update::statusLine(status, text));
}

void FrmStart::setUpdateLabel(const QString& text, std::optional<QColor> colour) {
    update_->setText(text);
    // Without a colour the label keeps the one it had: the download messages stay green after a
    // found update.
    if (colour) {
        QPalette palette = update_->palette();
        palette.setColor(QPalette::WindowText, *colour);
        update_->setPalette(palette);
    }
}

// Moves the selection together with the enabled state, so a disabled update option is never left
// checked. An offered update preselects the plain download, not the installation.
void FrmStart::offerUpdate(bool offer) {
    options_->setEnabled(offer);
    download_->setEnabled(offer);
    install_->setEnabled(offer);
    if (offer)
        download_->setChecked(true);
    else
        start_->setChecked(true);
}

void FrmStart::m_check_update() {
    if (settings_.serverUrl.trimmed().isEmpty() || !settings_.fetch) {
        setUpdateLabel(kNoCheck);
        return;
    }
    ui::Status::wait(QStringLiteral("Prüfe auf Update..."));

    const QString local = infoPath();
    // An info file from an earlier run must go first, or the exists() test after the download
    // could be met by old data. A failed removal is reported, but the check goes on.
    if (QFile::exists(local) && !QFile::remove(local))
        ui::messageBox(QStringLiteral("Datei ") + QDir::toNativeSeparators(local) +
                           QStringLiteral(" nicht gelöscht."),
                       app::APPTITLE, ui::Icon::None);

    base_ = update::baseUrl(settings_.serverUrl);
    // An address that baseUrl() does not accept ends the check before any request. base_ then
    // stays empty, which also makes m_download() answer false.
    if (!base_) {
        ui::Status::clearWait();
        ui::showErrorBox(0, __LINE__, kProcedure, settings_.serverUrl,
                         QStringLiteral("Der Update-Server muss eine https-Adresse sein."));
        return;
    }
    const QUrl url = *update::fileUrl(*base_, update::kInfoFile);
    const update::Reply reply =
        settings_.fetch(url, [this](int status, const QString& text) { setStatus(status, text); });
    ui::Status::clearWait();
    // Here no usable answer came from the server at all; an HTTP error such as 404 is a completed
    // transfer and is handled by the status test below.
    if (!reply.transportOk) {
        ui::showErrorBox(reply.errorNumber, __LINE__, kProcedure, url.toDisplayString(), reply.error);
        return;
    }
    setStatus(reply.status, reply.statusText);
    // Other statuses raise no message box: the status line already shows them, and the options
    // stay on starting the program.
    if (reply.status != 200)
        return;

    // An empty body is not written and counts as 0 bytes, so it ends in the same red message as a
    // failed write.
    const qint64 written = reply.body.isEmpty() ? 0 : writeFile(local, reply.body);
    if (!QFile::exists(local) || written <= 0) {
        setUpdateLabel(QStringLiteral("UpdateInfo konnte nicht geladen werden."), kRed);
        return;
    }
    QFile file(local);
    // The info is parsed from the stored file; if that cannot be opened, a default Info goes
    // through the same checks below.
    const update::Info info =
        file.open(QIODevice::ReadOnly) ? update::parseInfo(file.readAll()) : update::Info{};
    neueversion_ = info.version;
    name_update_file_ = info.file;
    dateigroesse_ = info.size;
    // A file name that could leave the download folder or the server folder makes the info unusable.
    if (!update::isBareFileName(name_update_file_)) {
        setUpdateLabel(QStringLiteral("UpdateInfo konnte nicht geladen werden."), kRed);
        return;
    }
    // Only an installed version that sorts before the published one opens the options; otherwise
    // they stay as the constructor left them.
    if (update::versionBefore(aktversion_, neueversion_)) {
        setUpdateLabel(QStringLiteral("Neue Version ") + neueversion_ + QStringLiteral(" (") + dateigroesse_ +
                           QStringLiteral(") vorhanden."),
                       kGreen);
        offerUpdate(true);
    } else {
        setUpdateLabel(QStringLiteral("Kein Update verfügbar."), kRed);
    }
}

// Answers true only when the file has matched its digest and been written completely; savedFile_
// then holds its path. It relies on m_check_update() having set base_ and name_update_file_.
bool FrmStart::m_download() {
    // Cleared first, so a failed attempt cannot leave the path of an earlier download behind.
    savedFile_.clear();
    const std::optional<QUrl> url = base_ ? update::fileUrl(*base_, name_update_file_) : std::nullopt;
    if (!url || !settings_.fetch)
        return false;
    setUpdateLabel(QStringLiteral("Version ") + neueversion_ + QStringLiteral(" (") + dateigroesse_ +
                   QStringLiteral(") wird heruntergeladen."));
    ui::Status::wait(name_update_file_ + QStringLiteral(" (") + dateigroesse_ +
                     QStringLiteral(") wird heruntergeladen. ") +
                     QStringLiteral("Bitte haben Sie etwas Geduld."));
    const auto progress = [this](int status, const QString& text) { setStatus(status, text); };
    const update::Reply reply = settings_.fetch(*url, progress);
    if (reply.transportOk)
        setStatus(reply.status, reply.statusText);
    if (!reply.transportOk || reply.status != 200) {
        ui::Status::clearWait();
        return false;
    }
    if (reply.body.isEmpty()) {
        ui::Status::clearWait();
        setUpdateLabel(QStringLiteral("UpdateInfo konnte nicht geladen werden."));
        return false;
    }

    // The digest the same server publishes beside the file.
    const QString target = QDir(settings_.downloadFolder).filePath(name_update_file_);
    // The digest's name is the file name plus a suffix: "setup.exe" is checked against
    // "setup.exe.sha256" from the same base address.
    const update::Reply digest =
        settings_.fetch(*update::fileUrl(*base_, name_update_file_ + QStringLiteral(".sha256")), progress);
    ui::Status::clearWait();
    // A digest that cannot be fetched counts the same as one that does not match: without it the
    // download is refused.
    const bool verified = digest.transportOk && digest.status == 200 &&
                          update::digestMatches(reply.body, update::parseDigest(digest.body));
    if (!verified) {
        // The new data is still only in memory here; this removes a file that an earlier download
        // left under the same name, so it cannot be taken for the refused one.
        QFile::remove(target);
        ui::messageBox(
            QStringLiteral("Die heruntergeladene Datei ") + name_update_file_ +
                QStringLiteral(" stimmt nicht mit der Prüfsumme des Update-Servers überein. Sie wurde "
                               "gelöscht und wird nicht ausgeführt."),
            QStringLiteral("Update"), ui::Icon::Warning);
        return false;
    }
    // Reached only after the digest matched, so unverified data is never written to the download
    // folder.
    if (!QDir().mkpath(settings_.downloadFolder) || writeFile(target, reply.body) <= 0) {
        QFile::remove(target);
        return false;
    }
    savedFile_ = target;
    setUpdateLabel(QStringLiteral("Version ") + neueversion_ + QStringLiteral(" heruntergeladen."));
    return true;
}

void FrmStart::onOk() {
    switch (selectedOption()) {
    case Download:
        if (m_download())
            ui::messageBox(QStringLiteral("Datei unter\n\n") + QDir::toNativeSeparators(savedFile_) +
                               QStringLiteral("\n\ngespeichert.\n\nZur Installation schließen Sie bitte die "
                                              "Mitgliederverwaltung und führen das Update aus."),
                           QStringLiteral("Info"), ui::Icon::None);
        else
            setUpdateLabel(QStringLiteral("Update konnte nicht geladen werden."));
        closeScreen();
        return;
    case DownloadAndInstall: {
        // After a failure the screen stays open, so the user can try again or choose another
        // option.
        if (!m_download()) {
            setUpdateLabel(QStringLiteral("Update konnte nicht geladen werden."));
            return;
        }
        // Path and start function are copied before quit() runs, so the steps after it no longer
        // read the form's members.
        const QString installer = savedFile_;
        const auto start = settings_.startInstaller;
        if (settings_.quit)
            settings_.quit();
        if (start)
            start(installer);
        return;
    }
    // Covers StartProgram: closing the screen is all that is needed to go on to the program.
    default:
        closeScreen();
        return;
    }
}

} // namespace frame
