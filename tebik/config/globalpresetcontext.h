#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/tree/tiaddr.h"

namespace Tebik {
class HardwareConfig;
}

namespace Tebil {

/*!
 * The preset context of a connected or simulated device: its device type id
 * and the levels of its converter and amplifier channels, from the hardware
 * configuration or, where that has no entry, from the built-in amplifier
 * characteristics.
 */
class GlobalPresetContext : public Tebik::PresetContext
{
    Q_OBJECT

public:
    //! hardwareConfig is not owned and may be null (built-in values only).
    explicit GlobalPresetContext(const Tebik::HardwareConfig *hardwareConfig);
    ~GlobalPresetContext() override;

    //! Emits the device-type-id address when the device type changes, then the
    //! adc-in-dbu address when any part of the id changes.
    void setDeviceTypeId(const Tebik::DeviceSpecMini &id);

    QVariant value(const Tebik::TIAddr &address) const override;
    //! True only for /context[0]/device-type-id[0] and /context[0]/adc-in-dbu[0].
    bool hasValue(const Tebik::TIAddr &address) const override;
    Tebik::DeviceSpecMini deviceTypeId() const override;

    static Tebik::TIAddr deviceTypeIdAddr();
    static Tebik::TIAddr adcInDbuAddr();

private:
    const Tebik::HardwareConfig *mHardwareConfig;
    Tebik::DeviceSpecMini mDeviceTypeId;
};

} // namespace Tebil
