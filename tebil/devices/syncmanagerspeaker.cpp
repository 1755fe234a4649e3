#include "tebil/devices/syncmanagerspeaker.h"

#include "tebik/binpreset/inputprioritypilottone.h"
#include "tebik/config/devicefamily.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/requests/simplesequentialrequest.h"
#include "tebik/device/submitdevicedatarequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/devices/requestutil.h"
#include "tebil/devpresets/userpresets/pup.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace Tebil {

namespace {

constexpr quint8 SilentRecall = 1;
constexpr quint8 AllComponents = 0xFF;

Tebik::InputPriorityRecords inputRecordsOf(const QList<QByteArray> &records)
{
    Tebik::InputPriorityRecords result;
    for (const QByteArray &bytes : records) {
        Tebik::InputPriorityRecord record;
        std::memcpy(&record, bytes.constData(), size_t(qMin(bytes.size(), int(sizeof(record)))));
        result.append(record);
    }
    return result;
}

Tebik::PilotToneRecords valueRecordsOf(const QList<quint32> &values)
{
    Tebik::PilotToneRecords result;
    for (quint32 value : values) {
        Tebik::PilotToneRecord record;
        const quint32 le = qToLittleEndian(value);
        std::memcpy(static_cast<void *>(&record), &le, sizeof(record)); // packed, trivially copyable
        result.append(record);
    }
    return result;
}

} // namespace

Tebik::TIAddr SyncManagerSpeaker::nameAddr()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")};
}

Tebik::TIAddr SyncManagerSpeaker::componentSpecAddr()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("component-spec-mini")};
}

SyncManagerSpeaker::SyncManagerSpeaker(Tebik::DPreset *preset, Tebik::Device *device, QObject *parent)
    : SyncManagerBase(device, parent)
    , mDeviceRef(device)
    , mPresetListSyncer(device->presetListSyncer())
    , mPreset(preset)
    , mComponentSpec(Tebik::deviceTypeIdOf(device))
{
    connect(mPreset, &Tebik::DPreset::valueChanged, this, &SyncManagerSpeaker::onPresetValueChanged);
    connect(mDeviceRef, &Tebik::Device::deviceDataChanged, this, &SyncManagerSpeaker::onDeviceDataChanged);
    connect(mPresetListSyncer, &Tebik::PresetListSyncer::activePresetChanged, this,
            &SyncManagerSpeaker::onActivePresetChanged);
    connect(mPresetListSyncer, &Tebik::PresetListSyncer::presetListRetrievalFailed, this,
            [this] { setItemState(SyncCategory::PresetList, OutOfSync); });
    connect(mPresetListSyncer, &Tebik::PresetListSyncer::retrievedPresetList, this,
            [this] { setItemState(SyncCategory::PresetList, InSync); });
}

SyncManagerSpeaker::~SyncManagerSpeaker() = default;

const Tebik::PresetDescription *SyncManagerSpeaker::presetDescription() const
{
    return mPreset->description();
}

QList<int> SyncManagerSpeaker::syncCategories() const
{
    return {SyncCategory::Connection, SyncCategory::DeviceData, SyncCategory::PresetList, SyncCategory::Preset,
            SyncCategory::Monitoring};
}

QString SyncManagerSpeaker::newUserPresetName() const
{
    return Pup::defaultPresetName();
}

bool SyncManagerSpeaker::supportsDeviceType(int deviceTypeId) const
{
    const int configType = configTypeForDeviceType(deviceTypeId);
    return configType == 251 || configType == 252;
}

void SyncManagerSpeaker::onPresetValueChanged(const Tebik::TIAddr &address)
{
    if (address != nameAddr())
        setItemState(SyncCategory::Preset, OutOfSync);
}

// --- reading the live preset

void SyncManagerSpeaker::startPresetRetrieve()
{
    setItemState(SyncCategory::Preset, Syncing);
    Tebik::AbstractRequest *request = mPresetListSyncer->retrieveActivePreset();
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request] { onPresetRetrieved(request); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request](Tebik::AbstractRequest::FailureReason reason) { onPresetRetrieveFailed(request, reason); });
    trackRequest(request, 1);
    mPresetRetrieveRequest = request;
}

void SyncManagerSpeaker::onPresetRetrieved(Tebik::AbstractRequest *request)
{
    auto *read = qobject_cast<Tebik::RetrievePresetRequest *>(request);
    const Tebik::DPreset *received = read ? read->preset() : nullptr;
    if (!received) {
        qDebug() << "The live preset read brought no preset";
        setItemState(SyncCategory::Preset, Unreadable);
        runCallbacks(false);
        return;
    }
    mPreset->assign(*received, false);

    const int expected = userPresetConfigTypeForDeviceType(int(Tebik::rawDeviceTypeId(mDeviceRef)));
    if (mPreset->configTypeId() != expected) {
        qDebug().noquote() << "Got Preset PTI" << QStringLiteral("PTI%1").arg(mPreset->configTypeId()) << ", expected"
                           << QStringLiteral("PTI%1").arg(expected);
        setItemState(SyncCategory::Preset, Unreadable);
        runCallbacks(false);
        return;
    }

    const Tebik::DeviceSpecMini deviceSpec = Tebik::deviceTypeIdOf(mDeviceRef);
    Tebik::TreeItem *specItem = mPreset->findItem(componentSpecAddr());
    const Tebik::DeviceSpecMini presetSpec = Tebik::DeviceSpecMini::fromPreset(specItem);
    if (!specItem || presetSpec == deviceSpec) {
        setItemState(SyncCategory::Preset, InSync);
        runCallbacks(true);
        return;
    }
    if (presetSpec.isNull()) {
        qWarning().noquote() << "Received preset has no component spec defined. Setting"
                             << deviceSpec.toStringList().join(QStringLiteral(", "));
        try {
            deviceSpec.writeToPreset(specItem);
        } catch (const Tebik::Exception &e) {
            // Components the preset cannot name (none known yet, say) cannot be confirmed either.
            qWarning().noquote() << "Writing the component spec failed:" << e.what();
            setItemState(SyncCategory::Preset, Unreadable);
            runCallbacks(false);
            return;
        }
        setItemState(SyncCategory::Preset, InSync);
        runCallbacks(true);
        return;
    }
    qDebug().noquote() << "Got CSM" << presetSpec.toStringList().join(QStringLiteral(", ")) << ", expected"
                       << deviceSpec.toStringList().join(QStringLiteral(", "));
    setItemState(SyncCategory::Preset, Unreadable);
    runCallbacks(false);
}

void SyncManagerSpeaker::onPresetRetrieveFailed(Tebik::AbstractRequest *request,
                                                Tebik::AbstractRequest::FailureReason reason)
{
    qDebug().noquote() << "Failed resync, reason:" << int(reason)
                       << Tebik::deviceErrorCodeText(request->errorCode());
    setItemState(SyncCategory::Preset, isUnreadableFailure(reason, request) ? Unreadable : OutOfSync);
    runCallbacks(false);
}

void SyncManagerSpeaker::runCallbacks(bool success)
{
    // Moved out first: a callback may start the next resynchronisation and queue new callbacks.
    const QList<std::function<void()>> successCallbacks = std::exchange(mSuccessCallbacks, {});
    const QList<std::function<void()>> failureCallbacks = std::exchange(mFailureCallbacks, {});
    mFailOnPresetChange = false;
    for (const std::function<void()> &callback : success ? successCallbacks : failureCallbacks)
        callback();
}

void SyncManagerSpeaker::cancelPresetRequests(bool runFailure)
{
    disconnectAndAbort(this, mPresetSubmitRequest);
    disconnectAndAbort(this, mPresetRetrieveRequest);
    if (runFailure)
        runCallbacks(false);
}

void SyncManagerSpeaker::resyncPreset(std::function<void()> onSuccess, std::function<void()> onFailure,
                                      bool failOnPresetChange)
{
    mSuccessCallbacks.append(std::move(onSuccess));
    mFailureCallbacks.append(std::move(onFailure));
    if (failOnPresetChange)
        mFailOnPresetChange = true;

    if (isRunning(mPresetRetrieveRequest)) {
        qDebug().noquote() << "resyncPreset is ongoing in state" << requestStateName(mPresetRetrieveRequest);
        return;
    }
    if (mPresetSubmitRequest && !mPresetSubmitRequest->isFinished()) {
        qDebug().noquote() << "presetSubmit is ongoing in state" << requestStateName(mPresetSubmitRequest);
        return;
    }
    startPresetRetrieve();
}

void SyncManagerSpeaker::onActivePresetChanged()
{
    mStoringUserPreset = false;
    if (isHeld(SyncCategory::Preset)) {
        cancelPresetRequests(mFailOnPresetChange);
        startPresetRetrieve();
    } else {
        cancelPresetRequests(true);
        setItemState(SyncCategory::Preset, OutOfSync);
    }
}

Tebik::AbstractRequest *SyncManagerSpeaker::recallPreset(Tebik::PresetInfoList::Index index)
{
    if (!mFailOnPresetChange)
        cancelPresetRequests(false);
    setItemState(SyncCategory::Preset, Syncing);
    Tebik::AbstractRequest *request = mPresetListSyncer->recallPreset(index, 0);
    connect(request, &Tebik::AbstractRequest::failed, this, [this] { setItemState(SyncCategory::Preset, OutOfSync); });
    return request;
}

Tebik::AbstractRequest *SyncManagerSpeaker::submitPreset(quint8 flags)
{
    cancelPresetRequests(mFailOnPresetChange);
    Tebik::AbstractRequest *request = mPresetListSyncer->submitActivePreset(mPreset, false, flags);
    setItemState(SyncCategory::Preset, Syncing);
    connect(request, &Tebik::AbstractRequest::finished, this, [this] {
        if (linkState(SyncCategory::Preset) == Syncing)
            setItemState(SyncCategory::Preset, InSync);
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this] { setItemState(SyncCategory::Preset, OutOfSync); });
    trackRequest(request, 1);
    mPresetSubmitRequest = request;
    return request;
}

// --- user presets

Tebik::AbstractRequest *SyncManagerSpeaker::submitToFreeSlot(const std::function<Tebik::AbstractRequest *()> &submit)
{
    try {
        return submit();
    } catch (const Tebik::SchedulePresetIdxFailed &) {
        setItemState(SyncCategory::PresetList, OutOfSync);
        throw;
    }
}

quint8 SyncManagerSpeaker::userSlotKind() const
{
    // These devices keep user presets in bank 0 without the user flag, the layout their reordering and
    // the user preset table expect: a preset stored under the flag could never be moved.
    return userPresetKind(mDeviceRef->deviceData()) == 0 ? 0 : 1;
}

Tebik::AbstractRequest *SyncManagerSpeaker::storeUserPreset(QString name)
{
    setItemState(SyncCategory::PresetList, Syncing);
    mPreset->setValue(nameAddr(), name);
    Tebik::AbstractRequest *request =
        submitToFreeSlot([&] { return mPresetListSyncer->submitPresetToFreeSlot(mPreset, userSlotKind(), false); });
    mStoringUserPreset = true;
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request] {
        if (!mStoringUserPreset)
            return;
        if (const auto *stored = qobject_cast<const Tebik::SubmitPresetRequest *>(request))
            mPresetListSyncer->recallPreset(stored->index(), SilentRecall);
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        qDebug().noquote() << "Failed uploading preset to" << mDeviceRef->identityString() << ":" << reason;
        setItemState(SyncCategory::Preset, OutOfSync);
    });
    trackRequest(request, 1);
    return request;
}

Tebik::AbstractRequest *SyncManagerSpeaker::submitUserPreset(std::unique_ptr<Tebik::DPreset> preset)
{
    setItemState(SyncCategory::PresetList, Syncing);
    Tebik::AbstractRequest *request = submitToFreeSlot(
        [&] { return mPresetListSyncer->submitPresetToFreeSlot(preset.get(), userSlotKind(), false); });
    trackRequest(request, 1);
    return request;
}

Tebik::AbstractRequest *SyncManagerSpeaker::submitBinaryPreset(QList<QByteArray> images, quint8 slotKind)
{
    setItemState(SyncCategory::PresetList, Syncing);
    Tebik::AbstractRequest *request =
        submitToFreeSlot([&] { return mPresetListSyncer->submitBinaryToFreeSlot(images, slotKind); });
    trackRequest(request, 1);
    return request;
}

// --- preset list

void SyncManagerSpeaker::resyncPresetList()
{
    disconnectAndAbort(this, mPresetListRequest);
    setItemState(SyncCategory::PresetList, Syncing);
    Tebik::AbstractRequest *request = mPresetListSyncer->retrievePresetList();
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this] { setItemState(SyncCategory::PresetList, InSync); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this] { setItemState(SyncCategory::PresetList, OutOfSync); });
    mPresetListRequest = request;
}

// --- device data

void SyncManagerSpeaker::onDeviceDataChanged()
{
    const Tebik::DeviceSpecMini spec = Tebik::deviceTypeIdOf(mDeviceRef);
    if (spec != mComponentSpec) {
        mComponentSpec = spec;
        // Other components may carry other presets.
        if (!isRunning(mPresetListRequest))
            resyncPresetList();
    }
    updateDeviceDataState();
}

void SyncManagerSpeaker::updateDeviceDataState()
{
    if (linkState(SyncCategory::DeviceData) == OutOfSync)
        return;
    if (isRunning(mNameRequest) || isRunning(mInputRequest) || isRunning(mDeviceDataRequest))
        return;
    setItemState(SyncCategory::DeviceData, InSync);
}

void SyncManagerSpeaker::resyncDeviceData()
{
    auto *direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(mDeviceRef);
    if (!direct) {
        qDebug() << "Omitting device data reload for" << mDeviceRef->name();
        setItemState(SyncCategory::DeviceData, InSync);
        return;
    }
    if (linkState(SyncCategory::DeviceData) == Syncing) {
        qDebug() << "Ignoring resyncDeviceData sync is ongoing:" << mDeviceDataRequest.data() << mNameRequest.data()
                 << mInputRequest.data();
        return;
    }
    setItemState(SyncCategory::DeviceData, Syncing);
    mDeviceDataRequest = direct->requestDeviceData();
    connect(mDeviceDataRequest, &Tebik::AbstractRequest::failed, this,
            [this] { setItemState(SyncCategory::DeviceData, OutOfSync); });
}

Tebik::AbstractRequest *SyncManagerSpeaker::setName(const QString &name)
{
    disconnectAndAbort(this, mNameRequest);
    disconnectAndAbort(this, mDeviceDataRequest);
    Tebik::DeviceData data = mDeviceRef->deviceData();
    data.setName(name);
    Tebik::AbstractRequest *request = Tebik::submitDeviceData(mDeviceRef, data, AllComponents);
    setItemState(SyncCategory::DeviceData, Syncing);
    mNameRequest = request;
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
            updateDeviceDataState();
        }
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        qDebug().noquote() << "submitName failed:" << Tebik::AbstractRequest::failureReasonText(reason);
        setItemState(SyncCategory::DeviceData, OutOfSync);
    });
    return request;
}

Tebik::AbstractRequest *SyncManagerSpeaker::setInputSelection(InputSelection selection)
{
    const auto *config = std::get_if<SpeakerInputConfig>(&selection);
    Q_ASSERT_X(config, "SyncManagerSpeaker::setInputSelection", "speakers take an input configuration");
    if (!config)
        return nullptr;
    disconnectAndAbort(this, mInputRequest);
    Tebik::AbstractRequest *records = Tebik::createSubmitDeviceDataRequest(
        mDeviceRef, Tebik::encodeInputPriorityEntry(inputRecordsOf(config->inputRecords)), AllComponents);
    if (config->values) {
        Tebik::AbstractRequest *values = Tebik::createSubmitDeviceDataRequest(
            mDeviceRef, Tebik::deviceDataTlv13(valueRecordsOf(*config->values)), AllComponents);
        mInputRequest = new Tebik::SimpleSequentialRequest({records, values});
    } else {
        mInputRequest = records;
    }
    setItemState(SyncCategory::DeviceData, Syncing);
    connect(mInputRequest, &Tebik::AbstractRequest::finished, this, &SyncManagerSpeaker::updateDeviceDataState);
    connect(mInputRequest, &Tebik::AbstractRequest::failed, this,
            [this](Tebik::AbstractRequest::FailureReason reason) {
                qDebug().noquote() << "submitUserInput failed:" << Tebik::AbstractRequest::failureReasonText(reason);
                setItemState(SyncCategory::DeviceData, OutOfSync);
            });
    return mInputRequest;
}

} // namespace Tebil
