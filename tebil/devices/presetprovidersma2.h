#pragma once

#include "tebil/devices/presetprovider.h"

namespace Tebil {

class SyncManagerAmp2;

//! The live preset of a device of the second amplifier family, through its sync manager.
class PresetProviderSma2 : public PresetProvider
{
public:
    //! The sync manager must outlive the provider.
    explicit PresetProviderSma2(SyncManagerAmp2 *syncManager);
    ~PresetProviderSma2() override;

    Tebik::DPreset *preset() override;
    void pushPreset() override;
    int syncState() override;
    void reloadPreset(std::function<void()> onSuccess, std::function<void()> onFailure) override;
    QList<int> inputChoices() override;

private:
    SyncManagerAmp2 *mSyncManager;
};

} // namespace Tebil
