#pragma once

#include "tebik/protocol/v2/deviceerrorcode.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace Tebik {

/*!
 * One exchange with a device, single or composite. A request has no parent,
 * deletes itself as it ends and ends exactly once: with finished() or with
 * failed(reason). None of the signals is emitted from inside the call that
 * starts the request, so a caller connects right after creating it.
 */
class AbstractRequest : public QObject
{
    Q_OBJECT

public:
    enum FailureReason {
        Aborted = 0,
        Rejected = 1, //!< the device answered with an error status
        TimedOut = 2,
        Error = 3,
    };
    Q_ENUM(FailureReason)

    explicit AbstractRequest(QObject *parent = nullptr);
    ~AbstractRequest() override;

    //! The user text of a reason; unknown values read as Error.
    static QString failureReasonText(FailureReason reason);

    virtual bool isStarted() const = 0;
    virtual bool isFinished() const = 0;
    //! 0.0 to 1.0.
    virtual double progress() const = 0;
    //! The code of a device that rejected a command; read it while handling failed().
    virtual DeviceErrorCode errorCode() const = 0;
    //! Ends a running request with Aborted; does nothing before the first send or after the end.
    virtual void abort() = 0;

Q_SIGNALS:
    void progressed(double progress);
    void finished();
    void failed(Tebik::AbstractRequest::FailureReason reason);
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::AbstractRequest::FailureReason)
