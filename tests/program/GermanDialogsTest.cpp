// The program's file and folder dialogs speak German: the start loads the toolkit's German
// catalogue, and a dialog without a caption of its own gets a German one.
#include "program/start.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

struct Seen {
    QString title;
    QStringList buttons;
    QStringList headers;
};

// Opens a dialog through the program's dialog service and reads it while it runs.
template <typename Open> Seen look(Open&& open) {
    Seen seen;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.title = dialog->windowTitle();
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text().remove('&');
        if (auto* tree = dialog->findChild<QTreeView*>())
            for (int c = 0; c < tree->model()->columnCount(); ++c)
                seen.headers << tree->model()->headerData(c, Qt::Horizontal).toString();
        dialog->reject();
    });
    open();
    return seen;
}

TEST(GermanDialogs, TheStartLoadsTheGermanCatalogueAndEveryDialogHasAGermanCaption) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("VARENO_HOME", home.path().toUtf8());
    qputenv("VARENO_HEADLESS", "1");
    ASSERT_EQ(program::run(), 0);
    qunsetenv("VARENO_HEADLESS");
    qunsetenv("VARENO_HOME");

    ui::Dialogs& dialogs = ui::Dialogs::instance();
    const Seen opened =
        look([&] { dialogs.openFile(QString(), home.path(), QStringLiteral("Datenbank (*.dbc)")); });
    EXPECT_EQ(opened.title, QStringLiteral("Datei öffnen"));
    EXPECT_TRUE(opened.buttons.contains(QStringLiteral("Öffnen"))) << opened.buttons.join('|').toStdString();
    EXPECT_TRUE(opened.buttons.contains(QStringLiteral("Abbrechen")));
    // The toolkit's own texts come from its German catalogue.
    EXPECT_EQ(opened.headers.value(1), QStringLiteral("Größe")) << opened.headers.join('|').toStdString();
    EXPECT_FALSE(opened.headers.contains(QStringLiteral("Date Modified")));

    const Seen saved = look([&] { dialogs.saveFile(QString(), home.path(), QString()); });
    EXPECT_EQ(saved.title, QStringLiteral("Speichern unter"));
    EXPECT_TRUE(saved.buttons.contains(QStringLiteral("Speichern")));

    const Seen folder = look([&] { dialogs.pickFolder(QString(), home.path()); });
    EXPECT_EQ(folder.title, QStringLiteral("Verzeichnis wählen"));
    const Seen named = look([&] { dialogs.pickFolder(QStringLiteral("Verein"), home.path()); });
    EXPECT_EQ(named.title, QStringLiteral("Verein"));
}

} // namespace
