#pragma once
// Collects the log lines written while it lives.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ZuvTest {

class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        mPrevious = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(mPrevious); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    //! Whether a line of at least the given level contains the text.
    bool contains(const QString &text, QtMsgType atLeast = QtWarningMsg) const
    {
        for (const Line &l : lines()) {
            if (rank(l.type) >= rank(atLeast) && l.text.contains(text))
                return true;
        }
        return false;
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const Line &l : lines())
            n += l.text.contains(text) ? 1 : 0;
        return n;
    }
    QStringList all() const
    {
        QStringList result;
        for (const Line &l : lines())
            result.append(l.text);
        return result;
    }

private:
    struct Line {
        QtMsgType type;
        QString text;
    };
    static QList<Line> &lines()
    {
        static QList<Line> sLines;
        return sLines;
    }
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
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        lines().append({type, text});
    }

    QtMessageHandler mPrevious = nullptr;
};

} // namespace ZuvTest
