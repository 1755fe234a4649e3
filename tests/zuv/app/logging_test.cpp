/*
 * Checks the layout of log lines, the opening and purging of log files, the message handler and
 * the zip export of the log directory. Line layout is tested on functions that get all their input
 * as arguments, and opening and purging on local sinks over temporary directories. The message
 * handler and exportLogs work on the process-wide sink, so those tests open it themselves or
 * remove the files they add to its directory. The fatal message ends its process, so it is sent in
 * a child process whose log is read afterwards.
 */
#include "apptestsupport.h"
#include "testutil.h"

#include "zuv/app/logging.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTime>

namespace {

// A file that cannot be opened gives an empty list, just like an empty file. Skipping empty parts
// drops the piece behind the last newline: "old\nnew\n" gives two lines, not three.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(LogLines, FileLinesPadTimeThreadAndLevel)
{
    // The time takes 12 characters and two spaces, and the level is padded to 12. Without a thread
    // marker that column is left out altogether, so "hello" starts at 14 + 12 = 26.
    EXPECT_EQ(Tebik::fileLogLine(QTime(9, 5, 3, 7), QString(), QtDebugMsg, QStringLiteral("hello")),
              QStringLiteral("09:05:03.007  [Debug]     hello"));
    // The marker "(7f00ab)" has 8 characters and is padded to 10, which puts the level at column
    // 24.
    EXPECT_EQ(Tebik::fileLogLine(QTime(23, 0, 0), QStringLiteral("(7f00ab)"), QtWarningMsg, QStringLiteral("w")),
              QStringLiteral("23:00:00.000  (7f00ab)  [Warning]   w"));
    // A longer field is written whole.
    EXPECT_EQ(Tebik::fileLogLine(QTime(0, 0, 0), QStringLiteral("(7f00ab12cd34)"), QtInfoMsg, QStringLiteral("i")),
              QStringLiteral("00:00:00.000  (7f00ab12cd34)[Info]      i"));
}

TEST(LogLines, ConsoleLinesNameTheSourceFile)
{
    EXPECT_EQ(Tebik::consoleLogLine(QtCriticalMsg, "/src/tebik/preset/treeitem.cpp", QStringLiteral("bad")),
              QStringLiteral("[Critical] treeitem.cpp              bad"));
    // Qt passes a null file name when messages are built without source context; the column then
    // holds a dot and keeps its width.
    EXPECT_EQ(Tebik::consoleLogLine(QtDebugMsg, nullptr, QStringLiteral("x")),
              QStringLiteral("[Debug]    .                         x"));
}

TEST(LogLines, LevelTags)
{
    EXPECT_EQ(Tebik::levelTag(QtDebugMsg), QStringLiteral("[Debug]"));
    EXPECT_EQ(Tebik::levelTag(QtWarningMsg), QStringLiteral("[Warning]"));
    EXPECT_EQ(Tebik::levelTag(QtCriticalMsg), QStringLiteral("[Critical]"));
    EXPECT_EQ(Tebik::levelTag(QtFatalMsg), QStringLiteral("[Fatal]"));
    EXPECT_EQ(Tebik::levelTag(QtInfoMsg), QStringLiteral("[Info]"));
}

TEST(LogFiles, PurgeDeletesOnlyDailyFilesEightOrMoreDaysOld)
{
    QTemporaryDir dir;
    Tebik::LogSink sink;
    sink.directory = QDir(dir.path());
    const QDate today(2026, 3, 10);
    // Counts back from the fixed date: name(7) is day_2026-03-03.log, name(8) is
    // day_2026-03-02.log, and name(-2) lies in the future as day_2026-03-12.log.
    const auto name = [&](int daysAgo) {
        return QStringLiteral("day_%1.log").arg(today.addDays(-daysAgo).toString(Qt::ISODate));
    };
    for (const QString &n : {name(7), name(8), name(30), name(-2), QStringLiteral("day_notadate.log"),
                             QStringLiteral("session.log")})
        ZuvTest::writeFile(dir, n, "x");
    // The date is passed in, so the outcome does not depend on the clock. Seven days old stays and
    // eight goes; a future date, an unreadable date and the session log stay as well.
    Tebik::purgeOldDailyLogs(sink, today);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected{name(7), name(-2), QStringLiteral("day_notadate.log"), QStringLiteral("session.log")};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(LogFiles, SessionLogIsTruncatedAndTheDailyLogAppended)
{
    QTemporaryDir dir;
    const QString daily = dir.filePath(QStringLiteral("day_%1.log").arg(QDate::currentDate().toString(Qt::ISODate)));
    ZuvTest::writeFile(dir, QStringLiteral("session.log"), "old\n");
    ZuvTest::writeFile(dir, QFileInfo(daily).fileName(), "old\n");
    {
        Tebik::LogSink sink;
        sink.directory = QDir(dir.path());
        ASSERT_TRUE(Tebik::openSessionLog(sink));
        // Leaving the scope destroys the sink, which closes its file and writes out the buffer
        // before the lines are read below.
        sink.file.write("new\n");
    }
    {
        Tebik::LogSink sink;
        sink.directory = QDir(dir.path());
        ASSERT_TRUE(Tebik::openDailyLog(sink));
        EXPECT_EQ(sink.file.fileName(), daily);
        sink.file.write("new\n");
    }
    EXPECT_EQ(readLines(dir.filePath(QStringLiteral("session.log"))), QStringList{QStringLiteral("new")});
    EXPECT_EQ(readLines(daily), (QStringList{QStringLiteral("old"), QStringLiteral("new")}));
}

TEST(LogFiles, OtherThreadsCarryTheThreadMarker)
{
    Tebik::LogSink &sink = Tebik::logSink();
    EXPECT_EQ(sink.directory.absolutePath(), QDir(AppTest::appDataPath).absoluteFilePath(QStringLiteral("logs")));
    // Opening truncates the file, so the two messages sent below are the only lines in it.
    ASSERT_TRUE(Tebik::openSessionLog(sink));
    QtMessageHandler previous = qInstallMessageHandler(Tebik::fileMessageHandler);
    qDebug() << "from the gui thread";
    QThreadPool::globalInstance()->start([] { qWarning() << "from a pool thread"; });
    // The pool's message must be written before the handler is replaced and the file is read.
    QThreadPool::globalInstance()->waitForDone();
    qInstallMessageHandler(previous);
    const QStringList lines = readLines(sink.file.fileName());
    ASSERT_EQ(lines.size(), 2);
    // The first 14 characters are the time and its two spaces, which vary from run to run. No
    // marker follows for the gui thread.
    EXPECT_EQ(lines.at(0).mid(14), QStringLiteral("[Debug]     from the gui thread"));
    const QString pool = lines.at(1).mid(14);
    ASSERT_TRUE(pool.startsWith(QLatin1Char('('))) << pool.toStdString();
    const int close = pool.indexOf(QLatin1Char(')'));
    bool hex = false;
    // Takes the text between the parentheses: for "(7f00ab)" close is 7, and mid(1, 6) gives
    // "7f00ab".
    pool.mid(1, close - 1).toULongLong(&hex, 16);
    EXPECT_TRUE(hex);
    // A short marker is padded to 10 characters, a longer one is followed directly by the level.
    // With close at 7 the level starts at 10, with close at 13 it starts at 14.
    EXPECT_EQ(pool.mid(qMax(10, close + 1)), QStringLiteral("[Warning]   from a pool thread"));
}

TEST(LogFiles, AFatalMessageIsTheLastLineAndAborts)
{
    QTemporaryDir dir;
    QProcessEnvironment env = AppTest::childEnvironment(AppTest::uniqueName(), dir.path());
    env.insert(QStringLiteral("ZUV_TEST_MODE"), QStringLiteral("fatal"));
    const AppTest::ChildResult result = AppTest::runChild(QStringLiteral(ZUV_APP_TEST_HELPER), {}, env);
    // Aborting counts as a crash for QProcess, unlike an exit with an error code.
    EXPECT_EQ(result.exitStatus, QProcess::CrashExit);
    const QStringList lines = readLines(dir.filePath(QStringLiteral("logs/session.log")));
    // The fatal line has to reach the file before the abort, since nothing is written out
    // afterwards.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("[Debug]     before the end")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("[Fatal]     the end")));
}

TEST(LogExport, TheArchiveHoldsExactlyTheTopLevelLogFiles)
{
    Tebik::LogSink &sink = Tebik::logSink();
    const QString logs = sink.directory.absolutePath();
    QFile a(sink.directory.filePath(QStringLiteral("day_2026-01-01.log")));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("first file\n");
    a.close();
    // A log file one level down, which must not turn up in the archive.
    sink.directory.mkpath(QStringLiteral("nested"));
    QFile nested(sink.directory.filePath(QStringLiteral("nested/inner.log")));
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.write("inner");
    nested.close();

    QTemporaryDir out;
    const QString zipPath = out.filePath(QStringLiteral("logs.zip"));
    ASSERT_TRUE(Tebik::exportLogs(zipPath));

    QMap<QString, QByteArray> expected;
    // The expectation is read from the directory itself, because other tests may have left logs
    // there. This listing does not descend into subdirectories, so nested/inner.log is not in it.
    for (const QFileInfo &info : QDir(logs).entryInfoList(QDir::Files)) {
        QFile f(info.absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        expected.insert(info.fileName(), f.readAll());
    }
    QMap<QString, QByteArray> archived;
    QuaZip zip(zipPath);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    // goToFirstFile returns false for an empty archive, so the loop then does not run.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        archived.insert(file.getActualFileName(), file.readAll());
    }
    // Comparing the names first makes a missing or extra file easier to spot than a difference in
    // contents.
    EXPECT_EQ(archived.keys(), expected.keys());
    EXPECT_EQ(archived, expected);

    // The directory belongs to the process-wide sink, so the added files are removed for the tests
    // that follow.
    QFile::remove(a.fileName());
    QDir(sink.directory.filePath(QStringLiteral("nested"))).removeRecursively();
}

TEST(LogExport, AFailedExportLeavesNoArchive)
{
    QTemporaryDir out;
    // A regular file where the archive's directory should be.
    ZuvTest::writeFile(out, QStringLiteral("plain"), "x");
    const QString zipPath = out.filePath(QStringLiteral("plain/logs.zip"));
    EXPECT_FALSE(Tebik::exportLogs(zipPath));
    EXPECT_FALSE(QFile::exists(zipPath));
}
