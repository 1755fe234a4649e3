#include "tebik/device/requests/simplesequentialrequest.h"

#include <QMetaObject>

namespace Tebik {

SimpleSequentialRequest::SimpleSequentialRequest(const QList<AbstractRequest *> &requests)
{
    for (AbstractRequest *request : requests)
        mTotal += request ? 1 : 0;
    for (AbstractRequest *request : requests) {
        if (request)
            addRequest(request, 1.0 / mTotal);
    }
    if (mTotal == 0) {
        // Nothing to wait for; ending later keeps the rule that nothing is
        // emitted before the caller could connect.
        QMetaObject::invokeMethod(this, [this] { finishNow(); }, Qt::QueuedConnection);
    }
}

SimpleSequentialRequest::~SimpleSequentialRequest() = default;

void SimpleSequentialRequest::subRequestFinished(AbstractRequest * /*request*/)
{
    ++mFinishedCount;
    if (mFinishedCount == mTotal)
        finishNow();
}

} // namespace Tebik
