#pragma once
// Collects the log lines written while it lives, with their levels. Not
// logcapture.h's LogCapture: a program links both, and two classes of one
// name would share the constructor the linker keeps.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ZuvTest {

class LevelLogCapture
{
public:
    LevelLogCapture()
    {
        lines().clear();
        mPrevious = qInstallMessageHandler(&LevelLogCapture::handle);
    }
    ~LevelLogCapture() { qInstallMessageHandler(mPrevious); }
    LevelLogCapture(const LevelLogCapture &) = delete;
    LevelLogCapture &operator=(const LevelLogCapture &) = delete;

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
