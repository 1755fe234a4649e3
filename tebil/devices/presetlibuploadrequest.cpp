/*
 * Starts every step of a library installation from the constructor and afterwards only follows how
 * the children end. No phase is stored: uploadPhase() works it out from the child pointers
 * whenever it is asked. subRequestFinished() announces progress and decides when the request as a
 * whole is over.
 */
#include "tebil/devices/presetlibuploadrequest.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebil/devices/libraryrequestphase.h"

namespace Tebil {

namespace {

constexpr quint8 AllComponents = 255;

} // namespace

PresetLibUploadRequest::PresetLibUploadRequest(const QList<PresetSlot> &presets,
                                               const QList<Tebik::PresetInfoList::Index> &slotsToDelete,
                                               const QByteArray &libraryInfo,
                                               const Tebik::AbstractDeviceCommandFactory::ListPrefix &libraryVersion,
                                               Tebik::Device *device)
{
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    // Every child gets the same share; the 3 counts the erase command, the library information and
    // the list retrieval. Five presets and two slots to delete make ten children of 0.1 each.
    const double weight = 1.0 / double(presets.size() + slotsToDelete.size() + 3);

    // Each start queues its commands at once: the device gets them in this order.
    eraseRequest = startEraseCommand(device, Tebik::Device::FactoryPresetLibs);
    addRequest(eraseRequest, weight);
    for (const Tebik::PresetInfoList::Index &index : slotsToDelete) {
        Tebik::AbstractRequest *request = syncer->createPresetSlotRequest(index, true, AllComponents);
        deleteRequests.append(request);
        addRequest(request, weight);
    }
    for (const PresetSlot &slot : presets) {
        Tebik::AbstractRequest *request = syncer->submitPreset(slot.first, slot.second, true);
        presetRequests.append(request);
        addRequest(request, weight);
    }
    libraryInfoRequest = startLibraryDataWrite(device, AllComponents, libraryInfo, libraryVersion, false);
    addRequest(libraryInfoRequest, weight);
    listRefreshRequest = syncer->retrieveLists();
    addRequest(listRefreshRequest, weight);
}

PresetLibUploadRequest::~PresetLibUploadRequest() = default;

int PresetLibUploadRequest::uploadPhase() const
{
    // The groups must stay in the order of UploadPhase, from Erasing to WritingLibraryInfo.
    return libraryRequestPhase({{eraseRequest}, deleteRequests, presetRequests, {libraryInfoRequest}},
                               listRefreshRequest);
}

// The signal goes out for each child that ends, even if the phase stays the same. A list retrieval
// that is already deleted leaves a null QPointer and counts as ended.
void PresetLibUploadRequest::subRequestFinished(Tebik::AbstractRequest *request)
{
    Q_UNUSED(request)
    Q_EMIT uploadPhaseChanged();
    // A later image of a multi-component preset reaches the device after the
    // list retrieval and can still fail: the upload is only done when all are.
    if ((!listRefreshRequest || listRefreshRequest->isFinished()) && isFinished())
        finishNow();
}

} // namespace Tebil
