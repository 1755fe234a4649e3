#include "tebil/mock/mockdevice.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/submitdevicedatarequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebil/mock/mockcommunicator.h"
#include "tebil/mock/mockdeviceerror.h"

#include <QBitArray>
#include <QDebug>
#include <QtEndian>

namespace Tebik {

namespace {

// Sequence numbers of a simulated device start at 1, those of a connected one at 0.
constexpr qint32 FirstSequenceNumber = 1;

// The request's type and sequence number are kept so that log lines show
// what was refused; the reply reaches its request through the signal anyway.
AbstractHeaderPtr errorHeader(const DeviceCommand &cmd, quint32 uniqueId, quint32 code)
{
    auto header = QSharedPointer<BasicHeader>::create();
    if (cmd.header) {
        header->setType(quint8(cmd.header->type()));
        header->setSeqNumber(cmd.header->seqNumber());
    }
    header->setFlag(BasicHeader::RES);
    header->setUniqueId(uniqueId);
    char value[4];
    qToLittleEndian<quint32>(code, value);
    header->setError(value);
    return header;
}

} // namespace

MockDevice::MockDevice(const DeviceConfigRepo *repository, const DeviceData &data, QObject *parent)
    : Device(parent)
    , mCommunicator(new MockCommunicator(this))
    , mFactory(std::make_unique<V2DeviceCommandFactory>(ConnectionInfo(), 1, FirstSequenceNumber))
{
    setPresetPreprocessor(repository->presetPreprocessor(int(data.deviceTypeId())));
    setBinaryConverter(new BinaryConverter(repository, this));
}

MockDevice::~MockDevice() = default;

ConnectionInfo MockDevice::connectionInfo() const
{
    return ConnectionInfo();
}

QBitArray MockDevice::onlineComponents() const
{
    return QBitArray(1, mOnline);
}

int MockDevice::componentCount() const
{
    return 1;
}

QList<AbstractDeviceCommandFactory *> MockDevice::commandFactories() const
{
    return {mFactory.get()};
}

AbstractRequest *MockDevice::createActivePresetIdRequest()
{
    auto *request = new ActivePresetIdRequest(this);
    request->start();
    return request;
}

AbstractRequest *MockDevice::createSubmitPresetRequest(const QList<QByteArray> &images, PresetInfoList::Index index,
                                                       quint8 flags)
{
    auto *request = new SubmitPresetRequest(this, images, index);
    request->setFlagByte(flags);
    request->start();
    return request;
}

AbstractRequest *MockDevice::createRetrievePresetRequest(PresetInfoList::Index index,
                                                         std::optional<quint8> component)
{
    auto *request = new RetrievePresetRequest(this, index, component, false);
    request->start();
    return request;
}

AbstractRequest *MockDevice::createSubmitDeviceDataRequest(const DeviceData &data, const QByteArray &extraBytes,
                                                           bool bytesOnly, quint8 flags)
{
    auto *request = bytesOnly ? new SubmitDeviceDataRequest(this, extraBytes, flags)
                              : new SubmitDeviceDataRequest(this, data, extraBytes, flags);
    request->start();
    return request;
}

DeviceCommunicator *MockDevice::communicator() const
{
    return mCommunicator;
}

DeviceData::Block MockDevice::deviceDataBlockForSubmit(const DeviceData::Block &block, int)
{
    return block;
}

MockDevice::Reply MockDevice::answer(const DeviceCommand &command)
{
    // Exceptions other than these two are programming errors and go on to
    // the application's last-resort handler.
    try {
        return handleMessage(command);
    } catch (const MockDeviceError &e) {
        return Reply{errorHeader(command, uniqueId(), e.code()), QByteArray()};
    } catch (const Exception &e) {
        qDebug().noquote() << "Mock device answers INTERNAL to" << command.toString() << "::" << e.what();
        return Reply{errorHeader(command, uniqueId(), DeviceErrorCode::Internal), QByteArray()};
    }
}

void MockDevice::setResponseInterval(int milliseconds)
{
    mCommunicator->setInterval(milliseconds);
}

void MockDevice::setOnline(bool online)
{
    if (online == mOnline)
        return;
    mOnline = online;
    Q_EMIT onlineStateChanged(this);
    if (online)
        Q_EMIT receivedDeviceData(this);
}

void MockDevice::simulateRecallNotification(PresetInfoList::Index idx, PresetInfoList::Index baseIdx, bool dirty)
{
    if (PresetListSyncer *syncer = presetListSyncer())
        syncer->setActivePresetReference(idx, baseIdx, dirty);
    Q_EMIT recallNotified(idx, baseIdx, dirty);
}

BasicHeader MockDevice::replyHeader(const DeviceCommand &command) const
{
    BasicHeader header(command.header ? command.header->bytes() : QByteArray());
    header.setFlag(BasicHeader::RES, true);
    header.setFlag(BasicHeader::EXP, false);
    header.setUniqueId(uniqueId());
    return header;
}

MockDevice::Reply MockDevice::reply(const BasicHeader &header, const QByteArray &blockData)
{
    return Reply{QSharedPointer<BasicHeader>::create(header), blockData};
}

} // namespace Tebik
