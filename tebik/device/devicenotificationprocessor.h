#pragma once

#include "tebik/preset/device/devicedata.h"

#include <QByteArray>
#include <QList>

namespace Tebik {

//! Applies the device-data notifications a device sends on its own to the device's data.
class DeviceNotificationProcessor
{
public:
    virtual ~DeviceNotificationProcessor();
    //! True when the notification was applied; \a data and \a descriptionEntries are patched in place.
    virtual bool process(QByteArray payload, DeviceData &data, QList<QByteArray> &descriptionEntries) = 0;
};

} // namespace Tebik
