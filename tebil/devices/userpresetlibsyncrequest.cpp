#include "tebil/devices/userpresetlibsyncrequest.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebil/devices/libraryrequestphase.h"

namespace Tebil {

UserPresetLibSyncRequest::UserPresetLibSyncRequest(Tebik::Device *device, const QList<PresetSlot> &regularPresets,
                                                   const QList<PresetSlot> &fallbackPresets,
                                                   const QMap<quint8, QByteArray> &mappings)
{
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    const double weight = 1.0 / double(mappings.size() + regularPresets.size() + fallbackPresets.size() + 2);

    // Each start queues its commands at once: the device gets them in this order.
    resetRequest = startEraseCommand(device, Tebik::Device::UserSettings);
    addRequest(resetRequest, weight);
    const auto submitAll = [&](const QList<PresetSlot> &presets, QList<QPointer<Tebik::AbstractRequest>> &requests) {
        for (const PresetSlot &slot : presets) {
            Tebik::AbstractRequest *request = syncer->submitPreset(slot.first, slot.second, true);
            requests.append(request);
            addRequest(request, weight);
        }
    };
    submitAll(regularPresets, regularRequests);
    submitAll(fallbackPresets, fallbackRequests);
    // A zero first byte sends no prefix: a mapping carries none.
    const Tebik::AbstractDeviceCommandFactory::ListPrefix noPrefix{0, 0, 0, 0};
    for (auto it = mappings.constBegin(); it != mappings.constEnd(); ++it) {
        Tebik::AbstractRequest *request = startLibraryDataWrite(device, it.key(), it.value(), noPrefix, true);
        mappingRequests.append(request);
        addRequest(request, weight);
    }
    listRefreshRequest = syncer->retrieveLists();
    addRequest(listRefreshRequest, weight);
}

UserPresetLibSyncRequest::~UserPresetLibSyncRequest() = default;

int UserPresetLibSyncRequest::syncPhase() const
{
    return libraryRequestPhase({{resetRequest}, regularRequests, fallbackRequests, mappingRequests},
                               listRefreshRequest);
}

void UserPresetLibSyncRequest::subRequestFinished(Tebik::AbstractRequest *request)
{
    Q_UNUSED(request)
    Q_EMIT syncPhaseChanged();
    // Further images of multi-component presets may still be under way after the list retrieval.
    if ((!listRefreshRequest || listRefreshRequest->isFinished()) && isFinished())
        finishNow();
}

} // namespace Tebil
