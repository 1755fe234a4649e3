#include "tebik/device/deviceregistration.h"

#include "testutil.h"

#include <QMetaType>

namespace {

bool knownType(const char *name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(name).isValid();
#else
    return QMetaType::type(name) != QMetaType::UnknownType;
#endif
}

TEST(DeviceRegistration, QueuedTypesAreKnownByNameAfterRepeatedCalls)
{
    Tebik::registerDeviceLibrary();
    Tebik::registerDeviceLibrary();
    // The request's reason, the device pointer of its signals, the update status and a type of the libraries below.
    for (const char *name : {"Tebik::AbstractRequest::FailureReason", "Tebik::Device*", "Tebik::DeviceSpecMini",
                             "Tebik::FirmwareUploader::Status"})
        EXPECT_TRUE(knownType(name)) << name;
}

} // namespace
