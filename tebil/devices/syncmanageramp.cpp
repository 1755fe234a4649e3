/*
 * Keeps an amplifier's device data, stored preset list and live preset in step with the
 * application, and reports each as a link state. Device data writes share one state, which returns
 * to InSync only when no write, reload or gain timer is left. The live preset is rebuilt from two
 * reads, the live slot and then its base preset, which are merged into mPreset. From
 * startPresetSync() to endPresetSync() a busy flag covers the live syncer's own state, so every
 * path that starts must also end, including failures and exceptions.
 */
#include "tebil/devices/syncmanageramp.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/livesyncer.h"
#include "tebil/devices/requestutil.h"
#include "tebil/devices/submituserpresetrequest.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/devpresets/userpresets/userpresetcontext.h"

#include <QDebug>
#include <QTimer>
#include <QtEndian>

#include <cmath>

namespace Tebil {

namespace {

constexpr int AmpConfigType = 6500;
constexpr int BasePresetType = 6500;
constexpr int UserPresetType = 6501;
constexpr quint8 AllComponentsOfFirstList = 254;
constexpr quint8 UserSlotKind = 1;
constexpr quint8 SilentRecall = 1;

const Tebik::TIAddr &nameAddr()
{
    static const Tebik::TIAddr addr{QStringLiteral("device"), QStringLiteral("name")};
    return addr;
}

const Tebik::TIAddr &baseNameAddr()
{
    static const Tebik::TIAddr addr{QStringLiteral("device"), QStringLiteral("base"), QStringLiteral("name")};
    return addr;
}

// NaN counts as different even from NaN, so a gain that is not known is announced again on each
// device data change.
bool differs(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

QString referenceText(const std::optional<Tebik::PresetInfoList::Index> &index)
{
    return index ? index->toString() : QStringLiteral("none");
}

} // namespace

SyncManagerAmp::SyncManagerAmp(Tebik::DPreset *preset, Tebik::Device *device, QObject *parent)
    : SyncManagerBase(device, parent)
    , mDeviceRef(device)
    , mSyncer(device->presetListSyncer())
    , mPreset(preset)
    , mUserPresetContext(std::make_shared<UserPresetContext>())
    , mLiveSyncer(new LiveSyncer(preset, device, this))
    , mMasterGainTimer(new QTimer(this))
{
    // Reads the timer, the live syncer and the preset, so it can run only after the initialiser
    // list has built them. The signals it emits here reach nobody yet.
    onDeviceDataChanged();
    // Nothing may be recalled from or compared with a list not read yet:
    // the first hold of the category reads it.
    setItemState(SyncCategory::PresetList, OutOfSync);
    updateUserPresetDevice();
    mPreset->setContext(mUserPresetContext);

    mMasterGainTimer->setSingleShot(true);
    mMasterGainTimer->setInterval(MasterGainWindowMs);
    connect(mMasterGainTimer, &QTimer::timeout, this, &SyncManagerAmp::sendMasterGain);
    connect(mLiveSyncer, &LiveSyncer::syncStateChanged, this, &SyncManagerAmp::updatePresetLinkState);
    connect(mDeviceRef, &Tebik::Device::deviceDataChanged, this, &SyncManagerAmp::onDeviceDataChanged);
    connect(mSyncer, &Tebik::PresetListSyncer::retrievedPresetList, this,
            [this] { setItemState(SyncCategory::PresetList, InSync); });
    connect(mSyncer, &Tebik::PresetListSyncer::activePresetChanged, this, &SyncManagerAmp::onActivePresetChanged);
    connect(mSyncer, &Tebik::PresetListSyncer::presetListRetrievalFailed, this,
            [this] { setItemState(SyncCategory::PresetList, OutOfSync); });
}

SyncManagerAmp::~SyncManagerAmp() = default;

bool SyncManagerAmp::isAmpDeviceType(int deviceTypeId)
{
    return configTypeForDeviceType(deviceTypeId) == AmpConfigType;
}

bool SyncManagerAmp::supportsDeviceType(int deviceTypeId) const
{
    return isAmpDeviceType(deviceTypeId);
}

const Tebik::PresetDescription *SyncManagerAmp::presetDescription() const
{
    return mPreset->description();
}

QList<int> SyncManagerAmp::syncCategories() const
{
    return {SyncCategory::Connection,      SyncCategory::PresetList,        SyncCategory::DeviceData,
            SyncCategory::Preset,          SyncCategory::Monitoring,        SyncCategory::CusConList,
            SyncCategory::CusConDefinitions, SyncCategory::CusConValues};
}

// The base name is used only while the preset is InSync, since before that it may belong to
// another preset. A base named "Hall" gives "My Hall"; without sync the result is "My Preset"
// (both before translation and sanitising).
QString SyncManagerAmp::newUserPresetName() const
{
    const QString base = linkState(SyncCategory::Preset) == InSync ? mPreset->value(baseNameAddr()).toString()
                                                                     : tr("Preset");
    return sanitizePresetName(tr("My %1").arg(base));
}

// Six bytes: two fixed ones, of which the second equals the record's length, then gain and mute as
// little-endian 16-bit numbers. A gain value of 300 with mute on gives 03 06 2C 01 01 00.
QByteArray SyncManagerAmp::masterGainRecord(quint16 gainValue, bool mute)
{
    QByteArray record(6, '\0');
    record[0] = 0x03;
    record[1] = 0x06;
    qToLittleEndian<quint16>(gainValue, record.data() + 2);
    qToLittleEndian<quint16>(mute ? 1 : 0, record.data() + 4);
    return record;
}

// Four bytes with the input in the third; the last stays 0. Here too the second byte equals the
// record's length.
QByteArray SyncManagerAmp::inputSelectionRecord(Tebik::UserInputType input)
{
    QByteArray record(4, '\0');
    record[0] = 0x01;
    record[1] = 0x04;
    record[2] = char(quint8(input));
    return record;
}

// --- device data

void SyncManagerAmp::onDeviceDataChanged()
{
    // The reported gain is taken over only when no gain of the user's waits in the timer and no
    // gain request is held. Otherwise an older value from the device could replace the one just
    // set. The input selection below follows the same rule.
    if (!mMasterGainTimer->isActive() && !mMasterGainRequest) {
        const MasterGainExtension extension = masterGainExtension(mDeviceRef, presetDescription());
        if (differs(extension.gain, mMasterGain) || extension.mute != mMute) {
            mMasterGain = extension.gain;
            mMute = extension.mute;
            Q_EMIT masterGainChanged(mMasterGain, mMute);
        }
    }
    if (!mInputRequest) {
        const Tebik::UserInputType input = inputSelectionByte(mDeviceRef);
        if (input != mUserInput) {
            mUserInput = input;
            Q_EMIT userInputChanged(mUserInput);
        }
    }
    updateUserPresetDevice();
    checkDeviceDataIdle();
}

// Ends Syncing once nothing is under way. OutOfSync is left alone, so a successful write cannot
// hide an earlier failed one; resyncDeviceData() gets out of it by setting Syncing first.
void SyncManagerAmp::checkDeviceDataIdle()
{
    if (linkState(SyncCategory::DeviceData) == OutOfSync)
        return;
    // A running gain timer counts as a write, because its value has not been sent yet.
    if (isRunning(mNameRequest) || isRunning(mInputRequest) || isRunning(mMasterGainRequest)
        || isRunning(mDeviceDataRequest) || mMasterGainTimer->isActive())
        return;
    setItemState(SyncCategory::DeviceData, InSync);
}

// A device type this manager does not support stops live syncing and the pulser. The context gets
// the type id in either case, so it follows a change of type.
void SyncManagerAmp::updateUserPresetDevice()
{
    if (!supportsOwnDeviceType()) {
        mLiveSyncer->setState(LiveSyncer::NotSynced);
        stopPulsing();
    }
    mUserPresetContext->setDeviceTypeId(Tebik::deviceTypeIdOf(mDeviceRef));
}

void SyncManagerAmp::markDeviceDataWriting()
{
    // A failed write stays visible until a resynchronisation, whatever is written after it.
    if (linkState(SyncCategory::DeviceData) != OutOfSync)
        setItemState(SyncCategory::DeviceData, Syncing);
}

// Shared end handling of the name, input and gain writes. The caller must have stored the request
// in its member before, because checkDeviceDataIdle() looks at the members, not at the request
// passed here. An empty onFinished is allowed.
void SyncManagerAmp::watchDeviceDataWrite(Tebik::AbstractRequest *request, SyncFail code,
                                          std::function<void()> onFinished)
{
    markDeviceDataWriting();
    connect(request, &Tebik::AbstractRequest::finished, this, [this, onFinished] {
        checkDeviceDataIdle();
        if (onFinished)
            onFinished();
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this, code](Tebik::AbstractRequest::FailureReason reason) {
        // The error is announced before the state changes, so listeners of syncFailed still find
        // the previous link state.
        Q_EMIT syncFailed(code, reason);
        setItemState(SyncCategory::DeviceData, OutOfSync);
    });
}

// Collects quick changes: the first call starts the timer, later ones only replace the stored
// values. Three calls within one window lead to one write that carries the third value.
void SyncManagerAmp::setMasterGain(double gain, bool mute)
{
    mMasterGain = gain;
    mMute = mute;
    // The timer is not restarted, so a control that is moved without pause still sends once per
    // window instead of waiting for the movement to stop.
    if (mMasterGainTimer->isActive())
        return;
    markDeviceDataWriting();
    mMasterGainTimer->start();
}

void SyncManagerAmp::sendMasterGain()
{
    // Only the newest gain matters. The older request is cut loose first so that its abort does
    // not turn the device data OutOfSync.
    disconnectAndAbort(this, mMasterGainRequest);
    const Tebik::TreeItemDescription *gainItem =
        presetDescription() ? presetDescription()->itemDescription(QStringLiteral("gain")) : nullptr;
    // Without a preset description or a "gain" item there is no conversion, and the raw value 0 is
    // sent.
    const quint16 gainValue = gainItem ? quint16(gainItem->binaryValue(mMasterGain)) : 0;
    mMasterGainRequest = mDeviceRef->createSubmitDeviceDataRequest(mDeviceRef->deviceData(),
                                                                   masterGainRecord(gainValue, mMute), false, 0xFF);
    watchDeviceDataWrite(mMasterGainRequest, SendMasterGain, [this] { Q_EMIT masterGainChanged(mMasterGain, mMute); });
}

// Returns null for the speaker alternative when assertions are compiled out, so a caller has to
// check the result before connecting to it.
Tebik::AbstractRequest *SyncManagerAmp::setInputSelection(InputSelection selection)
{
    const auto *input = std::get_if<Tebik::UserInputType>(&selection);
    Q_ASSERT_X(input, "SyncManagerAmp::setInputSelection", "amplifiers take an input type");
    if (!input)
        return nullptr;
    // Stored before the device has confirmed it; userInputChanged follows only when the write has
    // finished.
    mUserInput = *input;
    disconnectAndAbort(this, mInputRequest);
    mInputRequest = mDeviceRef->createSubmitDeviceDataRequest(mDeviceRef->deviceData(),
                                                              inputSelectionRecord(mUserInput), false, 0xFF);
    watchDeviceDataWrite(mInputRequest, SelectInput, [this] { Q_EMIT userInputChanged(mUserInput); });
    return mInputRequest;
}

void SyncManagerAmp::setDeviceName(const QString &name)
{
    // The name travels inside the complete device data, so the change starts from the data the
    // device has now. Gain and input instead pass that data unchanged and add a record.
    Tebik::DeviceData data = mDeviceRef->deviceData();
    data.setName(name);
    disconnectAndAbort(this, mNameRequest);
    mNameRequest = Tebik::submitDeviceData(mDeviceRef, data, 0xFF);
    watchDeviceDataWrite(mNameRequest, SetName, nullptr);
}

// Setting Syncing first lifts a sticky OutOfSync. A device that is not directly connected is not
// read again: the data already held is evaluated instead, which can bring the state to InSync at
// once.
void SyncManagerAmp::resyncDeviceData()
{
    setItemState(SyncCategory::DeviceData, Syncing);
    auto *direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(mDeviceRef);
    if (!direct) {
        qDebug() << "Omitting device data reload for" << mDeviceRef->name();
        onDeviceDataChanged();
        return;
    }
    disconnectAndAbort(this, mDeviceDataRequest);
    mDeviceDataRequest = direct->requestDeviceData();
    // Only the failure is connected here. Success shows through deviceDataChanged, whose handler
    // takes over the values and checks for idleness.
    connect(mDeviceDataRequest, &Tebik::AbstractRequest::failed, this,
            [this] { setItemState(SyncCategory::DeviceData, OutOfSync); });
}

// --- preset list

void SyncManagerAmp::resyncPresetList()
{
    // The abort comes before the new state, so that an OutOfSync it may bring at once through the
    // syncer's failure signal does not outlast it. The end of the new read arrives by the syncer
    // signals connected in the constructor.
    disconnectAndAbort(this, mPresetListRequest);
    setItemState(SyncCategory::PresetList, Syncing);
    mPresetListRequest = mSyncer->retrievePresetList();
}

// Handles the failure only. The new live preset is not read here but in onActivePresetChanged(),
// when the syncer reports the change.
Tebik::AbstractRequest *SyncManagerAmp::recallPreset(Tebik::PresetInfoList::Index index)
{
    setItemState(SyncCategory::Preset, Syncing);
    Tebik::AbstractRequest *request = mSyncer->recallPreset(index, 0);
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        Q_EMIT syncFailed(RecallPreset, reason);
        setItemState(SyncCategory::Preset, OutOfSync);
    });
    return request;
}

// Runs a submission that may find no free slot, and takes back the link states set for it before
// passing the exception on to the caller. endsPresetSync must be true when startPresetSync() ran
// before; otherwise the busy flag would stay set and the preset would show Syncing for good.
template<typename Submit>
Tebik::AbstractRequest *SyncManagerAmp::submitToFreeSlot(Submit &&submit, bool endsPresetSync)
{
    try {
        return submit();
    } catch (const Tebik::SchedulePresetIdxFailed &) {
        setItemState(SyncCategory::PresetList, OutOfSync);
        if (endsPresetSync)
            endPresetSync(false);
        throw;
    }
}

// Having no free slot shows in two ways: a preset that comes with its context makes this call
// throw, while one whose base must be read first fails later through the request.
Tebik::AbstractRequest *SyncManagerAmp::submitUserPreset(std::unique_ptr<Tebik::DPreset> preset)
{
    setItemState(SyncCategory::PresetList, Syncing);
    auto *request = submitToFreeSlot(
        [&] { return new SubmitUserPresetRequest(std::move(preset), mSyncer); }, false);
    // Valid because the lambda above creates exactly this type; submitToFreeSlot() only widens the
    // pointer.
    auto *submission = static_cast<SubmitUserPresetRequest *>(request);
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, submission](Tebik::AbstractRequest::FailureReason reason) {
                // Tells the failed step. 1 means the upload itself failed, 0 that the base preset
                // could not be read or that no slot was free after the read.
                if (submission->uploading() == 1) {
                    qDebug().noquote() << "Failed uploading new preset to" << mDeviceRef->identityString() << ":"
                                       << reason;
                    Q_EMIT syncFailed(UploadImportedPreset, reason);
                } else {
                    qDebug().noquote() << "Failed obtaining base preset from" << mDeviceRef->identityString()
                                       << ":" << reason;
                    Q_EMIT syncFailed(ObtainBasePreset, reason);
                    // Nothing was stored in this case, but the list was already marked Syncing;
                    // reading it again settles that state.
                    resyncPresetList();
                }
            });
    trackRequest(request, 1);
    return request;
}

// Sends images that are already encoded, so neither a context nor a base preset read is involved.
// Like submitUserPreset(), it throws when no slot is free.
Tebik::AbstractRequest *SyncManagerAmp::submitBinaryPreset(QList<QByteArray> images, quint8 slotKind)
{
    setItemState(SyncCategory::PresetList, Syncing);
    Tebik::AbstractRequest *request =
        submitToFreeSlot([&] { return mSyncer->submitBinaryToFreeSlot(images, slotKind); }, false);
    trackRequest(request, 1);
    return request;
}

// --- the live preset

void SyncManagerAmp::startPresetSync()
{
    // Nested calls are expected, as resyncPreset() and resyncPresetOnReference() both start;
    // presetSyncStarted goes out once per operation.
    if (mPresetSyncBusy)
        return;
    // Set before the live syncer changes state: its signal runs updatePresetLinkState(), which
    // would otherwise report OutOfSync for a moment.
    mPresetSyncBusy = true;
    mLiveSyncer->setState(LiveSyncer::NotSynced);
    setItemState(SyncCategory::Preset, Syncing);
    Q_EMIT presetSyncStarted();
}

void SyncManagerAmp::endPresetSync(bool success)
{
    // Cleared first, because the state change below reports through updatePresetLinkState(), which
    // would still answer Syncing. A live syncer that is Synced already has no change to signal, so
    // the link state is then updated directly. After a failure it is normally still NotSynced,
    // which gives OutOfSync.
    mPresetSyncBusy = false;
    if (success && mLiveSyncer->state() != LiveSyncer::Synced)
        mLiveSyncer->setState(LiveSyncer::Synced);
    else
        updatePresetLinkState();
}

void SyncManagerAmp::updatePresetLinkState()
{
    if (mPresetSyncBusy) {
        setItemState(SyncCategory::Preset, Syncing);
        return;
    }
    switch (mLiveSyncer->state()) {
    case LiveSyncer::NotSynced:
        setItemState(SyncCategory::Preset, OutOfSync);
        break;
    case LiveSyncer::Synced:
        setItemState(SyncCategory::Preset, InSync);
        break;
    case LiveSyncer::Pending:
        setItemState(SyncCategory::Preset, Syncing);
        break;
    }
}

void SyncManagerAmp::onActivePresetChanged()
{
    // Tells the finished handler of a running store not to recall its new preset, which would
    // replace the one that has just become active.
    mStoringUserPreset = false;
    if (!isHeld(SyncCategory::Preset)) {
        // A store cut short here never reaches its recall: its busy state ends now.
        mPresetSyncBusy = false;
        mLiveSyncer->setState(LiveSyncer::NotSynced);
        updatePresetLinkState();
        return;
    }
    Tebik::AbstractRequest *referenceRead = mSyncer->pendingActivePresetRequest();
    if (referenceRead && !referenceRead->isFinished()) {
        startPresetSync();
        // Several changes during one read lead to one resynchronisation.
        connect(referenceRead, &Tebik::AbstractRequest::finished, this, &SyncManagerAmp::onActivePresetChanged,
                Qt::UniqueConnection);
        connect(referenceRead, &Tebik::AbstractRequest::failed, this, &SyncManagerAmp::onReferenceReadFailed,
                Qt::UniqueConnection);
        return;
    }
    // Nobody waits for this resynchronisation, hence the empty callbacks; the outcome shows in the
    // link state.
    resyncPreset([] {}, [] {}, false);
}

void SyncManagerAmp::holdsChanged()
{
    // The live preset is read on the base preset the device reports, which
    // nothing has read yet when the preset is held as soon as the device is
    // found: the preset's own resync then waits for this read.
    if (isHeld(SyncCategory::Preset) && !mSyncer->baseIndex() && isOnline()) {
        // A read that is still running is left to finish; only a missing or ended one is replaced.
        const Tebik::AbstractRequest *pending = mSyncer->pendingActivePresetRequest();
        if (!pending || pending->isFinished())
            mSyncer->refreshActivePresetReference();
    }
}

// A method rather than a lambda, because Qt::UniqueConnection does not work with lambdas.
void SyncManagerAmp::onReferenceReadFailed()
{
    endPresetSync(false);
}

// Makes sure that the base preset reference is known, then hands over to
// resyncPresetOnReference(). The last parameter is ignored.
void SyncManagerAmp::resyncPreset(std::function<void()> onSuccess, std::function<void()> onFailure, bool)
{
    startPresetSync();
    if (!mSyncer->baseIndex()) {
        // Held before the device's active preset was first read (as soon as the
        // device is found), or after that read was lost: the base preset is
        // known once a reference read is done. A running one is waited for,
        // as is a running list read, which is followed by one; else it is read
        // now. Nothing is compared before.
        const auto failed = [this, onFailure] {
            endPresetSync(false);
            onFailure();
        };
        if (mPresetListRequest && !mPresetListRequest->isFinished()
            && !isRunning(mSyncer->pendingActivePresetRequest())) {
            // Comes back here after the list read, as a reference read may be running by then; if
            // none is and the index is still unknown, that second pass starts one.
            connect(mPresetListRequest, &Tebik::AbstractRequest::finished, this,
                    [this, onSuccess, onFailure] { resyncPreset(onSuccess, onFailure, false); });
            connect(mPresetListRequest, &Tebik::AbstractRequest::failed, this, failed);
            return;
        }
        Tebik::AbstractRequest *referenceRead = mSyncer->pendingActivePresetRequest();
        if (!isRunning(referenceRead))
            referenceRead = mSyncer->refreshActivePresetReference();
        // Goes on to the next stage instead of returning here: an index that is still missing
        // after its own read fails there, rather than causing read after read.
        connect(referenceRead, &Tebik::AbstractRequest::finished, this,
                [this, onSuccess, onFailure] { resyncPresetOnReference(onSuccess, onFailure); });
        connect(referenceRead, &Tebik::AbstractRequest::failed, this, failed);
        return;
    }
    resyncPresetOnReference(std::move(onSuccess), std::move(onFailure));
}

// Reads the live slot, then the base preset, and leaves the merging to onBaseRead(). The ticket
// stands for the second read, which cannot be issued yet, and has to be dropped on every failure.
void SyncManagerAmp::resyncPresetOnReference(std::function<void()> onSuccess, std::function<void()> onFailure)
{
    startPresetSync();
    // Remembered to notice a change during the reads. Only the index decides; the dirty flag is
    // just logged.
    const std::optional<Tebik::PresetInfoList::Index> reference = mSyncer->baseIndex();
    const bool dirty = mSyncer->activeDirty();
    const Ticket ticket = addPendingTicket(1);
    auto fail = [this, ticket, onFailure] {
        endPresetSync(false);
        dropTicket(ticket);
        onFailure();
    };

    // The base must be a stored preset outside the user list; a reference with up set cannot serve
    // as one.
    if (!reference || reference->up) {
        if (!reference)
            qCritical() << "Broken state: No active base preset set";
        else
            qWarning() << "Broken state: active base preset points to a user preset";
        fail();
        return;
    }

    auto *liveRead = mSyncer->retrievePreset(Tebik::PresetListSyncer::liveSlot(), AllComponentsOfFirstList);
    trackRequest(liveRead, 1);
    connect(liveRead, &Tebik::AbstractRequest::failed, this, fail);
    connect(liveRead, &Tebik::AbstractRequest::finished, this,
            [this, liveRead, reference, dirty, ticket, onSuccess, onFailure, fail] {
                const std::optional<Tebik::PresetInfoList::Index> current = mSyncer->baseIndex();
                // Values read under one base must not be merged with another. If the read began
                // with position 4 and the base is now at 7, the whole attempt fails.
                if (current != reference) {
                    qWarning().noquote() << "Active preset state has changed during synchronisation process:"
                                         << referenceText(reference) << dirty << "->" << referenceText(current)
                                         << mSyncer->activeDirty() << ". Considering synchronization failed!";
                    fail();
                    return;
                }
                qDebug().noquote() << "Getting base preset" << referenceText(current) << "...";
                auto *retrieved = qobject_cast<Tebik::RetrievePresetRequest *>(liveRead);
                Tebik::DPreset *live = retrieved ? retrieved->preset() : nullptr;
                auto *baseRead = mSyncer->retrievePreset(*current, AllComponentsOfFirstList);
                // Handed to the second request so that the live preset does not go away with the
                // first one and is still there in onBaseRead(). It is null when the read brought
                // none, which is checked there.
                if (live)
                    live->setParent(baseRead);
                attachRequestToTicket(ticket, baseRead);
                connect(baseRead, &Tebik::AbstractRequest::failed, this, fail);
                connect(baseRead, &Tebik::AbstractRequest::finished, this,
                        [this, baseRead, live, ticket, onSuccess, onFailure] {
                            onBaseRead(baseRead, live, ticket, onSuccess, onFailure);
                        });
            });
}

// Last stage of a resynchronisation: checks both presets, merges them and settles the outcome.
// Each failure ends the busy state, drops the ticket and calls onFailure once.
void SyncManagerAmp::onBaseRead(Tebik::AbstractRequest *request, Tebik::DPreset *live, Ticket ticket,
                                const std::function<void()> &onSuccess, const std::function<void()> &onFailure)
{
    auto fail = [&] {
        endPresetSync(false);
        dropTicket(ticket);
        onFailure();
    };
    auto *baseRead = qobject_cast<Tebik::RetrievePresetRequest *>(request);
    Tebik::DPreset *base = baseRead ? baseRead->preset() : nullptr;
    if (!base || base->configTypeId() != BasePresetType) {
        qWarning().noquote() << "Base Preset has unrecognised PTI"
                             << QStringLiteral("PTI%1").arg(base ? base->configTypeId() : -1);
        fail();
        return;
    }
    if (!live) {
        qWarning() << "Preparing user preset failed: the live preset read brought no preset";
        fail();
        return;
    }
    // Only the base leaves the request, since the context will keep it; the live preset remains
    // its child and is just read from.
    base->setParent(nullptr);
    std::unique_ptr<Tebik::DPreset> owned(base);
    try {
        // Should the base index have vanished meanwhile, the live slot stands in for it, which
        // applyLivePreset() does not accept as a base reference.
        applyLivePreset(std::move(owned), live,
                        mSyncer->baseIndex().value_or(Tebik::PresetListSyncer::liveSlot()));
    } catch (const Tebik::ChildNotFoundError &e) {
        qWarning().noquote() << "Updating base preset failed:" << e.what();
        fail();
        return;
    } catch (const Pup::UserPresetError &e) {
        qWarning().noquote() << "Preparing user preset failed:" << e.what();
        fail();
        return;
    } catch (const Tebik::Exception &e) {
        // Any other fault of the preset tree would end the program inside this signal handler.
        qWarning().noquote() << "Updating base preset failed:" << e.what();
        fail();
        return;
    }
    // Ends the busy state first, so that onSuccess already finds the live syncer Synced.
    endPresetSync(true);
    onSuccess();
}

// Brings mPreset to the device's live state, whether the live slot holds a plain base preset (type
// 6500) or a user preset (6501); other types throw. Takes ownership of the base and hands it to
// the context at the end.
void SyncManagerAmp::applyLivePreset(std::unique_ptr<Tebik::DPreset> base, Tebik::DPreset *live,
                                     Tebik::PresetInfoList::Index baseRef)
{
    // The live syncer was built on the same preset, so it is cleared before the assignments below
    // change that preset.
    mLiveSyncer->clear();
    qDebug().noquote() << "Updating from live preset, pti=" << QStringLiteral("PTI%1").arg(live->configTypeId())
                       << "...";
    if (live->configTypeId() == BasePresetType) {
        // The conversion works on a clone, so an exception in one of its steps leaves mPreset as
        // it was.
        std::unique_ptr<Tebik::DPreset> clone = mPreset->clone();
        if (baseRef.up || baseRef == Tebik::PresetListSyncer::liveSlot())
            qWarning().noquote() << "Illegal base preset:" << baseRef.toString();
        else
            Pup::setBasePresetName(*clone, base->value(nameAddr()).toString(), baseRef.position);
        // The clone is fitted to the stored base first and the live preset applied afterwards, so
        // the live values have the last word.
        Pup::adaptUserPreset(*clone, *base);
        Pup::restoreDefaultValues(*clone, *live);
        mPreset->assign(*clone, true);
    } else if (live->configTypeId() == UserPresetType) {
        mPreset->assign(*live, true);
        // The name of the base just read replaces the one the live preset carried, which may be
        // out of date.
        mPreset->setValue(baseNameAddr(), base->value(nameAddr()).toString());
        // Checked after the assignment: when this throws, mPreset already holds the live values,
        // and the caller ends the synchronisation as failed.
        const QString report = Pup::verifyStructure(*mPreset, *base);
        if (!report.isEmpty())
            throw Pup::UserPresetError(report);
    } else {
        throw Pup::UserPresetError(QStringLiteral("Unsupported PTI for live preset"));
    }
    // Done last, so a throw above leaves the previous base in the context.
    mUserPresetContext->setPreset(std::move(base));
}

// Stores the current preset in a free user slot and then recalls that slot, so that the device
// works on the stored copy. The preset stays busy through submission, recall and the re-read that
// may follow.
Tebik::AbstractRequest *SyncManagerAmp::storeUserPreset(QString name)
{
    startPresetSync();
    setItemState(SyncCategory::PresetList, Syncing);
    mPreset->setValue(nameAddr(), name);
    Tebik::AbstractRequest *submission =
        submitToFreeSlot([&] { return mSyncer->submitPresetToFreeSlot(mPreset, UserSlotKind, false); }, true);
    // Set only once the submission exists, so an exception above leaves no store marked as
    // running.
    mStoringUserPreset = true;
    connect(submission, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        qDebug().noquote() << "Failed uploading preset to" << mDeviceRef->identityString() << ":" << reason;
        endPresetSync(false);
    });
    connect(submission, &Tebik::AbstractRequest::finished, this, [this, submission] {
        // The active preset changed in the meantime; onActivePresetChanged() has taken over the
        // busy state, so it must not be ended here.
        if (!mStoringUserPreset)
            return;
        // Only this request type knows the slot that was chosen; without it there is nothing to
        // recall.
        const auto *stored = qobject_cast<const Tebik::SubmitPresetRequest *>(submission);
        if (!stored) {
            endPresetSync(false);
            return;
        }
        Tebik::SimpleCommandRequest *recall = mSyncer->recallPreset(stored->index(), SilentRecall);
        mRecallFollowUpRequest = qobject_cast<Tebik::AbstractRequest *>(recall->followUpRequest.data());
        // Without a re-read to wait for, the recall itself ends the operation.
        Tebik::AbstractRequest *last = mRecallFollowUpRequest ? mRecallFollowUpRequest.data() : recall;
        connect(last, &Tebik::AbstractRequest::finished, this, [this] { endPresetSync(true); });
        connect(last, &Tebik::AbstractRequest::failed, this, [this] { endPresetSync(false); });
    });
    trackRequest(submission, 1);
    return submission;
}

// Writes the whole of mPreset to the device's active preset instead of reading it. The live syncer
// is NotSynced during the write and Synced again only if it succeeds.
void SyncManagerAmp::submitLivePreset()
{
    startPresetSync();
    Tebik::AbstractRequest *submission = mSyncer->submitActivePreset(mPreset, true, 0);
    connect(submission, &Tebik::AbstractRequest::finished, this, [this] { endPresetSync(true); });
    connect(submission, &Tebik::AbstractRequest::failed, this, [this] { endPresetSync(false); });
    trackRequest(submission, 1);
}

} // namespace Tebil
