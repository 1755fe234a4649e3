/*
 * Checks what a start of the program does with its arguments, its environment and the directories
 * it finds. Some tests call the start-up functions directly. The others run a helper or the real
 * executable as a child process and judge it by its exit code, its output and the files it leaves.
 * A child that starts through FreshStart gets its own temporary directory, so its "out", logs and
 * settings can be checked without traces of other runs. With console logging the log arrives on
 * the child's error stream, where the tests search for whole messages.
 */
#include "apptestsupport.h"
#include "testutil.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebil/db/dbmanager.h"
#include "zuv/app/outputdirectory.h"
#include "zuv/app/startup.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
QString helper()
{
    return QStringLiteral(ZUV_APP_TEST_HELPER);
}

//! One start of the helper as a first instance, in a fresh working and
//! application-data directory.
struct FreshStart
{
    // The directory is deleted together with this object, so a test must read the files a run left
    // while its FreshStart is still in scope.
    QTemporaryDir dir;
    // Only names the path; the struct does not create the directory. Logs and settings of the run
    // are looked up below it.
    QString appData() const { return dir.filePath(QStringLiteral("data")); }
    // Each call asks for another unique name, so two runs of one FreshStart share the directories
    // but not the name. A test that must know the name calls runChild itself.
    AppTest::ChildResult run(const QStringList &args, const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = AppTest::childEnvironment(AppTest::uniqueName(), appData());
        // Inserted last, so a variable in extra replaces one of the same name from
        // childEnvironment. The longer quit time of the start-up file test relies on this.
        env.insert(extra);
        // The child works in the temporary directory, so a relative "out" is created there and not
        // where the tests were started.
        return AppTest::runChild(helper(), args, env, dir.path());
    }
};

// A missing file and an empty one both give an empty string. That is enough for checks that a text
// is present; a check that a text is absent would also pass without the file.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(StartupMessage, NamesTheFirstFileOrAsksToRaise)
{
    EXPECT_EQ(Zuv::applicationMessage({}), QByteArrayLiteral("raise"));
    // Only the first of several files is named, "/b" is dropped. The path travels as UTF-8, so the
    // "ä" becomes the two bytes C3 A4.
    EXPECT_EQ(Zuv::applicationMessage({QStringLiteral("/a/ä.zux"), QStringLiteral("/b")}),
              QByteArrayLiteral("open:/a/\xc3\xa4.zux"));
}

TEST(StartupOptions, RedrawIntervalAcceptsOneToThousand)
{
    // Both ends of the range are included: 1 and 1000 pass, 0 and 1001 do not. Text that is no
    // number gives the same -1 as a number out of range.
    const struct
    {
        const char *text;
        int expected;
    } cases[] = {{"1", 1}, {"1000", 1000}, {"20", 20}, {"0", -1}, {"1001", -1}, {"x", -1}, {"", -1}, {"-5", -1}};
    for (const auto &c : cases)
        EXPECT_EQ(Zuv::parseRedrawInterval(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(StartupOptions, RedrawIntervalIsSetOrRefusedWithAWarning)
{
    // The warning prints a number and not the argument as typed, so "x" is reported as 0, the same
    // line as for a real 0. It is not the -1 that parseRedrawInterval returns for both.
    const struct
    {
        const char *value;
        const char *line;
    } cases[] = {{"1", "Setting Tebik::LevelMeter redraw interval to 1 ms"},
                 {"1000", "Setting Tebik::LevelMeter redraw interval to 1000 ms"},
                 {"0", "Ignoring illegal redrawItv argument 0"},
                 {"1001", "Ignoring illegal redrawItv argument 1001"},
                 {"x", "Ignoring illegal redrawItv argument 0"}};
    for (const auto &c : cases) {
        // A new directory for each value keeps the rows independent of each other.
        FreshStart start;
        const AppTest::ChildResult result =
            start.run({QStringLiteral("--log"), QStringLiteral("console"), QStringLiteral("--redrawItv"),
                       QString::fromLatin1(c.value)});
        EXPECT_TRUE(result.err.contains(QString::fromLatin1(c.line))) << c.value << "\n" << result.err.toStdString();
        // The main window's event loop ends when the helper quits it.
        EXPECT_EQ(result.exitCode, 0);
    }
}

TEST(StartupOptions, VersionAndUnknownOptionsEndThroughTheParser)
{
    // These two runs use the real executable instead of the helper and are expected to end by
    // themselves, so they need neither a unique name nor a directory of their own.
    const QProcessEnvironment env = AppTest::childEnvironment(QStringLiteral("unused"), AppTest::appDataPath);
    const AppTest::ChildResult version =
        AppTest::runChild(QStringLiteral(ZUV_EXECUTABLE), {QStringLiteral("--version")}, env);
    EXPECT_EQ(version.exitCode, 0);
    // Trimming removes the line end, so the comparison does not depend on how the platform writes
    // it.
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("Tarvos 1.2.1"));
    const AppTest::ChildResult unknown =
        AppTest::runChild(QStringLiteral(ZUV_EXECUTABLE), {QStringLiteral("--nonsense")}, env);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("nonsense")));
}

TEST(StartupLogging, ConsoleModeCreatesNoLogsDirectory)
{
    FreshStart start;
    const AppTest::ChildResult result = start.run({QStringLiteral("--log"), QStringLiteral("console")});
    // The blanks after the level belong to the expected text: the check also holds the column
    // layout of a log line.
    EXPECT_TRUE(result.err.contains(QStringLiteral("[Debug]    ")));
    EXPECT_FALSE(QDir(start.appData()).exists(QStringLiteral("logs")));
}

TEST(StartupLogging, DefaultModeWritesTodaysFileBelowTheAppDataOverride)
{
    FreshStart start;
    const AppTest::ChildResult result = start.run({});
    EXPECT_EQ(result.exitCode, 0);
    // A missing directory gives an empty list, so the size check below also catches a run that
    // wrote no log, before files.at(0) is used.
    const QStringList files = QDir(start.appData() + QStringLiteral("/logs")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // Only the prefix is compared. Comparing the date as well could fail for a run around
    // midnight.
    EXPECT_TRUE(files.at(0).startsWith(QStringLiteral("day_")));
    const QString text = readFile(start.appData() + QStringLiteral("/logs/") + files.at(0));
    EXPECT_TRUE(text.contains(QStringLiteral("Starting \"Brenholt\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("UI layout dimensions:")));
}

TEST(StartupLogging, ScriptDadWritesTheSessionLogIntoAFreshOut)
{
    FreshStart start;
    // An "out" with a file in it forces the rotation: the old content must turn up in "out (1)"
    // while the run writes its session log into a new "out".
    QDir(start.dir.path()).mkpath(QStringLiteral("out"));
    ZuvTest::writeFile(start.dir, QStringLiteral("out/old.txt"), "old");
    const AppTest::ChildResult result = start.run({QStringLiteral("--scriptDad"), QStringLiteral("s.js")});
    // Both script tests expect this code, while the runs without a script end with 0, so it also
    // shows that the script path was taken.
    EXPECT_EQ(result.exitCode, 17);
    EXPECT_TRUE(QFile::exists(start.dir.filePath(QStringLiteral("out (1)/old.txt"))));
    const QString log = readFile(start.dir.filePath(QStringLiteral("out/session.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Starting Scriptrun"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("--scriptDad")));
    EXPECT_FALSE(QDir(start.appData()).exists(QStringLiteral("logs/session.log")));
}

TEST(StartupLogging, ScriptDadWithSessionModeLogsIntoTheLogsDirectory)
{
    FreshStart start;
    const AppTest::ChildResult result = start.run(
        {QStringLiteral("--log"), QStringLiteral("session"), QStringLiteral("--scriptDad"), QStringLiteral("s.js")});
    EXPECT_EQ(result.exitCode, 17);
    EXPECT_TRUE(readFile(start.appData() + QStringLiteral("/logs/session.log")).contains(QStringLiteral("Scriptrun")));
    EXPECT_FALSE(QFile::exists(start.dir.filePath(QStringLiteral("out/session.log"))));
    // FreshStart creates no "out", so this one comes from the run: the directory is prepared even
    // when the session log goes elsewhere.
    EXPECT_TRUE(QDir(start.dir.path()).exists(QStringLiteral("out")));
}

TEST(StartupInterface, BadItfValuesAreLoggedInBatchRunsAndBoxedInInteractiveOnes)
{
    // --suffixes makes this a batch run, where nobody could answer a box: the complaint must be in
    // the log and no "BOX " line may appear.
    FreshStart batch;
    const AppTest::ChildResult logged = batch.run({QStringLiteral("--log"), QStringLiteral("console"),
                                                   QStringLiteral("--suffixes"), QStringLiteral("--itf"),
                                                   QStringLiteral("no.such.address")});
    EXPECT_TRUE(logged.err.contains(QStringLiteral("no.such.address is not a valid host address. It'll be ignored.")));
    EXPECT_FALSE(logged.err.contains(QStringLiteral("BOX ")));

    // Without --suffixes the run is interactive. The value is a well-formed address from the block
    // reserved for documentation, so no interface of the test machine should carry it, and the
    // complaint is about a missing interface instead of a bad address.
    FreshStart interactive;
    const AppTest::ChildResult boxed = interactive.run({QStringLiteral("--log"), QStringLiteral("console"),
                                                        QStringLiteral("--itf"), QStringLiteral("192.0.2.77")});
    EXPECT_TRUE(boxed.err.contains(QStringLiteral(
        "BOX warning Interface Specified via Command Line Not Found | The interface 192.0.2.77, configured")))
        << boxed.err.toStdString();
}

TEST(AppDataDir, OverrideHoldsLogsDatabasesAndSubDirectories)
{
    EXPECT_EQ(Tebik::appDataDir().absolutePath(), QDir(AppTest::appDataPath).absolutePath());
    EXPECT_EQ(Tebil::DbManager::applicationProjectPath(), QDir(AppTest::appDataPath).absoluteFilePath(QStringLiteral("project")));
    // The returned directory must exist already, so callers can write into it without creating it
    // first.
    const QDir rescue = Tebik::appDataSubDir(QStringLiteral("rescue"));
    EXPECT_TRUE(rescue.exists());
    EXPECT_EQ(rescue.absolutePath(), QDir(AppTest::appDataPath).absoluteFilePath(QStringLiteral("rescue")));
}

TEST(AppDataDir, AFreshFolderIsAFreshStartAndLeavesTheUsualSettingsAlone)
{
    FreshStart start;
    // The name is kept because the settings prepared here and the child must agree on it;
    // FreshStart::run would choose another one.
    const QString name = AppTest::uniqueName();
    // What the usual runs, without the variable, left in the per-user settings: a Designer project with changes.
    const QString project = start.dir.filePath(QStringLiteral("earlier.hmxp"));
    QFile file(project);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString usual = QDir::home().filePath(QStringLiteral(".config/Brenholt/%1.ini").arg(name));
    {
        // The settings object is destroyed at the end of this block, which writes its values to
        // disk before the child starts.
        QSettings settings(usual, QSettings::IniFormat);
        settings.setValue(QStringLiteral("projectFnam"), project);
        settings.setValue(QStringLiteral("isProjectDirty"), true);
    }

    QProcessEnvironment env = AppTest::childEnvironment(name, start.appData());
    env.insert(QStringLiteral("ZUV_TEST_TRIGGER"), QStringLiteral("Open Divode Ridareri"));
    // The Designer's opening ends the run, however long a slow build takes to get there.
    env.insert(QStringLiteral("ZUV_TEST_QUIT_AFTER_MS"), AppTest::childQuitAfterMs());
    const AppTest::ChildResult result =
        AppTest::runChild(helper(), {QStringLiteral("--log"), QStringLiteral("console")}, env, start.dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The Designer opens on no project, unchanged.
    EXPECT_TRUE(result.out.contains(QStringLiteral("WINDOW Divode Ridareri\n"))) << result.out.toStdString();
    // "earlier" is the base name of the project in the usual settings. Finding it in the output
    // would mean that the child had read them.
    EXPECT_FALSE(result.out.contains(QStringLiteral("earlier"))) << result.out.toStdString();

    // The run kept its settings in the folder, and the usual ones are as they were.
    QSettings fresh(QDir(start.appData()).filePath(QStringLiteral("settings/Brenholt/%1.ini").arg(name)),
                    QSettings::IniFormat);
    // The key must be present, because a missing one would also read as false two lines below and
    // prove nothing.
    EXPECT_TRUE(fresh.contains(QStringLiteral("isProjectDirty"))) << fresh.fileName().toStdString();
    EXPECT_EQ(fresh.value(QStringLiteral("projectFnam")).toString(), QString());
    EXPECT_FALSE(fresh.value(QStringLiteral("isProjectDirty")).toBool());
    // Read through a new object after the child has ended: both values must still be those set
    // before the run.
    QSettings again(usual, QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("projectFnam")).toString(), project);
    EXPECT_TRUE(again.value(QStringLiteral("isProjectDirty")).toBool());
}

TEST(OutputDirectory, MovesANonEmptyOutToTheFirstFreeNumber)
{
    QTemporaryDir dir;
    // The rotation works on the process's current directory, so the test moves into its temporary
    // one and has to come back for the tests after it.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir work(dir.path());
    // With no "out" at all the call just creates it.
    EXPECT_TRUE(Zuv::rotateOutputDirectory());
    EXPECT_TRUE(work.exists(QStringLiteral("out")));
    // An empty "out" stays where it is.
    EXPECT_TRUE(Zuv::rotateOutputDirectory());
    EXPECT_FALSE(work.exists(QStringLiteral("out (1)")));
    // Hidden entries alone do not count.
    ZuvTest::writeFile(dir, QStringLiteral("out/.keep"), "k");
    EXPECT_TRUE(Zuv::rotateOutputDirectory());
    EXPECT_FALSE(work.exists(QStringLiteral("out (1)")));
    ZuvTest::writeFile(dir, QStringLiteral("out/a.txt"), "a");
    // The number 1 is now taken, though by an empty directory, so the content has to go to "out
    // (2)". Existing targets are skipped and never merged.
    work.mkpath(QStringLiteral("out (1)"));
    EXPECT_TRUE(Zuv::rotateOutputDirectory());
    EXPECT_TRUE(work.exists(QStringLiteral("out (2)/a.txt")));
    EXPECT_TRUE(work.exists(QStringLiteral("out (2)/.keep")));
    // The Hidden flag matters: without it a ".keep" left behind would go unnoticed and the new
    // "out" would count as empty.
    EXPECT_TRUE(QDir(work.filePath(QStringLiteral("out"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The checks above are EXPECT ones, which do not leave the function, so this line is reached
    // even after a failed check.
    QDir::setCurrent(previous);
}

TEST(StartupFile, TheFirstStartsFileReachesTheWindowLikeAHandedOverOne)
{
    FreshStart start;
    // The blank and the "ä" test that the path survives the command line and the message. The file
    // is never created, which is what brings up the error box at the end.
    const QString path = start.dir.filePath(QStringLiteral("Szenario ä.tvp"));
    // The window and its project check come after the start-up; a slow
    // (sanitized) build needs longer than the usual quit time for them.
    QProcessEnvironment untilTheBox;
    untilTheBox.insert(QStringLiteral("ZUV_TEST_QUIT_AFTER_MS"), AppTest::childQuitAfterMs());
    // Lets the error box end the run, so the long quit time is only an upper limit.
    untilTheBox.insert(QStringLiteral("ZUV_TEST_QUIT_ON_BOX"), QStringLiteral("1"));
    const AppTest::ChildResult result =
        start.run({QStringLiteral("--log"), QStringLiteral("console"), path}, untilTheBox);
    // The log writes the message's bytes, with the non-ASCII ones escaped.
    EXPECT_TRUE(result.err.contains(
        QStringLiteral("Received application message: \"open:%1/Szenario \\xC3\\xA4.tvp\"").arg(start.dir.path())))
        << result.err.toStdString();
    // The array designer's window is built for the project, whose file does not exist: its check says so.
    EXPECT_TRUE(result.err.contains(QStringLiteral("DAD construction finished"))) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("BOX critical Error Opening Project | The selected project file \"%1\" "
                                                   "could not be opened.")
                                        .arg(path)))
        << result.err.toStdString();
    EXPECT_EQ(result.exitCode, 0);
}

TEST(StartupOptions, MomLogHandsItsDirectoryToTheOptimiserLogAndIsOffWithoutIt)
{
    struct Case
    {
        QStringList extra;
        QString logged;
    };
    FreshStart with;
    const QString directory = with.dir.filePath(QStringLiteral("momlogs"));
    FreshStart without;
    // The option's directory must reach the log line unchanged, and without the option the line
    // must show an empty one.
    const Case cases[] = {
        {{QStringLiteral("--momLog"), directory}, QStringLiteral("Writing MOM Log output to \"%1\"").arg(directory)},
        {{}, QStringLiteral("Writing MOM Log output to \"\"")},
    };
    // Pointers, because a FreshStart holds a QTemporaryDir and cannot be copied. The order has to
    // match that of cases, since one index selects from both.
    FreshStart *starts[] = {&with, &without};
    for (int i = 0; i < 2; ++i) {
        const AppTest::ChildResult result =
            starts[i]->run(QStringList{QStringLiteral("--log"), QStringLiteral("console")} + cases[i].extra);
        EXPECT_TRUE(result.err.contains(cases[i].logged)) << result.err.toStdString();
        // Must be absent in both runs, with the option and without it.
        EXPECT_FALSE(result.err.contains(QStringLiteral("not part of this build; --momLog")));
    }
}
