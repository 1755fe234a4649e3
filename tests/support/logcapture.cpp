#include "logcapture.h"

#include <algorithm>

namespace ZuvTest {

LogCapture *LogCapture::sCurrent = nullptr;

LogCapture::LogCapture()
{
    sCurrent = this;
    mPrevious = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(mPrevious);
    sCurrent = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (sCurrent)
        sCurrent->mLines.append(qMakePair(type, message));
}

int LogCapture::count(QtMsgType type, const QString &text) const
{
    return static_cast<int>(std::count_if(mLines.cbegin(), mLines.cend(), [&](const auto &line) {
        return line.first == type && line.second.contains(text);
    }));
}

bool LogCapture::contains(const QString &text) const
{
    return std::any_of(mLines.cbegin(), mLines.cend(), [&](const auto &line) { return line.second.contains(text); });
}

QStringList LogCapture::lines() const
{
    QStringList result;
    for (const auto &line : mLines)
        result << line.second;
    return result;
}

QString LogCapture::all() const
{
    QString text;
    for (const auto &line : mLines)
        text += QString::number(int(line.first)) + QLatin1Char(' ') + line.second + QLatin1Char('\n');
    return text;
}

} // namespace ZuvTest
