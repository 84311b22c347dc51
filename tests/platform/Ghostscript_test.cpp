// Finding Ghostscript, command-file paths, and running it with its time limit.
#include "common/QtPrinters.h"
#include "platform/Ghostscript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets an environment variable for the length of a block, or removes it when the value is nullopt,
// and puts the former state back on destruction.
class Env {
public:
    Env(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~Env() {
        if (previous_)
            qputenv(name_.constData(), *previous_);
        else
            qunsetenv(name_.constData());
    }

private:
    QByteArray name_;
    // Stays empty if the variable was not set before, so that the destructor removes it again
    // instead of leaving it set to an empty text.
    std::optional<QByteArray> previous_;
};

class GhostscriptTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // A stand-in program (a shell script) named like the console program.
    bool fakeProgram(const QString& folder, const QByteArray& body) {
#ifdef Q_OS_WIN
        (void)folder;
        (void)body;
        return false;
#else
        if (!QDir().mkpath(folder))
            return false;
        QFile f(folder + "/" + platform::Ghostscript::programNames().first());
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The file must be closed and given the owner's execute right before it can be started as
        // a program.
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
    }
    QTemporaryDir dir;
};

TEST_F(GhostscriptTest, CommandFilePathTable) {
    const struct {
        const char* path;
        std::optional<QString> written;
    } cases[] = {
        {"/tmp/liste.pdf", "\"/tmp/liste.pdf\""}, {"/tmp/mit Leer/Ärger.pdf", "\"/tmp/mit Leer/Ärger.pdf\""},
        {"/tmp/100%.pdf", "\"/tmp/100%%.pdf\""},  {"/tmp/%d%%.pdf", "\"/tmp/%%d%%%%.pdf\""},
        {"/tmp/a\"b.pdf", std::nullopt},          {"/tmp/a\nb.pdf", std::nullopt},
    };
    // Every percent sign is doubled, also one that already stands in a pair: "%d%%" becomes
    // "%%d%%%%". A path with a quotation mark or a line break has no written form and gives
    // nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(platform::Ghostscript::commandFilePath(QString::fromUtf8(c.path)), c.written) << c.path;
}

TEST_F(GhostscriptTest, FoundThroughSettingFolderOrPath) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "stand-in programs are shell scripts";
#endif
    ASSERT_TRUE(fakeProgram(path("setting"), "exit 0"));
    ASSERT_TRUE(fakeProgram(path("GS"), "exit 0"));
    ASSERT_TRUE(fakeProgram(path("bin"), "exit 0"));
    ASSERT_TRUE(QDir().mkpath(path("leer")));
    const QString name = platform::Ghostscript::programNames().first();
    {
        // All three places hold a program here, so the result shows that the GS variable wins over
        // the folder argument and PATH.
        Env gs("GS", path("setting").toLocal8Bit());
        Env p("PATH", path("bin").toLocal8Bit());
        EXPECT_EQ(platform::Ghostscript::find(path("GS")), path("setting/" + name));
    }
    {
        // GS may also name the program file itself instead of its folder.
        Env gs("GS", (path("setting/") + name).toLocal8Bit());
        EXPECT_EQ(platform::Ghostscript::find(path("GS")), path("setting/" + name));
    }
    {
        // Without GS the given folder comes first, and PATH is used when that folder has no
        // program.
        Env gs("GS", std::nullopt);
        Env p("PATH", path("bin").toLocal8Bit());
        EXPECT_EQ(platform::Ghostscript::find(path("GS")), path("GS/" + name));
        EXPECT_EQ(platform::Ghostscript::find(path("fehlt")), path("bin/" + name));
    }
    {
        Env gs("GS", path("nirgends").toLocal8Bit());
        // PATH points to an empty folder so that a Ghostscript installed on the machine cannot be
        // found.
        Env p("PATH", path("leer").toLocal8Bit());
        EXPECT_EQ(platform::Ghostscript::find(path("fehlt")), std::nullopt);
    }
}

TEST_F(GhostscriptTest, RunsWithSaferInItsFolderAndReportsExitCode) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "stand-in programs are shell scripts";
#endif
    // The script prints its first two arguments and its working folder, then ends with 3: a run
    // that started and finished in time but still does not count as ok().
    ASSERT_TRUE(fakeProgram(path("GS"), "echo \"$1|$2|$(pwd)\"\nexit 3"));
    const QString program = path("GS/" + platform::Ghostscript::programNames().first());
    const auto r = platform::Ghostscript::runCommandFile(program, path("GS"), "C_1.TXT", 10000);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.ok());
    // canonicalPath resolves symbolic links in the temporary folder's path, as the folder reported
    // by pwd may be the resolved one.
    EXPECT_EQ(QString::fromUtf8(r.output).trimmed(), "-dSAFER|@C_1.TXT|" + QDir(path("GS")).canonicalPath());
}

TEST_F(GhostscriptTest, TimeLimitEndsTheRun) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "stand-in programs are shell scripts";
#endif
    // exec replaces the shell with sleep, so ending the started process ends the sleep too.
    // Otherwise a child could live on and hold the output pipe open. The limit of 300 ms is far
    // below the 30 seconds.
    ASSERT_TRUE(fakeProgram(path("GS"), "exec sleep 30"));
    const QString program = path("GS/" + platform::Ghostscript::programNames().first());
    const auto r = platform::Ghostscript::runCommandFile(program, path("GS"), "C_1.TXT", 300);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.ok());
}

TEST_F(GhostscriptTest, ProgramThatCannotStart) {
    // The working folder exists and only the program is missing, so the failure to start comes
    // from the program path.
    const auto r = platform::Ghostscript::runCommandFile(path("fehlt/gs"), path("."), "C_1.TXT", 1000);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.ok());
}

} // namespace
