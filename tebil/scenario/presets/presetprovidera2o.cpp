/*
 * Hands a scenario device's preset to an editor and has the mapped device take it over after an
 * edit. The sync state is sampled once, at construction, so the object has to be created before
 * the edit begins; pushPreset() compares that sample with the state at its call.
 */
#include "tebil/scenario/presets/presetprovidera2o.h"

#include "tebil/scenario/devices/deviceobject.h"

#include <QMetaObject>
#include <QVariant>

namespace Tebil {

PresetProviderA2o::PresetProviderA2o(DeviceObject *owner, QObject *mappedDevice)
    : mOwner(owner)
    , mMappedDevice(mappedDevice)
    , mWasInSync(mappedDevice && syncStateOf(mappedDevice) == InSync)
{
}

int PresetProviderA2o::syncStateOf(const QObject *mappedDevice)
{
    // Read through the property's getter, so that a binding evaluated around the call depends on it.
    return mappedDevice->property("syncState").toInt();
}

Tebik::DPreset *PresetProviderA2o::preset()
{
    return mOwner ? mOwner->dspPreset() : nullptr;
}

void PresetProviderA2o::pushPreset()
{
    // A device that was already out of sync before the edit is left alone. The direct call runs
    // syncPresetUp before this method returns.
    if (mWasInSync && mMappedDevice && syncStateOf(mMappedDevice) == ReadyToSync)
        QMetaObject::invokeMethod(mMappedDevice, "syncPresetUp", Qt::DirectConnection);
}

int PresetProviderA2o::syncState()
{
    return mOwner ? PresetInSync : PresetUnavailable;
}

void PresetProviderA2o::reloadPreset(std::function<void()> onSuccess, std::function<void()>)
{
    if (onSuccess)
        onSuccess();
}

QList<int> PresetProviderA2o::inputChoices()
{
    return {3, 4, 5, 20, 21, 22, 7, 8, 9, 23, 24, 25, 10, 11, 14, 12, 13, 15, 16};
}

} // namespace Tebil
