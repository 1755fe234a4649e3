#include "tebik/device/presets/retrievepresetlistrequest.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/presetmapping.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

namespace Tebik {

namespace {

constexpr int ListSelector = 40;
//! Reported by the older protocol, whose list has no header.
constexpr int ActiveNotReported = -2;

constexpr quint8 MappingBit = 0x08;
constexpr quint8 FullRecordsBit = 0x10;
constexpr quint8 FallbacksBit = 0x20;
constexpr quint8 VersionInfoBit = 0x40;
constexpr quint8 OptionalBlocks = MappingBit | FallbacksBit | VersionInfoBit;

constexpr int FullRecordSize = int(sizeof(PresetInfoList::Record));
constexpr int CompactRecordSize = int(sizeof(PresetInfoList::CompactRecord));
constexpr int VersionInfoHead = 4;

} // namespace

bool presetListKeepsFlags(const DeviceData &data)
{
    return data.deviceTypeId() > 21;
}

RetrievePresetListRequest::RetrievePresetListRequest(Device *device)
    : DeviceRequest(device)
{
}

RetrievePresetListRequest::~RetrievePresetListRequest() = default;

QList<DeviceCommand> RetrievePresetListRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return factory->retrieveList(ListSelector);
}

void RetrievePresetListRequest::handleResponse(AbstractHeaderPtr header, QByteArray blockData)
{
    if (header && header->protocolNo() != 1)
        appendCompactRecords(blockData, ActiveNotReported);
    else if (!readBlock(blockData))
        return;
    ++mAnswerCount;
    if (mAnswerCount == sentCount())
        finish();
}

bool RetrievePresetListRequest::readBlock(QByteArray &data)
{
    if (data.size() < 4) {
        qWarning() << "PresetListRequest block data size too small" << data.size();
        fail(Error);
        return false;
    }
    const quint8 crtFlags = quint8(data.at(0));
    const quint8 activeByte = quint8(data.at(2));
    const int active = activeByte == 0xFF ? -1 : activeByte;
    data.remove(0, 4);

    if (!checkCrtFlags(&crtFlags, {3, 4, 5, 6}))
        return false;
    const quint8 optional = crtFlags & OptionalBlocks;
    if (optional != 0 && optional != VersionInfoBit && optional != OptionalBlocks) {
        qWarning().noquote() << "PresetListRequest: Received an unsupported combination of CRT flags"
                             << QStringLiteral("0b%1").arg(crtFlags, 0, 2);
        fail(Error);
        return false;
    }
    if ((crtFlags & VersionInfoBit) && !readVersionInfo(data, crtFlags))
        return false;

    if (crtFlags & FullRecordsBit)
        mPresetInfoList.appendComponentRecords(data, data.size() / FullRecordSize, active);
    else
        appendCompactRecords(data, active);
    return true;
}

bool RetrievePresetListRequest::readVersionInfo(QByteArray &data, quint8 crtFlags)
{
    if (data.size() < VersionInfoHead) {
        qWarning() << "PresetListRequest: missing announced version info" << data.size();
        fail(Error);
        return false;
    }
    const quint8 size = quint8(data.at(0));
    const quint8 version = quint8(data.at(1));
    const int fallbackCount = quint8(data.at(2));
    if (size < VersionInfoHead) {
        qWarning() << "PresetListRequest: unexexpected version info byteSize" << size;
        fail(Error);
        return false;
    }
    mVersionByte = version;
    data.remove(0, VersionInfoHead);
    const int skip = size - VersionInfoHead;
    if (data.size() < skip) {
        qWarning() << "PresetListRequest: missing anounced version info byteSize" << size << ", remaining ="
                   << data.size();
        fail(Error);
        return false;
    }
    data.remove(0, skip);

    if ((crtFlags & OptionalBlocks) == OptionalBlocks) {
        // splitOff checks each record against what is left, so a count the
        // block cannot hold ends in a short read instead of a read past it.
        for (int i = 0; i < fallbackCount; ++i) {
            const FallbackMappingEntry fallback = FallbackMappingEntry::fromRecord(splitOff<tFallbackMappingRecord>(data));
            PresetInfoList::Entry entry;
            entry.index = fallback.primary;
            entry.auxWord = fallback.auxWord;
            mFallbackEntries.append(entry);
        }
    }
    return true;
}

void RetrievePresetListRequest::appendCompactRecords(const QByteArray &data, int active)
{
    const Device *dev = device();
    const bool keepFlags = dev && presetListKeepsFlags(dev->deviceData());
    mPresetInfoList.appendCompactComponentRecords(data, data.size() / CompactRecordSize, active, !keepFlags);
}

} // namespace Tebik
