// The about box and the splash form.
#include "common/AppTest.h"
#include "frame/frm_about.h"
#include "frame/frm_intro.h"
#include "frame/installation_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace frame;

namespace {

platform::VersionInfo fullBlock() {
    platform::VersionInfo info;
    info.productName = QStringLiteral(" ZORV Mitgliederverwaltung ");
    info.fileDescription = QStringLiteral("Mitgliederverwaltung der Vereine");
    info.legalCopyright = QStringLiteral("2024 Verband ");
    info.originalFilename = QStringLiteral("vareno.exe");
    info.productVersion = QStringLiteral("2.1.0");
    info.comments = QStringLiteral("Kommentar zur Ausgabe");
    info.companyName = QStringLiteral("Verband e.V.");
    return info;
}

// A missing label is recorded as a failure under its name, but the empty text returned instead of
// a null access lets the caller's loop go on to the remaining labels.
QString label(QWidget& form, const char* name) {
    auto* label = form.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

class AboutBox : public vtest::AppTest {};

TEST_F(AboutBox, ShowsTheVersionBlockFolderAndGivenContacts) {
    // Only telephone and mail address are passed; the web address is left out, so lblWww has to
    // keep its caption "WWW".
    About about(fullBlock(), home(), QString(), QStringLiteral("0711 123"),
                QStringLiteral("info@verband.example"));
    const std::pair<const char*, QString> expected[] = {
        {"lblProdukt", "ZORV Mitgliederverwaltung"},
        {"lblBeschreibung", "Mitgliederverwaltung der Vereine"},
        {"lblRechte", "Copyright 2024 Verband"},
        {"lblVorbehalten", "Alle Rechte vorbehalten."},
        {"lblDateiname", "vareno.exe"},
        {"lblDateinameText", "Dateiname:"},
        {"lblVersion", "2.1.0"},
        {"lblVersionText", "Version:"},
        {"lblVerzeichnis", (QDir::toNativeSeparators(home()) + QDir::separator()).toUpper()},
        {"lblVerzeichnisText", "Standardverzeichnis:"},
        {"lblKommentar", "Kommentar zur Ausgabe"},
        {"lblFirma", "Verband e.V."},
        {"lblFirmaText", "Erstellt von:"},
        {"lblTelefon", "0711 123"},
        {"lblEmail", "info@verband.example"},
        {"lblWww", "WWW"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(label(about, name), text) << name;

    // show() returns at once, where exec() would block here until the box is closed and the click
    // on cmdOK below could never run.
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info ZORV Mitgliederverwaltung"));
    EXPECT_TRUE(about.isModal());
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    // click() runs the connected slots before it returns, so result and visibility can be read
    // straight after it without an event loop.
    about.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutBox, WithoutVersionBlockTheCaptionsStay) {
    About about(platform::VersionInfo{}, home(), QString());
    const std::pair<const char*, const char*> expected[] = {
        {"lblProdukt", "Produkt:"},  {"lblBeschreibung", "Beschreibung"},
        {"lblRechte", "Copyright "}, {"lblDateiname", "Dateiname"},
        {"lblVersion", "Version"},   {"lblKommentar", "Kommentar"},
        {"lblFirma", "Firma"},       {"lblTelefon", "Telefon"},
        {"lblEmail", "eMail"},       {"lblWww", "WWW"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(label(about, name), QString::fromUtf8(text)) << name;
}

TEST_F(AboutBox, ContactTextsComeFromTheInstallationSettings) {
    // There is no mail key in this section, so the middle one of the three texts stays unset. The
    // file is closed before contactTexts reads it, because buffered text might not be on disk yet.
    QFile ini(homeFile(kInstallationIni));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Kontakt]\r\nTelefon=0711 123\r\nWWW=https://verband.example\r\n");
    ini.close();
    // The order is telephone, mail, web. A key that is not there yields an invalid QVariant rather
    // than an empty string, and About answers that by keeping the caption, here "eMail".
    const QVariantList texts = contactTexts(home());
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QVariant(QStringLiteral("0711 123")));
    EXPECT_FALSE(texts[1].isValid());
    EXPECT_EQ(texts[2], QVariant(QStringLiteral("https://verband.example")));
    About about(fullBlock(), home(), QString(), texts[0], texts[1], texts[2]);
    EXPECT_EQ(label(about, "lblEmail"), QStringLiteral("eMail"));
    EXPECT_EQ(label(about, "lblWww"), QStringLiteral("https://verband.example"));
}

TEST_F(AboutBox, SplashClosesOnAClickAndByItsTimer) {
    {
        // The braces matter: with round brackets the line would declare a function named intro
        // that takes a function parameter, not a form.
        FrmIntro intro{QString()};
        intro.show();
        EXPECT_TRUE(intro.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(intro.timer()->interval(), 5000);
        EXPECT_TRUE(intro.timer()->isActive());
        QTest::mouseClick(&intro, Qt::LeftButton);
        EXPECT_FALSE(intro.isVisible());
    }
    FrmIntro intro{QString()};
    intro.show();
    // The 5000 ms checked above would outlast the wait of 2000 ms, so the interval is cut to 10
    // ms. qWaitFor processes events while it waits; without that the timer could not fire.
    intro.timer()->setInterval(10);
    intro.timer()->start();
    EXPECT_TRUE(QTest::qWaitFor([&intro] { return !intro.isVisible(); }, 2000));
}

} // namespace
