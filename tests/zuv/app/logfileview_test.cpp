/*
 * Drives the log view through its named child widgets and public methods, and checks the texts,
 * message boxes, status messages and zip archives that come out. The view takes its path from the
 * process-wide log sink, so the tests first put that sink into the state they need: a freshly
 * opened session log, or a console run without a file. A RecordingPrompt stands in for message
 * boxes and the save dialog and answers with the values set on it beforehand. Tests that leave the
 * sink without a file open the session log again before they end, because later tests share the
 * sink.
 */
#include "apptestsupport.h"
#include "testutil.h"

#include "zuv/app/logfileview.h"
#include "zuv/app/logging.h"

#include <quazip/quazip.h>

#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

namespace {

//! The process-wide sink logging into a fresh session log.
void startSessionLog()
{
    // The sink outlives the single test and may still be open from an earlier one. Opening the
    // session log truncates it, so lines written by earlier tests do not show up in the next one.
    Tebik::LogSink &sink = Tebik::logSink();
    sink.file.close();
    // A failed ASSERT returns from this helper only, which is why it has to return void. The
    // calling test carries on, with the failure recorded.
    ASSERT_TRUE(Tebik::openSessionLog(sink));
}

/*!
 * The process-wide sink as a run with "--log console" leaves it: no log file
 * of its own, and a log directory holding what earlier runs wrote. The
 * session log comes back afterwards.
 */
class ConsoleRun
{
public:
    explicit ConsoleRun(const QString &logDirectory)
        : mSink(Tebik::logSink())
        , mLogs(mSink.directory)
    {
        // QFile must be closed before it is given another name.
        mSink.file.close();
        mSink.file.setFileName(QString());
        mSink.directory = QDir(logDirectory);
    }
    ~ConsoleRun()
    {
        // The directory goes back first, because openSessionLog creates its file in
        // sink.directory. The other way round, session.log would land in the directory of the
        // console run.
        mSink.directory = mLogs;
        startSessionLog();
    }
    // A copy would restore the sink a second time when it is destroyed.
    ConsoleRun(const ConsoleRun &) = delete;
    ConsoleRun &operator=(const ConsoleRun &) = delete;

private:
    // Declared before mLogs, whose initializer reads the directory through this reference; members
    // are initialized in the order of declaration.
    Tebik::LogSink &mSink;
    const QDir mLogs;
};

} // namespace

TEST(LogFileView, FormCarriesItsNames)
{
    Zuv::Man::LogFileView view;
    EXPECT_EQ(view.objectName(), QStringLiteral("Zuv__Man__LogFileView"));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("ZUV Logfile"));
    // Fatal when missing, since the next line dereferences the result.
    ASSERT_NE(view.findChild<QPlainTextEdit *>(QStringLiteral("textView")), nullptr);
    EXPECT_TRUE(view.findChild<QPlainTextEdit *>(QStringLiteral("textView"))->isReadOnly());
    EXPECT_NE(view.findChild<QPushButton *>(QStringLiteral("refreshButton")), nullptr);
    EXPECT_NE(view.findChild<QPushButton *>(QStringLiteral("exportButton")), nullptr);
}

TEST(LogFileView, RefreshShowsTheWholeFileOnce)
{
    startSessionLog();
    Tebik::LogSink &sink = Tebik::logSink();
    // In UTF-8 the ö and the ß take two bytes each and the € takes three, so a view that decoded
    // the file as Latin-1 would fail the comparison at the end.
    sink.file.write(QStringLiteral("erste Zeile: Größe €\n").toUtf8());
    // Written data can stay in QFile's buffer; the flush makes it visible to a reader that opens
    // the file by its path.
    sink.file.flush();
    Zuv::Man::LogFileView view;
    EXPECT_EQ(view.logFilePath(), sink.file.fileName());
    auto *text = view.findChild<QPlainTextEdit *>(QStringLiteral("textView"));
    view.refresh();
    sink.file.write("second line\n");
    sink.file.flush();
    view.refresh();
    // The second refresh meets a file that has grown. Appending the whole file again would show
    // the first line twice.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("erste Zeile: Größe €\nsecond line\n"));
}

TEST(LogFileView, WithoutALogFileRefreshThrowsAndTheButtonReportsIt)
{
    Tebik::LogSink &sink = Tebik::logSink();
    sink.file.close();
    sink.file.setFileName(QString()); // as in console mode
    Zuv::Man::LogFileView view;
    EXPECT_TRUE(view.logFilePath().isEmpty());
    try {
        view.refresh();
        ADD_FAILURE() << "no exception";
    } catch (const Zuv::Man::NoLogException &e) {
        EXPECT_STREQ(e.what(), "Failed to read logfile.");
    }
    // A direct call lets the exception out, but the button's slot has to turn it into a message
    // box, because exceptions must not pass through Qt's signal delivery.
    AppTest::RecordingPrompt prompt;
    view.findChild<QPushButton *>(QStringLiteral("refreshButton"))->click();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("Failed to read logfile."));
    startSessionLog();
}

TEST(LogFileView, ExportAddsZipToANameWithoutExtension)
{
    startSessionLog();
    Tebik::logSink().file.write("a line\n");
    Tebik::logSink().file.flush();
    QTemporaryDir dir;
    AppTest::RecordingPrompt prompt;
    prompt.saveAnswer = dir.filePath(QStringLiteral("support"));
    prompt.saveFilterAnswer = QStringLiteral("zip-Archives (*.zip)");
    QMainWindow window;
    Zuv::Man::LogFileView view(&window);
    view.findChild<QPushButton *>(QStringLiteral("exportButton"))->click();
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Application logs exported to %1.").arg(dir.filePath(QStringLiteral("support.zip"))));
    EXPECT_EQ(prompt.askedFilter, QStringLiteral("zip-Archives (*.zip)"));
    EXPECT_TRUE(prompt.askedDirectory.endsWith(QStringLiteral("Brenholt Tarvos - logs.zip")));
    QuaZip zip(dir.filePath(QStringLiteral("support.zip")));
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    EXPECT_TRUE(zip.getFileNameList().contains(QStringLiteral("session.log")));
}

TEST(LogFileView, WithoutLogFilesTheExportSaysSoAndWritesNoArchive)
{
    // A first run that logs to the console leaves its log directory empty.
    QTemporaryDir empty;
    // Destroyed after the view and the window but before the empty directory, so the sink has left
    // that directory by the time it is deleted.
    const ConsoleRun run(empty.path());
    QTemporaryDir dir;
    AppTest::RecordingPrompt prompt;
    prompt.saveAnswer = dir.filePath(QStringLiteral("support.zip"));
    QMainWindow window;
    Zuv::Man::LogFileView view(&window);
    EXPECT_FALSE(view.exportLogArchive());
    EXPECT_TRUE(prompt.askedDirectory.isEmpty()) << "no name is asked for an archive of nothing";
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).kind, QStringLiteral("warning"));
    EXPECT_EQ(prompt.boxes.at(0).text,
              QStringLiteral("There are no log files to export: this run writes its log to the console."));
    EXPECT_FALSE(QFile::exists(prompt.saveAnswer));
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

TEST(LogFileView, AConsoleRunExportsTheEarlierDailyLogsAndSaysItsOwnLogIsNotAmongThem)
{
    QTemporaryDir earlier;
    ZuvTest::writeFile(earlier, QStringLiteral("day_2026-12-10.log"), "10:00:00.000   [Info]      first day\n");
    ZuvTest::writeFile(earlier, QStringLiteral("day_2026-12-11.log"), "10:00:00.000   [Info]      second day\n");
    QTemporaryDir dir;
    AppTest::RecordingPrompt prompt;
    prompt.saveAnswer = dir.filePath(QStringLiteral("support.zip"));
    QMainWindow window;
    {
        // The inner scope ends the console run, and the view with it, before the archive is
        // checked. The window lives outside, so its status message can still be read.
        const ConsoleRun run(earlier.path());
        Zuv::Man::LogFileView view(&window);
        EXPECT_TRUE(view.exportLogArchive());
    }

    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("This run logs to the console: only 2 log file(s) of earlier runs exported to %1.")
                  .arg(QDir::toNativeSeparators(prompt.saveAnswer)));
    QuaZip zip(prompt.saveAnswer);
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    QStringList names = zip.getFileNameList();
    // Sorted because the order of the entries in the archive is not part of what is checked.
    names.sort();
    EXPECT_EQ(names, (QStringList{"day_2026-12-10.log", "day_2026-12-11.log"}));
}

TEST(LogFileView, AFailedExportIsReportedAndCancelDoesNothing)
{
    startSessionLog();
    QTemporaryDir dir;
    AppTest::RecordingPrompt prompt;
    Zuv::Man::LogFileView view;
    // A null file name is what a cancelled save dialog returns.
    prompt.saveAnswer = QString();
    EXPECT_FALSE(view.exportLogArchive());
    EXPECT_TRUE(prompt.boxes.isEmpty());
    ZuvTest::writeFile(dir, QStringLiteral("plain"), "x");
    // The parent of the target is a regular file, so the archive cannot be created whatever rights
    // the user has.
    prompt.saveAnswer = dir.filePath(QStringLiteral("plain/logs.zip"));
    EXPECT_FALSE(view.exportLogArchive());
    // The cancelled export added no box, so the single one here belongs to the failed export.
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).kind, QStringLiteral("critical"));
    EXPECT_FALSE(QFile::exists(prompt.saveAnswer));
}
