#pragma once

#include "tebik/device/presets/presetlistsyncer.h"

#include <memory>

namespace Tebik {

class PresetUploadSchedulerBank0;

//! The syncer of every family but the second amplifier family: the user-preset list only.
class PresetListSyncerUserBase : public PresetListSyncer
{
    Q_OBJECT

public:
    explicit PresetListSyncerUserBase(Device *device);
    ~PresetListSyncerUserBase() override;

    //! {byte 26 of the first block, up flag clear, bank 0}.
    PresetInfoList::Index indexFromDeviceData(const DeviceData &data) override;
    //! \a kind is the up flag of the wanted Index.
    PresetInfoList::Index scheduleFreeIndex(quint8 kind) override;
    void watchDeleteRequest(SimpleCommandRequest *request, PresetInfoList::Index index, bool deferRefresh) override;
    void watchReorderRequest(SimpleCommandRequest *request) override;
    void watchSubmitRequest(AbstractRequest *request, int presetTypeId, bool deferRefresh) override;
    void onContentErased() override;

    PresetUploadSchedulerBank0 *scheduler() const { return mScheduler.get(); }

private:
    std::unique_ptr<PresetUploadSchedulerBank0> mScheduler;
};

//! Byte 26 of the first device data block: the position the device starts with; 0 without data.
quint8 startPositionOf(const DeviceData &data);
//! The Index a watched submit request writes to, when it is a real submit request.
std::optional<PresetInfoList::Index> submitTargetOf(const AbstractRequest *request);

} // namespace Tebik
