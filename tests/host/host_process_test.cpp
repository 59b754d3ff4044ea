#include "host/posix_host_platform.h"
#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace dovrenta::host {
namespace {

// A copy of the program with the test application in its data folder.
const QString fixtureProgram = QStringLiteral(DOVRENTA_FIXTURE_PROGRAM);

// Collects a running program's output as it comes.
class RunningProgram {
public:
    explicit RunningProgram(const QStringList& arguments, const QString& program = fixtureProgram,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        process_.setProcessEnvironment(environment);
        process_.start(program, arguments);
    }
    ~RunningProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    bool waitForOutput(const QString& text)
    {
        return test::waitUntil([&] { return output().contains(text); });
    }
    bool waitForLog(const QString& text, int count = 1)
    {
        return test::waitUntil([&] { return log().count(text) >= count; });
    }
    // The exit code, or -1 when the program did not end normally in time.
    int exitCode()
    {
        const bool ended = test::waitUntil([&] { return process_.state() == QProcess::NotRunning; });
        return ended && process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    const QString& output()
    {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        return output_;
    }
    const QString& log()
    {
        log_ += QString::fromUtf8(process_.readAllStandardError());
        return log_;
    }

private:
    QProcess process_;
    QString output_;
    QString log_;
};

const QString broughtToFront = QStringLiteral("Brought the window to the front");

// A runtime folder and a cache folder of the test's own: the instances of one
// test find each other there, and never those of a test run beside it (ctest
// runs the cases of this program side by side, and another run of the
// program may be under way on the same machine).
class PrivateFolders {
public:
    // The environment of a start with the runtime folder, or without one (the guard then goes to the cache).
    QProcessEnvironment environment(bool withRuntimeFolder = true) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (withRuntimeFolder) {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        } else {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache_.path());
        }
        return environment;
    }
    QString runtimeFolder() const { return runtime_.path(); }
    // Where a start without XDG_RUNTIME_DIR keeps its guard: a folder of the user's own, in the cache folder.
    QString fallbackRuntimeFolder() const
    {
        return QDir(cache_.path()).filePath(QStringLiteral("dovrenta-runtime"));
    }

private:
    QTemporaryDir runtime_; // made for the user alone
    QTemporaryDir cache_;
};

struct stat statusOf(const QString& path)
{
    struct stat status { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

TEST(HostProcessTest, LaterStartsHandTheirFirstLinkToTheRunningInstanceAndEnd)
{
    const PrivateFolders folders;
    RunningProgram first({ QStringLiteral("--flag"), QStringLiteral("https://example.com/menu"),
                             QStringLiteral("brasvella://table/1"), QStringLiteral("dovrenta://table/2") },
        fixtureProgram, folders.environment());
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("first frame"))) << first.log().toStdString();
    // Only the first link argument reaches the application.
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("appLink brasvella://table/1\n")));
    EXPECT_FALSE(first.output().contains(QStringLiteral("dovrenta://table/2")));

    RunningProgram second({ QStringLiteral("not-a-link"), QStringLiteral("http://example.com/open/tables/9"),
                              QStringLiteral("dovrenta://table/3") },
        fixtureProgram, folders.environment());
    EXPECT_EQ(second.exitCode(), 0) << second.log().toStdString();
    EXPECT_TRUE(first.waitForOutput(QStringLiteral("appLink http://example.com/open/tables/9\n")))
        << first.log().toStdString();
    EXPECT_TRUE(first.waitForLog(broughtToFront));
    EXPECT_FALSE(first.output().contains(QStringLiteral("dovrenta://table/3")));
    EXPECT_FALSE(second.output().contains(QStringLiteral("first frame"))); // no window of its own

    RunningProgram third({}, fixtureProgram, folders.environment());
    EXPECT_EQ(third.exitCode(), 0) << third.log().toStdString();
    EXPECT_TRUE(first.waitForLog(broughtToFront, 2));
    EXPECT_EQ(first.output().count(QStringLiteral("appLink")), 2);

    RunningProgram closer(
        { QStringLiteral("dovrenta://test/close-window") }, fixtureProgram, folders.environment());
    EXPECT_EQ(closer.exitCode(), 0) << closer.log().toStdString();
    EXPECT_EQ(first.exitCode(), 0) << first.log().toStdString();

    // The guard went with the first instance.
    PosixHostPlatform next(
        QString::fromLatin1(PosixHostPlatform::defaultInstanceName), folders.runtimeFolder());
    EXPECT_EQ(next.claimSingleInstance(), HostPlatform::InstanceClaim::First);
}

TEST(HostProcessTest, WithoutARuntimeFolderTheGuardIsInAFolderOfTheUserAlone)
{
    const PrivateFolders folders;
    RunningProgram first({}, fixtureProgram, folders.environment(false));
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("first frame"))) << first.log().toStdString();
    const QDir folder(folders.fallbackRuntimeFolder());
    const struct stat status = statusOf(folder.path());
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("BrasvellaAppMutex.lock"))));

    RunningProgram second(
        { QStringLiteral("dovrenta://table/4") }, fixtureProgram, folders.environment(false));
    EXPECT_EQ(second.exitCode(), 0) << second.log().toStdString();
    EXPECT_TRUE(first.waitForOutput(QStringLiteral("appLink dovrenta://table/4\n")))
        << first.log().toStdString();
}

TEST(HostProcessTest, AFallbackFolderOpenToOthersOrOwnedBySomeoneElseIsRefused)
{
    const PrivateFolders folders;
    const QString folder = folders.fallbackRuntimeFolder();
    const QByteArray path = QFile::encodeName(folder);
    // Only root can give a folder away; 65534 is "nobody".
    const std::pair<const char*, std::function<bool()>> cases[] = {
        { "open to others", [&] { return ::chmod(path.constData(), 0777) == 0; } },
        { "owned by someone else", [&] { return ::chown(path.constData(), 65534, 65534) == 0; } },
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (!spoil()) {
            GTEST_SKIP() << "cannot make the folder " << name;
        }
        RunningProgram refused({}, fixtureProgram, folders.environment(false));
        EXPECT_EQ(refused.exitCode(), 1);
        EXPECT_TRUE(refused.log().contains(QStringLiteral("Refusing"))) << refused.log().toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

TEST(HostProcessTest, AProgramWithoutItsApplicationLibraryEndsWithExitCodeOne)
{
    const PrivateFolders folders;
    QTemporaryDir folder;
    const QString program = QDir(folder.path()).filePath(QStringLiteral("Dovrenta"));
    ASSERT_TRUE(QFile::copy(fixtureProgram, program));

    RunningProgram lonely({ QStringLiteral("dovrenta://table/1") }, program, folders.environment());
    EXPECT_EQ(lonely.exitCode(), 1);
    EXPECT_TRUE(lonely.log().contains(QStringLiteral("libapp.so"))) << lonely.log().toStdString();

    PosixHostPlatform next(
        QString::fromLatin1(PosixHostPlatform::defaultInstanceName), folders.runtimeFolder());
    EXPECT_EQ(next.claimSingleInstance(), HostPlatform::InstanceClaim::First);
}

} // namespace
} // namespace dovrenta::host
