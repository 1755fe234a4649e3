#pragma once
// A working scenario with the real devices and presets models for the preset
// tables: second-generation amplifiers (vendor 4, type 176, model 1), the
// speaker-system fixture's library whose closed cluster setup has the failure
// mode "fm.amp", the application's preset-library definition with a global
// preset library for the amplifiers, and scenario presets with device specs.

#include "amplifierworld.h"

#include "tebil/scenario/amplifier2object.h"
#include "tebil/scenario/presetobject.h"
#include "tebil/scenario/presetssystemmodel.h"
#include "tebil/speakerdefs/deviceidentity.h"

#include "tebik/preset/dpreset.h"

#include <memory>
#include <optional>

namespace PresetModelWorld {

//! The type of the scenario amplifiers and of the simulated device.
const Tebik::DeviceSpecMini &amp2TypeId();

class World : public AmplifierWorld::World
{
protected:
    //! A scenario amplifier of the type; with the unique id when one is given.
    Tebil::Amplifier2Object *addAmp2(const QString &name, std::optional<quint32> uniqueId = std::nullopt);
    //! A default preset of the amplifier type, renamed.
    static std::unique_ptr<Tebik::DPreset> amp2Preset(const QString &name);
    //! Stores a preset of that name under the identity's device spec.
    Tebil::PresetObject *storePreset(const QString &name, const Tebil::DeviceIdentity &identity);
    //! The identity an amplifier of the type has.
    static Tebil::DeviceIdentity amp2Identity();
    //! The fixture cluster, closed setup, with one box at the angle.
    static Tebil::DeviceIdentity clusterIdentity(double angle = 0.0);

    //! Installs the speaker systems; "fm.amp" gets the short name given (none when empty).
    void installSpeakers(const QString &shortName = QStringLiteral("AMP"));
    //! Installs "generic.preset_lib" with presets "P0".. for the amplifier type.
    void installGlobalPresetLib(int presetCount);

    Tebil::PresetsSystemModel *presets() const { return manager->presetsModel(); }
};

} // namespace PresetModelWorld
