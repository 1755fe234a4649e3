/*
 * Sends the read commands built by a command factory and gathers one data block from each accepted
 * answer. start() fixes the number of answers to wait for; handleResponse() counts towards it and
 * finishes the request at the last one. The size check comes first because the later steps index
 * into the data, and the block is stored only after the flags, the unique id and the name have
 * passed as well.
 */
#include "tebik/device/retrievedevicedatarequest.h"

#include "tebik/device/device.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace Tebik {

namespace {

// A protocol-2 answer puts a flag byte and a byte of its own before the block.
constexpr int V2Prefix = 2;
// Counted from the start of the block, so in a protocol-2 answer the name begins at byte 35.
constexpr int NameOffset = 33;

} // namespace

// value(0) gives a null factory when the device has none; start() then works with an empty command
// list.
RetrieveDeviceDataRequest::RetrieveDeviceDataRequest(Device *device)
    : BasicRequest(device ? device->communicator() : nullptr)
    , mFactory(device ? device->commandFactories().value(0) : nullptr)
    , mExpectedUniqueId(device ? device->uniqueId() : 0)
{
}

RetrieveDeviceDataRequest::RetrieveDeviceDataRequest(const AbstractDeviceCommandFactory *factory,
                                                     DeviceCommunicator *communicator)
    : BasicRequest(communicator)
    , mFactory(factory)
{
}

RetrieveDeviceDataRequest::~RetrieveDeviceDataRequest() = default;

QHostAddress RetrieveDeviceDataRequest::address() const
{
    return mFactory ? mFactory->connectionInfo().ipAddress : QHostAddress();
}

void RetrieveDeviceDataRequest::start()
{
    const QList<DeviceCommand> commands = mFactory ? mFactory->retrieveDeviceData() : QList<DeviceCommand>();
    // Device data were asked for: with nothing to wait for, the read cannot succeed.
    if (!allBuilt(commands)) {
        qWarning().noquote() << "No device data read could be built for" << address().toString();
        failLater(Error);
        return;
    }
    // handleResponse() compares against this count, so it has to be set before the first command
    // leaves.
    mExpectedAnswers = commands.size();
    for (const DeviceCommand &cmd : commands)
        sendCommand(cmd);
}

void RetrieveDeviceDataRequest::handleResponse(AbstractHeaderPtr header, QByteArray blockData)
{
    if (!header) {
        fail(Error);
        return;
    }
    const QByteArray data = blockData.isEmpty() ? header->payload() : blockData;
    const bool v2 = header->protocolNo() != 0;
    // At least 68 bytes, or 70 with the prefix, which keeps the flag access and the copy below in
    // range.
    if (data.size() < DeviceData::BlockSize + (v2 ? V2Prefix : 0)) {
        qWarning() << "Size of received data is too small:" << data.size();
        fail(Error);
        return;
    }
    const int blockStart = v2 ? V2Prefix : 0;
    if (v2) {
        const quint8 crtFlags = quint8(data.at(0));
        if (!checkCrtFlags(&crtFlags, {}))
            return;
        mDescriptionEntries.append(data.mid(V2Prefix + DeviceData::BlockSize));
    }
    // acceptUniqueId() has already failed the request when it returns false.
    if (!acceptUniqueId(header->uniqueId()))
        return;

    DeviceData::Block block;
    std::memcpy(block.data(), data.constData() + blockStart, block.size());
    const auto nameBegin = block.begin() + NameOffset;
    // The name must end inside its field: without a zero there, reading it as a C string would run
    // on into the bytes behind it.
    if (std::find(nameBegin, nameBegin + DeviceData::NameSize, quint8(0)) == nameBegin + DeviceData::NameSize) {
        qWarning() << "Received invalid data.";
        fail(Error);
        return;
    }
    mDeviceData.append(block);
    ++mAnswerCount;
    if (mAnswerCount == mExpectedAnswers)
        finish();
}

bool RetrieveDeviceDataRequest::acceptUniqueId(quint32 uniqueId)
{
    // Zero means no id is known yet. If the first answer then carries 0x2a, a later one from 0x2b
    // fails the request.
    if (mExpectedUniqueId == 0) {
        // Later answers of this request must come from the same device.
        mExpectedUniqueId = uniqueId;
        return true;
    }
    if (mExpectedUniqueId == uniqueId)
        return true;
    qWarning().noquote() << "The request sent to" << QStringLiteral("0x%1").arg(mExpectedUniqueId, 0, 16)
                         << "was answered by" << QStringLiteral("0x%1").arg(uniqueId, 0, 16)
                         << ". Is there an IP conflict?";
    fail(Error);
    return false;
}

} // namespace Tebik
