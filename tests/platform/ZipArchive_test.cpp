/*
 * Packs, lists and unpacks archives in a temporary folder and compares the results with the source
 * files, with Info-ZIP's command line tools and with archives crafted directly through minizip.
 * Small helpers write and read files and return sorted name lists, so that whole trees can be
 * compared at once. The tests cover file choice by mask, existing files, passwords, name
 * encodings, entries and links that lead out of the target, progress with cancelling, and failure
 * messages. The unzip and zip programs must be installed for the tests that start them.
 */
#include "common/QtPrinters.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <minizip/zip.h>

using namespace platform;

namespace {

// Creates missing parent folders first, since QFile does not. A failed ASSERT_TRUE leaves this
// helper only, not the calling test.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// The marker keeps a missing file apart from an empty one, which matters because the test tree
// contains an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void setTime(const QString& path, const QDateTime& t) {
    QFile f(path);
    // ReadWrite keeps the content; WriteOnly alone would truncate the file. Qt needs the file open
    // to set its time.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

struct ToolRun {
    int exitCode = -1;
    QString out;
};

// The independent reader: Info-ZIP's unzip.
ToolRun unzip(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The UTF-8 locale makes unzip print umlaut names in the encoding that fromUtf8 decodes below.
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start("unzip", args);
    p.waitForFinished(30000);
    // A crashed tool is reported as -1, because its exit code means nothing then.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

struct RawEntry {
    QByteArray name; // bytes exactly as they go into the archive
    QByteArray data;
    // The entry's general purpose bit flag: 0x800, bit 11, declares the name as UTF-8, and 0 makes
    // no such claim.
    uLong flag = 0;
};

// Writes an archive with minizip directly, so names the packer never makes can be tried.
void craftArchive(const QString& path, const std::vector<RawEntry>& entries) {
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const RawEntry& e : entries) {
        zip_fileinfo zi{};
        // A DOS date counts years from 1980, so 41 stands for 2021. Month, day, hour and minute
        // follow in the lower bits; the seconds, kept in steps of two, stay 0.
        zi.dosDate = (41u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (30u << 5); // 2021-06-15 10:30
        // The null password leaves the entry unencrypted. The last argument but one is the base of
        // the flag bits and takes e.flag into the archive as it is.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zf, e.name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, 0, e.flag, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, e.data.constData(), static_cast<unsigned>(e.data.size())), ZIP_OK);
        // An entry has to be closed before the next one is opened.
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    // Closing writes the central directory, without which the entries cannot be listed.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

QStringList entryNames(const QString& archive) {
    std::vector<ZipEntry> entries;
    const ZipResult r = ZipArchive::list(archive, entries);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing.
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    QStringList names;
    for (const ZipEntry& e : entries)
        names << e.name;
    // The order is by character code, so umlauts come after the ASCII letters: "leer.ini" stands
    // before "Übersicht.txt". Expected lists in the tests have to be written in this order.
    names.sort();
    return names;
}

// Relative paths of all files below a folder, sorted.
QStringList filesBelow(const QString& folder) {
    QStringList out;
    const QDir root(folder);
    // Empty folders leave no trace in the result, and a folder that does not exist gives an empty
    // list. The tests use the latter to show that nothing was unpacked.
    const QFileInfoList all = root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : all) {
        if (fi.isDir()) {
            // The recursion returns paths relative to the subfolder, so its name is put in front
            // at each level: "ß.txt" becomes "tief/ß.txt" and then "Straße/tief/ß.txt".
            for (const QString& sub : filesBelow(fi.absoluteFilePath()))
                out << fi.fileName() + "/" + sub;
        } else {
            out << fi.fileName();
        }
    }
    out.sort();
    return out;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString& rel) const { return tmp.path() + "/" + rel; }

    // A small tree with umlaut names, an empty file and one file of several blocks.
    void makeTree(const QString& root) {
        writeFile(root + "/Mitglieder.dbc", "Kopf;Name\r\n1;Müller\r\n");
        writeFile(root + "/Übersicht.txt", "Größe und Maße");
        writeFile(root + "/leer.ini", "");
        writeFile(root + "/Straße/äpfel.ini", "[Obst]\r\nSorte=Boskoop\r\n");
        QByteArray big;
        // Produces the same varied numbers on every run, about 244,000 bytes in all. The largest
        // product, 49999 * 7919, still fits into an int.
        for (int i = 0; i < 50000; ++i)
            big += QByteArray::number(i * 7919 % 10007) + ';';
        writeFile(root + "/Straße/tief/ß.txt", big);
        // The seconds are even because a ZIP's DOS time stores steps of two seconds; an odd value
        // could be lost in the round trip.
        setTime(root + "/Straße/äpfel.ini", QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    }
};

TEST_F(ZipArchiveTest, RoundTripOfAFolderTreeAtEachLevel) {
    makeTree(path("src"));
    const QStringList expected = {"Mitglieder.dbc", "Straße/tief/ß.txt", "Straße/äpfel.ini", "leer.ini",
                                  "Übersicht.txt"};
    // These are zlib's levels: -1 for the default, 0 for no compression, 1 for the fastest and 9
    // for the smallest result. Each level gets its own archive and output folder.
    for (int level : {-1, 0, 1, 9}) {
        SCOPED_TRACE(level);
        const QString zip = path(QString("a%1.zip").arg(level));
        ZipCreateOptions c;
        c.sourceFolder = path("src");
        c.archivePath = zip;
        c.level = level;
        const ZipResult made = ZipArchive::create(c);
        ASSERT_TRUE(made.ok()) << made.message.toStdString();
        // Files are counted, the folders holding them are not.
        EXPECT_EQ(made.files, 5);

        // Has unzip read the data and verify the checksums, so an error made alike by packer and
        // unpacker is still noticed.
        const ToolRun test = unzip({"-t", zip});
        EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
        EXPECT_TRUE(test.out.contains("No errors detected")) << test.out.toStdString();
        const ToolRun listing = unzip({"-l", zip});
        for (const QString& name : expected)
            EXPECT_TRUE(listing.out.contains(name)) << name.toStdString() << "\n"
                                                    << listing.out.toStdString();

        std::vector<ZipEntry> entries;
        ASSERT_TRUE(ZipArchive::list(zip, entries).ok());
        ASSERT_EQ(entries.size(), 5u);
        for (const ZipEntry& e : entries) {
            // The UTF-8 flag is expected just for names with characters outside ASCII; the two
            // plain names go without it.
            const bool ascii = e.name == "Mitglieder.dbc" || e.name == "leer.ini";
            EXPECT_EQ(e.utf8, !ascii) << e.name.toStdString();
            EXPECT_FALSE(e.encrypted);
            // Level 0 must store the data as they are. Deflate without compression would still add
            // block headers and make the sizes differ.
            if (level == 0) {
                EXPECT_EQ(e.compressedSize, e.size);
            }
        }

        const QString out = path(QString("out%1").arg(level));
        ZipExtractOptions x;
        x.archivePath = zip;
        x.targetFolder = out;
        const ZipResult got = ZipArchive::extract(x);
        ASSERT_TRUE(got.ok()) << got.message.toStdString();
        EXPECT_EQ(got.files, 5);
        EXPECT_EQ(filesBelow(out), expected);
        for (const QString& name : expected)
            EXPECT_EQ(readFile(out + "/" + name), readFile(path("src/") + name)) << name.toStdString();
        // The exact comparison holds only because makeTree set a time that the archive format can
        // represent.
        const QDateTime kept = QFileInfo(out + "/Straße/äpfel.ini").lastModified();
        EXPECT_EQ(kept, QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    }
}

TEST_F(ZipArchiveTest, MasksAndRecursionChooseTheFiles) {
    const QString src = path("src");
    // The mixed case, the name without a dot and the two folder levels each serve a row of the
    // table below.
    for (const char* name : {"a.DBC", "b.ini", "c.txt", "noext", "sub/d.dbc", "sub/e.TXT", "sub/deep/f.ini"})
        writeFile(src + "/" + name, name);

    struct Case {
        const char* masks;
        bool recursive;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"*.dbc;*.ini", true, {"a.DBC", "b.ini", "sub/d.dbc", "sub/deep/f.ini"}},
        {"*.dbc;*.ini", false, {"a.DBC", "b.ini"}},
        {"*.*", true, {"a.DBC", "b.ini", "c.txt", "noext", "sub/d.dbc", "sub/deep/f.ini", "sub/e.TXT"}},
        {"", false, {"a.DBC", "b.ini", "c.txt", "noext"}},
        {"?.txt", true, {"c.txt", "sub/e.TXT"}},
        {" *.TXT ; NOEXT ", false, {"c.txt", "noext"}},
        {"sub/*.t?t", true, {"sub/e.TXT"}},
        {"*", false, {"a.DBC", "b.ini", "c.txt", "noext"}},
        {"b*.i", true, {}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.masks) + (k.recursive ? " recursive" : " flat"));
        ZipCreateOptions c;
        c.sourceFolder = src;
        // The counter numbers the archives in table order, and m2.zip is used again after the
        // loop, so rows must not be moved or inserted before the third one.
        c.archivePath = path(QString("m%1.zip").arg(n++));
        c.masks = k.masks;
        c.recursive = k.recursive;
        const ZipResult r = ZipArchive::create(c);
        // With no matching file there must be a status of its own and no empty archive left on
        // disk.
        if (k.expected.isEmpty()) {
            EXPECT_EQ(r.status, ZipStatus::NoFiles);
            EXPECT_EQ(r.message, "Keine passenden Dateien gefunden.");
            EXPECT_FALSE(QFileInfo::exists(c.archivePath));
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(entryNames(c.archivePath), k.expected);
    }

    // The mask works the same way when unpacking.
    ZipExtractOptions x;
    // The archive of the "*.*" row, which holds all seven files, so the mask below has something
    // to leave out.
    x.archivePath = path("m2.zip");
    x.targetFolder = path("out");
    x.masks = "*.txt;*.DBC";
    ASSERT_TRUE(ZipArchive::extract(x).ok());
    EXPECT_EQ(filesBelow(path("out")), (QStringList{"a.DBC", "c.txt", "sub/d.dbc", "sub/e.TXT"}));
}

TEST_F(ZipArchiveTest, ExistingArchiveIsRefusedOrReplaced) {
    writeFile(path("src/neu.txt"), "neu");
    const QString zip = path("src/archiv.zip"); // inside the folder it packs
    writeFile(zip, "kein zip");

    ZipCreateOptions c;
    c.sourceFolder = path("src");
    c.archivePath = zip;
    // For the archive itself Skip means refusal: create reports ArchiveExists and leaves the old
    // file untouched.
    c.existing = ZipExisting::Skip;
    const ZipResult refused = ZipArchive::create(c);
    EXPECT_EQ(refused.status, ZipStatus::ArchiveExists);
    EXPECT_EQ(refused.message, "Das Archiv ist bereits vorhanden.");
    EXPECT_EQ(readFile(zip), "kein zip");

    c.existing = ZipExisting::Overwrite;
    ASSERT_TRUE(ZipArchive::create(c).ok());
    ASSERT_TRUE(ZipArchive::create(c).ok()); // again, now over a real archive in the same folder
    // The archive lies in its own source folder, yet neither the old file nor the one being
    // written may turn up as an entry.
    EXPECT_EQ(entryNames(zip), QStringList{"neu.txt"});
    EXPECT_EQ(unzip({"-t", zip}).exitCode, 0);
}

TEST_F(ZipArchiveTest, ExistingTargetFilesFollowThePolicy) {
    writeFile(path("src/a.txt"), "neu a");
    writeFile(path("src/b.txt"), "neu b");
    const QString zip = path("x.zip");
    ZipCreateOptions c;
    c.sourceFolder = path("src");
    c.archivePath = zip;
    ASSERT_TRUE(ZipArchive::create(c).ok());

    // The answer matters for the Ask policy alone. The field a is the content expected in a.txt
    // afterwards; files and skipped are the expected counts.
    struct Case {
        const char* name;
        ZipExisting policy;
        ZipAnswer answer;
        ZipStatus status;
        QByteArray a;
        int files, skipped;
    };
    const std::vector<Case> cases = {
        {"overwrite", ZipExisting::Overwrite, ZipAnswer::Overwrite, ZipStatus::Ok, "neu a", 2, 0},
        {"skip", ZipExisting::Skip, ZipAnswer::Overwrite, ZipStatus::Ok, "alt a", 1, 1},
        {"ask skip", ZipExisting::Ask, ZipAnswer::Skip, ZipStatus::Ok, "alt a", 1, 1},
        {"ask overwrite", ZipExisting::Ask, ZipAnswer::Overwrite, ZipStatus::Ok, "neu a", 2, 0},
        {"ask cancel", ZipExisting::Ask, ZipAnswer::Cancel, ZipStatus::Cancelled, "alt a", 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString out = path(QString("out_") + k.name);
        // Just a.txt exists beforehand, so b.txt never conflicts and the question is asked at most
        // once.
        writeFile(out + "/a.txt", "alt a");
        QStringList asked;
        ZipExtractOptions x;
        x.archivePath = zip;
        x.targetFolder = out;
        x.existing = k.policy;
        x.ask = [&](const QString& target) {
            asked << target;
            return k.answer;
        };
        const ZipResult r = ZipArchive::extract(x);
        EXPECT_EQ(r.status, k.status) << r.message.toStdString();
        EXPECT_EQ(readFile(out + "/a.txt"), k.a);
        // Cancel at a.txt ends the whole extraction, so b.txt is missing as well and both counts
        // stay 0. With Skip the extraction goes on and writes b.txt.
        EXPECT_EQ(readFile(out + "/b.txt"), k.status == ZipStatus::Ok ? "neu b" : "<missing>");
        EXPECT_EQ(r.files, k.files);
        EXPECT_EQ(r.skipped, k.skipped);
        // The callback receives the full target path, and under the other policies it must not be
        // called at all.
        EXPECT_EQ(asked, k.policy == ZipExisting::Ask ? QStringList{out + "/a.txt"} : QStringList{});
    }
}

TEST_F(ZipArchiveTest, PasswordRoundTripAndWrongPasswordRefused) {
    makeTree(path("src"));
    const QString zip = path("geheim.zip");
    ZipCreateOptions c;
    c.sourceFolder = path("src");
    c.archivePath = zip;
    // The umlaut makes the byte encoding of the password matter: unzip has to arrive at the same
    // key further down.
    c.password = "Schütze1";
    ASSERT_TRUE(ZipArchive::create(c).ok());

    std::vector<ZipEntry> entries;
    // Listing takes no password, because ZIP encryption covers the data and not the names.
    ASSERT_TRUE(ZipArchive::list(zip, entries).ok());
    for (const ZipEntry& e : entries)
        EXPECT_TRUE(e.encrypted) << e.name.toStdString();
    const ToolRun right = unzip({"-P", "Schütze1", "-t", zip});
    EXPECT_EQ(right.exitCode, 0) << right.out.toStdString();
    EXPECT_NE(unzip({"-P", "falsch", "-t", zip}).exitCode, 0);

    struct Case {
        const char* password;
        ZipStatus status;
        const char* message;
    };
    // A wrong password and an absent one are told apart by status and message, so a caller can ask
    // for one or report a mistake.
    for (const Case& k : {Case{"falsch", ZipStatus::WrongPassword, "Falsches Kennwort."},
                          Case{"", ZipStatus::PasswordRequired, "Kennwort erforderlich."},
                          Case{"Schütze1", ZipStatus::Ok, ""}}) {
        SCOPED_TRACE(k.password);
        const QString out = path(QString("out_") + k.password);
        ZipExtractOptions x;
        x.archivePath = zip;
        x.targetFolder = out;
        x.password = k.password;
        const ZipResult r = ZipArchive::extract(x);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.message, k.message);
        if (k.status == ZipStatus::Ok) {
            EXPECT_EQ(readFile(out + "/Straße/tief/ß.txt"), readFile(path("src/Straße/tief/ß.txt")));
            EXPECT_EQ(r.files, 5);
        } else {
            // A refused extraction must leave no files behind, neither empty nor partly decoded
            // ones.
            EXPECT_EQ(filesBelow(out), QStringList{});
        }
    }

    // An archive encrypted by another tool (sizes after the data, folder entries) reads too.
    writeFile(path("fremd/Ordner/Datei.txt"), "aus zip");
    // An empty folder exists in an archive only as an entry of its own, which is what the folder
    // check further down needs.
    QDir().mkpath(path("fremd/leer"));
    QProcess zipTool;
    // Packing "." from inside the folder keeps the stored names relative to it.
    zipTool.setWorkingDirectory(path("fremd"));
    zipTool.start("zip", {"-q", "-r", "-P", "pw", path("fremd.zip"), "."});
    ASSERT_TRUE(zipTool.waitForFinished(30000));
    ASSERT_EQ(zipTool.exitCode(), 0);
    ZipExtractOptions x;
    x.archivePath = path("fremd.zip");
    x.targetFolder = path("fremd_aus");
    x.password = "pw";
    const ZipResult fromTool = ZipArchive::extract(x);
    ASSERT_TRUE(fromTool.ok()) << fromTool.message.toStdString();
    // The archive holds folder entries too, but the count covers the one file.
    EXPECT_EQ(fromTool.files, 1);
    EXPECT_EQ(readFile(path("fremd_aus/Ordner/Datei.txt")), "aus zip");
    EXPECT_TRUE(QFileInfo(path("fremd_aus/leer")).isDir());
    x.password = "nicht pw";
    x.targetFolder = path("fremd_falsch");
    EXPECT_EQ(ZipArchive::extract(x).status, ZipStatus::WrongPassword);
    EXPECT_FALSE(QFileInfo::exists(path("fremd_falsch/Ordner/Datei.txt")));
}

TEST_F(ZipArchiveTest, NamesWithoutUtf8FlagAreCodePage437) {
    const QString zip = path("dos.zip");
    // The literals are split because a hex escape in C++ swallows every hex digit after it: "\xe1"
    // followed directly by "e" would be read as one escape. The bytes \x84, \x81 and \xe1 are ä, ü
    // and ß in code page 437.
    craftArchive(zip, {
                          {"\x84rger/Gr\x81\xe1"
                           "e.txt",
                           "dos", 0},                           // "ärger/Grüße.txt" in CP437
                          {"\x8e\x99\x9a\x94.txt", "upper", 0}, // "ÄÖÜö.txt"
                          {"M\xc3\xbc"
                           "ller.txt",
                           "utf8", 0x800},                               // "Müller.txt", flagged UTF-8
                          {"downloads\\_0001\\exp_info.txt", "venr", 0}, // backslashes from Windows tools
                      });
    // Backslashes come out as forward slashes already when listing, so callers see one form of
    // separator.
    EXPECT_EQ(entryNames(zip),
              (QStringList{"Müller.txt", "downloads/_0001/exp_info.txt", "ÄÖÜö.txt", "ärger/Grüße.txt"}));

    ZipExtractOptions x;
    x.archivePath = zip;
    x.targetFolder = path("out");
    const ZipResult r = ZipArchive::extract(x);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(readFile(path("out/ärger/Grüße.txt")), "dos");
    EXPECT_EQ(readFile(path("out/ÄÖÜö.txt")), "upper");
    EXPECT_EQ(readFile(path("out/Müller.txt")), "utf8");
    EXPECT_EQ(readFile(path("out/downloads/_0001/exp_info.txt")), "venr");
    // The time comes from the date that craftArchive puts into every entry.
    EXPECT_EQ(QFileInfo(path("out/Müller.txt")).lastModified(), QDateTime(QDate(2021, 6, 15), QTime(10, 30)));
}

TEST_F(ZipArchiveTest, EntriesLeavingTheTargetAreRefusedAndNothingIsWritten) {
    const QString outside = path("outside");
    QDir().mkpath(outside);
    const QByteArray absolute = QFile::encodeName(outside + "/evil.txt");
    // The forms covered are steps to the parent, directly or behind a folder, the same with
    // backslashes, an absolute path, drive letters with and without a slash, dots followed by a
    // blank, and a network path. Of these, "a/../../evil.txt" goes down one level and up two,
    // ending one above the target.
    const std::vector<QByteArray> evil = {
        "../evil.txt", "a/../../evil.txt", "..\\evil.txt",   absolute,
        "C:/evil.txt", "C:evil.txt",       "a/.. /evil.txt", "\\\\server\\share\\evil.txt",
    };
    int n = 0;
    for (const QByteArray& name : evil) {
        SCOPED_TRACE(name.toStdString());
        const QString zip = path(QString("evil%1.zip").arg(n));
        // The harmless entry comes first on purpose: its absence after the refusal shows that the
        // names are checked before the first file is written.
        craftArchive(zip, {{"harmlos.txt", "ok", 0}, {name, "evil", 0}});
        // The target is nested one level deeper, so "../evil.txt" would land in target0, still
        // inside the temporary folder, where the test can look for it.
        const QString out = path(QString("target%1/inner").arg(n++));
        ZipExtractOptions x;
        x.archivePath = zip;
        x.targetFolder = out;
        const ZipResult r = ZipArchive::extract(x);
        EXPECT_EQ(r.status, ZipStatus::UnsafePath);
        EXPECT_EQ(r.message, "Unzulässiger Pfad im Archiv.");
        // The detail names the offending entry with its separators converted to the platform's
        // own.
        EXPECT_EQ(r.detail, QDir::toNativeSeparators(QString::fromUtf8(name).replace('\\', '/')));
        EXPECT_FALSE(QFileInfo::exists(out + "/harmlos.txt"));
        // The counter was raised when the target path was built, so n - 1 is the folder of this
        // round.
        EXPECT_FALSE(QFileInfo::exists(path(QString("target%1/evil.txt").arg(n - 1))));
        EXPECT_EQ(filesBelow(outside), QStringList{});
    }

    // A link already in the target folder does not carry a file outside.
    QDir().mkpath(path("linked"));
    ASSERT_TRUE(QFile::link(outside, path("linked/link")));
    // The name itself contains no step upwards; the refusal has to come from looking at the link
    // on disk.
    craftArchive(path("link.zip"), {{"link/evil.txt", "evil", 0}});
    ZipExtractOptions x;
    x.archivePath = path("link.zip");
    x.targetFolder = path("linked");
    EXPECT_EQ(ZipArchive::extract(x).status, ZipStatus::UnsafePath);
    EXPECT_EQ(filesBelow(outside), QStringList{});

    // Nor does a link in place of the file itself.
    writeFile(outside + "/datei.txt", "draußen");
    ASSERT_TRUE(QFile::link(outside + "/datei.txt", path("linked/datei.txt")));
    craftArchive(path("file.zip"), {{"datei.txt", "evil", 0}});
    x.archivePath = path("file.zip");
    // Writing through the link would replace the content of the file outside, so that content is
    // compared next.
    EXPECT_EQ(ZipArchive::extract(x).status, ZipStatus::UnsafePath);
    EXPECT_EQ(readFile(outside + "/datei.txt"), "draußen");
}

// Every entry (folders too) below a folder, sorted; a link is listed, not followed.
QStringList entriesBelow(const QString& folder) {
    QStringList out;
    // QDir::System is needed because Qt lists broken links only with it, and one of the cases
    // below uses such a link.
    for (const QFileInfo& fi :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        out << fi.fileName();
        // isDir() follows links, so without the second condition the walk would leave the folder
        // through a link and could run in circles.
        if (fi.isDir() && !fi.isSymLink())
            for (const QString& sub : entriesBelow(fi.absoluteFilePath()))
                out << fi.fileName() + "/" + sub;
    }
    out.sort();
    return out;
}

// Covers links at different depths, and entries that would create folders and no file. Making a
// folder outside counts as leaving the target just as writing a file does.
TEST_F(ZipArchiveTest, LinksInTheTargetNeverLeadAFolderOutside) {
    const QString outside = path("outside");
    const QString target = path("target");
    struct LinkCase {
        const char* entry;
        const char* link; // made in the target before the extraction
        const char* pointsTo;
        ZipStatus status;
        const char* written; // where the entry's data land when allowed, else ""
    } cases[] = {
        {"lnk/newdir/evil.txt", "lnk", "outside", ZipStatus::UnsafePath, ""},
        {"lnk/newdir/", "lnk", "outside", ZipStatus::UnsafePath, ""},
        {"lnk/", "lnk", "outside", ZipStatus::UnsafePath, ""},
        {"a/b/lnk/c/d/evil.txt", "a/b/lnk", "outside", ZipStatus::UnsafePath, ""},
        {"lnk/new/evil.txt", "lnk", "outside/fehlt", ZipStatus::UnsafePath, ""}, // a dangling link
        // A link that stays inside the target may be used.
        {"lnk/new/ok.txt", "lnk", "target/echt", ZipStatus::Ok, "echt/new/ok.txt"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.entry);
        // Both folders are rebuilt for each case, so a link or file from the previous one cannot
        // influence the result.
        QDir(target).removeRecursively();
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(QDir().mkpath(path("target/echt")));
        const QString link = target + "/" + c.link;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        // pointsTo is relative to the temporary folder and not to the target, so "outside" lies
        // beside the target and "target/echt" within it.
        ASSERT_TRUE(QFile::link(path(c.pointsTo), link));
        // Taken after the link is made, so the comparison after a refusal also reveals folders
        // created on the way to the link.
        const QStringList before = entriesBelow(target);
        // A name that ends in a slash is a folder entry; "lnk/" names the link itself, with
        // nothing below it.
        craftArchive(path("link.zip"), {{c.entry, "inhalt", 0}});
        ZipExtractOptions x;
        x.archivePath = path("link.zip");
        x.targetFolder = target;
        EXPECT_EQ(ZipArchive::extract(x).status, c.status);
        EXPECT_EQ(entriesBelow(outside), QStringList{});
        // The file is read through the real folder: "lnk/new/ok.txt" has to appear as
        // "echt/new/ok.txt", which shows that the permitted link was followed and not replaced.
        if (c.status == ZipStatus::Ok)
            EXPECT_EQ(readFile(target + "/" + c.written), "inhalt");
        else
            EXPECT_EQ(entriesBelow(target), before);
    }
}

// Lets the first block of the large file through, then cancels.
ZipProgressFn stopInsideLargeFile() {
    // The state starts at -1, meaning the file was not reported yet. Its first report fixes the
    // byte count, reports with the same count continue, and the first higher one cancels. With
    // counts of 100, 100 and 164 the answers are true, true and false. Each call of the function
    // returns a callback with fresh state, so a callback should serve one run.
    return [start = qint64(-1)](const ZipProgress& p) mutable {
        if (p.fileName != "Straße/tief/ß.txt")
            return true;
        if (start < 0)
            start = p.bytesDone;
        return p.bytesDone == start;
    };
}

TEST_F(ZipArchiveTest, ProgressIsReportedAndCancelStops) {
    makeTree(path("src"));
    const QString zip = path("p.zip");
    std::vector<ZipProgress> seen;
    ZipCreateOptions c;
    c.sourceFolder = path("src");
    c.archivePath = zip;
    c.progress = [&](const ZipProgress& p) {
        seen.push_back(p);
        return true;
    };
    ASSERT_TRUE(ZipArchive::create(c).ok());
    // Must be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().filesDone, 5);
    EXPECT_EQ(seen.back().filesTotal, 5);
    EXPECT_EQ(seen.back().bytesDone, seen.back().bytesTotal);
    // The total counts unpacked bytes; the large file alone brings it above this bound.
    EXPECT_GT(seen.back().bytesTotal, 200000);
    // The byte count runs on across file borders and never starts again for the next file.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].bytesDone, seen[i - 1].bytesDone);
    QStringList names;
    for (const ZipProgress& p : seen)
        if (!names.contains(p.fileName))
            names << p.fileName;
    // The empty file has to be reported as well, though it adds no bytes.
    EXPECT_EQ(names.size(), 5);

    // Cancelled while packing the large file: the earlier archive stays as it was.
    const QByteArray before = readFile(zip);
    c.progress = stopInsideLargeFile();
    const ZipResult cancelled = ZipArchive::create(c);
    EXPECT_EQ(cancelled.status, ZipStatus::Cancelled);
    EXPECT_EQ(cancelled.message, "Vorgang abgebrochen.");
    EXPECT_EQ(readFile(zip), before);
    // No half-written or temporary file may remain beside the archive; the source folder is not
    // listed because of the Files filter.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"p.zip"});

    // Cancelled while unpacking: files before it are there, the interrupted one is not.
    seen.clear();
    ZipExtractOptions x;
    x.archivePath = zip;
    x.targetFolder = path("out");
    // Records the report before the answer, so even a cancelled run leaves its reports in seen.
    x.progress = [&, stop = stopInsideLargeFile()](const ZipProgress& p) {
        seen.push_back(p);
        return stop(p);
    };
    const ZipResult stopped = ZipArchive::extract(x);
    EXPECT_EQ(stopped.status, ZipStatus::Cancelled);
    // The file was already begun when the callback cancelled, so its partial output has to be
    // removed.
    EXPECT_FALSE(QFileInfo::exists(path("out/Straße/tief/ß.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("out/Mitglieder.dbc")));
    // The number of files is known from the first report on, not counted up along the way.
    EXPECT_EQ(seen.front().filesTotal, 5);
}

TEST_F(ZipArchiveTest, FailuresGiveAStatusAndAGermanMessage) {
    writeFile(path("src/a.txt"), "a");
    // Starts with the signature of a local file header but has no valid structure after it, so
    // checking the first bytes alone would not reveal the damage.
    writeFile(path("kaputt.zip"), "PK\x03\x04 kein Archiv");

    ZipCreateOptions noSource;
    noSource.sourceFolder = path("fehlt");
    noSource.archivePath = path("x.zip");
    ZipCreateOptions badLevel;
    badLevel.sourceFolder = path("src");
    badLevel.archivePath = path("x.zip");
    // One above 9, the highest level zlib knows.
    badLevel.level = 10;
    ZipCreateOptions noFolder;
    noFolder.sourceFolder = path("src");
    // The folder for the archive does not exist, and create must report that as a write error
    // instead of making the folder.
    noFolder.archivePath = path("fehlt/x.zip");
    ZipExtractOptions noArchive;
    noArchive.archivePath = path("fehlt.zip");
    noArchive.targetFolder = path("out");
    ZipExtractOptions broken;
    broken.archivePath = path("kaputt.zip");
    broken.targetFolder = path("out");

    struct Case {
        const char* name;
        ZipResult result;
        ZipStatus status;
        const char* message;
    };
    // The operations run while this list is being built, in the order of the rows; the loop
    // afterwards just compares the stored results.
    const std::vector<Case> cases = {
        {"no source", ZipArchive::create(noSource), ZipStatus::SourceNotFound, "Ordner nicht gefunden."},
        {"bad level", ZipArchive::create(badLevel), ZipStatus::InvalidLevel, "Ungültige Kompressionsstufe."},
        {"no folder", ZipArchive::create(noFolder), ZipStatus::WriteError,
         "Datei kann nicht geschrieben werden."},
        {"no archive", ZipArchive::extract(noArchive), ZipStatus::ArchiveNotFound, "Datei nicht gefunden."},
        {"broken", ZipArchive::extract(broken), ZipStatus::BadArchive, "Das Archiv ist beschädigt."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.result.status, k.status);
        EXPECT_EQ(k.result.message, k.message);
        // The detail differs from case to case, so the test asks only that there is one.
        EXPECT_FALSE(k.result.detail.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path("x.zip")));
    // Both failed extractions named this folder, so it must not be created before the archive has
    // been found and opened.
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

} // namespace
