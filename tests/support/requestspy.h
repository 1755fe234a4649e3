/*
 * Connects to a request's ending and progress signals and keeps counts and values that a test
 * reads afterwards; connect it before the request starts, since earlier signals are lost.
 */
#pragma once
// Records how a request ends, and what it reports on the way.

#include "tebik/device/requests/abstractrequest.h"

#include <QList>
#include <QPointer>

namespace ZuvTest {

class RequestSpy
{
public:
    explicit RequestSpy(Tebik::AbstractRequest *request)
        : request(request)
    {
        // With mContext as receiver, the connections end with the spy, so no handler runs on a
        // destroyed one.
        QObject::connect(request, &Tebik::AbstractRequest::finished, &mContext, [this] {
            ++finished;
            progressAtEnd = this->request ? this->request->progress() : -1.0;
        });
        QObject::connect(request, &Tebik::AbstractRequest::failed, &mContext,
                         [this](Tebik::AbstractRequest::FailureReason reason) {
                             failed.append(reason);
                             // Only valid while the failure is signalled.
                             errorCode = this->request ? this->request->errorCode().value() : 0u;
                             progressAtEnd = this->request ? this->request->progress() : -1.0;
                         });
        QObject::connect(request, &Tebik::AbstractRequest::progressed, &mContext,
                         [this](double p) { progressed.append(p); });
    }

    // A finish followed by one failure gives 2, so comparing with 1 also exposes a double ending.
    int endings() const { return finished + failed.size(); }

    // Becomes null once the request is deleted, while the recorded values stay readable.
    QPointer<Tebik::AbstractRequest> request;
    int finished = 0;
    QList<Tebik::AbstractRequest::FailureReason> failed;
    QList<double> progressed;
    quint32 errorCode = 0;
    // Stays -1.0 until an ending is signalled; a later ending overwrites it.
    double progressAtEnd = -1.0;

private:
    QObject mContext;
};

} // namespace ZuvTest
