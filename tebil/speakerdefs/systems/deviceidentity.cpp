/*
 * Derives the full type id of a scenario device from its category and parts, and decides with it
 * whether a physical device fits. For loudspeaker systems the model ids come from the library,
 * through dspDefinitions, so the order of the parts decides the order of the ids.
 * isMappingCompatible relies on that order when it compares the lists.
 */
#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <algorithm>

namespace Tebil {

QList<DspDefinition> DeviceIdentity::dspDefinitions(const DeviceIdentity &identity, const SpeakerLibrary &library)
{
    QList<DspDefinition> definitions;
    if (identity.components.isEmpty())
        return definitions;
    // A copy, so that the reversal leaves the identity untouched. Parts A, B, C are then read as
    // C, B, A, while the definitions inside one part keep their order.
    QList<ComponentRef> parts = identity.components;
    const SpeakerSystemDescription system = library.system(identity.systemType);
    if (system.isExtensible(identity.clusterSetup) && system.isFlyingRoutedFromBottom()
        && library.frameDescription(parts.first().componentType).kindWord() == 0)
        std::reverse(parts.begin(), parts.end());
    for (const ComponentRef &part : parts)
        definitions << library.component(part.componentType).dsps();
    return definitions;
}

Tebik::DeviceSpecMini DeviceIdentity::deviceTypeIdOf(const DeviceIdentity &identity, const SpeakerLibrary &library)
{
    const auto type = Tebik::DeviceTypeId(quint32(identity.deviceTypeId));
    switch (identity.category) {
    case Amplifier:
    case Amplifier2:
        return Tebik::DeviceSpecMini(identity.vendorId, type, {identity.modelId});
    // One model id per DSP definition, duplicates included: two parts with one DSP of model 4 each
    // give {4, 4}.
    case SpeakerSystem: {
        QList<quint16> models;
        const QList<DspDefinition> definitions = dspDefinitions(identity, library);
        for (const DspDefinition &dsp : definitions)
            models << dsp.modelId;
        return Tebik::DeviceSpecMini(identity.vendorId, type, models);
    }
    default:
        return Tebik::DeviceSpecMini();
    }
}

QString DeviceIdentity::typeIdText() const
{
    return Tebik::formatDeviceTypeId(vendorId, deviceTypeId, modelId);
}

bool isMappingCompatible(const Tebik::DeviceSpecMini *physical, const DeviceIdentity *scenario,
                         const SpeakerLibrary &library)
{
    if (!physical || !scenario)
        return false;
    // Both sides in the text form of a type id, which has model id 0 from device type 256 on:
    // the models of a speaker device's DSPs are compared one by one below.
    const Tebik::DeviceSpecMini scenarioType(scenario->vendorId, Tebik::DeviceTypeId(quint32(scenario->deviceTypeId)),
                                             {scenario->modelId});
    if (scenarioType.toString() != physical->toString())
        return false;
    const QList<quint16> declared = DeviceIdentity::deviceTypeIdOf(*scenario, library).modelIds;
    // An empty list declares nothing, so the equal type text decides alone. Otherwise length and
    // order count: {1, 2} does not match {2, 1}.
    return declared.isEmpty() || declared == physical->modelIds;
}

} // namespace Tebil
