// Shell opening through a replaceable handler, and the compiled-in version block.
#include "platform/Shell.h"
#include "platform/VersionInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(Shell, OpenGoesThroughTheHandler) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Liste Mitglieder.pdf"));
    // Creates an empty file and closes it at once, as the temporary object ends with the
    // statement. The file has to exist, because a missing path is refused before the handler is
    // asked.
    QFile(file).open(QIODevice::WriteOnly);
    QList<QUrl> opened;
    {
        // The handler writes to the list by reference, so the list is declared outside this scope
        // and outlives it.
        ScopedOpenHandler handler([&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        EXPECT_TRUE(Shell::open(file));
        EXPECT_TRUE(Shell::open(QStringLiteral("https://example.org/update/")));
        // Nothing to open: the handler is not asked.
        EXPECT_FALSE(Shell::open(dir.filePath(QStringLiteral("fehlt.pdf"))));
        EXPECT_FALSE(Shell::open(QStringLiteral("  ")));
    }
    // Four calls were made, but only the existing file and the web address got through.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://example.org/update/")));
    // The handler is gone with its scope; a handler answering false is passed through.
    ScopedOpenHandler refusing([](const QUrl&) { return false; });
    EXPECT_FALSE(Shell::open(file));
}

TEST(VersionInfo, CompiledInBlock) {
    const VersionInfo& info = VersionInfo::current();
    EXPECT_EQ(info.productName, QStringLiteral("ZORV Mitgliederverwaltung"));
    EXPECT_EQ(info.originalFilename, QStringLiteral("vareno"));
    // At least two numeric parts are required: "1.2" and "1.2.3" match, "1" does not.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+(\\.\\d+)*$")).match(info.productVersion).hasMatch())
        << info.productVersion.toStdString();
    for (const char* entry : {"ProductName", "FileDescription", "LegalCopyright", "OriginalFilename",
                              "ProductVersion", "Comments", "CompanyName"})
        EXPECT_FALSE(info.value(QString::fromLatin1(entry)).isEmpty()) << entry;
    EXPECT_EQ(info.value(u"ProductVersion"), info.productVersion);
    // An entry the block does not have gives an empty string.
    EXPECT_EQ(info.value(u"InternalName"), QString());
}
