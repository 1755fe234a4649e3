#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/requests/devicerequest.h"

#include <QDebug>
#include <QMetaEnum>
#include <QObject>
#include <QPointer>

namespace Tebil {

/*!
 * Cuts an older request of a sync manager loose before a newer one of its
 * kind starts: the manager stops listening first, so the abort's failure
 * reaches none of its handlers.
 */
inline void disconnectAndAbort(const QObject *receiver, Tebik::AbstractRequest *request)
{
    if (!request)
        return;
    QObject::disconnect(request, nullptr, receiver, nullptr);
    request->abort();
}

//! Exists and has not ended yet.
inline bool isRunning(const QPointer<Tebik::AbstractRequest> &request)
{
    return request && !request->isFinished();
}

//! The name of a single request's state for log lines; "?" for composite requests.
inline QString requestStateName(const Tebik::AbstractRequest *request)
{
    const auto *basic = qobject_cast<const Tebik::BasicRequest *>(request);
    if (!basic)
        return QStringLiteral("?");
    return QString::fromLatin1(QMetaEnum::fromType<Tebik::BasicRequest::State>().valueToKey(basic->state()));
}

/*!
 * A failed read of a live preset: a device that does not know the slot
 * (status 2) or an answer we cannot use means the preset cannot be read at
 * all; anything else may pass.
 */
inline bool isUnreadableFailure(Tebik::AbstractRequest::FailureReason reason, const Tebik::AbstractRequest *request)
{
    if (reason == Tebik::AbstractRequest::Error)
        return true;
    return reason == Tebik::AbstractRequest::Rejected && request && request->errorCode().code() == Tebik::DeviceErrorCode::UnknownResource;
}

} // namespace Tebil
