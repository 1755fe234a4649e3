/*
 * Implements a device that is reached through one communicator, with one command factory for its
 * protocol version. Requests are created, configured and started here. In the other direction, the
 * communicator's unsolicited messages are filtered by unique id and connection, then dispatched by
 * type into signals or changes to the stored data. mData and mDescriptions are the local copy
 * behind the device's identity; they are replaced by init and by each finished read, and patched
 * by the notification processor. A change of protocol version replaces the factory, while a change
 * of communicator moves the signal connections.
 */
#include "tebik/device/directlyconnecteddevice.h"

#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/submitdevicedatarequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/createcommandfactory.h"
#include "tebik/protocol/devicecommunicator.h"
#include "tebik/protocol/v2/monitoringdata.h"

#include <QDebug>

#include <cstring>

namespace Tebik {

namespace {

// Base 16 without padding, so 255 becomes 0xff.
QString hexWithPrefix(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}

// Message types that handleNotification dispatches on. A message of MonitoringType is also let
// through by onNonResponse when its NTF flag is not set.
constexpr int LiveCmdsType = 1;
constexpr int DeviceDataType = 2;
constexpr int PresetRecallType = 4;
constexpr int MonitoringType = 10;

constexpr int LiveSlotTimeoutMs = 2000;

} // namespace

// The factory starts with a component count of 1; init passes the real count on through
// updateDeviceData.
DirectlyConnectedDevice::DirectlyConnectedDevice(DeviceCommunicator *communicator, const ConnectionInfo &connection,
                                                 quint32 uniqueId, int protocolVersion, QObject *parent)
    : Device(parent)
    , mCommunicator(communicator)
    , mConnection(connection)
    , mUniqueId(uniqueId)
    , mFactory(createCommandFactory(protocolVersion, connection, 1, 0))
{
    connectCommunicator();
}

DirectlyConnectedDevice::~DirectlyConnectedDevice() = default;

// Used by the constructor and by setCommunicator. Calling it twice for the same communicator would
// deliver each message twice, so the old connections must be removed first.
void DirectlyConnectedDevice::connectCommunicator()
{
    if (!mCommunicator)
        return;
    connect(mCommunicator, &DeviceCommunicator::receivedNonResponse, this, &DirectlyConnectedDevice::onNonResponse);
    // Also after a move: a device on a new communicator must still report the changes it missed.
    connect(mCommunicator, &DeviceCommunicator::actionGlitch, this, &DirectlyConnectedDevice::onActionGlitch);
}

QList<AbstractDeviceCommandFactory *> DirectlyConnectedDevice::commandFactories() const
{
    // mFactory keeps ownership. setConnection may replace the factory when the protocol version
    // changes, so callers should not hold on to this pointer.
    return {mFactory.get()};
}

AbstractRequest *DirectlyConnectedDevice::createActivePresetIdRequest()
{
    auto *request = new ActivePresetIdRequest(this);
    request->start();
    return request;
}

AbstractRequest *DirectlyConnectedDevice::createSubmitPresetRequest(const QList<QByteArray> &images,
                                                                    PresetInfoList::Index index, quint8 flags)
{
    auto *request = new SubmitPresetRequest(this, images, index);
    // Only this exact index gets the 2000 ms time-out; a submission to another index keeps the
    // request's default. It is set before start().
    if (index == PresetInfoList::Index{255, false, 0})
        request->setTimeout(LiveSlotTimeoutMs);
    request->setFlagByte(flags);
    request->start();
    return request;
}

AbstractRequest *DirectlyConnectedDevice::createRetrievePresetRequest(PresetInfoList::Index index,
                                                                      std::optional<quint8> component)
{
    auto *request = new RetrievePresetRequest(this, index, component, false);
    request->start();
    return request;
}

AbstractRequest *DirectlyConnectedDevice::createSubmitDeviceDataRequest(const DeviceData &data,
                                                                        const QByteArray &extraBytes, bool bytesOnly,
                                                                        quint8 flags)
{
    // Empty device data is treated like bytesOnly: the request then carries just the extra bytes.
    auto *request = bytesOnly || data.isEmpty() ? new SubmitDeviceDataRequest(this, extraBytes, flags)
                                                : new SubmitDeviceDataRequest(this, data, extraBytes, flags);
    // Whoever holds the submission can follow the read-back, whatever the outcome.
    auto readBack = [this, request] { request->setReadBackRequest(requestDeviceData()); };
    connect(request, &AbstractRequest::finished, this, readBack);
    connect(request, &AbstractRequest::failed, this, readBack);
    request->start();
    return request;
}

void DirectlyConnectedDevice::handleAncillaryNotification(AbstractHeaderPtr header)
{
    if (!header)
        return;
    qDebug().noquote() << "Received ancillary notification from" << identityString() << ":"
                       << hexWithPrefix(quint32(header->type()));
    // The bytes are wrapped in a new BasicHeader and go straight to handleNotification, without
    // the id and connection comparison that onNonResponse makes.
    handleNotification(BasicHeader(header->bytes()));
}

DeviceData::Block DirectlyConnectedDevice::deviceDataBlockForSubmit(const DeviceData::Block &block, int)
{
    DeviceData::Block result = block;
    // Bytes 4 to 7 are taken from the first stored block, whichever component is being written;
    // bytes 0 to 3 and everything from 8 on stay as the caller gave them. With no stored data the
    // block is returned unchanged.
    if (!mData.isEmpty())
        std::memcpy(result.data() + 4, mData.first().data() + 4, 4);
    return result;
}

// Converter, preprocessor and syncer are set before the data, because updateDeviceData may already
// start a request.
void DirectlyConnectedDevice::init(const DeviceData &data, BinaryConverter *converter,
                                   AbstractPresetPreprocessor *preprocessor, int componentCount,
                                   const QByteArrayList &descriptionEntries, PresetListSyncer *syncer)
{
    const FirmwareVersionNumber fw = data.firmwareVersion();
    qDebug().noquote() << "Init device: uniqueId" << hexWithPrefix(mUniqueId)
                       << QStringLiteral(", FW %1.%2.%3.%4").arg(fw.major).arg(fw.minor).arg(fw.patch).arg(fw.build);
    setBinaryConverter(converter);
    setPresetPreprocessor(preprocessor);
    setPresetListSyncer(syncer);
    updateDeviceData(data, descriptionEntries, componentCount);
}

void DirectlyConnectedDevice::updateDeviceData(const DeviceData &data, const QByteArrayList &descriptionEntries,
                                               int componentCount)
{
    mData = data;
    mDescriptions = descriptionEntries;
    mComponents = componentCount;
    // The factory must know the new count before the read below asks it for commands.
    mFactory->setComponentCount(componentCount);
    // With several components a fresh read follows at once, and its answer replaces what was just
    // stored. This function emits no signal itself; listeners hear of the data when a read
    // finishes.
    if (componentCount > 1)
        requestDeviceData();
}

RetrieveDeviceDataRequest *DirectlyConnectedDevice::requestDeviceData()
{
    auto *request = new RetrieveDeviceDataRequest(this);
    // Only success is connected: after a failed read the stored data stays as it was.
    connect(request, &AbstractRequest::finished, this, &DirectlyConnectedDevice::onDeviceDataReceived);
    request->start();
    return request;
}

void DirectlyConnectedDevice::onDeviceDataReceived()
{
    // sender() is valid only while a signal is being delivered, so a direct call of this slot
    // finds no request and returns.
    auto *request = qobject_cast<RetrieveDeviceDataRequest *>(sender());
    if (!request)
        return;
    // Both members are updated before the signals, so a listener that calls deviceData() already
    // sees the new state. deviceDataChanged is emitted without comparing old and new data.
    mData = request->deviceData();
    mDescriptions = request->descriptionEntries();
    Q_EMIT deviceDataChanged(this);
    Q_EMIT receivedDeviceData(this);
}

void DirectlyConnectedDevice::setCommunicator(DeviceCommunicator *communicator)
{
    // Returning here avoids connecting the same communicator again. A null argument detaches the
    // device, since connectCommunicator then does nothing.
    if (communicator == mCommunicator)
        return;
    if (mCommunicator)
        disconnect(mCommunicator, nullptr, this, nullptr);
    mCommunicator = communicator;
    connectCommunicator();
}

void DirectlyConnectedDevice::setOnline(bool online)
{
    // Only a real transition is signalled; repeating the current state is silent.
    if (online == mOnline)
        return;
    mOnline = online;
    Q_EMIT onlineStateChanged(this);
}

void DirectlyConnectedDevice::setConnection(const ConnectionInfo &info, int protocolVersion)
{
    // The protocol is compared before the early return below, so a version change at an unchanged
    // address still gets a new factory. In that case no deviceDataChanged is emitted.
    if (protocolVersion != mFactory->protocolNo())
        mFactory = createCommandFactory(protocolVersion, info, mComponents, 0);
    if (info == mConnection)
        return;
    mConnection = info;
    mFactory->setConnectionInfo(info);
    Q_EMIT deviceDataChanged(this);
}

void DirectlyConnectedDevice::setNotificationProcessor(std::unique_ptr<DeviceNotificationProcessor> processor)
{
    // Takes ownership and destroys the previous processor. With null, device data notifications
    // are logged and ignored.
    mNotificationProcessor = std::move(processor);
}

int DirectlyConnectedDevice::protocolNo() const
{
    return mFactory->protocolNo();
}

void DirectlyConnectedDevice::onNonResponse(BasicHeader header, ConnectionInfo sender)
{
    // Both id and connection must match, so messages from other devices on the same communicator
    // are dropped without a log line. Here sender is the parameter, not QObject::sender().
    if (header.uniqueId() != mUniqueId || sender != mConnection)
        return;
    if (header.testFlag(BasicHeader::NTF) || header.type() == MonitoringType) {
        handleNotification(header);
        return;
    }
    qDebug().noquote() << "Ignoring non-response non-notification from" << name() << ":"
                       << hexWithPrefix(quint32(header.type()));
}

void DirectlyConnectedDevice::onActionGlitch(BasicHeader header, ConnectionInfo sender)
{
    // The same pair is compared as in onNonResponse, so a gap in another device's numbering is not
    // reported for this one.
    if (header.uniqueId() == mUniqueId && sender == mConnection)
        Q_EMIT actionGlitch();
}

void DirectlyConnectedDevice::handleNotification(const BasicHeader &header)
{
    const QByteArray payload = header.payload();
    switch (header.type()) {
    case LiveCmdsType: {
        const LiveCmdGroup group = LiveCmdGroup::fromBytes(payload);
        if (group.isEmpty()) {
            qDebug().noquote() << "Ignoring unsupported live cmd from" << name();
            return;
        }
        // The active preset is marked before the signal goes out, so receivers of
        // liveCmdGroupReceived find it already dirty. An empty group has returned earlier and
        // marks nothing.
        if (PresetListSyncer *syncer = presetListSyncer())
            syncer->markActivePresetDirty();
        Q_EMIT liveCmdGroupReceived(group);
        return;
    }
    case DeviceDataType:
        if (!mNotificationProcessor) {
            qDebug().noquote() << "Ignoring MsgDeviceData notification: no processor installed";
            return;
        }
        // The processor works directly on the members; its return value decides whether the change
        // is announced.
        if (mNotificationProcessor->process(payload, mData, mDescriptions))
            Q_EMIT deviceDataChanged(this);
        else
            qDebug().noquote() << "Ignoring unsupported Tebik::DeviceData notification from" << name();
        return;
    case PresetRecallType:
        handleRecall(payload);
        return;
    case MonitoringType: {
        const MonitoringData data(payload);
        if (data.isValid())
            Q_EMIT receivedMonitoringData(this, data, header.component());
        else
            qWarning().noquote() << "Received invalid MonitoringData from" << name();
        return;
    }
    default:
        qDebug().noquote() << "Ignoring unsupported notification from" << name() << ":"
                           << hexWithPrefix(quint32(header.type()));
    }
}

void DirectlyConnectedDevice::handleRecall(const QByteArray &payload)
{
    // Bytes 0 to 3 are needed in every case. The form with bit 0x08 also reads bytes 4 and 5 and
    // so needs six, checked separately below.
    if (payload.size() < 4) {
        qWarning().noquote() << "Received presetRecall notification too small" << payload.size();
        return;
    }
    const auto byte = [&payload](int i) { return quint8(payload.at(i)); };
    const quint8 flags = byte(1);
    const bool withBanks = flags & 0x08;
    if (withBanks && payload.size() < 6) {
        qWarning().noquote() << "Received presetRecallWithBanks notification too small" << payload.size();
        return;
    }
    // For flags 0x0D and bytes 2 to 5 of 7, 3, 1, 2, idx is {7, false, 1}, baseIdx is {3, false,
    // 2} and the dirty argument is true. With flags 0 the last index field is 0, and baseIdx
    // equals idx because bit 0x04 is not set.
    const PresetInfoList::Index idx{byte(2), bool(flags & 0x02), withBanks ? byte(4) : quint8(0)};
    const PresetInfoList::Index baseIdx =
        flags & 0x04 ? PresetInfoList::Index{byte(3), false, withBanks ? byte(5) : quint8(0)} : idx;
    Q_EMIT recallNotificationReceived(idx, baseIdx, flags & 0x01);
}

// Unlike the requests created by the device's own methods, this one is returned without start()
// having been called, so the caller has to start it and can still configure it first.
SimpleCommandRequest *createSwitchToFirmwareUpdateRequest(Device *device, bool on)
{
    auto *request = new SimpleCommandRequest(device, [on](const AbstractDeviceCommandFactory *factory) {
        return QList<DeviceCommand>{factory->switchToFirmwareUpdateCmd(on)};
    });
    request->fixLocalIp();
    return request;
}

} // namespace Tebik
