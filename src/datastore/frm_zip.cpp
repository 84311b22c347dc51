#include "datastore/frm_zip.h"

#include "app/app.h"
#include "app/presence.h"
#include "datastore/validdirectory.h"
#include "platform/PathLookup.h"
#include "platform/ZipArchive.h"
#include "ui/Dialogs.h"
#include "ui/Status.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace datastore {

namespace {

const QString kCaption = QStringLiteral("ZIP-Assistent");
const QString kAll = QStringLiteral("*.*");

void info(const QString& text) {
    ui::messageBox(text, kCaption, ui::Icon::Information);
}
void stop(const QString& text) {
    ui::messageBox(text, kCaption, ui::Icon::Critical);
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Paths typed by the user may use either separator.
QString normal(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

// An absolute path, or one that starts with a drive letter (which names a drive on every system).
bool isRooted(const QString& path) {
    return QDir::isAbsolutePath(path) || (path.size() >= 2 && path[1] == u':' && path[0].isLetter());
}

QString withSeparator(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// A picture of the graphics folder, when the installation has it.
QIcon picture(const QString& name) {
    if (!app::hasOApp())
        return {};
    const auto file =
        platform::paths::resolve(app::oApp().paths().graphics(), name, platform::paths::EntryKind::File);
    return file ? QIcon(*file) : QIcon();
}

// The archive's file name with the extension "zip" in place of any other.
QString forceZip(const QString& path) {
    const QFileInfo info(path);
    QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return QDir(info.path()).filePath(name + QStringLiteral(".zip"));
}

// The progress of an archive operation in the wait window and the status bar's progress bar.
bool showProgress(const platform::ZipProgress& p) {
    ui::Status::wait(p.fileName);
    ui::Status::setProgressVisible(true);
    ui::Status::setProgressRange(0, p.filesTotal);
    ui::Status::setProgressValue(p.filesDone);
    return true;
}

void endProgress() {
    ui::Status::clearWait();
    ui::Status::setProgressVisible(false);
}

QString failureText(const QString& head, const platform::ZipResult& r) {
    QString text = head + QStringLiteral("\n") + r.message;
    if (!r.detail.isEmpty())
        text += QStringLiteral("\n") + native(r.detail);
    return text;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text = {}) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(true);
    return c;
}

} // namespace

FrmZip::FrmZip(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmArchive"));
    setWindowTitle(kCaption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // ---- create --------------------------------------------------------------------------------
    auto* create = new QGroupBox(QStringLiteral("Archiv erstellen "), this);
    create->setObjectName(QStringLiteral("grpCreate"));
    txtMask_ = lineEdit(create, "txtMask", kAll);
    txtArchive_ = lineEdit(create, "txtArchive");
    txtSource_ = lineEdit(create, "txtSource");
    auto* cmdMask = button(create, "cmdMask", QStringLiteral("..."));
    auto* cmdArchive = button(create, "cmdArchive", QStringLiteral("..."));
    auto* cmdSource = button(create, "cmdSource", QStringLiteral("..."));
    // "v" belongs to "Aus Archiv:" of the extraction; one letter opens one control.
    chkOverwriteArchive_ =
        checkBox(create, "chkOverwriteArchive", QStringLiteral("vorhandenes Archiv ü&berschreiben"));
    chkSubfolders_ = checkBox(create, "chkSubfolders", QStringLiteral("&Unterordner einschließen"));
    cboLevel_ = new QComboBox(create);
    cboLevel_->setObjectName(QStringLiteral("cboLevel"));
    cboLevel_->addItem(QStringLiteral("Standard"), -1);
    cboLevel_->addItem(QStringLiteral("keine Komprimierung"), 0);
    cboLevel_->addItem(QStringLiteral("höchste Geschwindigkeit"), 1);
    for (int level = 2; level <= 8; ++level)
        cboLevel_->addItem(QStringLiteral("Kompressionsstufe %1").arg(level), level);
    cboLevel_->addItem(QStringLiteral("beste Komprimierung"), 9);
    cboLevel_->setCurrentIndex(0);
    txtPassword_ = lineEdit(create, "txtPassword");
    txtPassword_->setEchoMode(QLineEdit::Password);
    auto* lblLevel = label(create, "lblLevel", QStringLiteral("Komprimierung:"), cboLevel_);
    auto* lblPassword = label(create, "lblPassword", QStringLiteral("Kennwort:"), txtPassword_);
    // Level and password stay at their defaults: archives are made at the standard level, unencrypted.
    for (QWidget* hidden : std::initializer_list<QWidget*>{cboLevel_, txtPassword_, lblLevel, lblPassword})
        hidden->setVisible(false);
    auto* cmdAdd = button(create, "cmdAdd", QStringLiteral("&Hinzufügen"));
    cmdAdd->setIcon(picture(QStringLiteral("do.bmp")));

    auto* cg = new QGridLayout(create);
    cg->addWidget(label(create, "lblMask", QStringLiteral("&Datei/en"), txtMask_), 0, 0);
    cg->addWidget(txtMask_, 0, 1);
    cg->addWidget(cmdMask, 0, 2);
    cg->addWidget(label(create, "lblArchive", QStringLiteral("In &Archiv:"), txtArchive_), 1, 0);
    cg->addWidget(txtArchive_, 1, 1);
    cg->addWidget(cmdArchive, 1, 2);
    cg->addWidget(label(create, "lblSource", QStringLiteral("Aus &Ordner:"), txtSource_), 2, 0);
    cg->addWidget(txtSource_, 2, 1);
    cg->addWidget(cmdSource, 2, 2);
    cg->addWidget(chkOverwriteArchive_, 3, 1);
    cg->addWidget(chkSubfolders_, 4, 1);
    cg->addWidget(lblLevel, 5, 0);
    cg->addWidget(cboLevel_, 5, 1);
    cg->addWidget(lblPassword, 6, 0);
    cg->addWidget(txtPassword_, 6, 1);
    cg->addWidget(cmdAdd, 7, 1, 1, 2, Qt::AlignRight);

    // ---- extract -------------------------------------------------------------------------------
    auto* extract = new QGroupBox(QStringLiteral("Entpacken "), this);
    extract->setObjectName(QStringLiteral("grpExtract"));
    txtExtractArchive_ = lineEdit(extract, "txtExtractArchive");
    txtExtractMask_ = lineEdit(extract, "txtExtractMask", kAll);
    txtTarget_ = lineEdit(extract, "txtTarget");
    auto* cmdExtractArchive = button(extract, "cmdExtractArchive", QStringLiteral("..."));
    auto* cmdTarget = button(extract, "cmdTarget", QStringLiteral("..."));
    chkOverwriteFiles_ =
        checkBox(extract, "chkOverwriteFiles", QStringLiteral("vorhandene Dateien &überschreiben"));
    txtExtractPassword_ = lineEdit(extract, "txtExtractPassword");
    txtExtractPassword_->setEchoMode(QLineEdit::Password);
    auto* lblExtractPassword =
        label(extract, "lblExtractPassword", QStringLiteral("Kennwort:"), txtExtractPassword_);
    txtExtractPassword_->setVisible(false);
    lblExtractPassword->setVisible(false);
    auto* cmdExtract = button(extract, "cmdExtract", QStringLiteral("E&ntpacken"));
    cmdExtract->setIcon(picture(QStringLiteral("do.bmp")));

    auto* eg = new QGridLayout(extract);
    eg->addWidget(label(extract, "lblExtractArchive", QStringLiteral("Aus Archi&v:"), txtExtractArchive_), 0,
                  0);
    eg->addWidget(txtExtractArchive_, 0, 1);
    eg->addWidget(cmdExtractArchive, 0, 2);
    eg->addWidget(label(extract, "lblExtractMask", QStringLiteral("Da&teiname:"), txtExtractMask_), 1, 0);
    eg->addWidget(txtExtractMask_, 1, 1);
    eg->addWidget(label(extract, "lblTarget", QStringLiteral("&Entpacken nach:"), txtTarget_), 2, 0);
    eg->addWidget(txtTarget_, 2, 1);
    eg->addWidget(cmdTarget, 2, 2);
    eg->addWidget(chkOverwriteFiles_, 3, 1);
    eg->addWidget(lblExtractPassword, 4, 0);
    eg->addWidget(txtExtractPassword_, 4, 1);
    eg->addWidget(cmdExtract, 5, 1, 1, 2, Qt::AlignRight);

    auto* cmdClose = button(this, "cmd_exit1", QStringLiteral("Schließen   "));
    cmdClose->setIcon(picture(QStringLiteral("close.bmp")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(create);
    layout->addWidget(extract);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    setMinimumWidth(480);

    connect(cmdMask, &QPushButton::clicked, this, &FrmZip::pickMaskFile);
    connect(cmdArchive, &QPushButton::clicked, this, &FrmZip::pickArchive);
    connect(cmdSource, &QPushButton::clicked, this, &FrmZip::pickSource);
    connect(cmdExtractArchive, &QPushButton::clicked, this, &FrmZip::pickExtractArchive);
    connect(cmdTarget, &QPushButton::clicked, this, &FrmZip::pickTarget);
    connect(cmdAdd, &QPushButton::clicked, this, &FrmZip::hinzufuegen);
    connect(cmdExtract, &QPushButton::clicked, this, &FrmZip::entpacken);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmZip::pickMaskFile() {
    const auto file = ui::Dialogs::instance().openFile(
        QStringLiteral("Datei auswählen"), txtSource_->text().trimmed(), QStringLiteral("Alle Dateien (*)"));
    if (!file || file->isEmpty())
        return;
    const QString name = QFileInfo(*file).fileName().toUpper();
    const QString mask = txtMask_->text().trimmed();
    txtMask_->setText(mask.isEmpty() || mask == kAll ? name : mask + u';' + name);
}

void FrmZip::pickArchive() {
    const auto file =
        ui::Dialogs::instance().saveFile(QStringLiteral("Archiv auswählen"), txtArchive_->text().trimmed(),
                                         QStringLiteral("ZIP-Archive (*.zip)"));
    if (file && !file->isEmpty())
        txtArchive_->setText(native(*file));
}

void FrmZip::pickSource() {
    const auto folder =
        ui::Dialogs::instance().pickFolder(QStringLiteral("Ordner auswählen"), txtSource_->text().trimmed());
    if (folder && !folder->isEmpty())
        txtSource_->setText(native(*folder));
}

void FrmZip::pickExtractArchive() {
    const auto file = ui::Dialogs::instance().openFile(QStringLiteral("Archiv auswählen"),
                                                       txtExtractArchive_->text().trimmed(),
                                                       QStringLiteral("ZIP-Archive (*.zip)"));
    if (file && QFileInfo(*file).isFile())
        txtExtractArchive_->setText(native(*file));
}

void FrmZip::pickTarget() {
    const auto folder =
        ui::Dialogs::instance().pickFolder(QStringLiteral("Ordner auswählen"), txtTarget_->text().trimmed());
    if (folder && !folder->isEmpty())
        txtTarget_->setText(native(*folder));
}

void FrmZip::hinzufuegen() {
    QString mask = txtMask_->text().trimmed();
    const QString source = txtSource_->text().trimmed();
    const QString archive = txtArchive_->text().trimmed();
    const int level = cboLevel_->currentData().toInt();
    const bool recursive = chkSubfolders_->isChecked();
    const QString password = txtPassword_->text().trimmed();

    // A relative source folder would depend on the process's current folder: it counts as missing.
    const QString folder = withSeparator(source);
    if (source.isEmpty() || !isRooted(normal(source)) || validdirectory(normal(folder)) != 0) {
        info(QStringLiteral("Der Quellordner %1 existiert nicht.").arg(native(normal(folder))));
        return;
    }
    if (mask.isEmpty())
        mask = kAll;
    if (archive.isEmpty()) {
        info(QStringLiteral("Bitte geben Sie den Namen des Archivs an."));
        return;
    }
    // A bare or relative archive name lies in the source folder.
    QString target = normal(archive);
    if (!isRooted(target))
        target = QDir(normal(source)).filePath(target);
    const QString targetFolder = QFileInfo(target).path();
    const int valid = validdirectory(targetFolder);
    if (valid == 2 || (valid == 1 && !QDir().mkpath(targetFolder))) {
        stop(QStringLiteral("Der Zielordner kann nicht angelegt werden."));
        return;
    }
    target = forceZip(QDir::cleanPath(target));

    platform::ZipCreateOptions options;
    options.sourceFolder = normal(source);
    options.masks = mask;
    options.archivePath = target;
    options.level = level;
    options.recursive = recursive;
    options.existing =
        chkOverwriteArchive_->isChecked() ? platform::ZipExisting::Overwrite : platform::ZipExisting::Skip;
    options.password = password;
    options.progress = showProgress;
    const platform::ZipResult result = platform::ZipArchive::create(options);
    endProgress();
    if (result.ok())
        info(QStringLiteral("Es wurden %1 Datei(en) in das Archiv %2 gepackt.")
                 .arg(result.files)
                 .arg(native(target)));
    else
        info(failureText(QStringLiteral("Das Archiv wurde nicht erstellt."), result));
}

void FrmZip::entpacken() {
    const QString archive = txtExtractArchive_->text().trimmed();
    QString mask = txtExtractMask_->text().trimmed();
    const QString targetText = txtTarget_->text().trimmed();
    const QString folder = withSeparator(targetText);
    const QString password = txtExtractPassword_->text().trimmed();

    const QString archivePath = normal(archive);
    const bool found = !archive.isEmpty() && QDir::isAbsolutePath(archivePath) &&
                       platform::paths::existsIgnoringCase(archivePath, platform::paths::EntryKind::File);
    if (!found) {
        info(QStringLiteral("Das Archiv %1 wurde nicht gefunden.").arg(archive));
        return;
    }
    const QString target = normal(targetText);
    const int valid = (targetText.isEmpty() || !isRooted(target)) ? 2 : validdirectory(normal(folder));
    if (valid == 2 || (valid == 1 && !QDir().mkpath(target))) {
        stop(QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(native(normal(folder))));
        return;
    }
    if (mask.isEmpty())
        mask = kAll;
    // Files are written over an area's or the installation's files only while no other program
    // is present there.
    std::optional<app::FolderToItself> alone;
    if (app::hasOApp() && !alone.emplace(app::oApp(), target).ok()) {
        info(QStringLiteral("Das Archiv wurde nicht entpackt.\n") + app::kBereichAndererArbeitsplatz);
        return;
    }

    platform::ZipExtractOptions options;
    options.archivePath =
        platform::paths::resolve(QFileInfo(archivePath).absolutePath(), QFileInfo(archivePath).fileName(),
                                 platform::paths::EntryKind::File)
            .value_or(archivePath);
    options.masks = mask;
    options.targetFolder = target;
    options.existing =
        chkOverwriteFiles_->isChecked() ? platform::ZipExisting::Overwrite : platform::ZipExisting::Skip;
    options.password = password;
    options.progress = showProgress;
    const platform::ZipResult result = platform::ZipArchive::extract(options);
    endProgress();
    if (!result.ok()) {
        info(failureText(QStringLiteral("Das Archiv wurde nicht entpackt."), result) +
             QStringLiteral("\nEntpackte Dateien: %1").arg(result.files));
        return;
    }
    QString text = QStringLiteral("Es wurden %1 Datei(en) nach %2 entpackt.")
                       .arg(result.files)
                       .arg(native(normal(folder)));
    if (result.skipped > 0)
        text += QStringLiteral("\n%1 vorhandene Datei(en) wurden nicht überschrieben.").arg(result.skipped);
    info(text);
}

} // namespace datastore
