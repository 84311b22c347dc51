/*
 * Builds a modal box of labels from the version block, the working folder and three optional
 * contact values. Most labels start with a German caption that stays visible when the matching
 * value is blank, so a sparse version block still gives a readable box. The factory create
 * collects the paths and the version data and hands them to the constructor, which fills and lays
 * out the labels. The window title and the position are set later, when the dialog is shown.
 */
#include "frame/frm_about.h"

#include "app/app.h"
#include "platform/AppPaths.h"
#include "platform/PathLookup.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace frame {

namespace {

// A value of the version block replaces the caption only when it holds something.
void fill(QLabel* label, const QString& value) {
    if (!value.trimmed().isEmpty())
        label->setText(value.trimmed());
}

// A contact text is shown when it was given as a text.
void fillContact(QLabel* label, const QVariant& value) {
    // Other types, including the invalid QVariant of an omitted argument, leave the caption in
    // place. An empty text does count as given and blanks the label.
    if (value.typeId() == QMetaType::QString)
        label->setText(value.toString());
}

// Makes the path absolute, with native separators and exactly one added at the end if none is
// there. On Windows "C:/daten/mv" becomes "C:\DATEN\MV\", while the root "C:/" already ends with a
// separator and gets no second one.
QString upperFolder(const QString& folder) {
    QString path = QDir::toNativeSeparators(QDir(folder).absolutePath());
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path.toUpper();
}

} // namespace

// The dialog is the parent and so owns the label; the object name lets code outside find it.
QLabel* About::label(const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    return label;
}

About::About(const platform::VersionInfo& version, const QString& workingFolder,
             const QString& graphicsFolder, const QVariant& telefon, const QVariant& email,
             const QVariant& www, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("about"));
    setModal(true);
    // resolve answers an empty optional when the icon is not found, and the dialog then keeps its
    // default icon.
    if (const auto icon = platform::paths::resolve(graphicsFolder, QStringLiteral("mv_neu_16.ico"),
                                                   platform::paths::EntryKind::File))
        setWindowIcon(QIcon(*icon));

    // Kept as a member because showEvent builds the window title from its text.
    product_ = label(QStringLiteral("lblProdukt"), QStringLiteral("Produkt:"));
    QLabel* description = label(QStringLiteral("lblBeschreibung"), QStringLiteral("Beschreibung"));
    QLabel* rights = label(QStringLiteral("lblRechte"), QStringLiteral("Rechte"));
    QLabel* reserved = label(QStringLiteral("lblVorbehalten"), QStringLiteral("Alle Rechte vorbehalten."));
    QLabel* file = label(QStringLiteral("lblDateiname"), QStringLiteral("Dateiname"));
    QLabel* versionText = label(QStringLiteral("lblVersion"), QStringLiteral("Version"));
    QLabel* folder = label(QStringLiteral("lblVerzeichnis"), QStringLiteral("Verzeichnis"));
    QLabel* comment = label(QStringLiteral("lblKommentar"), QStringLiteral("Kommentar"));
    QLabel* company = label(QStringLiteral("lblFirma"), QStringLiteral("Firma"));
    QLabel* phone = label(QStringLiteral("lblTelefon"), QStringLiteral("Telefon"));
    QLabel* mail = label(QStringLiteral("lblEmail"), QStringLiteral("eMail"));
    QLabel* web = label(QStringLiteral("lblWww"), QStringLiteral("WWW"));

    fill(product_, version.productName);
    fill(description, version.fileDescription);
    rights->setText(QStringLiteral("Copyright ") + version.legalCopyright.trimmed());
    fill(file, version.originalFilename);
    fill(versionText, version.productVersion);
    folder->setText(upperFolder(workingFolder));
    fill(comment, version.comments);
    fill(company, version.companyName);
    fillContact(phone, telefon);
    fillContact(mail, email);
    fillContact(web, www);

    auto* grid = new QGridLayout(this);
    // Counts the grid rows from here on. The lines that add a widget advance it, so a new line can
    // be inserted without renumbering those below.
    int row = 0;
    auto* picture = label(QStringLiteral("imgSchuetzen"), QString());
    if (const auto path = platform::paths::resolve(graphicsFolder, QStringLiteral("schuetzen.jpg"),
                                                   platform::paths::EntryKind::File))
        picture->setPixmap(QPixmap(*path));
    // The picture takes column 0 over rows 0 to 7, from the product down to the comment; the texts
    // use columns 1 and 2.
    grid->addWidget(picture, 0, 0, 8, 1, Qt::AlignTop);
    grid->addWidget(product_, row++, 1, 1, 2);
    grid->addWidget(description, row++, 1, 1, 2);
    grid->addWidget(rights, row++, 1, 1, 2);
    grid->addWidget(reserved, row++, 1, 1, 2);
    // Puts a caption and its value side by side. Both use the same row, so the counter may advance
    // only with the second widget.
    auto labelled = [&](const QString& name, const QString& caption, QLabel* value) {
        grid->addWidget(label(name, caption), row, 1);
        grid->addWidget(value, row++, 2);
    };
    labelled(QStringLiteral("lblDateinameText"), QStringLiteral("Dateiname:"), file);
    labelled(QStringLiteral("lblVersionText"), QStringLiteral("Version:"), versionText);
    labelled(QStringLiteral("lblVerzeichnisText"), QStringLiteral("Standardverzeichnis:"), folder);
    grid->addWidget(comment, row++, 1, 1, 2);
    labelled(QStringLiteral("lblFirmaText"), QStringLiteral("Erstellt von:"), company);
    // The contact lines have no caption of their own and stand in the value column under the
    // company.
    grid->addWidget(phone, row++, 2);
    grid->addWidget(mail, row++, 2);
    grid->addWidget(web, row++, 2);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // As the default button it also answers the Enter key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, row, 2, Qt::AlignRight);
}

void About::showEvent(QShowEvent* event) {
    // The base class handles the event first; the size used for centring below is settled by the
    // time the dialog is shown.
    QDialog::showEvent(event);
    setWindowTitle(QStringLiteral("Info ") + product_->text());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the dialog in the area that task bars leave free. With an area of 1920 by 1040
        // at the origin and a dialog of 400 by 300, the centres are (959, 519) and (199, 149), so
        // it moves to (760, 370).
        move(area.center() - rect().center());
    }
}

QWidget* About::create(const QVariantList& args) {
    const QString working = app::hasOApp() ? app::oApp().paths().workingFolder()
                                           : platform::AppPaths::fromEnvironment().workingFolder();
    const QString graphics =
        app::hasOApp() ? app::oApp().paths().graphics() : platform::AppPaths::fromEnvironment().graphics();
    // value(i) answers an invalid QVariant for an index past the end, so a short or empty argument
    // list is fine and the contact captions remain.
    return new About(platform::VersionInfo::current(), working, graphics, args.value(0), args.value(1),
                     args.value(2));
}

} // namespace frame
