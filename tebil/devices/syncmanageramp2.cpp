#include "tebil/devices/syncmanageramp2.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/submitdevicedatarequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devices/livesyncer.h"
#include "tebil/devices/requestutil.h"
#include "tebil/devpresets/userpresets/pup.h"

#include <QDebug>
#include <QtEndian>

#include <array>
#include <cstring>

namespace Tebil {

namespace {

constexpr quint8 UserSlotKind = 1;
constexpr quint8 XoverSlotKind = 0;
constexpr quint8 SilentRecall = 1;
constexpr quint8 AllComponents = 0xFF;
constexpr int RuntimeTag = 9;
constexpr int RuntimeRecordSize = 10;

//! The target Index of a store; none for a request that is no preset submission.
std::optional<Tebik::PresetInfoList::Index> storedIndex(const Tebik::AbstractRequest *request)
{
    if (const auto *stored = qobject_cast<const Tebik::SubmitPresetRequest *>(request))
        return stored->index();
    return std::nullopt;
}

} // namespace

SyncManagerAmp2::SyncManagerAmp2(Tebik::DPreset *preset, Tebik::Device *device,
                                 const Tebik::HardwareConfig *hardwareConfig, QObject *parent)
    : SyncManagerBase(device, parent)
    , mDeviceRef(device)
    , mSyncer(qobject_cast<Tebik::PresetListSyncerAmp2 *>(device->presetListSyncer()))
    , mPreset(preset)
    , mLiveSyncer(new LiveSyncer(preset, device, this))
    , mPresetContext(std::make_shared<GlobalPresetContext>(hardwareConfig))
{
    mRuntimeTimer.start();
    checkOwnDeviceType();
    mPresetContext->setDeviceTypeId(Tebik::deviceTypeIdOf(mDeviceRef));
    mPreset->setContext(mPresetContext);

    connect(mDeviceRef, &Tebik::Device::onlineStateChanged, this, &SyncManagerAmp2::onOnlineStateChanged);
    connect(mDeviceRef, &Tebik::Device::deviceDataChanged, this, &SyncManagerAmp2::onDeviceDataChanged);
    connect(mDeviceRef, &Tebik::Device::receivedDeviceData, this, &SyncManagerAmp2::readRuntimes);
    if (mSyncer) {
        connect(mSyncer, &Tebik::PresetListSyncer::activePresetChanged, this, &SyncManagerAmp2::onActivePresetChanged);
        connect(mSyncer, &Tebik::PresetListSyncerAmp2::xoverListSyncStateChanged, this,
                [this] { setItemState(SyncCategory::XoverPresetList, LinkState(mSyncer->xoverListState())); });
        connect(mSyncer, &Tebik::PresetListSyncerAmp2::powerAmpListSyncStateChanged, this,
                [this] { setItemState(SyncCategory::PowerAmpPresetList, LinkState(mSyncer->powerAmpListState())); });
        connect(mSyncer, &Tebik::PresetListSyncerAmp2::retrievedXoverList, this,
                &SyncManagerAmp2::xoverPresetInfoListChanged);
        connect(mSyncer, &Tebik::PresetListSyncerAmp2::retrievedPowerAmpList, this,
                &SyncManagerAmp2::powerAmpPresetInfoListChanged);
        connect(mSyncer, &Tebik::PresetListSyncer::presetListRetrievalFailed, this,
                [this] { setItemState(SyncCategory::PresetList, OutOfSync); });
        connect(mSyncer, &Tebik::PresetListSyncer::retrievedPresetList, this,
                [this] { setItemState(SyncCategory::PresetList, InSync); });
    } else {
        qWarning().noquote() << mDeviceRef->identityString() << ": the device's preset list syncer is of another family";
    }
    connect(mLiveSyncer, &LiveSyncer::syncStateChanged, this,
            [this](LiveSyncer::State state, LiveSyncer::Reason reason) { onLiveStateChanged(state, reason); });

    onDeviceDataChanged();
    readRuntimes();
}

SyncManagerAmp2::~SyncManagerAmp2() = default;

bool SyncManagerAmp2::isAmp2DeviceType(int deviceTypeId)
{
    return isDaDeviceType(deviceTypeId);
}

bool SyncManagerAmp2::supportsDeviceType(int deviceTypeId) const
{
    return isAmp2DeviceType(deviceTypeId);
}

const Tebik::PresetDescription *SyncManagerAmp2::presetDescription() const
{
    return mPreset->description();
}

QList<int> SyncManagerAmp2::syncCategories() const
{
    QList<int> categories{SyncCategory::Connection,      SyncCategory::DeviceData, SyncCategory::PresetList,
                          SyncCategory::XoverPresetList, SyncCategory::Preset,     SyncCategory::Monitoring,
                          SyncCategory::CusConList,      SyncCategory::CusConDefinitions,
                          SyncCategory::CusConValues};
    if (isDeviceType177(int(Tebik::rawDeviceTypeId(mDeviceRef))))
        categories.append(SyncCategory::PowerAmpPresetList);
    return categories;
}

QString SyncManagerAmp2::newUserPresetName() const
{
    return Pup::defaultPresetName();
}

Tebik::AbstractRequest *SyncManagerAmp2::setInputSelection(InputSelection)
{
    qWarning() << "The input selection of this amplifier family is not set through its sync manager";
    return nullptr;
}

void SyncManagerAmp2::holdsChanged()
{
    if (mSyncer)
        mSyncer->setAutoSyncInfoLists(isHeld(SyncCategory::XoverPresetList)
                                      || isHeld(SyncCategory::PowerAmpPresetList));
}

const Tebik::XoverPresetInfoList &SyncManagerAmp2::xoverPresetInfoList() const
{
    return mSyncer->xoverPresetInfoList();
}

const QMap<QString, QString> &SyncManagerAmp2::brandMap() const
{
    return mSyncer->brandMap();
}

// --- device data and runtimes

void SyncManagerAmp2::checkOwnDeviceType()
{
    if (!supportsOwnDeviceType()) {
        mLiveSyncer->setState(LiveSyncer::NotSynced);
        stopPulsing();
    }
}

void SyncManagerAmp2::onOnlineStateChanged()
{
    if (mDeviceRef->allComponentsOnline())
        mOfflineTimer.invalidate();
    else if (!mOfflineTimer.isValid())
        mOfflineTimer.start();
}

void SyncManagerAmp2::onDeviceDataChanged()
{
    if (isRunning(mNameRequest)) {
        qDebug().noquote() << "Ignoring deviceDataChanged, as our nameRequestSubmit is in state"
                           << requestStateName(mNameRequest);
        return;
    }
    checkOwnDeviceType();
    mPresetContext->setDeviceTypeId(Tebik::deviceTypeIdOf(mDeviceRef));
    setItemState(SyncCategory::DeviceData, InSync);
}

std::optional<std::pair<quint32, quint32>> runtimeCounters(const QByteArray &entry)
{
    // Record heads: tag byte, then the record's whole length; a length of 0 ends the walk.
    auto lengthAt = [&entry](int pos) { return int(quint8(entry.at(pos + 1))); };

    int first = -1;
    for (int pos = 0; entry.size() - pos > 2;) {
        const int length = lengthAt(pos);
        if (length == 0)
            break;
        if (quint8(entry.at(pos)) == RuntimeTag) {
            first = pos;
            break;
        }
        pos += length;
    }
    if (first < 0 || first + lengthAt(first) > entry.size())
        return std::nullopt;

    std::array<char, RuntimeRecordSize> record{};
    for (int pos = 0; entry.size() - pos > 2;) {
        const int length = lengthAt(pos);
        if (length == 0)
            break;
        if (quint8(entry.at(pos)) == RuntimeTag) {
            if (pos + length > entry.size())
                break;
            std::memcpy(record.data(), entry.constData() + pos, size_t(qMin(length, RuntimeRecordSize)));
        }
        pos += length;
    }
    return std::pair<quint32, quint32>{qFromLittleEndian<quint32>(record.data() + 2),
                                       qFromLittleEndian<quint32>(record.data() + 6)};
}

void SyncManagerAmp2::readRuntimes()
{
    const std::optional<std::pair<quint32, quint32>> counters =
        runtimeCounters(mDeviceRef->descriptionEntries().value(0));
    if (!counters)
        return;
    mRuntimeTimer.restart();
    mCurrentRuntime = counters->first;
    mTotalRuntime = counters->second;
}

std::pair<quint64, quint64> SyncManagerAmp2::runtimes() const
{
    const qint64 elapsed = mOfflineTimer.isValid() ? mRuntimeTimer.msecsTo(mOfflineTimer) : mRuntimeTimer.elapsed();
    const quint64 seconds = quint64(qMax<qint64>(elapsed, 0) / 1000);
    return {mCurrentRuntime + seconds, mTotalRuntime + seconds};
}

void SyncManagerAmp2::submitName(const QString &name)
{
    Tebik::DeviceData data = mDeviceRef->deviceData();
    data.setName(name);
    disconnectAndAbort(this, mNameRequest);
    disconnectAndAbort(this, mDeviceDataRequest);
    Tebik::AbstractRequest *request = Tebik::submitDeviceData(mDeviceRef, data, AllComponents);
    setItemState(SyncCategory::DeviceData, Syncing);
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request] {
        const auto *submission = qobject_cast<const Tebik::SubmitDeviceDataRequest *>(request);
        if (Tebik::AbstractRequest *readBack = submission ? submission->readBackRequest() : nullptr) {
            connect(readBack, &Tebik::AbstractRequest::failed, this,
                    [this](Tebik::AbstractRequest::FailureReason reason) {
                        qDebug().noquote() << "submitName verification failed:"
                                           << Tebik::AbstractRequest::failureReasonText(reason);
                        setItemState(SyncCategory::DeviceData, OutOfSync);
                    });
        } else {
            setItemState(SyncCategory::DeviceData, InSync);
        }
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        qDebug().noquote() << "submitName failed:" << Tebik::AbstractRequest::failureReasonText(reason);
        setItemState(SyncCategory::DeviceData, OutOfSync);
    });
    mNameRequest = request;
}

void SyncManagerAmp2::resyncDeviceData()
{
    auto *direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(mDeviceRef);
    if (!direct) {
        qDebug() << "Omitting device data reload for" << mDeviceRef->name();
        setItemState(SyncCategory::DeviceData, InSync);
        return;
    }
    if (linkState(SyncCategory::DeviceData) == Syncing) {
        qDebug() << "Ignoring resyncDeviceData sync is ongoing:" << mDeviceDataRequest.data() << mNameRequest.data();
        return;
    }
    setItemState(SyncCategory::DeviceData, Syncing);
    Tebik::AbstractRequest *read = direct->requestDeviceData();
    connect(read, &Tebik::AbstractRequest::failed, this, [this] { setItemState(SyncCategory::DeviceData, OutOfSync); });
    mDeviceDataRequest = read;
}

// --- preset lists

void SyncManagerAmp2::resyncPresetList()
{
    if (!mSyncer)
        return;
    disconnectAndAbort(this, mPresetListRequest);
    setItemState(SyncCategory::PresetList, Syncing);
    mPresetListRequest = mSyncer->retrievePresetList();
}

void SyncManagerAmp2::resyncXoverPresetList()
{
    if (mSyncer)
        mSyncer->retrieveXoverList();
}

void SyncManagerAmp2::resyncPowerAmpPresetList()
{
    if (mSyncer)
        mSyncer->retrievePowerAmpList();
}

Tebik::AbstractRequest *SyncManagerAmp2::submitToFreeSlot(const std::function<Tebik::AbstractRequest *()> &submit,
                                                          int listCategory, bool endsPresetSync)
{
    try {
        return submit();
    } catch (const Tebik::SchedulePresetIdxFailed &) {
        setItemState(listCategory, OutOfSync);
        if (endsPresetSync)
            endPresetSync(false);
        throw;
    }
}

Tebik::AbstractRequest *SyncManagerAmp2::submitUserPreset(std::unique_ptr<Tebik::DPreset> preset)
{
    setItemState(SyncCategory::PresetList, Syncing);
    preset->setContext(mPresetContext);
    Tebik::AbstractRequest *request = submitToFreeSlot(
        [&] { return mSyncer->submitPresetToFreeSlot(preset.get(), UserSlotKind, false); }, SyncCategory::PresetList,
        false);
    trackRequest(request, 1.0);
    return request;
}

void SyncManagerAmp2::submitUserPresetAndRecall(std::unique_ptr<Tebik::DPreset> preset)
{
    Tebik::AbstractRequest *request = submitUserPreset(std::move(preset));
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request] {
        const std::optional<Tebik::PresetInfoList::Index> index = storedIndex(request);
        if (!index)
            return;
        Tebik::AbstractRequest *recall = mSyncer->recallPreset(*index, 0);
        setItemState(SyncCategory::Preset, Syncing);
        connect(recall, &Tebik::AbstractRequest::failed, this, [this] { setPresetState(OutOfSync); });
    });
}

Tebik::AbstractRequest *SyncManagerAmp2::submitBinaryPreset(QList<QByteArray> images, quint8 slotKind)
{
    const int category = slotKind == XoverSlotKind ? SyncCategory::XoverPresetList : SyncCategory::PresetList;
    setItemState(category, Syncing);
    Tebik::AbstractRequest *request =
        submitToFreeSlot([&] { return mSyncer->submitBinaryToFreeSlot(images, slotKind); }, category, false);
    trackRequest(request, 1.0);
    return request;
}

void SyncManagerAmp2::eraseXoverPresets(const QList<Tebik::PresetInfoList::Index> &indexes,
                                        std::function<void()> onSuccess, std::function<void()> onFailure)
{
    if (indexes.isEmpty()) {
        onSuccess();
        return;
    }
    setItemState(SyncCategory::XoverPresetList, Syncing);
    for (const Tebik::PresetInfoList::Index &index : indexes) {
        Tebik::AbstractRequest *request = mSyncer->createPresetSlotRequest(index, true, AllComponents);
        mEraseRequests.append(request);
        connect(request, &Tebik::AbstractRequest::finished, this, [this, request, onSuccess, onFailure] {
            mEraseRequests.removeAll(request);
            mEraseRequests.removeAll(nullptr);
            if (!mEraseRequests.isEmpty())
                return;
            Tebik::AbstractRequest *reread = mSyncer->retrieveXoverList();
            connect(reread, &Tebik::AbstractRequest::finished, this, [onSuccess] { onSuccess(); });
            connect(reread, &Tebik::AbstractRequest::failed, this, [onFailure] { onFailure(); });
        });
        connect(request, &Tebik::AbstractRequest::failed, this,
                [this, request, index, onFailure](Tebik::AbstractRequest::FailureReason reason) {
                    qDebug().noquote() << "Erasing xover preset" << index.toString()
                                       << "failed:" << Tebik::AbstractRequest::failureReasonText(reason);
                    mEraseRequests.removeAll(request);
                    const QList<QPointer<Tebik::AbstractRequest>> others = std::exchange(mEraseRequests, {});
                    for (const QPointer<Tebik::AbstractRequest> &other : others)
                        disconnectAndAbort(this, other);
                    setItemState(SyncCategory::XoverPresetList, OutOfSync);
                    onFailure();
                });
    }
}

// --- the live preset

void SyncManagerAmp2::setPresetState(LinkState state)
{
    setItemState(SyncCategory::Preset, state);
}

void SyncManagerAmp2::updatePresetLinkState()
{
    if (mPresetSyncBusy) {
        setPresetState(Syncing);
        return;
    }
    switch (mLiveSyncer->state()) {
    case LiveSyncer::NotSynced:
        setPresetState(mPresetUnreadable ? Unreadable : OutOfSync);
        break;
    case LiveSyncer::Synced:
        setPresetState(InSync);
        break;
    case LiveSyncer::Pending:
        setPresetState(Syncing);
        break;
    }
}

void SyncManagerAmp2::startPresetSync()
{
    mPresetSyncBusy = true;
    mLiveSyncer->setState(LiveSyncer::NotSynced);
    updatePresetLinkState();
    Q_EMIT presetSyncStarted();
}

void SyncManagerAmp2::endPresetSync(bool success, bool unreadable)
{
    mPresetSyncBusy = false;
    mPresetUnreadable = !success && unreadable;
    if (success && mLiveSyncer->state() != LiveSyncer::Synced)
        mLiveSyncer->setState(LiveSyncer::Synced);
    else
        updatePresetLinkState();
}

void SyncManagerAmp2::abortPresetRequests()
{
    disconnectAndAbort(this, mPresetSubmitRequest);
    disconnectAndAbort(this, mPresetResyncRequest);
}

void SyncManagerAmp2::onLiveStateChanged(int state, int reason)
{
    if (state == LiveSyncer::NotSynced && reason == LiveSyncer::ResyncRequested && isHeld(SyncCategory::Preset)) {
        resyncPreset([] {}, [] {}, false);
        return;
    }
    updatePresetLinkState();
}

void SyncManagerAmp2::onActivePresetChanged()
{
    mSubmitRecallArmed = false;
    abortPresetRequests();
    if (!isHeld(SyncCategory::Preset)) {
        // What this change cut short never ends on its own: the operation ends here.
        mPresetSyncBusy = false;
        mLiveSyncer->setState(LiveSyncer::NotSynced);
        updatePresetLinkState();
        return;
    }
    resyncPreset([] {}, [] {}, false);
}

void SyncManagerAmp2::resyncPreset(std::function<void()> onSuccess, std::function<void()> onFailure, bool)
{
    if (isRunning(mPresetResyncRequest)) {
        qDebug().noquote() << "resyncPreset is ongoing in state" << requestStateName(mPresetResyncRequest);
        connect(mPresetResyncRequest, &Tebik::AbstractRequest::finished, this, [this, onSuccess, onFailure] {
            if (linkState(SyncCategory::Preset) == InSync)
                onSuccess();
            else
                onFailure();
        });
        connect(mPresetResyncRequest, &Tebik::AbstractRequest::failed, this, [onFailure] { onFailure(); });
        return;
    }
    if (isRunning(mPresetSubmitRequest)) {
        qDebug().noquote() << "presetSubmit is ongoing in state" << requestStateName(mPresetSubmitRequest);
        connect(mPresetSubmitRequest, &Tebik::AbstractRequest::finished, this, [onSuccess] { onSuccess(); });
        connect(mPresetSubmitRequest, &Tebik::AbstractRequest::failed, this, [onFailure] { onFailure(); });
        return;
    }
    if (!mSyncer) {
        onFailure();
        return;
    }

    startPresetSync();
    Tebik::AbstractRequest *request = mSyncer->retrieveActivePreset();
    trackRequest(request, 1);
    mPresetResyncRequest = request;
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request, onSuccess, onFailure] {
        auto *read = qobject_cast<Tebik::RetrievePresetRequest *>(request);
        const Tebik::DPreset *received = read ? read->preset() : nullptr;
        if (!received) {
            qDebug() << "The live preset read brought no preset";
            endPresetSync(false, true);
            onFailure();
            return;
        }
        // The preset keeps the device context it was given at construction.
        mPreset->assign(*received, true);
        const int expected = userPresetConfigTypeForDeviceType(int(Tebik::rawDeviceTypeId(mDeviceRef)));
        const int type = mPreset->configTypeId();
        if (type == expected) {
            endPresetSync(true);
            onSuccess();
            return;
        }
        qDebug().noquote() << "Got Preset PTI" << QStringLiteral("PTI%1").arg(type) << ", expected"
                           << QStringLiteral("PTI%1").arg(expected);
        endPresetSync(false, true);
        onFailure();
    });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, onFailure](Tebik::AbstractRequest::FailureReason reason) {
                qDebug().noquote() << "Failed resync, reason:" << int(reason)
                                   << Tebik::deviceErrorCodeText(request->errorCode());
                endPresetSync(false, isUnreadableFailure(reason, request));
                onFailure();
            });
}

Tebik::AbstractRequest *SyncManagerAmp2::presetSubmit(quint8 flags)
{
    abortPresetRequests();
    Tebik::AbstractRequest *request = mSyncer->submitActivePreset(mPreset, true, flags);
    startPresetSync();
    connect(request, &Tebik::AbstractRequest::finished, this, [this] { endPresetSync(true); });
    connect(request, &Tebik::AbstractRequest::failed, this, [this] { endPresetSync(false); });
    trackRequest(request, 1);
    mPresetSubmitRequest = request;
    return request;
}

Tebik::AbstractRequest *SyncManagerAmp2::storeUserPreset(QString name)
{
    startPresetSync();
    setItemState(SyncCategory::PresetList, Syncing);
    mPreset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, name);
    Tebik::AbstractRequest *request = submitToFreeSlot(
        [&] { return mSyncer->submitPresetToFreeSlot(mPreset, UserSlotKind, false); }, SyncCategory::PresetList,
        true);
    armSubmitRecall(request);
    trackRequest(request, 1);
    return request;
}

Tebik::AbstractRequest *SyncManagerAmp2::saveActivePreset()
{
    const std::optional<Tebik::PresetInfoList::Index> index = mSyncer ? mSyncer->activeIndex() : std::nullopt;
    if (!index) {
        qDebug().noquote() << mDeviceRef->identityString() << ": no active preset known to save over";
        return nullptr;
    }
    startPresetSync();
    Tebik::AbstractRequest *request = mSyncer->submitPreset(mPreset, *index, false);
    armSubmitRecall(request);
    return request;
}

void SyncManagerAmp2::armSubmitRecall(Tebik::AbstractRequest *request)
{
    mSubmitRecallArmed = true;
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request] {
        if (!mSubmitRecallArmed)
            return;
        const std::optional<Tebik::PresetInfoList::Index> index = storedIndex(request);
        if (!index) {
            endPresetSync(false);
            return;
        }
        Tebik::SimpleCommandRequest *recall = mSyncer->recallPreset(*index, SilentRecall);
        mRecallFollowUpRequest = qobject_cast<Tebik::AbstractRequest *>(recall->followUpRequest.data());
        // Without a re-read to wait for, the recall itself ends the operation.
        Tebik::AbstractRequest *last = mRecallFollowUpRequest ? mRecallFollowUpRequest.data() : recall;
        connect(last, &Tebik::AbstractRequest::finished, this, [this] { endPresetSync(true); });
        connect(last, &Tebik::AbstractRequest::failed, this, [this] { endPresetSync(false); });
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        qDebug().noquote() << "Failed uploading preset to" << mDeviceRef->identityString() << ":" << int(reason);
        endPresetSync(false);
    });
}

Tebik::AbstractRequest *SyncManagerAmp2::recallPreset(Tebik::PresetInfoList::Index index)
{
    setPresetState(Syncing);
    Tebik::AbstractRequest *request = mSyncer->recallPreset(index, 0);
    connect(request, &Tebik::AbstractRequest::failed, this, [this] { setPresetState(OutOfSync); });
    return request;
}

} // namespace Tebil
