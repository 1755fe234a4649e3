/*
 * Connects device type ids with loudspeaker systems, display names and the state of preset
 * libraries. The library searches run through the systems in stored order; describeDeviceType uses
 * one of them to name a device by the system it could belong to. presetLibState compares the
 * version a device reports with the one the application holds, and isPresetLibUpdateAvailable
 * reduces that result to yes or no.
 */
#include "tebil/speakerdefs/systems/devicetypeexpert.h"

#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/device/devicedata.h"

#include <QCoreApplication>

namespace Tebil {

// Each system is searched completely before the next: first the elements of its setups, then the
// components it merely allows. An earlier system that only allows the component therefore wins
// over a later one that has it in a setup. The setup is empty when only the allowed list matched.
std::optional<SpeakerLibrary::SystemAndSetup>
SpeakerLibrary::findSystemForComponent(const SpeakerComponentDescription &component) const
{
    const QString &id = component.id();
    for (const SpeakerSystemDescription &system : mSystems) {
        for (const SpeakerSystemDescription::Setup &setup : system.setups()) {
            for (const SpeakerSystemDescription::Element &element : setup.elements) {
                if (element.componentId == id)
                    return SystemAndSetup{system, setup};
            }
        }
        if (system.componentIds().contains(id))
            return SystemAndSetup{system, std::nullopt};
    }
    return std::nullopt;
}

QList<DeviceIdentity> SpeakerLibrary::deviceIdentitiesFor(const Tebik::DeviceSpecMini &typeId) const
{
    QList<DeviceIdentity> identities;
    for (const SpeakerSystemDescription &system : mSystems) {
        if (system.vendorId() != typeId.vendorId || system.dspTypeId() != quint32(typeId.deviceTypeId)
            || system.systemCategory() != ClusterWithDsp)
            continue;
        for (const SpeakerSystemDescription::Setup &setup : system.setups()) {
            QList<quint16> modelIds;
            for (const SpeakerSystemDescription::Element &element : setup.elements) {
                const auto part = mComponents.constFind(element.componentId);
                // An element the library holds no component for adds no model id, yet it is still
                // listed among the identity's components below.
                if (part == mComponents.constEnd())
                    continue;
                for (const DspDefinition &dsp : part->dsps())
                    modelIds << dsp.modelId;
            }
            // The whole list must agree in length and order. A type id with models {4, 4} matches
            // a setup of two parts with one DSP of model 4 each, but not a setup with one such
            // part.
            if (modelIds != typeId.modelIds)
                continue;
            DeviceIdentity identity;
            identity.category = DeviceIdentity::SpeakerSystem;
            identity.vendorId = system.vendorId();
            identity.deviceTypeId = int(system.dspTypeId());
            identity.modelId = 0;
            identity.systemType = system.id();
            identity.clusterSetup = setup.setupId;
            // A type id says nothing about mounting, so the angles start at 0.
            for (const SpeakerSystemDescription::Element &element : setup.elements)
                identity.components << ComponentRef{element.componentId, 0.0};
            identities << identity;
        }
    }
    return identities;
}

DeviceTypeExpert::~DeviceTypeExpert() = default;

// Keeps only the first model id, as an identity has room for one; further ids of the type id are
// dropped.
DeviceIdentity amplifierIdentity(const Tebik::DeviceSpecMini &typeId)
{
    DeviceIdentity identity;
    identity.category = DeviceIdentity::Amplifier;
    identity.vendorId = typeId.vendorId;
    identity.deviceTypeId = int(typeId.deviceTypeId);
    identity.modelId = typeId.firstModelId();
    return identity;
}

std::optional<Tebik::BuiltInDeviceModel> knownAmplifierModel(const Tebik::DeviceSpecMini &typeId)
{
    for (const Tebik::BuiltInDeviceModel &model : Tebik::builtInDeviceModels) {
        if (model.typeId == typeId)
            return model;
    }
    return std::nullopt;
}

// The order of the checks decides which state is reported when several apply. A device that
// reports no version gives NoVersionReported even if the application has no library either. Once
// both versions are known they are compared as numbers: device 3 against application 5 gives
// UpdateAvailable, 5 against 5 gives PLUpToDate.
Dad::PresetLibState presetLibState(const Tebik::Device *device, const DsdPresetLibFacade *facade,
                                   const FirmwareRepositoryUniversal *firmware)
{
    if (!device)
        return Dad::NoPhysicalDevice;
    const std::optional<int> libraryType = presetLibraryType(device->deviceData());
    if (!libraryType)
        return Dad::DeviceModelNoLib;
    const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    // A device without a syncer is treated like one that reports no version.
    const std::optional<quint8> deviceVersion = syncer ? syncer->presetLibVersion() : std::nullopt;
    if (!deviceVersion)
        return Dad::NoVersionReported;
    std::optional<int> appVersion;
    // Library type 1 takes its version from the facade alone; without a facade the firmware
    // repository is not asked instead, and the result is AppHasNoLib.
    if (*libraryType == 1)
        appVersion = facade ? facade->dsdInfo() : std::nullopt;
    else if (firmware)
        appVersion = firmware->presetLibraryVersion(*libraryType);
    if (!appVersion)
        return Dad::AppHasNoLib;
    // 255 marks a device without a library and must be caught before the comparisons, where it
    // would count as newer than an application version such as 5.
    if (*deviceVersion == 255)
        return Dad::NoLibInstalled;
    if (*deviceVersion < *appVersion)
        return Dad::UpdateAvailable;
    if (*deviceVersion > *appVersion)
        return Dad::NewerThanApp;
    return Dad::PLUpToDate;
}

bool isPresetLibUpdateAvailable(const Tebik::Device *device, const DsdPresetLibFacade *facade,
                                const FirmwareRepositoryUniversal *firmware)
{
    const Dad::PresetLibState state = presetLibState(device, facade, firmware);
    // Both states are reached only after an application version was found, so true implies that
    // there is a library to install.
    return state == Dad::NoLibInstalled || state == Dad::UpdateAvailable;
}

namespace Dad {

// Tries the sources from the most specific to the most general: the device's own description
// entries, a matching loudspeaker system, the built-in type name, and last the type id or
// "unknown". showIds affects only that last step.
QString describeDeviceType(const Tebik::Device *device, const SpeakerLibrary *library, bool showIds)
{
    if (!device)
        return QStringLiteral("?");
    const Tebik::DeviceSpecMini typeId = Tebik::deviceTypeIdOf(device);
    QList<DeviceIdentity> candidates;
    if (library && Tebik::isDeviceTypeAtLeast256(int(typeId.deviceTypeId)))
        candidates = library->deviceIdentitiesFor(typeId);
    const QString modelText = Tebik::DeviceData::componentsSummaryName(device->descriptionEntries());
    if (!modelText.isEmpty())
        return modelText;
    if (!candidates.isEmpty()) {
        // library cannot be null here, since candidates are filled only through it. When several
        // setups or systems match, the first one gives the name.
        const QString name = library->systemDescription(candidates.first().systemType).name();
        return name.isEmpty() ? QStringLiteral("-- unknown --") : name;
    }
    const QString builtInName = deviceTypeNameLookup(int(typeId.deviceTypeId));
    if (!builtInName.isEmpty())
        return builtInName;
    return showIds ? typeId.toString() : QCoreApplication::translate("DeviceTypeExpert", "unknown");
}

DeviceTypeExpert::DeviceTypeExpert(SpeakerLibrary *library) : mLibrary(library) {}

QString DeviceTypeExpert::deviceTypeName(const Tebik::Device *device, bool showIds) const
{
    return describeDeviceType(device, mLibrary.data(), showIds);
}

} // namespace Dad

} // namespace Tebil
