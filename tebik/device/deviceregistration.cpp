#include "tebik/device/deviceregistration.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/device/abstractrequest.h"
#include "tebik/device/device.h"

#include <QMetaType>

namespace Tebik {

void registerDeviceLibrary()
{
    static const bool registered = [] {
        registerBinpresetLibrary();
        qRegisterMetaType<AbstractRequest::FailureReason>("Tebik::AbstractRequest::FailureReason");
        qRegisterMetaType<Device *>("Tebik::Device*");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebik
