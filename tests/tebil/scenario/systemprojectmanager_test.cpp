/*
 * Runs a project manager against a working scenario database and checks what opening, saving,
 * editing and restarting do to the project name, the change flag, the recent list and the stored
 * settings. The fixture's constructor prepares the configuration and the database, while each test
 * creates the manager itself through make(). Calling make() again stands for a restart, because
 * the database and the settings outlive the replaced manager. project() writes files straight from
 * the database, so their content is whatever the scenario holds at that moment.
 */
#include "logcapture.h"
#include "scenariodbfixture.h"

#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/systemprojectmanager.h"

#include "tebik/config/dcruniversal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using Tebil::ScenarioDbManager;
using Tebil::ScenarioDbManagerPtr;
using Tebil::SystemProjectManager;

namespace {

/*!
 * A working scenario database with its project manager; the settings are an
 * INI file in a temporary folder, and project files lie in a folder of their
 * own.
 */
class ProjectManagerTest : public ::testing::Test
{
protected:
    ProjectManagerTest()
    {
        // These global settings come before the configuration and the manager exist, because
        // setPath() does not reach QSettings objects that were already constructed. With INI as
        // the default format, the QSettings made without arguments in stored() also reads from the
        // temporary folder and not from the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&ScenarioDbTest::repository(),
                                                                       QDir(appData.path()),
                                                                       QDir(installation.path()));
        db = ScenarioDbManager::createWorkingDb(*configuration);
    }

    ~ProjectManagerTest() override
    {
        // The manager holds the raw pointer from db.get(), so it has to go before the database,
        // which in turn goes before the configuration it was created from.
        manager.reset();
        db.reset();
    }

    // The new manager is constructed before the assignment destroys the old one, so it finds only
    // what the old one had stored while still running. References from an earlier call dangle
    // afterwards, which is why tests that restart keep them in blocks of their own.
    SystemProjectManager &make()
    {
        manager = std::make_unique<SystemProjectManager>(db.get());
        return *manager;
    }

    //! A project file named name in the projects folder, written from the database.
    QString project(const QString &name)
    {
        // The write goes through the database and not the manager, so it leaves the recent list
        // alone. A failed write is reported, but the path is still returned.
        const QString path = projects.filePath(name);
        EXPECT_TRUE(db->writeProject(path));
        return path;
    }

    // Reads one key of the "system/" group through a fresh QSettings, independent of the manager's
    // own state: "projectFnam" is looked up as "system/projectFnam". A key that was not written
    // gives an invalid variant.
    QVariant stored(const QString &key) const
    {
        QSettings settings;
        return settings.value(QStringLiteral("system/") + key);
    }

    QTemporaryDir settingsDir;
    QTemporaryDir installation;
    QTemporaryDir appData;
    QTemporaryDir projects;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    ScenarioDbManagerPtr db;
    std::unique_ptr<SystemProjectManager> manager;
};

TEST_F(ProjectManagerTest, TheRecentListKeepsTenAndMovesAReopenedProjectToTheFront)
{
    SystemProjectManager &spm = make();
    QStringList files;
    // Eleven files are one more than the list holds. After p0 to p10 are opened in turn, p10 is at
    // the front and p0 has dropped off the end.
    for (int i = 0; i < 11; ++i)
        files << project(QStringLiteral("p%1.tvp").arg(i));
    for (const QString &file : files)
        ASSERT_TRUE(spm.openFile(file, false));
    ASSERT_EQ(spm.recentlyOpened().size(), 10);
    EXPECT_EQ(spm.recentlyOpened().first(), files.at(10));
    EXPECT_FALSE(spm.recentlyOpened().contains(files.at(0)));

    // The spy starts after the eleven openings, so its single count belongs to the reopening of
    // p5. That project is still in the list, hence it must move and not appear twice, and the size
    // stays at ten.
    QSignalSpy urls(&spm, &SystemProjectManager::recentlyOpenedUrlsChanged);
    ASSERT_TRUE(spm.openFile(files.at(5), false));
    EXPECT_EQ(spm.recentlyOpened().first(), files.at(5));
    EXPECT_EQ(spm.recentlyOpened().count(files.at(5)), 1);
    EXPECT_EQ(spm.recentlyOpened().size(), 10);
    EXPECT_EQ(spm.recentlyOpenedUrls().first(), QUrl::fromLocalFile(files.at(5)));
    EXPECT_EQ(urls.count(), 1);

    // Appending to a full list cuts the new entry itself.
    spm.addToRecentProjects(files.at(0), true);
    EXPECT_FALSE(spm.recentlyOpened().contains(files.at(0)));
    // The refused append left the ten entries as they were, so taking out p5, which is present,
    // leaves nine.
    spm.removeFromRecentProjects(files.at(5));
    EXPECT_EQ(spm.recentlyOpened().size(), 9);
}

TEST_F(ProjectManagerTest, OpeningATemporaryFileLeavesTheProjectUntitledAndTheListAlone)
{
    SystemProjectManager &spm = make();
    const QString file = project(QStringLiteral("demo.tvp"));
    // The edit comes after the file is written and sets the flag first, so the clean state checked
    // below must result from opening the file.
    db->scenario()->setName(QStringLiteral("Changed"));
    ASSERT_TRUE(spm.projectDirty());

    ASSERT_TRUE(spm.openFile(file, true));
    EXPECT_TRUE(spm.currentProjectTitle().isEmpty());
    EXPECT_FALSE(spm.isWorkingOnProject());
    EXPECT_TRUE(spm.recentlyOpened().isEmpty());
    EXPECT_FALSE(spm.projectDirty());
}

TEST_F(ProjectManagerTest, TheTitleDropsOnlyTheProjectSuffix)
{
    SystemProjectManager &spm = make();
    // In "a.b.tvp" the title keeps its inner dot, which cutting at the first dot would lose.
    // "Stage" shows that a file without the suffix keeps its whole name.
    const QList<QPair<QString, QString>> cases{{QStringLiteral("Stage.tvp"), QStringLiteral("Stage")},
                                               {QStringLiteral("Stage"), QStringLiteral("Stage")},
                                               {QStringLiteral("a.b.tvp"), QStringLiteral("a.b")}};
    for (const auto &c : cases) {
        const QString file = project(c.first);
        ASSERT_TRUE(spm.openFile(file, false));
        EXPECT_EQ(spm.currentProjectTitle(), c.second) << qPrintable(c.first);
        EXPECT_TRUE(spm.isWorkingOnProject());
        EXPECT_EQ(spm.projectFnam(), file);
    }
}

TEST_F(ProjectManagerTest, TheSuggestionLiesInTheDocumentsThenBesideTheLastUsedFile)
{
    // The program's home folder is its own (the shared test main).
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    SystemProjectManager &spm = make();
    // The suggested file name comes from the scenario, "Gig" giving "Gig.tvp". Saving as a.tvp
    // below changes only the folder of the suggestion, not its name.
    db->scenario()->setName(QStringLiteral("Gig"));
    EXPECT_EQ(spm.projectPathSuggestion(), QDir(documents).absoluteFilePath(QStringLiteral("Gig.tvp")));

    ASSERT_TRUE(spm.saveProjectAs(projects.filePath(QStringLiteral("a.tvp"))));
    EXPECT_EQ(spm.projectPathSuggestion(), projects.filePath(QStringLiteral("Gig.tvp")));
    EXPECT_EQ(spm.buildProjectUrlSuggestion(), QUrl::fromLocalFile(projects.filePath(QStringLiteral("Gig.tvp"))));
}

TEST_F(ProjectManagerTest, SavingClearsTheFlagAndAFailedSaveForgetsTheName)
{
    SystemProjectManager &spm = make();
    const QString file = projects.filePath(QStringLiteral("a.tvp"));
    QSignalSpy fnam(&spm, &SystemProjectManager::projectFnamChanged);
    QSignalSpy dirty(&spm, &SystemProjectManager::projectDirtyChanged);
    ASSERT_TRUE(spm.saveProjectAs(file));
    EXPECT_EQ(spm.projectFnam(), file);
    EXPECT_EQ(spm.recentlyOpened(), QStringList{file});
    EXPECT_EQ(stored(QStringLiteral("projectFnam")).toString(), file);

    db->scenario()->setName(QStringLiteral("Edited"));
    EXPECT_TRUE(spm.projectDirty());
    ASSERT_TRUE(spm.saveProject());
    EXPECT_FALSE(spm.projectDirty());

    db->scenario()->setName(QStringLiteral("Again"));
    // A folder takes the file's place under the same name, so writing there must fail whatever
    // rights the test runs with. The manager then has no project name, yet the edit still counts
    // as unsaved.
    QFile::remove(file);
    ASSERT_TRUE(QDir(projects.path()).mkdir(QStringLiteral("a.tvp")));
    EXPECT_FALSE(spm.saveProject());
    EXPECT_TRUE(spm.projectFnam().isEmpty());
    EXPECT_TRUE(spm.projectDirty());

    // Here the parent folder "missing" does not exist, a second way for the write to fail. The
    // spies are checked against lower bounds only, so extra notifications do not break the test.
    EXPECT_FALSE(spm.saveProjectAs(projects.filePath(QStringLiteral("missing/b.tvp"))));
    EXPECT_TRUE(spm.projectDirty());
    EXPECT_GE(fnam.count(), 2);
    EXPECT_GE(dirty.count(), 2);
}

TEST_F(ProjectManagerTest, TwoUserChangesSetTheFlagAndWriteTheSettingsOnce)
{
    SystemProjectManager &spm = make();
    QSignalSpy dirty(&spm, &SystemProjectManager::projectDirtyChanged);
    // The debug message stands in for a settings write, which has no signal to count here. The
    // second rename finds the flag already set, so it must cause neither another signal nor
    // another write.
    ZuvTest::LogCapture log;
    db->scenario()->setName(QStringLiteral("One"));
    db->scenario()->setName(QStringLiteral("Two"));
    EXPECT_TRUE(spm.projectDirty());
    EXPECT_EQ(dirty.count(), 1);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Saving settings to")), 1);
    EXPECT_TRUE(stored(QStringLiteral("isProjectDirty")).toBool());

    spm.newProject();
    EXPECT_FALSE(spm.projectDirty());
    EXPECT_EQ(db->scenario()->name(), QStringLiteral("My System Setup"));
}

TEST_F(ProjectManagerTest, RestartingRestoresAnExistingProjectAndDropsAMissingOneButNotItsChanges)
{
    const QString kept = project(QStringLiteral("kept.tvp"));
    const QString gone = project(QStringLiteral("gone.tvp"));
    {
        SystemProjectManager &spm = make();
        ASSERT_TRUE(spm.openFile(gone, false));
        ASSERT_TRUE(spm.openFile(kept, false));
        db->scenario()->setName(QStringLiteral("Dirty"));
        ASSERT_TRUE(spm.projectDirty());
    }
    {
        SystemProjectManager &spm = make();
        // The restored name is compared in canonical form because the temporary folder may be
        // reached through a symbolic link. The recent list below is compared with the paths as
        // they were opened.
        EXPECT_EQ(spm.projectFnam(), QFileInfo(kept).canonicalFilePath());
        EXPECT_TRUE(spm.projectDirty());
        EXPECT_EQ(spm.recentlyOpened(), (QStringList{kept, gone}));
        // Makes "gone" the current project with unsaved changes, so deleting its file before the
        // next restart affects both the project name and the recent list.
        ASSERT_TRUE(spm.openFile(gone, false));
        db->scenario()->setName(QStringLiteral("Dirty again"));
    }
    QFile::remove(gone);
    {
        SystemProjectManager &spm = make();
        EXPECT_TRUE(spm.projectFnam().isEmpty());
        // The working copy still holds "Dirty again", which no file has.
        EXPECT_TRUE(spm.projectDirty());
        EXPECT_EQ(spm.recentlyOpened(), QStringList{kept});
        spm.newProject();
        db->scenario()->setName(QStringLiteral("Never saved"));
        ASSERT_TRUE(spm.projectDirty());
    }
    // An untitled project's changes keep their mark too.
    SystemProjectManager &spm = make();
    EXPECT_TRUE(spm.projectFnam().isEmpty());
    EXPECT_TRUE(spm.projectDirty());
    spm.newProject();
    EXPECT_FALSE(make().projectDirty()) << "a new project is a clean start";
}

TEST_F(ProjectManagerTest, UrlsOtherThanLocalFilesAreRefused)
{
    SystemProjectManager &spm = make();
    const QUrl remote(QStringLiteral("https://example.invalid/a.tvp"));
    EXPECT_EQ(spm.checkFileUrl(remote).fileState, ScenarioDbManager::Unknown);
    EXPECT_FALSE(spm.openFileUrl(remote, false));
    EXPECT_FALSE(spm.saveProjectAsUrl(remote));
    EXPECT_TRUE(spm.projectFnam().isEmpty());

    const QString file = project(QStringLiteral("local.tvp"));
    EXPECT_EQ(spm.checkFileUrl(QUrl::fromLocalFile(file)).fileState, ScenarioDbManager::Okay);
    // Checking the file is enough to make it the last used path; it has not been opened yet at
    // this point.
    EXPECT_EQ(spm.recentlyUsedPathUrl(), QUrl::fromLocalFile(file));
    EXPECT_TRUE(spm.openFileUrl(QUrl::fromLocalFile(file), false));
    EXPECT_EQ(spm.nameFilter(), QStringLiteral("tarvos project (*.tvp)"));
}

TEST_F(ProjectManagerTest, TheFileCheckTellsWhetherTheVendorIsAccepted)
{
    SystemProjectManager &spm = make();
    const QString own = project(QStringLiteral("own.tvp"));
    const QString foreign = project(QStringLiteral("foreign.tvp"));
    {
        // A named connection leaves the default one untouched. The block ends the life of the
        // database handle before removeDatabase() is called, since Qt warns about a connection
        // that is still in use.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vendor_edit"));
        raw.setDatabaseName(foreign);
        ASSERT_TRUE(raw.open());
        ASSERT_TRUE(QSqlQuery(raw).exec(QStringLiteral("UPDATE scenario SET file_vendor_id = 7")));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vendor_edit"));

    const Tebil::SPMCheckFileResult ownResult = spm.checkFile(own);
    EXPECT_EQ(ownResult.fileState, ScenarioDbManager::Okay);
    EXPECT_TRUE(ownResult.isVendorIdOkay);
    // The edited file can be opened but its vendor is not accepted, which gives Invalid. The path
    // is remembered all the same. The file in the absent folder "none" further down gives NotOpen.
    const Tebil::SPMCheckFileResult foreignResult = spm.checkFile(foreign);
    EXPECT_EQ(foreignResult.fileState, ScenarioDbManager::Invalid);
    EXPECT_FALSE(foreignResult.isVendorIdOkay);
    EXPECT_EQ(spm.recentlyUsedPath(), QDir(foreign));
    const Tebil::SPMCheckFileResult missing = spm.checkFile(projects.filePath(QStringLiteral("none/x.tvp")));
    EXPECT_EQ(missing.fileState, ScenarioDbManager::NotOpen);
    EXPECT_FALSE(missing.isVendorIdOkay);
}

} // namespace
