#pragma once

#include "tebik/device/requests/abstractrequest.h"

#include <QList>
#include <QPointer>

namespace Tebik {

/*!
 * A request made of other requests: progress is the weighted sum of theirs,
 * the first failing sub-request fails the whole sequence (and aborts the
 * others), and the subclass decides what a finished sub-request leads to.
 * Sub-requests are never owned; they delete themselves as they end.
 */
class SequentialRequest : public AbstractRequest
{
    Q_OBJECT

public:
    SequentialRequest();
    ~SequentialRequest() override;

    bool isStarted() const override;
    bool isFinished() const override;
    //! Not clamped: the weights are the subclass's business.
    double progress() const override;
    //! The failing sub-request's code while the failure is signalled, else that of the first started one.
    DeviceErrorCode errorCode() const override;
    //! Aborts every sub-request still running; the first of them to fail ends the sequence.
    void abort() override;

protected:
    virtual void subRequestFinished(Tebik::AbstractRequest *request) = 0;

    //! Connects the sub-request; the caller starts it right after adding it.
    void addRequest(AbstractRequest *request, double weight);
    void finishNow();
    void failNow(Tebik::AbstractRequest::FailureReason reason);
    bool isDone() const { return mDone; }

private:
    struct Entry
    {
        QPointer<AbstractRequest> request; //!< null once it has ended and deleted itself
        double weight;
    };

    void onSubRequestFailed(AbstractRequest *request, Tebik::AbstractRequest::FailureReason reason);

    QList<Entry> mSubRequests;
    QPointer<AbstractRequest> mFailedRequest;
    bool mDone = false;
};

} // namespace Tebik
