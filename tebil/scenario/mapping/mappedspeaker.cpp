/*
 * Supplies the speaker's part of the shared name and preset sync: which manager fits, how a name
 * and a preset are sent, and where the live preset lies. The sending methods go through
 * speakerSyncManager() and do nothing while no manager is held.
 */
#include "tebil/scenario/mapping/mappedspeaker.h"

#include "tebil/devices/syncmanagerspeaker.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

namespace Tebil {

MappedSpeaker::MappedSpeaker(BeamLoudspeakerSystemObject *dbDevice, DeviceMapper *mapper)
    : NamePresetMappedDevice(dbDevice, mapper)
{
}

MappedSpeaker::~MappedSpeaker() = default;

SyncManagerSpeaker *MappedSpeaker::speakerSyncManager() const
{
    return qobject_cast<SyncManagerSpeaker *>(heldManager());
}

AbstractSyncManager *MappedSpeaker::acceptManager(QObject *manager) const
{
    // The cast yields null for a manager of another family, which makes enableSync() refuse it.
    return qobject_cast<SyncManagerSpeaker *>(manager);
}

void MappedSpeaker::submitName(const QString &name)
{
    if (SyncManagerSpeaker *manager = speakerSyncManager())
        manager->setName(name);
}

void MappedSpeaker::submitLivePreset()
{
    if (SyncManagerSpeaker *manager = speakerSyncManager())
        manager->submitPreset(1);
}

Tebik::DPreset *MappedSpeaker::livePreset() const
{
    SyncManagerSpeaker *manager = speakerSyncManager();
    return manager ? manager->preset() : nullptr;
}

const char *MappedSpeaker::syncerLabel() const
{
    return "Speakersyncer";
}

void MappedSpeaker::afterPresetPulled()
{
    // syncItems() calls this right after overwriting the scenario preset, so the refresh works on
    // the new content.
    if (auto *speaker = qobject_cast<BeamLoudspeakerSystemObject *>(databaseDevice()))
        speaker->refreshFilterState();
}

bool MappedSpeaker::devicePresetAccepted() const
{
    SyncManagerSpeaker *manager = speakerSyncManager();
    DeviceObject *dbDevice = databaseDevice();
    if (!manager || !dbDevice || manager->linkState(SyncCategory::Preset) == AbstractSyncManager::Unreadable)
        return false;
    // An empty result of the verification means that nothing speaks against the preset.
    return dbDevice->verifyPreset(manager->preset()).isEmpty();
}

} // namespace Tebil
