#include "zuv/app/logging.h"

#include "tebik/preset/util/appdatadir.h"

#include <JlCompress.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QTime>

#include <cstdio>
#include <cstdlib>

namespace Tebik {

namespace {

QString padded(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

//! The file exists and its last byte is not a line feed.
bool endsInsideLine(const QString &path)
{
    QFile file(path);
    char last = '\n';
    return file.open(QIODevice::ReadOnly) && file.size() > 0 && file.seek(file.size() - 1) && file.getChar(&last)
           && last != '\n';
}

bool fromApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

LogSink &logSink()
{
    // Never destroyed: threads may still log while static objects go away.
    static LogSink *sink = [] {
        auto *s = new LogSink;
        s->directory = appDataSubDir(QStringLiteral("logs"));
        return s;
    }();
    return *sink;
}

void purgeOldDailyLogs(LogSink &sink, const QDate &today)
{
    const QFileInfoList files =
        sink.directory.entryInfoList({QStringLiteral("day_*.log")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo &info : files) {
        const QString stem = info.fileName().section(QLatin1Char('.'), 0, 0).mid(4);
        const QDate date = QDate::fromString(stem, Qt::ISODate);
        if (date.isValid() && date.daysTo(today) > 7)
            QFile::remove(info.absoluteFilePath());
    }
}

bool openDailyLog(LogSink &sink)
{
    const QDate today = QDate::currentDate();
    purgeOldDailyLogs(sink, today);
    sink.file.close();
    sink.file.setFileName(
        sink.directory.filePath(QStringLiteral("day_%0.log").arg(today.toString(Qt::ISODate))));
    const bool cutShort = endsInsideLine(sink.file.fileName());
    if (!sink.file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A run that was killed while writing a line left it without its end: the
    // cut line stays a line of its own, and this run's lines start whole.
    if (cutShort) {
        sink.file.write("\n");
        sink.file.flush();
    }
    return true;
}

bool openSessionLog(LogSink &sink)
{
    sink.file.close();
    sink.file.setFileName(sink.directory.filePath(QStringLiteral("session.log")));
    return sink.file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QString levelTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("[Debug]");
    case QtWarningMsg: return QStringLiteral("[Warning]");
    case QtCriticalMsg: return QStringLiteral("[Critical]");
    case QtFatalMsg: return QStringLiteral("[Fatal]");
    case QtInfoMsg: return QStringLiteral("[Info]");
    }
    return QString();
}

QString fileLogLine(const QTime &time, const QString &threadMarker, QtMsgType type, const QString &text)
{
    QString line = padded(time.toString(QStringLiteral("hh:mm:ss.zzz")), 14);
    if (!threadMarker.isEmpty())
        line += padded(threadMarker, 10);
    return line + padded(levelTag(type), 11) + QLatin1Char(' ') + text;
}

QString consoleLogLine(QtMsgType type, const char *sourceFile, const QString &text)
{
    QString source = QStringLiteral(".");
    if (sourceFile && *sourceFile)
        source = QFileInfo(QString::fromUtf8(sourceFile)).fileName();
    return padded(levelTag(type), 11) + padded(source, 25) + QLatin1Char(' ') + text;
}

void consoleMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = consoleLogLine(type, context.file, message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}

void fileMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    LogSink &sink = logSink();
    if (!sink.file.isOpen())
        return;
    QMutexLocker lock(&sink.mutex);
    QString marker;
    if (!fromApplicationThread())
        marker = QStringLiteral("(%1)").arg(quintptr(QThread::currentThread()), 0, 16);
    const QByteArray line = fileLogLine(QTime::currentTime(), marker, type, message).toUtf8() + '\n';
    sink.file.write(line);
    sink.file.flush();
    if (type == QtFatalMsg)
        std::abort();
}

bool exportLogs(const QString &zipPath)
{
    const QString directory = logSink().directory.absolutePath();
    if (JlCompress::compressDir(zipPath, directory, false))
        return true;
    QFile::remove(zipPath);
    return false;
}

} // namespace Tebik
