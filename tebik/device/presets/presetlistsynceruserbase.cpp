#include "tebik/device/presets/presetlistsynceruserbase.h"

#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/presets/submitpresetrequest.h"

#include <QDebug>

namespace Tebik {

quint8 startPositionOf(const DeviceData &data)
{
    return data.isEmpty() ? 0 : quint8(data.first()[26]);
}

std::optional<PresetInfoList::Index> submitTargetOf(const AbstractRequest *request)
{
    if (const auto *submit = qobject_cast<const SubmitPresetRequest *>(request))
        return submit->index();
    return std::nullopt;
}

PresetListSyncerUserBase::PresetListSyncerUserBase(Device *device)
    : PresetListSyncer(device)
    , mScheduler(std::make_unique<PresetUploadSchedulerBank0>(this))
{
    connect(this, &PresetListSyncer::retrievedPresetList, this, [this] { mScheduler->dropConfirmed(); });
}

PresetListSyncerUserBase::~PresetListSyncerUserBase() = default;

PresetInfoList::Index PresetListSyncerUserBase::indexFromDeviceData(const DeviceData &data)
{
    return PresetInfoList::Index(startPositionOf(data), false, 0);
}

PresetInfoList::Index PresetListSyncerUserBase::scheduleFreeIndex(quint8 kind)
{
    return mScheduler->schedule(kind);
}

void PresetListSyncerUserBase::watchDeleteRequest(SimpleCommandRequest *request, PresetInfoList::Index /*index*/,
                                                  bool deferRefresh)
{
    if (!deferRefresh)
        request->followUpRequest = retrievePresetList();
}

void PresetListSyncerUserBase::watchReorderRequest(SimpleCommandRequest *request)
{
    request->followUpRequest = retrievePresetList();
}

void PresetListSyncerUserBase::watchSubmitRequest(AbstractRequest *request, int /*presetTypeId*/, bool deferRefresh)
{
    const std::optional<PresetInfoList::Index> target = submitTargetOf(request);
    // A failed store is confirmed too: its reservation ends with the next list read.
    auto ended = [this, target, deferRefresh] {
        if (target)
            mScheduler->confirm(*target);
        if (!deferRefresh)
            retrievePresetList();
    };
    connect(request, &AbstractRequest::finished, this, ended);
    connect(request, &AbstractRequest::failed, this, ended);
}

void PresetListSyncerUserBase::onContentErased()
{
    retrievePresetList();
    Q_EMIT activePresetChanged();
}

} // namespace Tebik
