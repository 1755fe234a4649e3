/*
 * Registers the device layer's meta types with Qt, after those of the binary preset library, once
 * per process.
 */
#include "tebik/device/deviceregistration.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/connectionpulser.h"
#include "tebik/device/device.h"
#include "tebik/device/firmware/firmwareuploader.h"
#include "tebik/protocol/v2/livecmdgroup.h"

#include <QMetaType>

namespace Tebik {

void registerDeviceLibrary()
{
    // The initialiser of a function-local static runs once, even when several threads arrive
    // together; later calls only pass the finished check.
    static const bool registered = [] {
        registerBinpresetLibrary();
        // The names are spelled with their namespace because Qt looks up queued signal arguments
        // by the type text in the signature, and the signals use the qualified form.
        qRegisterMetaType<AbstractRequest::FailureReason>("Tebik::AbstractRequest::FailureReason");
        qRegisterMetaType<Device *>("Tebik::Device*");
        qRegisterMetaType<ConnectionPulser::ConnectionState>("Tebik::ConnectionPulser::ConnectionState");
        qRegisterMetaType<ConnectionPulser::ErrorCode>("Tebik::ConnectionPulser::ErrorCode");
        qRegisterMetaType<LiveCmdGroup>("Tebik::LiveCmdGroup");
        qRegisterMetaType<FirmwareUploader::Status>("Tebik::FirmwareUploader::Status");
        return true;
    }();
    // The variable exists only for its initialiser, so this avoids an unused-variable warning.
    Q_UNUSED(registered)
}

} // namespace Tebik
