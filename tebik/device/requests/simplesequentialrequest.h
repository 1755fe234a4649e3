#pragma once

#include "tebik/device/requests/sequentialrequest.h"

namespace Tebik {

/*!
 * Waits until every one of a list of requests, already created and started
 * by their makers, has finished; they may run side by side.
 */
class SimpleSequentialRequest : public SequentialRequest
{
    Q_OBJECT

public:
    //! An empty list finishes on the next pass of the event loop.
    explicit SimpleSequentialRequest(const QList<AbstractRequest *> &requests);
    ~SimpleSequentialRequest() override;

protected:
    void subRequestFinished(Tebik::AbstractRequest *request) override;

private:
    int mTotal = 0;
    int mFinishedCount = 0;
};

} // namespace Tebik
