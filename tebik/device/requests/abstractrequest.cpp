#include "tebik/device/requests/abstractrequest.h"

#include "tebik/device/deviceregistration.h"

namespace Tebik {

AbstractRequest::AbstractRequest(QObject *parent)
    : QObject(parent)
{
    registerDeviceLibrary();
}

AbstractRequest::~AbstractRequest() = default;

QString AbstractRequest::failureReasonText(FailureReason reason)
{
    switch (reason) {
    case Aborted:
        return QCoreApplication::translate("Tebik::AbstractRequest", "The request has been aborted.");
    case Rejected:
        return QCoreApplication::translate("Tebik::AbstractRequest", "Request rejected by device.");
    case TimedOut:
        return QCoreApplication::translate("Tebik::AbstractRequest", "Request timed out.");
    case Error:
        break;
    }
    return QCoreApplication::translate("Tebik::AbstractRequest", "Error processing request.");
}

} // namespace Tebik
