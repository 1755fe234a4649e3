#pragma once

#include "tebik/device/devicenotificationprocessor.h"

namespace Tebil {

/*!
 * Patches a device's data and first description blob from a device-data
 * notification: the whole 68-byte block and the known entries (input, master
 * gain, model, identity, status words, password and locking flags).
 */
class DeviceNotificationProcUniversal : public Tebik::DeviceNotificationProcessor
{
public:
    bool process(QByteArray payload, Tebik::DeviceData &data, QList<QByteArray> &descriptionEntries) override;
};

} // namespace Tebil
