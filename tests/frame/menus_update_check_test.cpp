// The update check: version order, file names, addresses and digests; the HTTPS-only network GET
// (plain http refused, a self-signed certificate refused, the time-out); and the start screen
// against a local server: newer, same, older, "2.9" against "2.10", unreachable, bad file names,
// download, digest mismatch and the installer start.
#include "menus_http_server.h"

#include "common/AppTest.h"
#include "frame/frm_start.h"
#include "frame/update_check.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace frame;

namespace {

// The comparison goes character by character, with the shorter text padded. "2.9" is therefore not
// before "2.10", because '9' sorts after '1' at the third character, and "10.0" counts as before
// "9.0". Outer blanks don't count, "2.1" sorts before "2.1a", and an empty version sorts before
// "1.0".
TEST(UpdateCheck, VersionsCompareAsPaddedTextNotAsNumbers) {
    struct Case {
        const char* installed;
        const char* published;
        bool before;
    };
    const Case cases[] = {
        {"2.0", "2.1", true},  {"2.1", "2.1", false},   {"2.2", "2.1", false}, {"2.9", "2.10", false},
        {"2.10", "2.9", true}, {" 2.1 ", "2.1", false}, {"2.1", "2.1a", true}, {"", "1.0", true},
        {"1.0", "", false},    {"10.0", "9.0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(update::versionBefore(QString::fromLatin1(c.installed), QString::fromLatin1(c.published)),
                  c.before)
            << c.installed << " / " << c.published;
}

TEST(UpdateCheck, OnlyBareFileNamesAndHttpsAddressesAreAccepted) {
    for (const char* good : {"mv_setup_2.1.exe", "MV-2.EXE", "a", "setup.2.1"})
        EXPECT_TRUE(update::isBareFileName(QString::fromLatin1(good))) << good;
    // Two dots in a row are refused even inside a name, as in "mv..exe". Separators of both kinds,
    // blanks, colons, percent escapes, query marks and line breaks are refused too.
    for (const char* bad : {"", ".", "..", "../mv.exe", "a/b.exe", "a\\b.exe", "mv..exe", "mv setup.exe",
                            "c:mv.exe", "mv%2fx.exe", "mv.exe?x=1", "mv\n.exe"})
        EXPECT_FALSE(update::isBareFileName(QString::fromLatin1(bad))) << bad;
    // This name stands apart from the list because fromLatin1 would turn the UTF-8 bytes of the
    // umlaut into two other characters.
    EXPECT_FALSE(update::isBareFileName(QStringLiteral("müll.exe")));

    EXPECT_FALSE(update::baseUrl(QStringLiteral("http://update.example/zorv/update/prg/")));
    EXPECT_FALSE(update::baseUrl(QStringLiteral("ftp://update.example/")));
    // Three slashes leave the host empty, so the https scheme alone is not enough.
    EXPECT_FALSE(update::baseUrl(QStringLiteral("https:///zorv/")));
    EXPECT_FALSE(update::baseUrl(QString()));
    // Outer blanks are dropped and a closing slash is added, so that the file name below lands
    // inside the prg folder.
    const auto base = update::baseUrl(QStringLiteral(" https://update.example/zorv/update/prg "));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->toString(), QStringLiteral("https://update.example/zorv/update/prg/"));
    EXPECT_EQ(update::fileUrl(*base, QStringLiteral("mv_2.1.exe"))->toString(),
              QStringLiteral("https://update.example/zorv/update/prg/mv_2.1.exe"));
    // fileUrl checks the name itself, so a path that climbs out of the folder yields no address
    // even with a valid base.
    EXPECT_FALSE(update::fileUrl(*base, QStringLiteral("../x.exe")));
}

TEST(UpdateCheck, InfoLinesAndDigests) {
    // The info is read by line position: version, file name, size. Carriage returns and the blank
    // after the file name are dropped, and the size stays plain text, decimal comma included.
    const update::Info info = update::parseInfo("2.1\r\nmv_setup.exe \r\n3,2 MB\r\n");
    EXPECT_EQ(info.version, QStringLiteral("2.1"));
    EXPECT_EQ(info.file, QStringLiteral("mv_setup.exe"));
    EXPECT_EQ(info.size, QStringLiteral("3,2 MB"));
    // A missing line gives an empty field, not a failure, so the caller has to check the file name
    // before using it.
    EXPECT_EQ(update::parseInfo("2.1").file, QString());

    const QByteArray data("installer bytes");
    const QByteArray hex = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    EXPECT_TRUE(update::digestMatches(data, update::parseDigest(hex)));
    // Upper-case digits are accepted, and so is a file name after the digest, the form that
    // publish() serves below.
    EXPECT_TRUE(update::digestMatches(data, update::parseDigest(hex.toUpper() + "  mv_setup.exe\n")));
    EXPECT_FALSE(update::digestMatches(data + "x", update::parseDigest(hex)));
    // A SHA-256 digest has 64 hex digits. With 63 the result is empty, not a shortened digest.
    EXPECT_TRUE(update::parseDigest(hex.left(63)).isEmpty());
    EXPECT_TRUE(update::parseDigest("").isEmpty());
    // An empty digest matches no data, so a digest that could not be parsed can't pass as a match.
    EXPECT_FALSE(update::digestMatches(data, QByteArray()));
}

TEST(UpdateCheck, NetworkGetRefusesPlainHttpWithoutARequest) {
    menustest::TinyHttpServer server;
    // A valid answer is ready, so the failure below comes from the http scheme and not from a
    // missing page.
    server.answer(QStringLiteral("/mv_info.txt"), 200, "OK", "2.1\r\nx.exe\r\n1 kB\r\n");
    const update::Reply reply =
        update::networkGet(QUrl(server.origin() + QStringLiteral("/mv_info.txt")), {});
    EXPECT_FALSE(reply.transportOk);
    EXPECT_TRUE(reply.body.isEmpty());
    // The refusal has to come before the connection is opened, not just before the body is read.
    EXPECT_EQ(server.connections, 0);
}

TEST(UpdateCheck, NetworkGetEndsAtItsTimeOut) {
    menustest::TinyHttpServer server;
    server.setSilent(true);
    QElapsedTimer clock;
    clock.start();
    // The last argument is the time-out in milliseconds. The 5000 allowed below is far above 300,
    // which leaves room for a slow machine but still catches a call that hangs.
    const update::Reply reply = update::networkGet(
        QUrl(QStringLiteral("https://127.0.0.1:%1/mv_info.txt").arg(server.port())), {}, 300);
    EXPECT_FALSE(reply.transportOk);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(reply.error.isEmpty());
}

TEST(UpdateCheck, NetworkGetKeepsTheCertificateChecks) {
    // The test needs both the openssl program, to make the certificate, and TLS support in Qt, to
    // serve it.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() || !QSslSocket::supportsSsl())
        GTEST_SKIP() << "no openssl to make a certificate";
    QTemporaryDir dir;
    QProcess openssl;
    // "-x509" makes the certificate self-signed, so no authority vouches for it although its name
    // fits the address. "-nodes" leaves the key unencrypted, so QSslKey can read it without a
    // passphrase.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                   "-keyout", dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
    // waitForFinished says that the process ended, not that it succeeded. If openssl failed to
    // write its files, opening them below stops the test.
    ASSERT_TRUE(openssl.waitForFinished(30000));
    QFile certFile(dir.filePath("cert.pem"));
    QFile keyFile(dir.filePath("key.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    QSslServer server;
    server.setSslConfiguration(tls);
    int encrypted = 0;
    // QSslServer queues a connection once its TLS handshake is done, so this counter shows how
    // many clients accepted the certificate.
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, [&server, &encrypted] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++encrypted;
            // The reply is complete and valid, so a client that skipped the certificate check
            // would report success and fail the test.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n2.1");
            socket->disconnectFromHost();
        }
    });
    // Port 0 lets the system choose a free port, which serverPort() then supplies for the address.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const update::Reply reply = update::networkGet(
        QUrl(QStringLiteral("https://127.0.0.1:%1/mv_info.txt").arg(server.serverPort())), {});
    EXPECT_FALSE(reply.transportOk);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_EQ(encrypted, 0); // the handshake never completed
}

// ---- the start screen -------------------------------------------------------------------------

const QString kFolder = QStringLiteral("/zorv/update/prg/");
const QString kServer = QStringLiteral("https://update.example") + kFolder;
const QByteArray kInstaller("MZ installer of version 2.1");

// Runs the real start screen against a local server. A test adjusts settings and calls publish()
// first, then open(), then choose(), because the form is built from the settings and makes its
// update check while opening.
class StartScreen : public vtest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The address has to be https to pass the screen's own check. The fetch function set below
        // takes the requests to the local server instead.
        settings.serverUrl = kServer;
        settings.installFolder = home();
        settings.downloadFolder = homeFile(QStringLiteral("downloads"));
        // This is older than the 2.1 most tests publish, so an update is on offer unless a test
        // changes one of the two.
        settings.installedVersion = QStringLiteral("2.0");
        settings.fetch = menustest::fetchVia(server);
        // Records the call instead of starting a program and reports success. It shares one list
        // with quit, so a test can check the order of the two.
        settings.startInstaller = [this](const QString& program) {
            events << QStringLiteral("start ") + program;
            return true;
        };
        settings.quit = [this] { events << QStringLiteral("quit"); };
    }
    // Serves the info file, the installer and its digest. Passing other bytes as digestFor gives a
    // well-formed digest that doesn't fit the installer. The two installer addresses stay fixed,
    // whatever file name the info gives.
    void publish(const QByteArray& info, const QByteArray& digestFor = kInstaller) {
        server.answer(kFolder + "mv_info.txt", 200, "OK", info);
        server.answer(kFolder + "mv_setup_2.1.exe", 200, "OK", kInstaller);
        server.answer(kFolder + "mv_setup_2.1.exe.sha256", 200, "OK",
                      QCryptographicHash::hash(digestFor, QCryptographicHash::Sha256).toHex() +
                          "  mv_setup_2.1.exe\n");
    }
    std::unique_ptr<FrmStart> open() {
        auto form = std::make_unique<FrmStart>(settings);
        form->show();
        return form;
    }
    template <typename T> static T* child(QWidget* form, const char* name) {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString text(QWidget* form, const char* name) { return child<QLabel>(form, name)->text(); }
    static QColor colour(QWidget* form) {
        return child<QLabel>(form, "lblUpdate")->palette().color(QPalette::WindowText);
    }
    // True when the group and both update options are enabled. A false result therefore means that
    // at least one of the three is disabled.
    static bool offered(QWidget* form) {
        return child<QGroupBox>(form, "opgOptionen")->isEnabled() &&
               child<QRadioButton>(form, "optDownload")->isEnabled() &&
               child<QRadioButton>(form, "optInstall")->isEnabled();
    }
    // click() runs the connected action before it returns, so results can be checked right after
    // this call, and an expected message box has to be announced before it.
    static void choose(QWidget* form, const char* option) {
        child<QRadioButton>(form, option)->setChecked(true);
        child<QPushButton>(form, "cmdOK")->click();
    }
    QString savedPath() const {
        return QDir(settings.downloadFolder).filePath(QStringLiteral("mv_setup_2.1.exe"));
    }

    // settings.fetch is made from this server. Members are destroyed in reverse order, so the
    // settings go before the server they use.
    menustest::TinyHttpServer server;
    StartScreenSettings settings;
    QStringList events;
};

TEST_F(StartScreen, CheckAgainstThePublishedVersion) {
    struct Case {
        const char* installed;
        const char* info;
        const char* label;
        bool green;
        bool offer;
    };
    // Besides the version order, the table covers plain line feeds, an empty info, file names with
    // a path, and an info without a file line. The unusable ones give the same label and no offer.
    const Case cases[] = {
        {"2.0", "2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n", "Neue Version 2.1 (3 MB) vorhanden.", true, true},
        {"2.1", "2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n", "Kein Update verfügbar.", false, false},
        {"2.2", "2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n", "Kein Update verfügbar.", false, false},
        {"2.9", "2.10\r\nmv_setup_2.1.exe\r\n3 MB\r\n", "Kein Update verfügbar.", false, false},
        {"2.10", "2.9\nmv_setup_2.1.exe\n3 MB\n", "Neue Version 2.9 (3 MB) vorhanden.", true, true},
        {"2.0", "", "UpdateInfo konnte nicht geladen werden.", false, false},
        {"2.0", "2.1\r\n../mv_setup_2.1.exe\r\n3 MB\r\n", "UpdateInfo konnte nicht geladen werden.", false,
         false},
        {"2.0", "2.1\r\nprg/mv_setup.exe\r\n3 MB\r\n", "UpdateInfo konnte nicht geladen werden.", false,
         false},
        {"2.0", "2.1\r\nC:\\mv_setup.exe\r\n3 MB\r\n", "UpdateInfo konnte nicht geladen werden.", false,
         false},
        {"2.0", "2.1\r\n..\r\n3 MB\r\n", "UpdateInfo konnte nicht geladen werden.", false, false},
        {"2.0", "2.1\r\n", "UpdateInfo konnte nicht geladen werden.", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " / " + c.info);
        settings.installedVersion = QString::fromLatin1(c.installed);
        publish(c.info);
        const auto form = open();
        EXPECT_EQ(text(form.get(), "lblVersion"),
                  QStringLiteral("Version - ") + QString::fromLatin1(c.installed));
        EXPECT_EQ(text(form.get(), "lblUpdate"), QString::fromUtf8(c.label));
        EXPECT_EQ(colour(form.get()), c.green ? QColor(0, 128, 0) : QColor(255, 0, 0));
        EXPECT_EQ(offered(form.get()), c.offer);
        // With an update on offer, Download is preselected; otherwise it is the program start.
        EXPECT_EQ(form->selectedOption(), c.offer ? FrmStart::Download : FrmStart::StartProgram);
        // The status line reports the transfer, so it reads 200 even where the content was
        // rejected.
        EXPECT_EQ(text(form.get(), "lblStatus"), QStringLiteral("Status: 200 : OK"));
        // The info file is the last request, so opening the screen does not fetch the installer
        // yet.
        EXPECT_EQ(server.requests.last(), kFolder + QStringLiteral("mv_info.txt"));
        // The info is stored in the install folder byte for byte, line ends included, even when
        // its file name is rejected.
        if (*c.info) {
            QFile stored(homeFile(QStringLiteral("mv_info.txt")));
            ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
            EXPECT_EQ(stored.readAll(), QByteArray(c.info));
        }
    }
}

TEST_F(StartScreen, NotFoundLeavesOnlyProgramStart) {
    server.answer(kFolder + "mv_info.txt", 404, "Not Found", "");
    const auto form = open();
    // After a 404 the label keeps its checking text, unlike a 200 with unusable content, which
    // reports that the info could not be loaded.
    EXPECT_EQ(text(form.get(), "lblUpdate"), QStringLiteral("Prüfe auf Update"));
    EXPECT_EQ(text(form.get(), "lblStatus"), QStringLiteral("Status: 404 : Not Found"));
    EXPECT_FALSE(offered(form.get()));
    EXPECT_TRUE(child<QRadioButton>(form.get(), "optStart")->isChecked());
    EXPECT_EQ(form->dateigroesse(), QStringLiteral("0 kB"));
}

TEST_F(StartScreen, UnreachableServerShowsTheErrorBox) {
    server.close();
    // The box appears while the form opens, so it has to be expected before open().
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("Fehler Nr.: "));
    const auto form = open();
    EXPECT_EQ(text(form.get(), "lblUpdate"), QStringLiteral("Prüfe auf Update"));
    EXPECT_FALSE(offered(form.get()));
}

TEST_F(StartScreen, PlainHttpServerSettingIsRefusedBeforeAnyRequest) {
    settings.serverUrl = server.origin() + kFolder;
    // This info would produce an offer, so the missing offer below is due to the http address.
    publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n");
    dialogs.expectMessage(QString(), QStringLiteral("Fehler")).textContaining(QStringLiteral("https"));
    const auto form = open();
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(offered(form.get()));
}

TEST_F(StartScreen, NoServerSettingMeansNoCheck) {
    settings.serverUrl.clear();
    // A newer version is published on purpose: a check made in spite of the empty address would
    // show up as a connection and an offer.
    publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n");
    const auto form = open();
    EXPECT_EQ(server.connections, 0);
    // The screen says what holds: no check was made (not a check that never ends).
    EXPECT_EQ(text(form.get(), "lblUpdate"),
              QStringLiteral("Keine Prüfung auf Update: kein Update-Server eingestellt."));
    EXPECT_EQ(text(form.get(), "lblTitel"), QStringLiteral("Mitgliederverwaltung"));
    EXPECT_FALSE(offered(form.get()));
}

TEST_F(StartScreen, EnterConfirmsWithOkWhereverTheFocusStands) {
    publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n");
    for (const char* focus : {"cmdOK", "optStart"}) {
        SCOPED_TRACE(focus);
        const auto form = open();
        EXPECT_EQ(form->focusWidget(), child<QPushButton>(form.get(), "cmdOK"));
        // The published update preselects Download, so without this line Enter would start a
        // download instead of just closing the screen.
        child<QRadioButton>(form.get(), "optStart")->setChecked(true);
        QWidget* target = child<QWidget>(form.get(), focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(StartScreen, LeftOverInstallerAndInfoFileAreReplaced) {
    for (const char* name : {"MV.EXE", "mv_info.txt"}) {
        QFile file(homeFile(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // With a 404 no new info file is written, so its absence below proves that the old one was
    // deleted.
    server.answer(kFolder + "mv_info.txt", 404, "Not Found", "");
    const auto form = open();
    EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("MV.EXE"))));
    EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("mv_info.txt"))));
}

TEST_F(StartScreen, DownloadSavesTheVerifiedFileAndSaysWhere) {
    publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n");
    const auto form = open();
    dialogs
        .expectMessage(QStringLiteral("Datei unter\n\n") + QDir::toNativeSeparators(savedPath()) +
                           QStringLiteral("\n\ngespeichert.\n\nZur Installation schließen Sie bitte die "
                                          "Mitgliederverwaltung und führen das Update aus."),
                       QStringLiteral("Info"))
        .withIcon(ui::Icon::None)
        .withButtons(ui::Buttons::Ok);
    choose(form.get(), "optDownload");
    QFile saved(savedPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), kInstaller);
    // The form is closed but still owned by the test, so its label can still be read.
    EXPECT_EQ(text(form.get(), "lblUpdate"), QStringLiteral("Version 2.1 heruntergeladen."));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(server.requests.contains(kFolder + QStringLiteral("mv_setup_2.1.exe.sha256")));
}

TEST_F(StartScreen, FailedDownloadSaysSoAndClosesTheScreen) {
    publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n");
    // Replaces just the installer answer from publish(). The info still offers the update, and the
    // failure comes at the download itself.
    server.answer(kFolder + "mv_setup_2.1.exe", 404, "Not Found", "");
    const auto form = open();
    choose(form.get(), "optDownload");
    EXPECT_EQ(text(form.get(), "lblUpdate"), QStringLiteral("Update konnte nicht geladen werden."));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFile::exists(savedPath()));
}

TEST_F(StartScreen, WrongOrMissingDigestDeletesAndStartsNothing) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing digest" : "wrong digest");
        // The digest belongs to other bytes, so the download succeeds and the comparison fails. In
        // the second pass the digest file is a 404 instead.
        publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n", "other bytes");
        if (missing)
            server.answer(kFolder + "mv_setup_2.1.exe.sha256", 404, "Not Found", "");
        QDir().mkpath(settings.downloadFolder);
        QFile stale(savedPath()); // a file of that name from before goes too
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // Closed before the form runs, because Windows refuses to delete a file that is still
        // open.
        stale.close();
        const auto form = open();
        dialogs.expectMessage(QString(), QStringLiteral("Update"))
            .textContaining(QStringLiteral("Prüfsumme"))
            .withIcon(ui::Icon::Warning);
        choose(form.get(), "optInstall");
        EXPECT_FALSE(QFile::exists(savedPath()));
        EXPECT_TRUE(events.isEmpty());
        // A failed install leaves the screen open, so the same form can be used for the download
        // attempt below. That one closes the screen even though it fails.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(text(form.get(), "lblUpdate"), QStringLiteral("Update konnte nicht geladen werden."));

        dialogs.expectMessage(QString(), QStringLiteral("Update"))
            .textContaining(QStringLiteral("Prüfsumme"));
        choose(form.get(), "optDownload");
        EXPECT_FALSE(QFile::exists(savedPath()));
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(StartScreen, InstallEndsTheRunAndThenStartsTheVerifiedInstaller) {
    publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n");
    const auto form = open();
    choose(form.get(), "optInstall");
    // The order matters: quit is called first, then the installer is started with the full path of
    // the saved file.
    EXPECT_EQ(events, (QStringList{QStringLiteral("quit"), QStringLiteral("start ") + savedPath()}));
    QFile saved(savedPath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), kInstaller);
}

TEST_F(StartScreen, ProgramStartJustCloses) {
    publish("2.1\r\nmv_setup_2.1.exe\r\n3 MB\r\n");
    const auto form = open();
    // Counted after opening, because the update check has already made a request by then.
    const int before = server.requests.size();
    choose(form.get(), "optStart");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(server.requests.size(), before);
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
