#include "tebik/device/presets/presetlistsynceramp2.h"

#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/presets/retrievepoweramppresetinfolistrequest.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/presets/retrievexoverpresetinfolistrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/requests/simplesequentialrequest.h"

#include <utility>

namespace Tebik {

namespace {

constexpr int InStep = 0;
constexpr int Reading = 1;
constexpr int OutOfDate = 2;

} // namespace

PresetListSyncerAmp2::PresetListSyncerAmp2(Device *device, bool hasPowerAmpLists)
    : PresetListSyncer(device)
    , mHasPowerAmpLists(hasPowerAmpLists)
    , mBank0Scheduler(std::make_unique<PresetUploadSchedulerBank0>(this))
    , mNonUserScheduler(std::make_unique<PresetUploadSchedulerNonUser>(this))
{
    connect(this, &PresetListSyncer::retrievedPresetList, this, [this] { mBank0Scheduler->dropConfirmed(); });
}

PresetListSyncerAmp2::~PresetListSyncerAmp2()
{
    mNonUserScheduler.reset();
    mBank0Scheduler.reset();
}

void PresetListSyncerAmp2::setXoverListState(int state)
{
    if (mXoverListState == state)
        return;
    mXoverListState = state;
    Q_EMIT xoverListSyncStateChanged();
}

void PresetListSyncerAmp2::setPowerAmpListState(int state)
{
    if (mPowerAmpListState == state)
        return;
    mPowerAmpListState = state;
    Q_EMIT powerAmpListSyncStateChanged();
}

AbstractRequest *PresetListSyncerAmp2::retrieveXoverList()
{
    auto *request = new RetrieveXoverPresetInfoListRequest(device());
    mXoverListRequest = request;
    connect(request, &AbstractRequest::finished, this, [this, request] { onXoverListRetrieved(request); });
    const QPointer<AbstractRequest> weak(request);
    connect(request, &AbstractRequest::failed, this, [this, weak] {
        if (weak && weak == mXoverListRequest)
            setXoverListState(OutOfDate);
    });
    setXoverListState(Reading);
    request->start();
    return weak.data();
}

void PresetListSyncerAmp2::onXoverListRetrieved(RetrieveXoverPresetInfoListRequest *request)
{
    // The request deletes itself after this: take its results instead of copying them.
    mXoverList = std::move(request->xoverPresetInfoList());
    mBrandMap = std::move(request->brandMap());
    mNonUserScheduler->dropConfirmed();
    if (request == mXoverListRequest)
        setXoverListState(InStep);
    Q_EMIT retrievedXoverList();
}

AbstractRequest *PresetListSyncerAmp2::retrievePowerAmpList()
{
    if (!mHasPowerAmpLists)
        return nullptr;
    auto *request = new RetrievePowerAmpPresetInfoListRequest(device());
    mPowerAmpListRequest = request;
    connect(request, &AbstractRequest::finished, this, [this, request] { onPowerAmpListRetrieved(request); });
    const QPointer<AbstractRequest> weak(request);
    connect(request, &AbstractRequest::failed, this, [this, weak] {
        if (weak && weak == mPowerAmpListRequest)
            setPowerAmpListState(OutOfDate);
    });
    setPowerAmpListState(Reading);
    request->start();
    return weak.data();
}

void PresetListSyncerAmp2::onPowerAmpListRetrieved(RetrievePowerAmpPresetInfoListRequest *request)
{
    mPowerAmpList = std::move(request->powerAmpPresetInfoList());
    mNonUserScheduler->dropConfirmed();
    if (request == mPowerAmpListRequest)
        setPowerAmpListState(InStep);
    Q_EMIT retrievedPowerAmpList();
}

void PresetListSyncerAmp2::setAutoSyncInfoLists(bool on)
{
    if (on == mAutoSyncInfoLists)
        return;
    mAutoSyncInfoLists = on;
    if (!on)
        return;
    if (mXoverListState == OutOfDate)
        retrieveXoverList();
    if (mPowerAmpListState == OutOfDate)
        retrievePowerAmpList();
}

void PresetListSyncerAmp2::withXoverList(std::function<void()> onReady,
                                         std::function<void(AbstractRequest::FailureReason)> onFailed)
{
    if (mXoverListState == InStep) {
        onReady();
        return;
    }
    AbstractRequest *request = mXoverListRequest && !mXoverListRequest->isFinished() ? mXoverListRequest.data()
                                                                                      : retrieveXoverList();
    if (!request)
        return;
    // Checked again when the read ends, so that a newer read started meanwhile is waited for too.
    connect(request, &AbstractRequest::finished, this, [this, onReady, onFailed] { withXoverList(onReady, onFailed); });
    connect(request, &AbstractRequest::failed, this, [onFailed](AbstractRequest::FailureReason reason) {
        onFailed(reason);
    });
}

AbstractRequest *PresetListSyncerAmp2::retrieveLists()
{
    // Created, and therefore queued, in the order the device must answer them.
    QList<AbstractRequest *> requests{retrieveXoverList()};
    if (mHasPowerAmpLists)
        requests.append(retrievePowerAmpList());
    requests.append(retrievePresetList());
    return new SimpleSequentialRequest(requests);
}

PresetInfoList::Index PresetListSyncerAmp2::indexFromDeviceData(const DeviceData &data)
{
    return PresetInfoList::Index(startPositionOf(data), true, 0);
}

PresetInfoList::Index PresetListSyncerAmp2::scheduleFreeIndex(quint8 kind)
{
    if (kind != 0)
        return mBank0Scheduler->schedule(kind);
    return mNonUserScheduler->schedule(kind);
}

void PresetListSyncerAmp2::watchDeleteRequest(SimpleCommandRequest *request, PresetInfoList::Index index,
                                              bool deferRefresh)
{
    // A delete outside the user area is always taken for a crossover preset.
    if (deferRefresh) {
        if (!index.up)
            setXoverListState(OutOfDate);
        return;
    }
    if (index.up) {
        request->followUpRequest = retrievePresetList();
    } else if (mAutoSyncInfoLists) {
        request->followUpRequest = retrieveXoverList();
    } else {
        setXoverListState(OutOfDate);
        request->followUpRequest = nullptr;
    }
}

void PresetListSyncerAmp2::watchReorderRequest(SimpleCommandRequest *request)
{
    request->followUpRequest = retrievePresetList();
}

void PresetListSyncerAmp2::watchSubmitRequest(AbstractRequest *request, int presetTypeId, bool deferRefresh)
{
    const std::optional<PresetInfoList::Index> target = submitTargetOf(request);
    // The outcome is not looked at: a failed store may still have changed the device.
    auto ended = [this, target, presetTypeId, deferRefresh] {
        if (!target)
            return;
        if (target->up) {
            mBank0Scheduler->confirm(*target);
            if (!deferRefresh)
                retrievePresetList();
            return;
        }
        mNonUserScheduler->confirm(*target);
        const bool xover = presetTypeId == XoverPresetTypeId;
        if (deferRefresh) {
            const int state = mAutoSyncInfoLists ? Reading : OutOfDate;
            if (xover)
                setXoverListState(state);
            else
                setPowerAmpListState(state);
        } else if (mAutoSyncInfoLists) {
            if (xover)
                retrieveXoverList();
            else
                retrievePowerAmpList();
        } else if (xover) {
            setXoverListState(OutOfDate);
        } else {
            setPowerAmpListState(OutOfDate);
        }
    };
    connect(request, &AbstractRequest::finished, this, ended);
    connect(request, &AbstractRequest::failed, this, ended);
}

void PresetListSyncerAmp2::onContentErased()
{
    retrievePresetList();
    if (mAutoSyncInfoLists)
        retrieveXoverList();
    else
        setXoverListState(OutOfDate);
    Q_EMIT activePresetChanged();
}

} // namespace Tebik
