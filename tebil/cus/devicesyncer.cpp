/*
 * Keeps one installed custom controller in step with the devices that carry it. A device's report
 * starts a definition read; the answer is merged into the shared definition, and value reads
 * follow while there are subscribers. The first value answer becomes the controller's own values,
 * against which the devices are compared for conflicts. Changes are stored there, queued by
 * position and sent after a short timer, and replies update what is known of each device.
 * Definition and value state are derived anew from these records, and the object schedules its own
 * deletion once a loss or an erase leaves no online carrier.
 */
#include "tebil/cus/devicesyncer.h"

#include "tebil/cus/cuscontexts.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/device/cuscon/retrievecuscondefinitionrequest.h"
#include "tebik/device/cuscon/retrievecusconvaluesrequest.h"
#include "tebik/device/device.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebil/devconfig/deviceresourcestate.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanagerbase.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace Tebil {
namespace Cus {

namespace {

constexpr int CommandRecordSize = 27;
constexpr int IdOffset = 2;
// The first flag carries the bypass of a single control along with its value; the second marks a
// command that concerns the bypass of the whole controller.
constexpr quint8 CtlBypassFlag = 0x01;
constexpr quint8 CusConBypassFlag = 0x02;
// Fills both the position and the kind byte when a command addresses no single control.
constexpr quint8 WholeControllerByte = 255;

// The kinds that triggerInterDeviceSync compares and sends one by one and that resourceStateFor
// examines for overbooking. Mutes are left out of both.
bool isComparedKind(Tebik::CusConCtlType kind)
{
    return kind == Tebik::CusConCtlType::Gain || kind == Tebik::CusConCtlType::Delay
           || kind == Tebik::CusConCtlType::EqParametric;
}

QString hexId(quint32 uniqueId)
{
    // Padded to eight digits, so 0x1a2b is written as 0x00001a2b.
    return QStringLiteral("0x%1").arg(uniqueId, 8, 16, QLatin1Char('0'));
}

//! The 27-byte head of a live command: flags, 0, identifier, position and kind.
QByteArray commandRecord(const QByteArray &cusConId, quint8 flags, quint8 position, quint8 kind)
{
    QByteArray record(CommandRecordSize, '\0');
    record[0] = char(flags);
    const QByteArray id = cusConId.left(Tebik::CusConDefinition::IdWidth);
    // As many bytes are replaced as are put in, so the record keeps its length and a shorter
    // identifier is followed by zero bytes.
    record.replace(IdOffset, id.size(), id);
    record[25] = char(position);
    record[26] = char(kind);
    return record;
}

//! The device sets a channel's bit when the custom controls book more of the resource than it provides.
bool isOverbooked(const DeviceResourceState &resources, Tebik::CusConCtlType kind, const Tebik::TIAddr &channel)
{
    switch (kind) {
    case Tebik::CusConCtlType::Gain:
        return resources.supportsGain(channel);
    case Tebik::CusConCtlType::Delay:
        return resources.supportsDelay(channel);
    case Tebik::CusConCtlType::EqParametric:
        return resources.supportsEqParametric(channel);
    default:
        return false;
    }
}

//! A request sending one custom-controller live command (message type 14) with the payload.
Tebik::SimpleCommandRequest *liveCommandRequest(Tebik::Device *device, const QByteArray &payload, bool expectReply,
                                                quint8 component)
{
    // The arguments are captured by value because the builder can run after this function has
    // returned.
    return new Tebik::SimpleCommandRequest(
        device, [payload, expectReply, component](const Tebik::AbstractDeviceCommandFactory *factory) {
            const auto *v2 = dynamic_cast<const Tebik::V2DeviceCommandFactory *>(factory);
            if (!v2) {
                // A command without header makes the request fail instead of waiting for nothing.
                qWarning() << "Custom-controller commands need a protocol-2 device";
                return QList<Tebik::DeviceCommand>{Tebik::DeviceCommand(factory->connectionInfo(), {})};
            }
            Tebik::BasicHeader header;
            header.setType(Tebik::V2DeviceCommandFactory::MsgCusConLiveCommand);
            header.setFlag(Tebik::BasicHeader::EXP, expectReply);
            header.setComponent(component);
            header.appendPayload(payload);
            return QList<Tebik::DeviceCommand>{v2->finishCommand(header)};
        });
}

} // namespace

// Reduces several mute states to one. A partial state decides at once, and so does a mix of muted
// and not muted: NotMuted with Muted gives PartiallyMuted. States that say nothing are passed
// over, so NoState with Muted gives Muted, and an empty list gives NoState.
Tebik::CusConMuteValue combineMuteStates(const QList<Tebik::CusConMuteValue> &states)
{
    using Tebik::CusConMuteValue;
    bool anyNotMuted = false;
    bool anyMuted = false;
    for (CusConMuteValue state : states) {
        switch (state) {
        case CusConMuteValue::PartiallyMuted:
            return CusConMuteValue::PartiallyMuted;
        case CusConMuteValue::NotMuted:
            anyNotMuted = true;
            break;
        case CusConMuteValue::Muted:
            anyMuted = true;
            break;
        default:
            break;
        }
    }
    if (anyNotMuted && anyMuted)
        return CusConMuteValue::PartiallyMuted;
    if (anyMuted)
        return CusConMuteValue::Muted;
    if (anyNotMuted)
        return CusConMuteValue::NotMuted;
    return CusConMuteValue::NoState;
}

QString definitionName(const AbstractCusCon *cusCon)
{
    return cusCon ? cusCon->definition().nameAsQString() : QString();
}

DeviceSyncer::DeviceSyncer(const QByteArray &listRecord, DeviceManager *deviceManager,
                           const Tebik::DeviceConfigRepo *configRepo, QObject *parent)
    : AbstractCusCon(parent)
    , mDeviceManager(deviceManager)
    , mConfigRepo(configRepo)
    , mDefinition(listRecord)
    , mSendTimer(new QTimer(this))
{
    // The timer fires once per batch: queueChange starts it and sendPending empties the queue when
    // it runs out.
    mSendTimer->setSingleShot(true);
    mSendTimer->setInterval(DefaultSendIntervalMs);
    connect(mSendTimer, &QTimer::timeout, this, &DeviceSyncer::sendPending);
}

DeviceSyncer::~DeviceSyncer() = default;

void DeviceSyncer::setSendInterval(int milliseconds)
{
    mSendTimer->setInterval(milliseconds);
}

QByteArray DeviceSyncer::cusConId() const
{
    // The length is passed explicitly, so a zero byte inside the identifier does not cut it short.
    return QByteArray(mDefinition.cusConId.data(), int(mDefinition.cusConId.size()));
}

// --- helpers

AbstractSyncManager *DeviceSyncer::syncManagerOf(Tebik::Device *device) const
{
    return mDeviceManager ? mDeviceManager->syncManagerFor(device) : nullptr;
}

bool DeviceSyncer::isFullyOnline(const Tebik::Device *device) const
{
    return device && device->allComponentsOnline();
}

bool DeviceSyncer::isDataSource(const Tebik::Device *device) const
{
    return device && mDefinition.dataSources.count(device->uniqueId()) > 0;
}

int DeviceSyncer::onlineDeviceCount() const
{
    // Only devices with all components online count. The erasing logic relies on this number too:
    // a carrier that is offline does not keep the controller alive.
    return int(std::count_if(mDevices.cbegin(), mDevices.cend(),
                             [this](const Tebik::Device *d) { return isFullyOnline(d); }));
}

void DeviceSyncer::recomputeBusy()
{
    // Busy means that one of the five lists has an entry. Code that changes one of them calls this
    // afterwards, and the signal goes out only when the answer flips.
    const bool busy = !mPendingPositions.isEmpty() || !mDefinitionRequests.isEmpty() || !mValueRequests.isEmpty()
                      || !mCommandRequests.isEmpty() || !mEraseRequests.isEmpty();
    if (busy == mBusy)
        return;
    mBusy = busy;
    Q_EMIT busyStateChanged();
}

void DeviceSyncer::removeRequest(QList<Tebik::DeviceRequest *> &requests, Tebik::DeviceRequest *request)
{
    requests.removeAll(request);
}

Tebik::Device *DeviceSyncer::deviceForUniqueId(uint32_t uniqueId) const
{
    for (Tebik::Device *device : mDevices) {
        if (device->uniqueId() == uniqueId)
            return device;
    }
    return nullptr;
}

Tebik::CusConValues DeviceSyncer::valuesOnDevice(const Tebik::Device *device) const
{
    // The cast only makes the pointer fit the key type of the map. A device that has not answered
    // yet yields default values.
    return mValuesOnDevice.value(const_cast<Tebik::Device *>(device));
}

ValueState DeviceSyncer::valueStateOfDevice(const Tebik::Device *device) const
{
    // A device without an entry counts as out of sync, so a newly reported online device pulls the
    // whole controller to OutOfSync until it has been read.
    return mDeviceValueStates.value(const_cast<Tebik::Device *>(device), ValueState::OutOfSync);
}

SyncLossReason DeviceSyncer::syncLossReason() const
{
    // One device whose last value read failed with an error is enough to name the format as the
    // reason.
    for (bool unreadable : mUnreadableValueAnswers) {
        if (unreadable)
            return SyncLossReason::UnreadableFormat;
    }
    return SyncLossReason::Unknown;
}

// --- devices reporting the controller and its definition

void DeviceSyncer::deviceReportsCusCon(Tebik::Device *device)
{
    // After Erased the object only waits for its deletion, so a late report must not bring it back
    // to life.
    if (!device || mDefinitionState == DefinitionState::Erased)
        return;
    if (!mDevices.contains(device)) {
        mDevices.insert(device);
        // Connected only on the first report. A repeated report skips this block and just reads
        // the definition again.
        connect(device, &Tebik::Device::onlineStateChanged, this, &DeviceSyncer::onDeviceOnlineStateChanged,
                Qt::UniqueConnection);
        if (DeviceResourceState *resources = mDeviceManager ? mDeviceManager->resourceStateFor(device) : nullptr)
            connect(resources, &DeviceResourceState::changed, this, &DeviceSyncer::updateOverflowLists,
                    Qt::UniqueConnection);
        updateValueState();
        Q_EMIT deviceDiscovered(device);
    }
    readDefinition(device);
}

void DeviceSyncer::readDefinition(Tebik::Device *device)
{
    // The request is connected and listed before it starts, so even an immediate answer finds its
    // slots and its list entry.
    auto *request = new Tebik::RetrieveCusConDefinitionRequest(cusConId(), device);
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this, request, device] { onDefinitionAnswer(request, device, request->block()); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request](Tebik::AbstractRequest::FailureReason reason) { onDefinitionFailed(request, reason); });
    mDefinitionRequests.append(request);
    recomputeBusy();
    if (AbstractSyncManager *sync = syncManagerOf(device))
        sync->trackItemRequest(request, 1.0, SyncCategory::CusConDefinitions, itemKey());
    request->start();
}

void DeviceSyncer::onDefinitionAnswer(Tebik::DeviceRequest *request, Tebik::Device *device, const QByteArray &block)
{
    if (!mDevices.contains(device)) {
        // The device stopped carrying the controller while its block was read: it must not rejoin the definition.
        qDebug().noquote() << "Ignoring the CusCon definition of" << mDefinition.describe() << "from"
                           << device->identityString() << "which no longer reports it";
        removeRequest(mDefinitionRequests, request);
        recomputeBusy();
        return;
    }
    // A block that cannot be merged is logged and does not end the method: the state is still
    // derived and the request must still leave its list, or the controller would stay busy for
    // good.
    try {
        const Tebik::BinaryConverter *converter = device->binaryConverter();
        if (!converter)
            throw Tebik::Exception(QStringLiteral("the device has no binary converter"));
        mDefinition.mergeDeviceBlock(device->uniqueId(), block, *converter);
    } catch (const Tebik::Exception &e) {
        qWarning().noquote() << "Failed reading CusCon definition from" << device->identityString() << ":"
                             << QString::fromUtf8(e.what());
    }
    Q_EMIT deviceAddedToDefinition(device);
    updateDefinitionState();
    removeRequest(mDefinitionRequests, request);
    recomputeBusy();
    if (mDefinition.hasMuteControl())
        connectPreset(device);
    // Without subscribers the values are left unread; the first call of subscribeValues makes up
    // for it.
    if (mValueSubscribers > 0)
        readValues(device);
}

void DeviceSyncer::onDefinitionFailed(Tebik::DeviceRequest *request, Tebik::AbstractRequest::FailureReason reason)
{
    // The device stays among the carriers and nothing is repeated here; a new read starts when the
    // device reports the controller again.
    qWarning().noquote() << "RetrieveControllerDefinitionRequest failed:"
                         << Tebik::AbstractRequest::failureReasonText(reason);
    removeRequest(mDefinitionRequests, request);
    recomputeBusy();
}

// The order of the checks is the ranking of the states. Erased is final, and a running erase hides
// whatever the definition looks like. With 3 devices involved and 2 data sources the result is
// CtlsComplete; with 3 data sources and only 2 of 3 carriers online it is PartiallyOffline. No
// carrier at all also counts as Offline.
DefinitionState DeviceSyncer::deriveDefinitionState() const
{
    if (mDefinitionState == DefinitionState::Erased)
        return DefinitionState::Erased;
    if (!mEraseRequests.isEmpty())
        return DefinitionState::BeingErased;
    if (!mDefinition.isConsistent)
        return DefinitionState::Inconsistent;
    if (onlineDeviceCount() == 0)
        return DefinitionState::Offline;
    if (mDefinition.controls.empty())
        return DefinitionState::Empty;
    if (int(mDefinition.dataSources.size()) != mDefinition.nDevicesInvolved)
        return DefinitionState::CtlsComplete;
    if (onlineDeviceCount() != mDevices.size())
        return DefinitionState::PartiallyOffline;
    return DefinitionState::Complete;
}

void DeviceSyncer::updateDefinitionState()
{
    const DefinitionState state = deriveDefinitionState();
    if (state == mDefinitionState)
        return;
    mDefinitionState = state;
    // The argument tells listeners which state moved: true for the definition, false for the
    // values in updateValueState.
    Q_EMIT stateChanged(true);
}

void DeviceSyncer::onDeviceOnlineStateChanged(Tebik::Device *device)
{
    if (!mDevices.contains(device))
        return;
    updateDefinitionState();
    // No command reached the device while it was away, so its values are read again when it is
    // fully back.
    if (isDataSource(device) && isFullyOnline(device))
        readValues(device);
    // Needed even when no read was started, because an offline device drops out of the derived
    // value state.
    updateValueState();
}

void DeviceSyncer::deviceLostCusCon(Tebik::Device *device)
{
    if (!mDevices.contains(device))
        return;
    // Commands and value reads are dropped for every carrier, not just the lost one, and the
    // devices concerned turn OutOfSync. This comes before the device's records are removed, since
    // aborting writes a value state for it and would otherwise leave a fresh entry behind.
    cancelAllCommands();
    abortRequests(mValueRequests);
    forgetSyncItems(device);
    disconnectPreset(device);
    disconnectDevice(device);
    mDevices.remove(device);
    mDeviceValueStates.remove(device);
    mValuesOnDevice.remove(device);
    mUnreadableValueAnswers.remove(device);
    mDefinition.removeDevice(device->uniqueId());
    // Both states are derived only after the last record of the device is gone; otherwise it would
    // still count among the carriers and in the conflicts.
    updateDefinitionState();
    updateValueState();
    exterminationCheck();
}

void DeviceSyncer::disconnectDevice(Tebik::Device *device)
{
    // Cuts each connection from the device to this object, whichever method made it.
    disconnect(device, nullptr, this, nullptr);
    if (DeviceResourceState *resources = mDeviceManager ? mDeviceManager->resourceStateFor(device) : nullptr)
        disconnect(resources, nullptr, this, nullptr);
}

void DeviceSyncer::forgetSyncItems(Tebik::Device *device)
{
    if (AbstractSyncManager *sync = syncManagerOf(device)) {
        sync->removeItem(SyncCategory::CusConDefinitions, itemKey());
        sync->removeItem(SyncCategory::CusConValues, itemKey());
        Q_EMIT sync->linkStateChanged();
    }
}

// --- values

void DeviceSyncer::subscribeValues()
{
    ++mValueSubscribers;
    // Only the first subscriber can start a read, and only from OutOfSync; in the other states the
    // values are present or on their way.
    if (mValueSubscribers == 1 && mValueState == ValueState::OutOfSync)
        triggerValueReload();
}

void DeviceSyncer::unsubscribeValues()
{
    // The count stops at zero. Were it to reach -1, the next subscriber would raise it to 0
    // instead of 1 and no read would start.
    if (mValueSubscribers > 0)
        --mValueSubscribers;
}

void DeviceSyncer::triggerValueReload()
{
    qDebug().noquote() << "triggerValueReload on" << mDefinition.describe();
    // Emptying the own values makes the first answer become the new reference in onValueAnswer.
    mOwnValues = Tebik::CusConValues();
    // The loop runs over a copy because readValues emits signals, and a handler may change
    // mDevices.
    const QSet<Tebik::Device *> devices = mDevices;
    for (Tebik::Device *device : devices) {
        if (isDataSource(device))
            readValues(device);
    }
}

void DeviceSyncer::readValues(Tebik::Device *device)
{
    auto *request = new Tebik::RetrieveCusConValuesRequest(cusConId(), device);
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this, request, device] { onValueAnswer(request, device, request->values()); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, device](Tebik::AbstractRequest::FailureReason reason) {
                onValueFailed(request, device, reason);
            });
    mValueRequests.append(request);
    // Marked before the start, so an answer that comes at once is not overwritten by Syncing
    // afterwards.
    setDeviceValueState(device, ValueState::Syncing);
    recomputeBusy();
    request->start();
    if (AbstractSyncManager *sync = syncManagerOf(device))
        sync->trackItemRequest(request, 1.0, SyncCategory::CusConValues, itemKey());
}

void DeviceSyncer::onValueAnswer(Tebik::DeviceRequest *request, Tebik::Device *device, Tebik::CusConValues values)
{
    removeRequest(mValueRequests, request);
    // The device may have lost the controller since the read began; storing its values would bring
    // back records that were already removed.
    if (!mDevices.contains(device)) {
        recomputeBusy();
        return;
    }
    mUnreadableValueAnswers.remove(device);
    if (mDefinition.hasMuteControl())
        readMuteValues(device, values);
    // Stored before the device is set to InSync below, because that step can run the conflict
    // check, which reads this map.
    mValuesOnDevice.insert(device, values);
    // The first answer with controls sets the reference. If one device reports -3 for a gain and a
    // second one -6, the first value is kept as the own one and the position becomes a conflict.
    if (mOwnValues.ctlValues.isEmpty()) {
        mOwnValues = values;
        Q_EMIT valuesLoaded();
    } else if (mDefinition.hasMuteControl()) {
        recomputeMuteValues();
    }
    recomputeBusy();
    setDeviceValueState(device, ValueState::InSync);
    // The whole list was replaced, so no single control is named and the address carries
    // BypassPos.
    Q_EMIT valuesChangedOnDevice(CusValueAddress{cusConId(), BypassPos}, device);
}

void DeviceSyncer::onValueFailed(Tebik::DeviceRequest *request, Tebik::Device *device,
                                 Tebik::AbstractRequest::FailureReason reason)
{
    removeRequest(mValueRequests, request);
    qWarning().noquote() << "Tebik::RetrieveCusConValuesRequest to" << device->identityString() << "failed:"
                         << Tebik::AbstractRequest::failureReasonText(reason);
    // Overwrites the entry of an earlier attempt, so a later failure for another reason clears the
    // mark.
    mUnreadableValueAnswers.insert(device, reason == Tebik::AbstractRequest::Error);
    recomputeBusy();
    setDeviceValueState(device, ValueState::OutOfSync);
}

void DeviceSyncer::setDeviceValueState(Tebik::Device *device, ValueState state)
{
    const ValueState old = valueStateOfDevice(device);
    qDebug().noquote() << mDefinition.describe() << ": setting state" << state << "on" << device->identityString()
                       << "(was" << old << ")";
    // The second condition lets a device without an entry through even for OutOfSync, which is
    // what a missing entry already reads as. The entry is then made and the first state is
    // announced.
    if (old == state && mDeviceValueStates.contains(device))
        return;
    mDeviceValueStates.insert(device, state);
    // The overall state is brought up to date first, so a listener of the signal below sees both
    // in agreement.
    updateValueState();
    Q_EMIT valueStateChangedForDevice(device);
}

// The least settled online device decides: one OutOfSync ends the search, then Syncing outranks
// CmdsQueued. Devices that are InSync, CmdsQueued and Syncing together give Syncing. With nobody
// online there is nothing to wait for and the result is InSync. Conflicts are looked for only when
// every online device has settled, since values still being read or sent would show up as false
// differences.
ValueState DeviceSyncer::deriveValueState()
{
    bool anySyncing = false;
    bool anyQueued = false;
    bool anyOnline = false;
    for (Tebik::Device *device : qAsConst(mDevices)) {
        if (!isFullyOnline(device))
            continue;
        anyOnline = true;
        switch (valueStateOfDevice(device)) {
        case ValueState::OutOfSync:
            return ValueState::OutOfSync;
        case ValueState::Syncing:
            anySyncing = true;
            break;
        case ValueState::CmdsQueued:
            anyQueued = true;
            break;
        default:
            break;
        }
    }
    if (!anyOnline)
        return ValueState::InSync;
    if (anySyncing)
        return ValueState::Syncing;
    if (anyQueued)
        return ValueState::CmdsQueued;
    return checkConflicts() ? ValueState::InSyncConflict : ValueState::InSync;
}

void DeviceSyncer::updateValueState()
{
    const ValueState state = deriveValueState();
    if (state == mValueState)
        return;
    mValueState = state;
    if (state != ValueState::Syncing && state != ValueState::CmdsQueued) {
        while (!mDeferredActions.isEmpty()) {
            // The state is stored already and the action is off the list before it runs, so an
            // action that triggers another state change does not get executed twice.
            const std::function<void()> action = mDeferredActions.takeFirst();
            action();
        }
    }
    Q_EMIT stateChanged(false);
}

bool DeviceSyncer::checkConflicts()
{
    // Rebuilt from scratch on each call. A position is in conflict as soon as one online device
    // differs from the own values; positions from zero up name controls, while a negative one such
    // as ValueListSizePos stands for a difference of the whole list.
    mConflictPositions.clear();
    for (Tebik::Device *device : qAsConst(mDevices)) {
        if (!isFullyOnline(device))
            continue;
        const Tebik::CusConValues deviceValues = mValuesOnDevice.value(device);
        const QSet<int> positions = Tebik::CusConValues::changedPositions(deviceValues, mOwnValues);
        for (int p : positions) {
            if (p >= 0) {
                qDebug().noquote() << "dev" << device->identityString()
                                   << "has conflict:" << valueText(mOwnValues.ctlValues.at(p)) << "vs"
                                   << valueText(deviceValues.ctlValues.at(p));
            } else if (p == ValueListSizePos) {
                qWarning().noquote() << "CusConValue size mismatch on" << device->identityString() << ":"
                                     << mOwnValues.ctlValues.size() << "<->" << deviceValues.ctlValues.size();
            }
        }
        mConflictPositions.unite(positions);
    }
    return !mConflictPositions.isEmpty();
}

void DeviceSyncer::runWhenValuesReady(std::function<void()> action)
{
    switch (mValueState) {
    case ValueState::OutOfSync:
        // Queued before the reload starts, so a state change during the reload already finds the
        // action in the list.
        mDeferredActions.append(std::move(action));
        triggerValueReload();
        break;
    case ValueState::Syncing:
    case ValueState::CmdsQueued:
        mDeferredActions.append(std::move(action));
        break;
    case ValueState::InSync:
    case ValueState::InSyncConflict:
        action();
        break;
    }
}

// --- changes and commands

void DeviceSyncer::setValue(int pos, QVariant value)
{
    // Also covers the time after triggerValueReload has emptied the own values: until an answer
    // arrives there is no valid position.
    if (pos < 0 || pos >= mOwnValues.ctlValues.size()) {
        qDebug().noquote() << "setValue: no value at position" << pos << "of" << mDefinition.describe();
        return;
    }
    mOwnValues.ctlValues[pos].value = value;
    // Mutes take their own path through applyMuteValue and are not queued here as live commands.
    if (controlType(pos) == Tebik::CusConCtlType::Mute) {
        applyMuteValue(pos, value.value<Tebik::CusConMuteValue>());
        return;
    }
    queueChange(pos);
    Q_EMIT valueChanged(pos, value);
}

void DeviceSyncer::setCtlBypass(int pos, bool isBypass)
{
    // Only a stored change is sent on; when storeCtlBypass returns false no command is queued.
    if (storeCtlBypass(mOwnValues, pos, isBypass))
        queueChange(pos);
}

void DeviceSyncer::setBypass(bool isBypass)
{
    if (storeBypass(mOwnValues, isBypass))
        queueChange(BypassPos);
}

bool DeviceSyncer::hasCommandInFlight(const Tebik::Device *device) const
{
    return std::any_of(mCommandRequests.cbegin(), mCommandRequests.cend(),
                       [device](const Tebik::DeviceRequest *r) { return r->device() == device; });
}

void DeviceSyncer::queueChange(int pos)
{
    // Nothing is queued while values are out of sync or being read. The caller has stored the new
    // value by then, but no command follows from it.
    if (mValueState != ValueState::InSync && mValueState != ValueState::InSyncConflict
        && mValueState != ValueState::CmdsQueued)
        return;
    qDebug().noquote() << "ctl #" << pos << "changed on" << mDefinition.describe();
    // A position waits only once, and its value is read when it is sent. A gain set to -1, -2 and
    // -3 before the timer runs out therefore costs one command per device, carrying -3.
    if (!mPendingPositions.contains(pos))
        mPendingPositions.append(pos);
    const QSet<Tebik::Device *> devices = mDevices;
    // The check is kept by the sync manager and can be called after this object is gone; the guard
    // then reports the item as done instead of reaching into a deleted object.
    const QPointer<DeviceSyncer> guard(this);
    for (Tebik::Device *device : devices) {
        if (AbstractSyncManager *sync = syncManagerOf(device)) {
            sync->setItemCheck(SyncCategory::CusConValues, itemKey(), [guard, device] {
                return !guard || (guard->mPendingPositions.isEmpty() && !guard->hasCommandInFlight(device));
            });
        }
        setDeviceValueState(device, ValueState::CmdsQueued);
    }
    // A running timer is not restarted, so a control moved without pause is sent at intervals
    // rather than only after it has come to rest.
    if (!mSendTimer->isActive())
        mSendTimer->start();
    recomputeBusy();
}

void DeviceSyncer::sendPending()
{
    while (!mPendingPositions.isEmpty()) {
        // Taken off before sending. Sending emits signals, and if a handler clears the queue
        // through cancelAllCommands, the loop condition sees it.
        const int pos = mPendingPositions.takeFirst();
        qDebug().noquote() << "Sending cmd for ctl #" << pos << "...";
        const QSet<Tebik::Device *> devices = mDevices;
        for (Tebik::Device *device : devices)
            sendControlCommand(pos, device);
    }
    recomputeBusy();
}

void DeviceSyncer::sendControlCommand(int pos, Tebik::Device *device)
{
    if (!isFullyOnline(device)) {
        // queueChange marked the device CmdsQueued whether it was online or not; without a command
        // to wait for it must leave that state.
        setDeviceValueState(device, ValueState::OutOfSync);
        return;
    }
    QByteArray payload;
    Tebik::CusConValue sent;
    if (pos == BypassPos) {
        // A whole-controller bypass is the 27-byte head with flag 2 and 255 in the last two bytes,
        // plus one byte for on or off, 28 in all.
        payload = commandRecord(cusConId(), CusConBypassFlag, WholeControllerByte, WholeControllerByte);
        payload.append(char(mOwnValues.isBypass ? 1 : 0));
    } else {
        // The own values may have been emptied by a reload between queueing and sending.
        if (pos < 0 || pos >= mOwnValues.ctlValues.size()) {
            qDebug().noquote() << "No value at position" << pos << "of" << mDefinition.describe() << "to send";
            return;
        }
        sent = mOwnValues.ctlValues.at(pos);
        const Tebik::BinaryConverter *converter = device->binaryConverter();
        try {
            if (!converter)
                throw Tebik::Exception(QStringLiteral("the device has no binary converter"));
            // The head is followed by the value in the device's own encoding. For a bypassed
            // control at position 4 the flag byte is 1, byte 25 is 4 and byte 26 holds the kind.
            payload = commandRecord(cusConId(), sent.isBypass ? CtlBypassFlag : 0, quint8(pos), quint8(sent.type))
                      + converter->cusConValueToBytes(sent);
        } catch (const Tebik::Exception &e) {
            qWarning().noquote() << "Can't encode the value of ctl #" << pos << "of" << mDefinition.describe()
                                 << "for" << device->identityString() << ":" << QString::fromUtf8(e.what());
            setDeviceValueState(device, ValueState::OutOfSync);
            return;
        }
    }
    // Kept together with the copy in sent, so the reply records what this command carried. The own
    // values may have moved on by the time it arrives.
    const bool sentBypass = mOwnValues.isBypass;
    Tebik::SimpleCommandRequest *request =
        liveCommandRequest(device, payload, true, Tebik::V2DeviceCommandFactory::AllComponents);
    mCommandRequests.append(request);
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request, device, pos, sent, sentBypass] {
        onCommandSucceeded(request, device, pos, sent, sentBypass);
    });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, device](Tebik::AbstractRequest::FailureReason reason) {
                onCommandFailed(request, device, reason);
            });
    // Repeats what queueChange did, for the calls that come straight from triggerInterDeviceSync.
    setDeviceValueState(device, ValueState::CmdsQueued);
    recomputeBusy();
    if (AbstractSyncManager *sync = syncManagerOf(device))
        sync->trackItemRequest(request, 1.0, SyncCategory::CusConValues, itemKey());
    request->start();
}

void DeviceSyncer::onCommandSucceeded(Tebik::DeviceRequest *request, Tebik::Device *device, int pos,
                                      const Tebik::CusConValue &sent, bool sentBypass)
{
    removeRequest(mCommandRequests, request);
    if (!mDevices.contains(device)) {
        recomputeBusy();
        return;
    }
    // The record is updated before the state below, because InSync can lead to the conflict check,
    // which would otherwise compare the old value.
    Tebik::CusConValues &known = mValuesOnDevice[device];
    if (pos == BypassPos) {
        known.isBypass = sentBypass;
    } else if (pos >= 0 && pos < known.ctlValues.size()) {
        known.ctlValues[pos] = sent;
    } else {
        // The device's list is shorter than the definition (before its first answer or after a
        // size mismatch); the list keeps the length the device reported.
        qDebug().noquote() << "No value at position" << pos << "of" << mDefinition.describe() << "on"
                           << device->identityString() << "to record";
    }
    // With two positions sent, the reply to the first finds the second still in flight and the
    // device stays CmdsQueued; only the last reply settles it.
    if (mPendingPositions.isEmpty() && !hasCommandInFlight(device))
        setDeviceValueState(device, ValueState::InSync);
    // Evaluated once a batch has been answered, not after each single command.
    if (mCommandRequests.isEmpty())
        updateOverflowLists();
    recomputeBusy();
    Q_EMIT valuesChangedOnDevice(CusValueAddress{cusConId(), pos}, device);
}

void DeviceSyncer::onCommandFailed(Tebik::DeviceRequest *request, Tebik::Device *device,
                                   Tebik::AbstractRequest::FailureReason reason)
{
    qDebug().noquote() << "CusCon" << mDefinition.describe() << "cmd to" << device->identityString()
                       << "FAILED, reason:" << int(reason);
    // Removed before the others are cancelled, so that the failed request itself is not aborted.
    // One failure stops the commands to every device and drops the queued positions.
    removeRequest(mCommandRequests, request);
    cancelAllCommands();
    setDeviceValueState(device, ValueState::OutOfSync);
    recomputeBusy();
}

void DeviceSyncer::cancelAllCommands()
{
    abortRequests(mCommandRequests);
    mPendingPositions.clear();
    mSendTimer->stop();
    recomputeBusy();
}

void DeviceSyncer::abortRequests(QList<Tebik::DeviceRequest *> &requests)
{
    while (!requests.isEmpty()) {
        Tebik::DeviceRequest *request = requests.takeLast();
        if (Tebik::Device *device = request->device())
            setDeviceValueState(device, ValueState::OutOfSync);
        // Disconnected before the abort; otherwise a failure signal raised by it could enter
        // onCommandFailed, which would cancel and abort in the middle of this loop.
        disconnect(request, nullptr, this, nullptr);
        request->abort();
    }
    recomputeBusy();
}

// --- inter-device sync

void DeviceSyncer::triggerInterDeviceSync(Tebik::Device *srcDev)
{
    // The chosen device's values become the reference, and the others are brought to them by
    // sending only what differs. If the source holds the gains -3 and 0 and another device -3 and
    // -6, that device gets one command, for position 1.
    mOwnValues = mValuesOnDevice.value(srcDev);
    int sentCount = 0;
    const QSet<Tebik::Device *> devices = mDevices;
    for (Tebik::Device *device : devices) {
        if (device == srcDev || !isFullyOnline(device))
            continue;
        const Tebik::CusConValues known = mValuesOnDevice.value(device);
        if (known == mOwnValues)
            continue;
        for (int i = 0; i < mOwnValues.ctlValues.size(); ++i) {
            const Tebik::CusConValue &own = mOwnValues.ctlValues.at(i);
            if (!isComparedKind(own.type))
                continue;
            // A position beyond the end of the device's list counts as different and is sent.
            if (i >= known.ctlValues.size() || known.ctlValues.at(i) != own) {
                sendControlCommand(i, device);
                ++sentCount;
            }
        }
        if (known.isBypass != mOwnValues.isBypass) {
            sendControlCommand(BypassPos, device);
            ++sentCount;
        }
    }
    if (sentCount == 0) {
        qWarning().noquote() << "triggerInterDeviceSync(srcDev=" << (srcDev ? srcDev->identityString() : QString())
                             << "): no commands were sent," << onlineDeviceCount() << "devices are online";
        // Sent commands refresh the state by themselves. Without any, it has to be derived here,
        // because the new reference can resolve a conflict or create one.
        updateValueState();
    }
    // The own values were replaced as a whole, which listeners learn in the same way as after a
    // first read.
    Q_EMIT valuesLoaded();
}

// --- erasing and lifetime

bool DeviceSyncer::exterminationCheck()
{
    // Returns true when the object has been given up, after which a caller must not go on updating
    // it. Carriers that are merely offline do not prevent this.
    if (onlineDeviceCount() > 0)
        return false;
    qDebug().noquote() << "CusCon" << mDefinition.describe() << "is exterminated";
    mDefinitionState = DefinitionState::Erased;
    for (Tebik::Device *device : qAsConst(mDevices))
        forgetSyncItems(device);
    Q_EMIT stateChanged(true);
    recomputeBusy();
    // Deferred because this runs inside the object's own slots, and the callers still return
    // through its methods.
    deleteLater();
    return true;
}

bool DeviceSyncer::eraseEverywhere()
{
    qDebug().noquote() << "Erasing CusCon" << mDefinition.describe() << "...";
    // Stops pending changes and reads first, so that none of them is sent after the erase.
    cancelAllCommands();
    abortRequests(mValueRequests);
    const QSet<Tebik::Device *> devices = mDevices;
    for (Tebik::Device *device : devices)
        eraseFromDevice(device);
    // True only when no carrier is online. Otherwise the erase requests are still running, the
    // result is false, and onEraseSucceeded repeats the check after each of them.
    return exterminationCheck();
}

Tebik::AbstractRequest *DeviceSyncer::eraseFromDevice(Tebik::Device *device)
{
    if (!isFullyOnline(device)) {
        qDebug().noquote() << "Can't erase CusCon on" << (device ? device->identityString() : QString())
                           << "as it is offline";
        // The caller gets null when no request was made and must check for it.
        return nullptr;
    }
    const QString id = QString::fromLatin1(cusConId());
    auto *request = new Tebik::SimpleCommandRequest(device, [id](const Tebik::AbstractDeviceCommandFactory *factory) {
        return QList<Tebik::DeviceCommand>{factory->eraseCusCon(id)};
    });
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this, request, device] { onEraseSucceeded(request, device); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, device](Tebik::AbstractRequest::FailureReason reason) {
                onEraseFailed(request, device, reason);
            });
    mEraseRequests.append(request);
    recomputeBusy();
    // The request is already in its list, which is what makes the derived state BeingErased.
    updateDefinitionState();
    request->start();
    return request;
}

void DeviceSyncer::onEraseSucceeded(Tebik::DeviceRequest *request, Tebik::Device *device)
{
    disconnectPreset(device);
    disconnectDevice(device);
    forgetSyncItems(device);
    // Has to leave the list before the state is derived below, since a listed erase request keeps
    // it at BeingErased.
    removeRequest(mEraseRequests, request);
    mDevices.remove(device);
    // What the device held is gone with the controller; it must not count in mutes or conflicts.
    mDeviceValueStates.remove(device);
    mValuesOnDevice.remove(device);
    mUnreadableValueAnswers.remove(device);
    qDebug().noquote() << "Erased CusCon" << mDefinition.describe() << "from" << device->identityString();
    if (exterminationCheck())
        return;
    // Another device still carries the controller: leave BeingErased once no erase runs.
    updateDefinitionState();
    updateValueState();
    recomputeBusy();
}

void DeviceSyncer::onEraseFailed(Tebik::DeviceRequest *request, Tebik::Device *device,
                                 Tebik::AbstractRequest::FailureReason reason)
{
    const Tebik::DeviceErrorCode code = request->errorCode();
    removeRequest(mEraseRequests, request);
    qDebug().noquote() << "Failed erasing CusCon" << mDefinition.describe() << "from" << device->identityString()
                       << ":" << int(reason) << Tebik::deviceErrorCodeText(code);
    // The device remains a carrier. Once no other erase is running, the state falls back from
    // BeingErased to what the definition and the online devices yield.
    updateDefinitionState();
    recomputeBusy();
}

// --- resource overflow

QSet<Tebik::Device *> DeviceSyncer::resourceStateFor(int pos) const
{
    // Collects the devices on which the control at this position is overbooked. Being a set, it
    // names a device once even if several of its channels are affected. An unknown position or a
    // kind that is not examined gives an empty set.
    QSet<Tebik::Device *> result;
    if (pos < 0 || size_t(pos) >= mDefinition.controls.size())
        return result;
    const Tebik::CusConCtlDefinition &control = mDefinition.controls[size_t(pos)];
    if (!isComparedKind(control.type))
        return result;
    for (const Tebik::CusConValueAddress &connection : control.connections) {
        Tebik::Device *device = deviceForUniqueId(connection.deviceUniqueId);
        if (!device) {
            qWarning().noquote() << "Device unique id" << hexId(connection.deviceUniqueId) << "cannot be identified";
            // One connection that cannot be resolved does not stop the others from being examined.
            continue;
        }
        const DeviceResourceState *resources = mDeviceManager ? mDeviceManager->resourceStateFor(device) : nullptr;
        if (!resources) {
            qWarning().noquote() << "Resource state for device" << device->identityString() << "cannot be identified";
            continue;
        }
        if (isOverbooked(*resources, control.type, connection.address))
            result.insert(device);
    }
    return result;
}

void DeviceSyncer::updateOverflowLists()
{
    // In the other states a connection may lead to a device that is missing or offline, and the
    // result would be incomplete.
    if (mDefinitionState != DefinitionState::Complete)
        return;
    OverflowLists lists;
    for (int pos = 0; pos < int(mDefinition.controls.size()); ++pos) {
        QList<AbstractSyncManager *> managers;
        const QSet<Tebik::Device *> devices = resourceStateFor(pos);
        for (Tebik::Device *device : devices) {
            if (AbstractSyncManager *sync = syncManagerOf(device))
                managers.append(sync);
        }
        // The devices come from a set without a fixed order. Sorting by id keeps the comparison
        // below from seeing a change where only the order differs.
        std::sort(managers.begin(), managers.end(), [](const AbstractSyncManager *a, const AbstractSyncManager *b) {
            return a->uniqueId() < b->uniqueId();
        });
        // Appended even when empty, so that the index in the lists is the control's position.
        lists.append(managers);
    }
    if (lists != mOverflowLists) {
        mOverflowLists = lists;
        Q_EMIT overflowListsChanged();
    }
    Q_EMIT overflowStateChanged();
}

// --- test operation

void DeviceSyncer::sabotage()
{
    qDebug() << "Sabotage triggered... sending cmd to only one device";
    if (mDevices.isEmpty() || mDefinition.controls.empty()) {
        qWarning().noquote() << "Sabotage needs a device and a control on" << mDefinition.describe();
        return;
    }
    // Whichever device the set yields first; the remaining ones keep their values, which is what
    // makes the carriers differ.
    Tebik::Device *device = *mDevices.cbegin();
    const Tebik::CusConCtlType kind = mDefinition.controls.front().type;
    QByteArray pattern;
    switch (kind) {
    case Tebik::CusConCtlType::Gain:
        // The length is given because the literal contains zero bytes, at which a conversion
        // without it would stop.
        pattern = QByteArray("\x00\x42\x00", 3);
        break;
    case Tebik::CusConCtlType::Delay:
        pattern = QByteArray("\x9a\x02\x00\x00", 4); // 666, little-endian
        break;
    case Tebik::CusConCtlType::Mute:
        pattern = QByteArray("\x01", 1);
        break;
    default:
        // Other kinds send the head alone, without value bytes.
        break;
    }
    const QByteArray payload = commandRecord(cusConId(), 0, 0, quint8(kind)) + pattern;
    Tebik::SimpleCommandRequest *request = liveCommandRequest(device, payload, false, 0);
    mCommandRequests.append(request);
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request, device] {
        qDebug() << "Sabotage cmd finished, reporting out of sync";
        removeRequest(mCommandRequests, request);
        // The records of the device's values were not touched and no longer tell what it holds, so
        // even success ends in OutOfSync.
        setDeviceValueState(device, ValueState::OutOfSync);
        recomputeBusy();
    });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, device](Tebik::AbstractRequest::FailureReason reason) {
                qDebug() << "Sabotage cmd FAILED, reason:" << int(reason);
                removeRequest(mCommandRequests, request);
                cancelAllCommands();
                setDeviceValueState(device, ValueState::OutOfSync);
                recomputeBusy();
            });
    setDeviceValueState(device, ValueState::CmdsQueued);
    recomputeBusy();
    request->start();
}

} // namespace Cus
} // namespace Tebil
