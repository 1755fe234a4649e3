#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/tree/tiaddr.h"

#include <memory>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

/*!
 * The context of a user preset: a private copy of the developer preset it
 * builds on (its base preset) and the device it is for. Shared by the presets
 * that use it; every context value exists only while a base preset is set.
 *
 * Answers /context/input-types (the base's input types in input order),
 * /context/base-preset (the base preset as a Tebik::DPreset pointer),
 * /context/user-amp (whether the device type lacks an amplifier output
 * routing) and /context/base-preset/<address> (the base's value there).
 */
class UserPresetContext : public Tebik::PresetContext
{
    Q_OBJECT

public:
    UserPresetContext();
    ~UserPresetContext() override;

    //! Takes the base preset over (null clears it), then announces
    //! /context/base-preset and /context/input-types, in this order.
    void setPreset(std::unique_ptr<Tebik::DPreset> basePreset);
    //! Announces /context/user-amp when the id differs from the stored one.
    void setDeviceTypeId(const Tebik::DeviceSpecMini &id);

    //! Null while no base preset is set.
    const Tebik::DPreset *basePreset() const { return mBasePreset.get(); }

    QVariant value(const Tebik::TIAddr &address) const override;
    bool hasValue(const Tebik::TIAddr &address) const override;
    Tebik::DeviceSpecMini deviceTypeId() const override;

    static Tebik::TIAddr inputTypesAddr();
    static Tebik::TIAddr basePresetAddr();
    static Tebik::TIAddr userAmpAddr();

private:
    bool isUserAmp() const;

    std::unique_ptr<Tebik::DPreset> mBasePreset;
    Tebik::DeviceSpecMini mDeviceTypeId;
};

} // namespace Tebil
