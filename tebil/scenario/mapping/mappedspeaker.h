#pragma once

#include "tebil/scenario/mapping/namepresetmappeddevice.h"

namespace Tebil {

class BeamLoudspeakerSystemObject;
class SyncManagerSpeaker;

//! A beam-steered loudspeaker system linked to the powered speaker that carries its unique id.
class MappedSpeaker : public NamePresetMappedDevice
{
    Q_OBJECT

public:
    MappedSpeaker(BeamLoudspeakerSystemObject *dbDevice, DeviceMapper *mapper);
    ~MappedSpeaker() override;

    //! False while the preset cannot be read; else whether the system accepts the device's live preset.
    bool devicePresetAccepted() const;
    SyncManagerSpeaker *speakerSyncManager() const;

protected:
    AbstractSyncManager *acceptManager(QObject *manager) const override;
    void submitName(const QString &name) override;
    void submitLivePreset() override;
    Tebik::DPreset *livePreset() const override;
    const char *syncerLabel() const override;
    //! The device's preset may carry beam filters of another scenario.
    void afterPresetPulled() override;
};

} // namespace Tebil
