#pragma once
// Collects the log messages written while it lives, from any thread, through
// the recorder every test program links.

#include "logcapture.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

namespace ZuvTest {

class MessageCapture
{
public:
    //! Whether a message of the type contains the text.
    bool contains(QtMsgType type, const QString &text) const { return mLog.contains(type, text); }
    QList<QPair<QtMsgType, QString>> messages() const { return mLog.entries(); }

private:
    LogCapture mLog;
};

} // namespace ZuvTest
