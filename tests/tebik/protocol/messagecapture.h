#pragma once
// Collects the log messages written while it lives.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace ZuvTest {

class MessageCapture
{
public:
    MessageCapture()
    {
        sCurrent = this;
        mPrevious = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(mPrevious);
        sCurrent = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    //! Whether a message of the type contains the text.
    bool contains(QtMsgType type, const QString &text) const
    {
        for (const auto &m : mMessages) {
            if (m.first == type && m.second.contains(text))
                return true;
        }
        return false;
    }
    const QList<std::pair<QtMsgType, QString>> &messages() const { return mMessages; }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (sCurrent)
            sCurrent->mMessages.append({type, text});
    }

    inline static MessageCapture *sCurrent = nullptr;
    QtMessageHandler mPrevious = nullptr;
    QList<std::pair<QtMsgType, QString>> mMessages;
};

} // namespace ZuvTest
