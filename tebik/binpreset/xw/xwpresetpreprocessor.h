#pragma once

#include "tebik/binpreset/abstractpresetpreprocessor.h"
#include "tebik/preset/tree/tiaddr.h"

namespace Tebik {
class DeviceConfigRepo;
}

namespace XwBin {

/*!
 * Splits a system preset of a multi-component device into one preset per
 * component by the out-division of its context, and joins component presets
 * back into a system preset.
 */
class PresetPreprocessor : public Tebik::AbstractPresetPreprocessor
{
public:
    //! The repository (not owned) answers the component count of a device.
    explicit PresetPreprocessor(const Tebik::DeviceConfigRepo *repository);

    /*!
     * Empty for a device of one component; else one part per component.
     * Throws PresetIncompatible when the number of parts differs from the
     * device's component count.
     */
    QList<Tebik::DPreset *> process(const Tebik::DPreset &preset, const Tebik::DeviceData &deviceData) const override;
    //! Throws PresetUnprocessingError for no parts or parts out of component order.
    Tebik::DPreset *unprocess(const QList<Tebik::DPreset *> &parts, const Tebik::DeviceData &deviceData) const override;

    //! One part per entry of the out-division, with that many outputs each; owned by the caller.
    static QList<Tebik::DPreset *> split(const Tebik::DPreset &preset);

    //! /device/component-spec-mini/component-idx
    static Tebik::TIAddr componentIndexAddr();

private:
    const Tebik::DeviceConfigRepo *mRepository;
};

} // namespace XwBin
