#pragma once

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

class QDate;
class QTime;

// The two message handlers the entry function chooses between, the log files
// they write and the export of the log directory.
namespace Tebik {

//! The process-wide destination of the file handler.
struct LogSink
{
    //! The "logs" sub-directory of the application data, unless replaced.
    QDir directory;
    //! Without a name and closed until a mode opens it.
    QFile file;
    //! Held while one line is written.
    QMutex mutex;
};

//! The process-wide sink, created (with its "logs" directory) on first call.
LogSink &logSink();

//! Deletes daily files of the sink's directory dated 8 or more days before
//! \a today; undated and future names stay.
void purgeOldDailyLogs(LogSink &sink, const QDate &today);
//! Purges old daily files, then opens today's "day_<date>.log" for appending; a last line
//! left without its line feed (a killed run) is ended first.
bool openDailyLog(LogSink &sink);
//! Opens "session.log" in the sink's directory, truncating it.
bool openSessionLog(LogSink &sink);

QString levelTag(QtMsgType type);
//! One line of a log file, without its line feed; \a threadMarker is empty
//! for messages from the application's thread.
QString fileLogLine(const QTime &time, const QString &threadMarker, QtMsgType type, const QString &text);
//! One line of the console, without its line feed.
QString consoleLogLine(QtMsgType type, const char *sourceFile, const QString &text);

void consoleMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
void fileMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

//! Compresses every file directly in the sink's directory into a zip archive
//! at \a zipPath. A failed export leaves no partial archive and returns false.
bool exportLogs(const QString &zipPath);

} // namespace Tebik
