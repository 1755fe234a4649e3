#include "tebik/device/requests/sequentialrequest.h"

namespace Tebik {

SequentialRequest::SequentialRequest() = default;

SequentialRequest::~SequentialRequest() = default;

bool SequentialRequest::isStarted() const
{
    for (const Entry &e : mSubRequests) {
        if (!e.request || e.request->isStarted())
            return true;
    }
    return false;
}

bool SequentialRequest::isFinished() const
{
    for (const Entry &e : mSubRequests) {
        if (e.request && !e.request->isFinished())
            return false;
    }
    return true;
}

double SequentialRequest::progress() const
{
    double sum = 0.0;
    for (const Entry &e : mSubRequests)
        sum += e.weight * (e.request ? e.request->progress() : 1.0);
    return sum;
}

DeviceErrorCode SequentialRequest::errorCode() const
{
    // A sub-request that finished earlier in the same pass of the event loop
    // still exists, so the order rule alone could name the wrong one.
    if (mFailedRequest)
        return mFailedRequest->errorCode();
    for (const Entry &e : mSubRequests) {
        if (e.request && e.request->isStarted())
            return e.request->errorCode();
    }
    return DeviceErrorCode(DeviceErrorCode::NoErrorCode);
}

void SequentialRequest::abort()
{
    const QList<Entry> entries = mSubRequests;
    for (const Entry &e : entries) {
        if (e.request)
            e.request->abort();
    }
}

void SequentialRequest::addRequest(AbstractRequest *request, double weight)
{
    mSubRequests.append({request, weight});
    connect(request, &AbstractRequest::finished, this, [this, request] {
        if (mDone)
            return;
        subRequestFinished(request);
        if (!mDone)
            Q_EMIT progressed(progress());
    });
    connect(request, &AbstractRequest::failed, this,
            [this, request](FailureReason reason) { onSubRequestFailed(request, reason); });
    connect(request, &AbstractRequest::progressed, this, [this] {
        if (!mDone)
            Q_EMIT progressed(progress());
    });
}

void SequentialRequest::finishNow()
{
    if (mDone)
        return;
    mDone = true;
    deleteLater();
    Q_EMIT finished();
}

void SequentialRequest::failNow(FailureReason reason)
{
    if (mDone)
        return;
    mDone = true;
    abort();
    deleteLater();
    Q_EMIT failed(reason);
}

void SequentialRequest::onSubRequestFailed(AbstractRequest *request, FailureReason reason)
{
    if (mDone)
        return;
    mDone = true;
    mFailedRequest = request;
    abort();
    deleteLater();
    Q_EMIT failed(reason);
}

} // namespace Tebik
