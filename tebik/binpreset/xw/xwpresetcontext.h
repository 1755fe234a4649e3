#pragma once

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/tree/presetcontext.h"

#include <QList>

#include <optional>

namespace Tebik {
class DeviceData;
class DPreset;
} // namespace Tebik

namespace XwBin {

/*!
 * The context of a multi-component system preset: the amplifier of its
 * device type, how its outputs are divided among the components, and the
 * converter input level. Answers /context/amplifier-characteristic,
 * /context/device-type-id, /context/out-division and /context/adc-in-dbu.
 */
class PresetContext : public Tebik::PresetContext
{
    Q_OBJECT

public:
    explicit PresetContext(int deviceTypeId);
    ~PresetContext() override;

    QVariant value(const Tebik::TIAddr &address) const override;
    bool hasValue(const Tebik::TIAddr &address) const override;
    //! Always the empty id: these presets are not tied to one device's limits.
    Tebik::DeviceSpecMini deviceTypeId() const override;

    int deviceType() const { return mAmplifierCharacteristic.deviceType(); }
    const Tebik::AmplifierCharacteristic &amplifierCharacteristic() const { return mAmplifierCharacteristic; }
    //! Outputs of each component, in component order.
    const QList<int> &outDivision() const { return mOutDivision; }
    void setOutDivision(const QList<int> &division);
    //! Replaces the device type's default input level; none restores it.
    void setAdcInDbuOverride(std::optional<double> level);
    //! The override when set, else the device type's default level.
    double adcInDbu() const;

    static Tebik::TIAddr amplifierCharacteristicAddr();
    static Tebik::TIAddr deviceTypeIdAddr();
    static Tebik::TIAddr outDivisionAddr();
    static Tebik::TIAddr adcInDbuAddr();

private:
    Tebik::AmplifierCharacteristic mAmplifierCharacteristic;
    QList<int> mOutDivision;
    double mAdcInDbuOverride = 0.0;
    bool mOverrideSet = false;
};

/*!
 * Gives the preset a new shared context for the device type of the device
 * data, with \a division as its out-division.
 */
void attachSystemContext(Tebik::DPreset &preset, QList<int> division, const Tebik::DeviceData &deviceData);

} // namespace XwBin
