#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ZuvTest {

/*!
 * Records every log line while it lives, from whichever thread logs it: work
 * on the global pool logs beside the test's own thread, and may still do so
 * while the recorder goes away. A recorder made while another lives takes
 * the lines until it goes; the other then records again.
 */
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    //! Lines of that type that contain text.
    int count(QtMsgType type, const QString &text) const;
    int count(QtMsgType type) const { return count(type, QString()); }
    bool contains(QtMsgType type, const QString &text) const { return count(type, text) > 0; }
    //! Whether a line of any type contains text.
    bool contains(const QString &text) const;
    QStringList lines() const;
    //! Every line with its type, in the order logged.
    QList<QPair<QtMsgType, QString>> entries() const;
    //! Every line with its type's number in front, for a failure message.
    QString all() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static LogCapture *sCurrent;
    QtMessageHandler mPrevious = nullptr;
    LogCapture *mOuter = nullptr;
    QList<QPair<QtMsgType, QString>> mLines;
};

} // namespace ZuvTest
