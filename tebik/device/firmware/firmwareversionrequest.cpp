#include "tebik/device/firmware/firmwareversionrequest.h"

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>

namespace Tebik {

namespace {

//! How much of an answer's payload is looked at; the record lies at bytes 2 to 13.
constexpr int AnswerBufferSize = 70;
constexpr int RecordOffset = 2;

} // namespace

quint32 FirmwareVersionRequest::VersionEntry::word(int i) const
{
    if (i < 0 || (i + 1) * 4 > bytes.size())
        return 0;
    return qFromLittleEndian<quint32>(bytes.constData() + i * 4);
}

FirmwareVersionRequest::FirmwareVersionRequest(Device *device)
    : DeviceRequest(device)
{
}

FirmwareVersionRequest::~FirmwareVersionRequest() = default;

FirmwareVersionNumber FirmwareVersionRequest::wordOf(int component, int word) const
{
    if (component < 0 || component >= mVersions.size())
        return FirmwareVersionNumber();
    return FirmwareVersionNumber(mVersions.at(component).word(word));
}

FirmwareVersionNumber FirmwareVersionRequest::currentBootloaderVersion(int component) const
{
    return wordOf(component, 1);
}

FirmwareVersionNumber FirmwareVersionRequest::requiredBootloaderVersion(int component) const
{
    return wordOf(component, 2);
}

QList<DeviceCommand> FirmwareVersionRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    // Only protocol-2 devices have version records; building nothing fails the request.
    const auto *v2 = dynamic_cast<const V2DeviceCommandFactory *>(factory);
    if (!v2)
        return {};
    BasicHeader header;
    header.setType(V2DeviceCommandFactory::MsgDeviceData);
    header.setFlag(BasicHeader::EXP, true);
    header.setFlag(BasicHeader::REQ, true);
    // First byte 1 selects the version record where 0 reads the device data.
    header.appendPayload(QByteArray::fromRawData("\x01\x00\x00\x00", 4));
    return v2->commandsForAllComponents(header);
}

void FirmwareVersionRequest::handleResponse(AbstractHeaderPtr header, QByteArray /*blockData*/)
{
    if (!header || header->protocolNo() != 1) {
        qCritical() << "Received answer in unsupported protocol version" << (header ? header->protocolNo() : -1);
        // Ignoring it would leave the request waiting for an answer that was already spent.
        fail(Error);
        return;
    }
    QByteArray buffer(AnswerBufferSize, '\0');
    const QByteArray payload = header->payload();
    std::copy_n(payload.constData(), std::min(int(payload.size()), AnswerBufferSize), buffer.data());
    VersionEntry entry;
    entry.bytes = buffer.mid(RecordOffset, VersionEntry::Size);
    mVersions.append(entry);
    ++mAnswerCount;
    if (mAnswerCount == sentCount())
        finish();
}

} // namespace Tebik
