#include "tebil/mock/mockdevicehost.h"

#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebil/mock/mockdevice.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

namespace Tebil {

namespace {

using Tebik::BasicHeader;

constexpr int DiscoveryType = 0;
constexpr int LiveCmdsType = 1;
constexpr int DeviceDataType = 2;
constexpr int RecallType = 4;
constexpr int MonitoringType = 10;
constexpr int FirmwareTransferType = 11;
constexpr int FirmwareSwitchType = 12;
// Block numbers are 16 bits wide: more data than this cannot travel in one transfer.
constexpr qint64 MaxTransferSize = qint64(0xFFFF) * MockDeviceHost::BlockSize;

quint16 word16(const QByteArray &data, int offset)
{
    return data.size() >= offset + 2 ? qFromLittleEndian<quint16>(data.constData() + offset) : 0;
}

QByteArray blockNumbers(quint16 blockNo, quint16 count)
{
    QByteArray p(4, '\0');
    qToLittleEndian<quint16>(blockNo, p.data());
    qToLittleEndian<quint16>(count, p.data() + 2);
    return p;
}

quint16 blocksFor(qint64 size)
{
    return quint16(size <= 0 ? 0 : (size - 1) / MockDeviceHost::BlockSize + 1);
}

QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

MockDeviceHost::MockDeviceHost(QObject *parent)
    : QObject(parent)
{
}

MockDeviceHost::~MockDeviceHost() = default;

void MockDeviceHost::setKeptCommands(int count)
{
    mKeptCommands = qMax(0, count);
    trimCommands();
}

void MockDeviceHost::trimCommands()
{
    if (mCommands.size() <= mKeptCommands)
        return;
    const int excess = mCommands.size() - mKeptCommands;
    mCommands.erase(mCommands.begin(), mCommands.begin() + excess);
    mCommandData.erase(mCommandData.begin(), mCommandData.begin() + excess);
}

bool MockDeviceHost::bind(const QHostAddress &address, quint16 port)
{
    delete mSocket;
    mSocket = new QUdpSocket(this);
    if (!mSocket->bind(address, port)) {
        qWarning().noquote() << "Mock device host cannot bind" << address.toString() << port << ":"
                             << mSocket->errorString();
        delete mSocket;
        mSocket = nullptr;
        return false;
    }
    QUdpSocket *socket = mSocket;
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readSocket(socket); });
    return true;
}

QHostAddress MockDeviceHost::address() const
{
    return mSocket ? mSocket->localAddress() : QHostAddress();
}

quint16 MockDeviceHost::port() const
{
    return mSocket ? mSocket->localPort() : 0;
}

void MockDeviceHost::setSender(Sender sender)
{
    mSender = std::move(sender);
}

void MockDeviceHost::receiveDatagram(const QByteArray &data)
{
    handle(data);
}

void MockDeviceHost::addComponent(Tebik::MockDevice *device)
{
    mComponents.append(device);
    watch(device, quint8(mComponents.size() - 1));
}

Tebik::MockDevice *MockDeviceHost::component(int index) const
{
    return mComponents.value(index);
}

quint32 MockDeviceHost::uniqueId() const
{
    Tebik::MockDevice *first = component(0);
    return first ? first->uniqueId() : 0;
}

void MockDeviceHost::setSilent(bool silent)
{
    mSilent = silent;
}

bool MockDeviceHost::moveTo(const QHostAddress &address)
{
    return bind(address, mSocket ? mSocket->localPort() : DefaultPort);
}

bool MockDeviceHost::setAnswerAddress(const QHostAddress &address)
{
    delete mAnswerSocket;
    mAnswerSocket = nullptr;
    if (address.isNull())
        return true;
    auto *socket = new QUdpSocket(this);
    if (!socket->bind(address, port())) {
        qWarning().noquote() << "Mock device host cannot answer from" << address.toString() << ":"
                             << socket->errorString();
        delete socket;
        return false;
    }
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readSocket(socket); });
    mAnswerSocket = socket;
    return true;
}

void MockDeviceHost::readSocket(QUdpSocket *socket)
{
    const QPointer<QUdpSocket> guard(socket);
    while (guard && guard->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = guard->receiveDatagram();
        mPeer = plainAddress(datagram.senderAddress());
        mPeerPort = quint16(datagram.senderPort());
        handle(datagram.data());
    }
}

void MockDeviceHost::send(const QByteArray &data)
{
    if (mSilent)
        return;
    if (mSender) {
        mSender(data);
        return;
    }
    QUdpSocket *socket = mAnswerSocket ? mAnswerSocket : mSocket;
    if (socket && !mPeer.isNull())
        socket->writeDatagram(data, mPeer, mPeerPort);
}

BasicHeader MockDeviceHost::messageOn(const BasicHeader &command, std::initializer_list<int> flags) const
{
    BasicHeader message(command.bytes().left(BasicHeader::HeadSize));
    message.clearFlags();
    message.setUniqueId(uniqueId());
    message.setFlag(BasicHeader::RES);
    for (int flag : flags)
        message.setFlag(flag);
    return message;
}

BasicHeader MockDeviceHost::errorOn(const BasicHeader &command, quint32 status) const
{
    BasicHeader error = messageOn(command, {});
    char value[4];
    qToLittleEndian<quint32>(status, value);
    error.setError(value);
    return error;
}

void MockDeviceHost::handle(const QByteArray &data)
{
    if (mSilent || mComponents.isEmpty())
        return;
    // Only protocol-2 messages are served; anything shorter than a head is noise.
    if (data.size() < BasicHeader::HeadSize || data.at(1) != 1) {
        qDebug() << "Mock device host ignores a datagram of" << data.size() << "bytes";
        return;
    }
    const BasicHeader header(data);
    if (header.testFlag(BasicHeader::BLO)) {
        handleBlockPacket(header);
        return;
    }
    if (header.testFlag(BasicHeader::RES)) {
        // The other side gave up a transfer.
        mTransfer = Transfer::None;
        return;
    }
    if (header.type() == DiscoveryType) {
        ++mDiscoveries;
        if (!mAnswerDiscovery)
            return;
        BasicHeader reply;
        reply.setSeqNumber(header.seqNumber());
        reply.setUniqueId(uniqueId());
        reply.setComponent(Tebik::V2DeviceCommandFactory::WholeDevice);
        reply.setFlag(BasicHeader::RES);
        reply.appendPayload(QByteArray(4, '\0'));
        send(reply.bytes());
        return;
    }
    // A new command ends whatever transfer the other side left unfinished.
    mTransfer = Transfer::None;
    if (header.isBlockStart())
        startReceiving(header);
    else
        dispatch(header, QByteArray());
}

void MockDeviceHost::startReceiving(const BasicHeader &command)
{
    const QByteArray payload = command.payload();
    if (payload.size() < 4) {
        qWarning() << "Mock device host: block transfer without its size";
        const BasicHeader error = errorOn(command, Tebik::DeviceErrorCode::BadRequest);
        send(error.bytes());
        return;
    }
    const quint32 total = qFromLittleEndian<quint32>(payload.constData());
    if (total > MaxTransferSize) {
        qWarning() << "Mock device host: block transfer of" << total << "bytes refused";
        const BasicHeader error = errorOn(command, Tebik::DeviceErrorCode::BadRequest);
        send(error.bytes());
        return;
    }
    mTransfer = Transfer::Receiving;
    mTransferCommand = command;
    mTransferData.clear();
    mTransferBlocks = blocksFor(total);
    mNextBlock = 0;
    BasicHeader request = messageOn(command, {BasicHeader::BLO, BasicHeader::EXP});
    request.appendPayload(blockNumbers(0, mTransferBlocks));
    send(request.bytes());
    if (mTransferBlocks == 0) {
        mTransfer = Transfer::None;
        dispatch(command, QByteArray());
    }
}

void MockDeviceHost::handleBlockPacket(const BasicHeader &packet)
{
    const QByteArray payload = packet.payload();
    if (payload.size() < 4)
        return;
    const quint16 blockNo = word16(payload, 0);
    if (mTransfer == Transfer::Sending) {
        if (blockNo < mTransferBlocks)
            sendBlock(mTransferCommand, blockNo);
        else
            mTransfer = Transfer::None; // the receipt of the last block
        return;
    }
    if (mTransfer != Transfer::Receiving)
        return;
    if (blockNo == mNextBlock) {
        const quint32 total = qFromLittleEndian<quint32>(mTransferCommand.payload().constData());
        const int room = int(qMax<qint64>(0, qint64(total) - mTransferData.size()));
        mTransferData.append(payload.mid(4, qMin(BlockSize, room)));
        ++mNextBlock;
    } else if (blockNo > mNextBlock) {
        return; // ahead of the one asked for: the sender repeats its block after its own time-out
    }
    // A repeated block means our request got lost: ask again.
    BasicHeader request = messageOn(mTransferCommand, {BasicHeader::BLO, BasicHeader::EXP});
    request.appendPayload(blockNumbers(mNextBlock, mTransferBlocks));
    send(request.bytes());
    if (blockNo + 1 == mNextBlock && mNextBlock >= mTransferBlocks) {
        mTransfer = Transfer::None;
        dispatch(mTransferCommand, mTransferData);
    }
}

void MockDeviceHost::dispatch(const BasicHeader &command, const QByteArray &blockData)
{
    mCommands.append(command);
    mCommandData.append(blockData);
    trimCommands();
    Q_EMIT commandReceived(command, blockData);
    // Asked once per command: a filter that counts or draws at random decides each answer once.
    const bool answer = !mAnswerFilter || mAnswerFilter(command);
    if (handleFirmwareSide(command, blockData, answer))
        return;

    const int index = command.component();
    // A command to the whole device or to all components reaches each one; the first answers.
    const bool everyComponent =
        index == Tebik::V2DeviceCommandFactory::WholeDevice || index == Tebik::V2DeviceCommandFactory::AllComponents;
    Tebik::MockDevice *device = component(everyComponent ? 0 : index);
    if (!device) {
        qWarning() << "Mock device host has no component" << index;
        const BasicHeader error = errorOn(command, Tebik::DeviceErrorCode::UnknownResource);
        if (answer)
            send(error.bytes());
        return;
    }
    // An offline device takes nothing: its commands time out.
    if (!device->isOnline())
        return;
    const Tebik::DeviceCommand cmd(Tebik::ConnectionInfo(), Tebik::AbstractHeaderPtr(new BasicHeader(command)),
                                   blockData);
    const Tebik::MockDevice::Reply reply = device->answer(cmd);
    for (int i = 1; everyComponent && i < mComponents.size(); ++i) {
        if (mComponents.at(i) && mComponents.at(i)->isOnline())
            mComponents.at(i)->answer(cmd);
    }
    if (!answer)
        return;
    sendAnswer(command, BasicHeader(reply.header ? reply.header->bytes() : messageOn(command, {}).bytes()),
               reply.blockData);
}

void MockDeviceHost::sendAnswer(const BasicHeader &command, BasicHeader reply, const QByteArray &blockData)
{
    reply.setUniqueId(uniqueId());
    reply.setFlag(BasicHeader::RES);
    reply.setFlag(BasicHeader::EXP, false);
    // An answer tells the device's action number as it stands, not the one the command brought: a change the
    // device made itself while the command was on its way moved it on, and the command's older number would
    // read as a notification lost.
    if (reply.testFlag(BasicHeader::ANS) && mNotified)
        reply.setActionNumber(quint8(mNextAction - 1));
    if (reply.isBlockStart()) {
        // Copied from a write: the reply carries no block of its own, nor its size.
        const QByteArray rest = reply.payload().mid(4);
        reply.truncatePayload();
        reply.appendPayload(rest);
        reply.setFlag(BasicHeader::BLS, false);
    }
    if (!blockData.isEmpty() && !reply.isError()) {
        if (blockData.size() > MaxTransferSize) {
            qWarning() << "Mock device host: an answer of" << blockData.size() << "bytes cannot be sent";
            return;
        }
        reply.setFlag(BasicHeader::BLS);
        reply.setFlag(BasicHeader::EXP);
        reply.insertBlockSize(quint32(blockData.size()));
        mTransfer = Transfer::Sending;
        mTransferCommand = command;
        mTransferData = blockData;
        mTransferBlocks = blocksFor(blockData.size());
    }
    send(reply.bytes());
}

void MockDeviceHost::sendBlock(const BasicHeader &command, quint16 blockNo)
{
    BasicHeader block = messageOn(command, {BasicHeader::BLO, BasicHeader::EXP});
    block.appendPayload(blockNumbers(blockNo, mTransferBlocks) + mTransferData.mid(blockNo * BlockSize, BlockSize));
    send(block.bytes());
}

bool MockDeviceHost::handleFirmwareSide(const BasicHeader &command, const QByteArray &blockData, bool answer)
{
    const QByteArray payload = command.payload();
    if (command.type() == DeviceDataType && command.testFlag(BasicHeader::REQ) && payload.startsWith('\x01')) {
        BasicHeader reply = messageOn(command, {});
        reply.appendPayload(QByteArray(2, '\0')
                            + mVersionRecords.value(command.component(), QByteArray(12, '\0')).leftJustified(12, '\0', true));
        if (answer)
            send(reply.bytes());
        return true;
    }
    if (command.type() == FirmwareTransferType) {
        // Behind the block size: byte 0 tells a bootloader (1) from a firmware image.
        mFirmwareTransfers.append({command.component(), payload.mid(4, 1) == "\x01", blockData});
        if (answer)
            send(messageOn(command, {}).bytes());
        return true;
    }
    if (command.type() == FirmwareSwitchType) {
        ++mSwitchCount;
        BasicHeader reply = messageOn(command, {});
        reply.appendPayload(QByteArray(4, '\0'));
        if (answer)
            send(reply.bytes());
        if (payload.startsWith('\0'))
            restart();
        return true;
    }
    return false;
}

QByteArray MockDeviceHost::versionRecord(quint32 current, quint32 required, quint32 word0)
{
    QByteArray r(12, '\0');
    qToLittleEndian<quint32>(word0, r.data());
    qToLittleEndian<quint32>(current, r.data() + 4);
    qToLittleEndian<quint32>(required, r.data() + 8);
    return r;
}

void MockDeviceHost::restart()
{
    setSilent(true);
    mTransfer = Transfer::None;
    if (mRestartSilenceMs < 0)
        return;
    QTimer::singleShot(mRestartSilenceMs, this, [this] {
        if (!mVersionRecordsAfterRestart.isEmpty())
            mVersionRecords = mVersionRecordsAfterRestart;
        setSilent(false);
    });
}

void MockDeviceHost::sendNotification(quint8 type, const QByteArray &payload, quint8 component)
{
    if (mSilent)
        return;
    BasicHeader message;
    message.setType(type);
    message.setSeqNumber(mOwnSeq++);
    message.setUniqueId(uniqueId());
    message.setComponent(component);
    message.setFlag(BasicHeader::NTF);
    message.setActionNumber(mNextAction++);
    mNotified = true;
    message.appendPayload(payload);
    send(message.bytes());
}

bool MockDeviceHost::changeOnDevice(const Tebik::LiveCmdGroup &group, quint8 component)
{
    Tebik::MockDevice *device = this->component(component);
    if (!device)
        return false;
    BasicHeader write;
    write.setType(LiveCmdsType);
    write.setFlag(BasicHeader::EXP);
    write.setComponent(component);
    write.setUniqueId(uniqueId());
    write.appendPayload(group.toBytes());
    const Tebik::MockDevice::Reply reply =
        device->answer(Tebik::DeviceCommand(Tebik::ConnectionInfo(), Tebik::AbstractHeaderPtr(new BasicHeader(write))));
    if (!reply.header || reply.header->isError())
        return false;
    sendNotification(LiveCmdsType, group.toBytes(), component);
    return true;
}

void MockDeviceHost::watch(Tebik::MockDevice *device, quint8 component)
{
    connect(device, &Tebik::Device::receivedMonitoringData, this,
            [this, component](Tebik::Device *, const Tebik::MonitoringData &data, int) {
                sendMonitoring(data, component);
            });
    connect(device, &Tebik::Device::deviceDataChanged, this, [this, component] { sendDeviceData(component); });
    connect(device, &Tebik::MockDevice::recallNotified, this,
            [this, component](Tebik::PresetInfoList::Index idx, Tebik::PresetInfoList::Index baseIdx, bool dirty) {
                sendRecall(idx, baseIdx, dirty, component);
            });
}

void MockDeviceHost::sendMonitoring(const Tebik::MonitoringData &data, quint8 component)
{
    if (mSilent)
        return;
    // Monitoring streams without action numbers: it changes nothing on the device.
    BasicHeader message;
    message.setType(MonitoringType);
    message.setSeqNumber(mOwnSeq++);
    message.setUniqueId(uniqueId());
    message.setComponent(component);
    message.appendPayload(data.payload());
    send(message.bytes());
}

void MockDeviceHost::sendDeviceData(quint8 component)
{
    Tebik::MockDevice *device = this->component(component);
    if (!device)
        return;
    const Tebik::DeviceData data = device->deviceData();
    // CRT flags 0: the whole block follows, then the description entries.
    QByteArray payload(2, '\0');
    if (const Tebik::DeviceData::Block *block = data.constBlock())
        payload.append(reinterpret_cast<const char *>(block->data()), int(block->size()));
    else
        payload.append(QByteArray(Tebik::DeviceData::BlockSize, '\0'));
    payload += device->descriptionEntries().value(0);
    sendNotification(DeviceDataType, payload, component);
}

void MockDeviceHost::sendRecall(Tebik::PresetInfoList::Index idx, Tebik::PresetInfoList::Index baseIdx, bool dirty,
                                quint8 component)
{
    // Flags: dirty, user area, base given, banks given.
    const quint8 flags = quint8((dirty ? 0x01 : 0) | (idx.up ? 0x02 : 0) | 0x04 | 0x08);
    QByteArray payload(6, '\0');
    payload[1] = char(flags);
    payload[2] = char(idx.position);
    payload[3] = char(baseIdx.position);
    payload[4] = char(idx.bank);
    payload[5] = char(baseIdx.bank);
    sendNotification(RecallType, payload, component);
}

void MockDeviceHost::fetchOverTftp(const QHostAddress &server, quint16 port, const QByteArray &name)
{
    if (mTftp && mTftp->state() == QAbstractSocket::BoundState)
        return;
    delete mTftp;
    mTftp = new QUdpSocket(this);
    connect(mTftp, &QUdpSocket::readyRead, this, &MockDeviceHost::readTftp);
    mFetched.clear();
    mFetchDone = false;
    mTftpBlock = 0;
    if (!mTftp->bind(address(), 0))
        return;
    mTftp->writeDatagram(QByteArray::fromHex("0001") + name + '\0' + "octet" + '\0', server, port);
}

void MockDeviceHost::readTftp()
{
    while (mTftp->hasPendingDatagrams()) {
        const QNetworkDatagram d = mTftp->receiveDatagram();
        const QByteArray data = d.data();
        if (data.size() < 4 || qFromBigEndian<quint16>(data.constData()) != 3)
            continue;
        const quint16 block = qFromBigEndian<quint16>(data.constData() + 2);
        if (block == quint16(mTftpBlock + 1)) {
            mFetched.append(data.mid(4));
            mTftpBlock = block;
            mFetchDone = data.size() - 4 < 512;
        }
        QByteArray ack(4, '\0');
        qToBigEndian<quint16>(4, ack.data());
        qToBigEndian<quint16>(block, ack.data() + 2);
        mTftp->writeDatagram(ack, d.senderAddress(), quint16(d.senderPort()));
    }
}

} // namespace Tebil
