/*
 * Routes Qt's messages to the innermost living recorder. Recorders form a stack, with sCurrent the
 * top and mOuter the link down, so they must be destroyed in reverse order of construction.
 * Handler and queries share one mutex that is not recursive: nothing may log while holding it.
 */
#include "logcapture.h"

#include <algorithm>
#include <mutex>

namespace ZuvTest {

namespace {

//! Guards the current recorder and its lines: a line may come from any thread.
std::mutex &linesMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

LogCapture *LogCapture::sCurrent = nullptr;

LogCapture::LogCapture()
{
    {
        const std::lock_guard<std::mutex> lock(linesMutex());
        mOuter = sCurrent;
        sCurrent = this;
    }
    // Installed after sCurrent is set, so the first line already finds its recorder; when nested,
    // mPrevious is this same handler.
    mPrevious = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(mPrevious);
    // A thread that took the handler before it was put back still calls it: it finds no recorder.
    const std::lock_guard<std::mutex> lock(linesMutex());
    sCurrent = mOuter;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Lines are not passed on to mPrevious, so a recorded line does not reach the usual output.
    const std::lock_guard<std::mutex> lock(linesMutex());
    if (sCurrent)
        sCurrent->mLines.append(qMakePair(type, message));
}

void LogCapture::clear()
{
    const std::lock_guard<std::mutex> lock(linesMutex());
    mLines.clear();
}

int LogCapture::count(QtMsgType type, const QString &text) const
{
    const std::lock_guard<std::mutex> lock(linesMutex());
    // Every line contains an empty text, which count(type) relies on.
    return static_cast<int>(std::count_if(mLines.cbegin(), mLines.cend(), [&](const auto &line) {
        return line.first == type && line.second.contains(text);
    }));
}

bool LogCapture::contains(const QString &text) const
{
    const std::lock_guard<std::mutex> lock(linesMutex());
    return std::any_of(mLines.cbegin(), mLines.cend(), [&](const auto &line) { return line.second.contains(text); });
}

QStringList LogCapture::lines() const
{
    const std::lock_guard<std::mutex> lock(linesMutex());
    QStringList result;
    for (const auto &line : mLines)
        result << line.second;
    return result;
}

QList<QPair<QtMsgType, QString>> LogCapture::entries() const
{
    const std::lock_guard<std::mutex> lock(linesMutex());
    return mLines;
}

QString LogCapture::all() const
{
    const std::lock_guard<std::mutex> lock(linesMutex());
    QString text;
    // Qt's numbers do not follow severity: a warning "disk full" gives "1 disk full", while an
    // info line starts with 4.
    for (const auto &line : mLines)
        text += QString::number(int(line.first)) + QLatin1Char(' ') + line.second + QLatin1Char('\n');
    return text;
}

} // namespace ZuvTest
