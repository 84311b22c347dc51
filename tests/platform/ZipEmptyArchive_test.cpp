// An archive without entries (only its end record) is a sound archive that holds nothing; bytes
// that merely begin like one are not.
#include "platform/ZipArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Each case writes its bytes to one archive path, and both list and extract must report the same
// status for them. The base is a bare 22-byte end record, whose length is passed explicitly
// because a plain C string would stop at its first zero byte. Each variant patches one low byte of
// it: offset 20 holds the comment length, so 3 followed by "abc" fits, while 5 promises two bytes
// too many.
TEST(ZipEmptyArchive, ListsAndUnpacksNothingWhileOtherBytesStayDamaged) {
    QTemporaryDir dir;
    const QByteArray end("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    struct Case {
        const char* what;
        QByteArray bytes;
        ZipStatus status;
    };
    for (const Case& c :
         {Case{"empty", end, ZipStatus::Ok},
          Case{"empty with a comment", QByteArray(end).replace(20, 1, "\x03") + "abc", ZipStatus::Ok},
          Case{"a comment shorter than its length", QByteArray(end).replace(20, 1, "\x05") + "abc",
               ZipStatus::BadArchive},
          Case{"an end record that counts an entry", QByteArray(end).replace(8, 1, "\x01"),
               ZipStatus::BadArchive},
          Case{"no bytes", QByteArray(), ZipStatus::BadArchive}}) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("a.zip"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        std::vector<ZipEntry> entries;
        EXPECT_EQ(ZipArchive::list(path, entries).status, c.status);
        EXPECT_TRUE(entries.empty());
        ZipExtractOptions o;
        o.archivePath = path;
        // The folder is not created beforehand, so the status and the count of zero files must not
        // depend on it existing.
        o.targetFolder = dir.filePath(QStringLiteral("aus"));
        const ZipResult r = ZipArchive::extract(o);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.files, 0);
    }
}

} // namespace
