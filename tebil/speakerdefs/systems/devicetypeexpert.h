#pragma once

#include "tebil/speakerdefs/systems/dadenums.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/device/devicetypeid.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace Tebik {
class Device;
}

namespace Tebil {

class DsdPresetLibFacade;
class FirmwareRepositoryUniversal;
class SpeakerLibrary;

//! What windows ask to name the type of a physical device.
struct DeviceTypeExpert
{
    //! showIds puts the type id text where no name is known.
    virtual QString deviceTypeName(const Tebik::Device *device, bool showIds) const = 0;
    virtual ~DeviceTypeExpert();
};

//! An amplifier of that type as a scenario device; the type id carries one model id.
DeviceIdentity amplifierIdentity(const Tebik::DeviceSpecMini &typeId);

//! The amplifier model the application can simulate with exactly that type id.
std::optional<Tebik::BuiltInDeviceModel> knownAmplifierModel(const Tebik::DeviceSpecMini &typeId);

/*!
 * The device's factory preset library against the application's: for the
 * amplifier family the facade's definition, for the controller family the
 * firmware repository's library. Null arguments are allowed.
 */
Dad::PresetLibState presetLibState(const Tebik::Device *device, const DsdPresetLibFacade *facade,
                                   const FirmwareRepositoryUniversal *firmware);
//! The states NoLibInstalled and UpdateAvailable.
bool isPresetLibUpdateAvailable(const Tebik::Device *device, const DsdPresetLibFacade *facade,
                                const FirmwareRepositoryUniversal *firmware);

namespace Dad {

/*!
 * The display name of a device's type: the common model name of its
 * modules, else the loudspeaker system it matches in the library, else the
 * built-in type name, else the type id text (showIds) or "unknown".
 */
QString describeDeviceType(const Tebik::Device *device, const SpeakerLibrary *library, bool showIds);

//! Names device types with a speaker library, and without one once the library is gone.
class DeviceTypeExpert : public Tebil::DeviceTypeExpert
{
public:
    explicit DeviceTypeExpert(SpeakerLibrary *library);

    QString deviceTypeName(const Tebik::Device *device, bool showIds) const override;

private:
    QPointer<SpeakerLibrary> mLibrary;
};

} // namespace Dad

} // namespace Tebil
