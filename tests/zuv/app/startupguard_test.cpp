// The start-up guard on real working databases and settings in the test's
// temporary application-data directory.
#include "apptestsupport.h"
#include "testutil.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebil/db/dbmanager.h"
#include "zuv/app/productname.h"
#include "zuv/app/startupguard.h"
#include "zuv/tools/rescuepointsmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// The anchors keep out the side files, whose names go on after the seconds, as in "-journal". All
// fields have a fixed width, so for one prefix the order of the names as text is also their order
// in time.
const QRegularExpression rescueName(QStringLiteral("^(sd|dad)-\\d{4}-\\d\\d-\\d\\dT\\d\\d_\\d\\d_\\d\\d$"));

// Replaces an existing file, since WriteOnly truncates it. A failed ASSERT leaves only this
// function and the calling test goes on; it also requires the return type void.
void put(const QDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

// The placeholder makes a missing file differ from an empty one, so a comparison with the expected
// content fails clearly.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

//! Runs one statement on its own connection and closes it again.
QVariant sql(const QString &path, const QString &statement)
{
    // The name is the same for each call, so the connection must be removed before the next call
    // adds it again.
    const QString name = QStringLiteral("guard_test_sql");
    QVariant result;
    {
        // The database handle and the query must be gone before removeDatabase, or Qt warns that
        // the connection is still in use. The block around them ends their life in time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
        // Only the first column of the first row is returned. A statement without rows, such as
        // CREATE or UPDATE, leaves the result invalid.
        if (query.next())
            result = query.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// All tests share one application-data directory and one set of settings with the process, so the
// fixture clears both before and after each test. Each test starts without markers, working
// databases or rescue points, but with settings for both designers, so that it can show which of
// them a reset removes.
class StartupGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearAppData();
        QSettings settings;
        settings.clear();
        // The keys without a group go with the working project, those in "system" with the
        // scenario. A reset of one side must leave the other's keys alone.
        settings.setValue(QStringLiteral("projectFnam"), QStringLiteral("/work/a.tvp"));
        settings.setValue(QStringLiteral("isProjectDirty"), true);
        settings.setValue(QStringLiteral("system/projectFnam"), QStringLiteral("/work/b.tvs"));
        settings.setValue(QStringLiteral("system/isProjectDirty"), true);
        // A bystander in the same group: the array designer's reset may remove its project keys
        // but not this one.
        settings.setValue(QStringLiteral("system/other"), 7);
    }
    void TearDown() override
    {
        clearAppData();
        QSettings().clear();
    }

    static void clearAppData()
    {
        QDir dir(AppTest::appDataPath);
        // The two marker names are spelled out here instead of asked from the guard, as is done in
        // the test that checks them.
        for (const QString &name : {QStringLiteral("STARTUPdev"), QStringLiteral("STARTUPsce")})
            dir.remove(name);
        // The windows of other tests leave their working databases here, with what SQLite keeps beside them.
        for (const QString &database : {QStringLiteral("project"), QStringLiteral("scenario")}) {
            dir.remove(database);
            // A journal left beside a deleted database could be applied by SQLite to a new one of
            // the same name, so these files have to go too.
            for (const QString &suffix : Zuv::Sui::databaseSideFileSuffixes())
                dir.remove(database + suffix);
        }
        QDir(dir.filePath(QStringLiteral("rescue"))).removeRecursively();
    }
    static QString appFile(const QString &name) { return QDir(AppTest::appDataPath).filePath(name); }
    // Sorted by name, so a rescue point comes directly before its side files. A missing directory
    // gives an empty list.
    static QStringList rescueFiles()
    {
        return QDir(appFile(QStringLiteral("rescue"))).entryList(QDir::Files, QDir::Name);
    }
    //! A working project that says which one it is.
    static void makeProject(int fileVersion = 10)
    {
        // The returned manager is destroyed at once, which closes the project before the
        // statements below open it on a connection of their own.
        Tebil::DbManager::createWorkingProject(nullptr, nullptr, appFile(QStringLiteral("project"))).reset();
        sql(appFile(QStringLiteral("project")), QStringLiteral("CREATE TABLE witness (x INTEGER)"));
        // Written past the manager to simulate a file of another version: the tests expect 10 to
        // open and 11 to be refused as newer.
        sql(appFile(QStringLiteral("project")),
            QStringLiteral("UPDATE project_settings SET file_version = %1").arg(fileVersion));
    }
    // The extra table exists only in projects from makeProject. Its absence therefore shows that a
    // database was created anew, its presence that the old one is still there or was moved.
    static bool hasWitness(const QString &path)
    {
        return sql(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'witness'")).toInt() == 1;
    }
};

} // namespace

TEST_F(StartupGuardTest, MarkersAreEmptyFilesThatOnlyCountByBeingThere)
{
    // Asking for the marker's file only gives an object with its path; nothing is created on disk,
    // as the check on exists() shows.
    std::unique_ptr<QFile> marker = Zuv::startupMarkerFile(Zuv::designerMarker);
    EXPECT_EQ(marker->fileName(), appFile(QStringLiteral("STARTUPdev")));
    EXPECT_FALSE(marker->exists());
    EXPECT_EQ(Zuv::startupMarkerFile(Zuv::dadMarker)->fileName(), appFile(QStringLiteral("STARTUPsce")));

    // A marker with content must end up with size 0: creating it truncates what is there instead
    // of keeping it.
    put(QDir(AppTest::appDataPath), QStringLiteral("STARTUPsce"), "left over");
    Zuv::createStartupMarker(Zuv::dadMarker);
    EXPECT_EQ(QFileInfo(appFile(QStringLiteral("STARTUPsce"))).size(), 0);
    EXPECT_TRUE(Zuv::startupMarkerExists(Zuv::dadMarker));
    Zuv::removeStartupMarker(Zuv::dadMarker);
    EXPECT_FALSE(Zuv::startupMarkerExists(Zuv::dadMarker));
    // Removing a marker that is already gone is allowed.
    Zuv::removeStartupMarker(Zuv::dadMarker);
}

TEST_F(StartupGuardTest, AStartWithoutMarkerAsksNothingAndLeavesTheMarkerForTheWindow)
{
    makeProject();
    // Has to exist before the guard is called, since it takes the place of the real message boxes
    // and records them.
    AppTest::RecordingPrompt prompt;
    std::unique_ptr<Tebil::DbManager> db = Zuv::openDesignerDatabase(nullptr, nullptr, nullptr);
    EXPECT_EQ(db->projectStatus(), 0);
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_TRUE(prompt.boxes.isEmpty());
    // Opening the database sets the marker and does not take it away again. It stays until the
    // window is up, so a start that dies in between is noticed next time.
    EXPECT_TRUE(Zuv::startupMarkerExists(Zuv::designerMarker));
    // Closes the project before hasWitness opens the same file.
    db.reset();
    EXPECT_TRUE(hasWitness(appFile(QStringLiteral("project"))));
    EXPECT_TRUE(rescueFiles().isEmpty());
}

TEST_F(StartupGuardTest, ALeftMarkerAsksAndOnlyTheResetButtonMovesTheProjectAside)
{
    const QString product = Zuv::productDisplayName();
    // Only the text of the reset button triggers the reset. The other two rows must keep project
    // and settings as they are.
    const struct
    {
        const char *answer;
        bool reset;
    } cases[] = {{"Retry Starting without Reset", false}, {"", false}, {"Reset Application State", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // Removes the marker, the project and any rescue point of the previous row, as the checks
        // below count the files.
        clearAppData();
        makeProject();
        Zuv::createStartupMarker(Zuv::designerMarker);
        AppTest::RecordingPrompt prompt;
        prompt.answer = QString::fromLatin1(c.answer);

        std::unique_ptr<Tebil::DbManager> db = Zuv::openDesignerDatabase(nullptr, nullptr, nullptr);
        ASSERT_EQ(prompt.questions.size(), 1);
        const AppTest::RecordingPrompt::Question &q = prompt.questions.first();
        EXPECT_EQ(q.title, QStringLiteral("%1 Startup Problem").arg(product));
        EXPECT_TRUE(q.text.startsWith(QStringLiteral("It seems that %1 couldn't complete startup").arg(product)));
        EXPECT_TRUE(q.text.contains(QStringLiteral("reset the application state")));
        EXPECT_EQ(q.icon, QMessageBox::Critical);
        EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("Reset Application State"),
                                          QStringLiteral("Retry Starting without Reset")}));
        EXPECT_EQ(q.roles, (QList<QMessageBox::ButtonRole>{QMessageBox::AcceptRole, QMessageBox::RejectRole}));
        EXPECT_EQ(q.defaultButton, QStringLiteral("Reset Application State"));
        EXPECT_TRUE(prompt.boxes.isEmpty());
        // The marker is there after either answer, because this start, too, has yet to complete.
        EXPECT_TRUE(Zuv::startupMarkerExists(Zuv::designerMarker));
        db.reset();

        QSettings settings;
        // One flag decides all of these checks: with a reset the witness and both keys are gone
        // and there is one rescue point, without it they stay and there is none.
        EXPECT_EQ(hasWitness(appFile(QStringLiteral("project"))), !c.reset);
        EXPECT_EQ(settings.contains(QStringLiteral("projectFnam")), !c.reset);
        EXPECT_EQ(settings.contains(QStringLiteral("isProjectDirty")), !c.reset);
        EXPECT_TRUE(settings.contains(QStringLiteral("system/projectFnam")));
        const QStringList rescued = rescueFiles();
        ASSERT_EQ(rescued.size(), c.reset ? 1 : 0);
        if (c.reset) {
            EXPECT_TRUE(rescueName.match(rescued.first()).hasMatch()) << rescued.first().toStdString();
            EXPECT_TRUE(rescued.first().startsWith(QStringLiteral("sd-")));
            // The rescued file is the old project itself, with its extra table, not a new empty
            // one.
            EXPECT_TRUE(hasWitness(appFile(QStringLiteral("rescue/") + rescued.first())));
        }
        // SetUp runs once for the whole test and not for each row, so the keys a reset removed are
        // put back here. This keeps the rows independent of their order.
        settings.setValue(QStringLiteral("projectFnam"), QStringLiteral("/work/a.tvp"));
        settings.setValue(QStringLiteral("isProjectDirty"), true);
    }
}

TEST_F(StartupGuardTest, ANewerVersionsProjectIsResetWithoutAskingAndAFreshOneOpens)
{
    // No marker is left here, so the version alone causes the reset. That is why a plain box is
    // expected and no question.
    makeProject(11);
    AppTest::RecordingPrompt prompt;
    std::unique_ptr<Tebil::DbManager> db = Zuv::openDesignerDatabase(nullptr, nullptr, nullptr);
    EXPECT_TRUE(prompt.questions.isEmpty());
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes[0].kind, QStringLiteral("critical"));
    EXPECT_EQ(prompt.boxes[0].title, QStringLiteral("%1 Application State Unreadable").arg(Zuv::productDisplayName()));
    EXPECT_EQ(prompt.boxes[0].text,
              QStringLiteral("The current application state cannot be read by this version. It is now reset. A "
                             "rescue point is created that may allow restoring the old state with the proper "
                             "application version."));
    // The manager that is returned already works on the fresh project, with the current version
    // and a good status.
    EXPECT_EQ(db->projectStatus(), 0);
    EXPECT_EQ(db->fileVersion(), Tebil::DbManager::currentFileVersion);
    db.reset();

    EXPECT_FALSE(hasWitness(appFile(QStringLiteral("project"))));
    const QStringList rescued = rescueFiles();
    ASSERT_EQ(rescued.size(), 1);
    const QString point = appFile(QStringLiteral("rescue/") + rescued.first());
    // The rescue point still carries version 11: the file was moved as it was and not converted,
    // so a newer version can read it again.
    EXPECT_EQ(sql(point, QStringLiteral("SELECT file_version FROM project_settings")).toInt(), 11);
    QSettings settings;
    EXPECT_FALSE(settings.contains(QStringLiteral("projectFnam")));
    EXPECT_FALSE(settings.contains(QStringLiteral("isProjectDirty")));
}

TEST_F(StartupGuardTest, MovingAsideTakesSideFilesAlongAndNeverOverwritesARescuePoint)
{
    const QDir appData(AppTest::appDataPath);
    // Plain text will do, because moving aside goes by file names and does not open the database.
    put(appData, QStringLiteral("project"), "database");
    put(appData, QStringLiteral("project-journal"), "journal");
    put(appData, QStringLiteral("project-wal"), "wal");

    // The rescue names of this second and the next two are taken already.
    const QDir rescue = Tebik::appDataSubDir(QStringLiteral("rescue"));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // Three seconds are taken because the clock may advance before the guard picks its name. If
    // now is second 10, the names for 10, 11 and 12 exist, and the point must get 13 or later
    // whether the guard runs in second 10 or 12.
    for (int s = 0; s < 3; ++s) {
        taken << QStringLiteral("sd-") + now.addSecs(s).toString(QStringLiteral("yyyy-MM-ddTHH_mm_ss"));
        put(rescue, taken.last(), "older");
    }
    ASSERT_TRUE(Zuv::moveAsideToRescue(appFile(QStringLiteral("project")), QStringLiteral("sd")));
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("project"))));
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("project-journal"))));
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("project-wal"))));

    QStringList added = rescueFiles();
    for (const QString &name : taken) {
        EXPECT_EQ(contentOf(rescue.filePath(name)), QByteArray("older"));
        // What remains in added after this loop are the files the move itself brought.
        added.removeAll(name);
    }
    ASSERT_EQ(added.size(), 3) << added.join(QLatin1Char(' ')).toStdString();
    const QString point = added.first();
    EXPECT_TRUE(rescueName.match(point).hasMatch()) << point.toStdString();
    // A comparison as text is enough here, because the names have the same prefix and fields of
    // fixed width.
    EXPECT_GT(point, taken.last());
    // The side files must carry the same new base name as the database, or SQLite would not find
    // them beside the rescued file.
    EXPECT_EQ(added, (QStringList{point, point + QStringLiteral("-journal"), point + QStringLiteral("-wal")}));
    EXPECT_EQ(contentOf(rescue.filePath(point + QStringLiteral("-journal"))), QByteArray("journal"));

    // Nothing there is nothing to move.
    EXPECT_TRUE(Zuv::moveAsideToRescue(appFile(QStringLiteral("project")), QStringLiteral("sd")));
    // Three older points and the three files moved above make six, so the second call has added
    // nothing.
    EXPECT_EQ(rescueFiles().size(), 6);
}

TEST_F(StartupGuardTest, TheArrayDesignerResetMovesTheScenarioAndClearsItsGroup)
{
    const QString dad = Zuv::dadDisplayName();
    put(QDir(AppTest::appDataPath), QStringLiteral("scenario"), "scenario");
    AppTest::RecordingPrompt prompt;
    prompt.answer = QStringLiteral("Retry Starting without Reset");
    // No marker was created, yet the question is expected: this function does not look for one
    // itself, so its caller has to decide when to ask.
    Zuv::askDadStartupReset(nullptr);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].title, QStringLiteral("%1 Startup Problem").arg(dad));
    EXPECT_TRUE(prompt.questions[0].text.contains(QStringLiteral("It seems that %1 couldn't").arg(dad)));
    EXPECT_TRUE(prompt.questions[0].text.contains(QStringLiteral("reset its state")));
    EXPECT_EQ(prompt.questions[0].buttons, (QStringList{QStringLiteral("Reset %1 State").arg(dad),
                                                        QStringLiteral("Retry Starting without Reset")}));
    EXPECT_TRUE(QFile::exists(appFile(QStringLiteral("scenario"))));
    EXPECT_TRUE(rescueFiles().isEmpty());

    // The button's text contains the display name, so the answer must be built in the same way to
    // match it.
    prompt.answer = QStringLiteral("Reset %1 State").arg(dad);
    Zuv::askDadStartupReset(nullptr);
    EXPECT_FALSE(QFile::exists(appFile(QStringLiteral("scenario"))));
    const QStringList rescued = rescueFiles();
    ASSERT_EQ(rescued.size(), 1);
    EXPECT_TRUE(rescued.first().startsWith(QStringLiteral("dad-")));
    EXPECT_TRUE(rescueName.match(rescued.first()).hasMatch());
    QSettings settings;
    // The mirror image of the Designer's reset: the two project keys in "system" go, while the
    // bystander and the keys without a group stay.
    EXPECT_FALSE(settings.contains(QStringLiteral("system/projectFnam")));
    EXPECT_FALSE(settings.contains(QStringLiteral("system/isProjectDirty")));
    EXPECT_EQ(settings.value(QStringLiteral("system/other")).toInt(), 7);
    EXPECT_TRUE(settings.contains(QStringLiteral("projectFnam")));
    EXPECT_TRUE(settings.contains(QStringLiteral("isProjectDirty")));
}

TEST_F(StartupGuardTest, ADatabaseThatCanBeNeitherReadNorMovedEndsTheStartUntouched)
{
    const QDir appData(AppTest::appDataPath);
    // This text is no SQLite database, so the project cannot be read.
    put(appData, QStringLiteral("project"), "newer");
    QProcessEnvironment env = AppTest::childEnvironment(AppTest::uniqueName(), AppTest::appDataPath);
    // The mode and the path reach the helper through its environment, as it gets no arguments. The
    // child uses the fixture's own directory, so the files can be checked here afterwards.
    env.insert(QStringLiteral("ZUV_TEST_MODE"), QStringLiteral("unmovable"));
    env.insert(QStringLiteral("ZUV_TEST_PATH"), appFile(QStringLiteral("project")));
    // Has to be a child process: the start is expected to end in a crash exit, which would take
    // the whole test program with it.
    const AppTest::ChildResult result = AppTest::runChild(QStringLiteral(ZUV_APP_TEST_HELPER), {}, env);
    EXPECT_EQ(result.exitStatus, QProcess::CrashExit);
    EXPECT_TRUE(result.err.contains(
        QStringLiteral("BOX critical %1 Application State Unreadable | The application state in \"%2\" can neither "
                       "be read by this version nor be moved aside")
            .arg(Zuv::productDisplayName(), appFile(QStringLiteral("project")))))
        << result.err.toStdString();
    // The user must see the box before the process ends. If the fatal line were missing, indexOf
    // would give -1 and the comparison below would fail as well.
    const int box = result.err.indexOf(QStringLiteral("BOX critical"));
    const int fatal = result.err.indexOf(QStringLiteral("can be neither read nor moved aside"));
    EXPECT_GT(fatal, box);
    // Neither overwritten nor half moved: the project still has its old content and no rescue
    // point was begun.
    EXPECT_EQ(contentOf(appFile(QStringLiteral("project"))), QByteArray("newer"));
    EXPECT_TRUE(rescueFiles().isEmpty());
}
