/*
 * Resolves the application data directory with and without an override, creates sub directories
 * below it and converts paths to the file system's bytes. The override is state shared by the
 * whole process, so the tests set it through a guard object, whose destructor puts the earlier
 * value back even when an assertion leaves the test early.
 */
#include "testutil.h"

#include "tebik/preset/util/appdatadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

//! Sets the override for one test and restores the previous one.
struct OverrideGuard
{
    // Initialised before the constructor body runs, so it holds the value from before the new
    // override is set.
    QString previous = Tebik::appDataDirOverride();
    explicit OverrideGuard(const QString &path) { Tebik::setAppDataDirOverride(path); }
    ~OverrideGuard() { Tebik::setAppDataDirOverride(previous); }
};

} // namespace

TEST(AppDataDir, WithoutOverrideIsThePlatformLocationNotTheWorkingDirectory)
{
    OverrideGuard guard{QString()};
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    EXPECT_EQ(Tebik::appDataDir().absolutePath(), QDir(platform).absolutePath());
    EXPECT_NE(Tebik::appDataDir().absolutePath(), QDir::currentPath());
}

TEST(AppDataDir, OverrideMovesEverySubDirectoryAndCreatesParents)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("not/yet/there"));
    OverrideGuard guard(root);
    EXPECT_EQ(Tebik::appDataDir().absolutePath(), QDir(root).absolutePath());
    // Asking for the directory only computes its path; the appDataSubDir() call below creates it,
    // together with the missing parents.
    EXPECT_FALSE(QDir(root).exists());
    const QDir logs = Tebik::appDataSubDir(QStringLiteral("logs"));
    EXPECT_TRUE(logs.exists());
    EXPECT_EQ(logs.absolutePath(), QDir(root).absoluteFilePath(QStringLiteral("logs")));
    // A second call finds the existing directory.
    EXPECT_EQ(Tebik::appDataSubDir(QStringLiteral("logs")).absolutePath(), logs.absolutePath());
}

TEST(AppDataDirDeathTest, AnUncreatableSubDirectoryIsFatal)
{
    QTemporaryDir dir;
    ZuvTest::writeFile(dir, QStringLiteral("file"), "x");
    OverrideGuard guard(dir.filePath(QStringLiteral("file")));
    // The parent is a regular file, so no directory can be made beneath it. The statement runs in
    // a child process, which leaves the test run itself alive.
    EXPECT_DEATH(Tebik::appDataSubDir(QStringLiteral("logs")), "Failed to create AppData sub dir");
}

TEST(AppDataDir, StdPathUsesTheFileSystemEncoding)
{
    const QString path = QStringLiteral("/tmp/Größe €.zux");
    EXPECT_EQ(Tebik::toStdPath(path), QFile::encodeName(path));
    EXPECT_EQ(Tebik::toStdPath(QStringLiteral("/a/b")), QByteArrayLiteral("/a/b"));
}
