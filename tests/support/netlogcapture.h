#pragma once
// Collects the log lines written while it lives, with their levels, through
// the one recorder every test program links (logcapture.h): lines come from
// any thread.

#include "logcapture.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ZuvTest {

class LevelLogCapture
{
public:
    //! Whether a line of at least the given level contains the text.
    bool contains(const QString &text, QtMsgType atLeast = QtWarningMsg) const
    {
        for (const auto &line : mLog.entries()) {
            if (rank(line.first) >= rank(atLeast) && line.second.contains(text))
                return true;
        }
        return false;
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &line : mLog.lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    QStringList all() const { return mLog.lines(); }

private:
    static int rank(QtMsgType type)
    {
        switch (type) {
        case QtDebugMsg: return 0;
        case QtInfoMsg: return 1;
        case QtWarningMsg: return 2;
        case QtCriticalMsg: return 3;
        case QtFatalMsg: return 4;
        }
        return 0;
    }

    LogCapture mLog;
};

} // namespace ZuvTest
