#include "zuv/tools/designerpresetmodel.h"

#include "tebil/designer/presetmanager.h"

#include "tebik/preset/tree/dpreset.h"

namespace Zuv::Mui {

PresetManagerModel::PresetManagerModel(PresetManager *manager)
    : mManager(manager)
{
}

PresetManagerModel::~PresetManagerModel() = default;

Tebik::DPreset *PresetManagerModel::workingPreset() const
{
    return mManager->workingPreset();
}

const Tebik::DeviceConfigRepo *PresetManagerModel::configRepo() const
{
    return mManager->configRepo();
}

Tebil::SignalFlowSim *PresetManagerModel::signalFlowSim() const
{
    return mManager->signalFlowSim();
}

Hmx::PresetAddr PresetManagerModel::workingPresetAddr() const
{
    return mManager->workingPresetAddr();
}

QString PresetManagerModel::workingPresetName() const
{
    return mManager->workingPresetName();
}

std::unique_ptr<Tebik::DPreset> PresetManagerModel::projectPresetAt(int row, bool named) const
{
    return mManager->projectPresetAt(row, named);
}

void PresetManagerModel::schedulePresetWrite(std::function<void()> continuation)
{
    mManager->schedulePresetWrite(std::move(continuation));
}

DeviceModelNamer::~DeviceModelNamer() = default;

} // namespace Zuv::Mui
