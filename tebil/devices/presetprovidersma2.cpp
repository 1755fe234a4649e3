/*
 * Passes the calls of a preset editor on to the sync manager, which has the preset, the link state
 * and the device. The provider keeps nothing but the pointer.
 */
#include "tebil/devices/presetprovidersma2.h"

#include "tebik/device/device.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devices/syncmanageramp2.h"

namespace Tebil {

PresetProviderSma2::PresetProviderSma2(SyncManagerAmp2 *syncManager)
    : mSyncManager(syncManager)
{
}

PresetProviderSma2::~PresetProviderSma2() = default;

Tebik::DPreset *PresetProviderSma2::preset()
{
    return mSyncManager->preset();
}

void PresetProviderSma2::pushPreset()
{
    mSyncManager->presetSubmit(0);
}

int PresetProviderSma2::syncState()
{
    switch (mSyncManager->linkState(SyncCategory::Preset)) {
    case AbstractSyncManager::InSync:
        return PresetInSync;
    case AbstractSyncManager::Unreadable:
        return PresetUnavailable;
    // Any link state besides InSync and Unreadable ends up here, also one that is added to the
    // enumeration later.
    default:
        return PresetSyncing;
    }
}

void PresetProviderSma2::reloadPreset(std::function<void()> onSuccess, std::function<void()> onFailure)
{
    mSyncManager->resyncPreset(std::move(onSuccess), std::move(onFailure), false);
}

QList<int> PresetProviderSma2::inputChoices()
{
    return inputChoicesForDevice(mSyncManager->device()->deviceData());
}

} // namespace Tebil
