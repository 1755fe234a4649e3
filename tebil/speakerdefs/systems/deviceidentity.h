#pragma once

#include "tebil/speakerdefs/components/dspdefinition.h"
#include "tebil/speakerdefs/systems/setupparameters.h"

#include "tebik/preset/device/devicetypeid.h"

#include <QList>
#include <QString>

#include <memory>

namespace Tebil {

class SpeakerLibrary;

//! A component of a placed loudspeaker system: its component (or frame) id and mount angle.
struct ComponentRef
{
    QString componentType;
    double mountAngle = 0.0;

    bool operator==(const ComponentRef &other) const
    {
        return componentType == other.componentType && mountAngle == other.mountAngle;
    }
};

/*!
 * What a scenario device, or the device specification of a preset, is: its
 * category (amplifier 0, loudspeaker system 1, virtual matrix 2, speaker
 * group 3, second amplifier family 4), its type and, for loudspeaker
 * systems, the system, setup and parts it consists of.
 */
struct DeviceIdentity
{
    enum Category { Amplifier = 0, SpeakerSystem = 1, VirtualMatrix = 2, SpeakerGroup = 3, Amplifier2 = 4 };

    int category = Amplifier;
    quint8 vendorId = 255;
    int deviceTypeId = 0;
    quint16 modelId = 0;
    QString systemType;
    QString clusterSetup;
    QList<ComponentRef> components;
    //! The local setup parameter values of a loudspeaker system; shared by copies, never null.
    std::shared_ptr<const ParameterValues> parameterValues = std::make_shared<const ParameterValues>();

    /*!
     * The DSP definitions of the device's parts, in part order; a system
     * routed from the bottom whose first part is no frame counts its parts
     * from the other end. Empty for anything but a loudspeaker system's parts.
     */
    static QList<DspDefinition> dspDefinitions(const DeviceIdentity &identity, const SpeakerLibrary &library);
    /*!
     * Amplifiers: vendor, type and their one model id. Loudspeaker systems:
     * vendor, type and the model id of each of their DSP definitions. Anything
     * else: the empty id.
     */
    static Tebik::DeviceSpecMini deviceTypeIdOf(const DeviceIdentity &identity, const SpeakerLibrary &library);
    //! "0x%1:%2:%3" of vendor, type and model id, without the library.
    QString typeIdText() const;
};

/*!
 * Whether a physical device may be mapped to a scenario device: both must be
 * there, the text forms of their type ids must be equal (the model id counts
 * only below device type 256), and a model-id list the scenario device
 * declares must equal the device's.
 * DeviceMapper::isCompatible applies it to a device and a scenario device.
 */
bool isMappingCompatible(const Tebik::DeviceSpecMini *physical, const DeviceIdentity *scenario,
                         const SpeakerLibrary &library);

} // namespace Tebil
