#include "tebik/protocol/v2/v2devicecommandfactory.h"

#include <QDebug>
#include <QtEndian>

namespace Tebik {

namespace {

constexpr int CusConPayloadSize = 34;
constexpr int CusConNameOffset = 9;
constexpr int CusConNameWidth = 23;
constexpr int FailoverEntries = 8;
// Block numbers and the block count of a transfer are 16-bit, blocks 512 bytes.
constexpr qint64 MaxBlockDataSize = qint64(0xFFFF) * 512;

//! A command header with EXP, optionally REQ, the type, the component and the payload.
BasicHeader makeHeader(quint8 type, bool request, quint8 component, const QByteArray &payload)
{
    BasicHeader header;
    header.setType(type);
    header.setFlag(BasicHeader::EXP);
    header.setFlag(BasicHeader::REQ, request);
    header.setComponent(component);
    header.appendPayload(payload);
    return header;
}

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray b;
    b.reserve(int(values.size()));
    for (quint8 v : values)
        b.append(char(v));
    return b;
}

QByteArray cusConRecordPayload(quint8 byte0, quint8 byte1, const AbstractDeviceCommandFactory::CusConRecord &record)
{
    QByteArray payload = bytes({byte0, byte1});
    payload.append(reinterpret_cast<const char *>(record.data()), int(record.size()));
    return payload;
}

//! 34 bytes with the name, cut to 23 Latin-1 characters, where a definition record holds it.
QByteArray cusConNamePayload(const QString &name)
{
    QByteArray payload(CusConPayloadSize, '\0');
    const QByteArray latin1 = name.toLatin1().left(CusConNameWidth);
    payload.replace(CusConNameOffset, latin1.size(), latin1);
    return payload;
}

} // namespace

V2DeviceCommandFactory::V2DeviceCommandFactory(const ConnectionInfo &connection, int componentCount,
                                               qint32 firstSeqNumber)
    : mComponentCount(componentCount)
    , mConnection(connection)
    , mSeqCounter(firstSeqNumber)
{
}

DeviceCommand V2DeviceCommandFactory::finishCommand(BasicHeader header, const QByteArray &blockData) const
{
    if (blockData.size() > MaxBlockDataSize) {
        // The transfer could not name the blocks beyond; the device would end up with cut-off data.
        qCritical().noquote() << "Block data of" << blockData.size() << "bytes exceeds the" << MaxBlockDataSize
                              << "bytes of one block transfer; command not built";
        return DeviceCommand(mConnection, AbstractHeaderPtr());
    }
    if (!blockData.isEmpty()) {
        header.setFlag(BasicHeader::BLS);
        header.insertBlockSize(quint32(blockData.size()));
    }
    header.setSeqNumber(quint16(mSeqCounter));
    // Wraps instead of overflowing; only the low 16 bits are ever sent.
    mSeqCounter = qint32(quint32(mSeqCounter) + 1u);
    return DeviceCommand(mConnection, AbstractHeaderPtr(new BasicHeader(header)), blockData);
}

QList<DeviceCommand> V2DeviceCommandFactory::commandsForAllComponents(const BasicHeader &header,
                                                                      const QByteArray &blockData) const
{
    QList<DeviceCommand> commands;
    for (int c = 0; c < mComponentCount; ++c) {
        BasicHeader copy(header);
        copy.setComponent(quint8(c));
        commands.append(finishCommand(copy, blockData));
    }
    return commands;
}

QList<DeviceCommand> V2DeviceCommandFactory::retrievePreset(quint8 position, std::optional<quint8> component,
                                                            quint8 crtFlags) const
{
    const BasicHeader header =
        makeHeader(MsgPreset, true, component.value_or(AllComponents), bytes({crtFlags, 0, position, 0}));
    if (component)
        return {finishCommand(header)};
    return commandsForAllComponents(header);
}

DeviceCommand V2DeviceCommandFactory::submitPreset(PresetInfoList::Index index, const QByteArray &image,
                                                   quint8 option, quint8 component) const
{
    return finishCommand(
        makeHeader(MsgPreset, false, component, bytes({quint8(index.up ? 1 : 0), option, index.position, index.bank})),
        image);
}

DeviceCommand V2DeviceCommandFactory::deletePreset(PresetInfoList::Index index, quint8 component) const
{
    return finishCommand(
        makeHeader(MsgDeletePreset, false, component, bytes({quint8(index.up ? 1 : 0), 0, index.position, index.bank})));
}

DeviceCommand V2DeviceCommandFactory::recallPreset(PresetInfoList::Index index, quint8 recallFlag) const
{
    // 0x08: the payload carries banks; 0x02: user preset.
    const quint8 flags = quint8(0x08 | (index.up ? 0x02 : 0x00));
    return finishCommand(makeHeader(MsgActivePreset, false, AllComponents,
                                    bytes({recallFlag, flags, index.position, 0, index.bank, 0})));
}

QList<DeviceCommand> V2DeviceCommandFactory::submitDeviceData(const DeviceData::Block &record,
                                                              const QByteArray &description, bool descriptionOnly,
                                                              quint8 component) const
{
    QByteArray payload;
    if (descriptionOnly) {
        payload = bytes({1, 0});
    } else {
        payload = bytes({0, 0});
        payload.append(reinterpret_cast<const char *>(record.data()), int(record.size()));
    }
    payload.append(description);
    return {finishCommand(makeHeader(MsgDeviceData, false, component, payload))};
}

QList<DeviceCommand> V2DeviceCommandFactory::retrieveDeviceData() const
{
    return commandsForAllComponents(makeHeader(MsgDeviceData, true, AllComponents, QByteArray(4, '\0')));
}

QList<DeviceCommand> V2DeviceCommandFactory::reorderPresets(const QByteArray &order, bool option) const
{
    QByteArray payload = bytes({quint8(option ? 5 : 1), 0, 0, 0});
    payload.append(order);
    return {finishCommand(makeHeader(MsgLists, false, AllComponents, payload))};
}

DeviceCommand V2DeviceCommandFactory::retrieveActivePreset() const
{
    return finishCommand(makeHeader(MsgActivePreset, true, 0, QByteArray(4, '\0')));
}

quint16 V2DeviceCommandFactory::listCrtFlags(int listFlags)
{
    struct Mapping
    {
        int bit;
        quint8 byte0;
        quint8 byte1;
    };
    static const Mapping table[] = {
        {0, 0x08, 0x00}, {2, 0x20, 0x00}, {3, 0x00, 0x02}, {4, 0x40, 0x00}, {5, 0x00, 0x04}, {6, 0x00, 0x08},
    };
    quint8 byte0 = 0x00;
    quint8 byte1 = 0x01;
    for (const Mapping &m : table) {
        if (listFlags & (1 << m.bit)) {
            byte0 |= m.byte0;
            byte1 |= m.byte1;
        }
    }
    return quint16(byte0 | (byte1 << 8));
}

QList<DeviceCommand> V2DeviceCommandFactory::retrieveList(int listFlags) const
{
    const quint16 crt = listCrtFlags(listFlags);
    return commandsForAllComponents(
        makeHeader(MsgLists, true, AllComponents, bytes({quint8(crt & 0xFF), quint8(crt >> 8), 0, 0})));
}

QList<DeviceCommand> V2DeviceCommandFactory::erase(int eraseFlags) const
{
    const quint8 what = quint8(eraseFlags & 7);
    const quint8 option = (eraseFlags & 0x08) ? 1 : 0;
    return {finishCommand(makeHeader(MsgErase, false, AllComponents, bytes({what, option, 0, 0})))};
}

DeviceCommand V2DeviceCommandFactory::connectionPulse(quint16 timeoutMs, quint8 monitoringPeriod,
                                                      bool forceTakeOver) const
{
    QByteArray payload(8, '\0');
    payload[1] = char(forceTakeOver ? 1 : 0);
    qToLittleEndian<quint16>(timeoutMs, payload.data() + 2);
    payload[4] = char(monitoringPeriod);
    return finishCommand(makeHeader(MsgConnectionPulse, false, AllComponents, payload));
}

DeviceCommand V2DeviceCommandFactory::switchToFirmwareUpdateCmd(bool intoFirmwareUpdate) const
{
    return finishCommand(makeHeader(MsgReboot, false, intoFirmwareUpdate ? WholeDevice : AllComponents,
                                    bytes({quint8(intoFirmwareUpdate ? 1 : 0), 0, 0, 0})));
}

QList<DeviceCommand> V2DeviceCommandFactory::uploadFirmware(const QByteArray &image, bool option,
                                                            quint8 component) const
{
    const BasicHeader header =
        makeHeader(MsgFirmwareUpload, false, component, bytes({quint8(option ? 1 : 0), 0, 0, 0}));
    if (component == AllComponents)
        return commandsForAllComponents(header, image);
    return {finishCommand(header, image)};
}

DeviceCommand V2DeviceCommandFactory::reboot() const
{
    return finishCommand(makeHeader(MsgReboot, false, AllComponents, bytes({2, 0, 0, 0})));
}

QList<DeviceCommand> V2DeviceCommandFactory::retrieveCusConList() const
{
    return commandsForAllComponents(makeHeader(MsgLists, true, AllComponents, bytes({2, 0, 0, 0})));
}

DeviceCommand V2DeviceCommandFactory::submitCusConDefinition(quint8 option, const CusConRecord &record,
                                                             const QByteArray &definition) const
{
    return finishCommand(makeHeader(MsgCusConDefinition, false, WholeDevice, cusConRecordPayload(0, option, record)),
                         definition);
}

DeviceCommand V2DeviceCommandFactory::retrieveCusConDefinition(const QString &name) const
{
    return finishCommand(makeHeader(MsgCusConDefinition, true, WholeDevice, cusConNamePayload(name)));
}

DeviceCommand V2DeviceCommandFactory::retrieveCusConValues(const QString &name) const
{
    return finishCommand(makeHeader(MsgCusConValues, true, WholeDevice, cusConNamePayload(name)));
}

DeviceCommand V2DeviceCommandFactory::submitCusConValues(const CusConRecord &record, const QByteArray &values) const
{
    return finishCommand(makeHeader(MsgCusConValues, false, WholeDevice, cusConRecordPayload(1, 0, record)), values);
}

DeviceCommand V2DeviceCommandFactory::eraseCusCon(const QString &name) const
{
    return finishCommand(makeHeader(MsgCusConErase, false, AllComponents, cusConNamePayload(name)));
}

DeviceCommand V2DeviceCommandFactory::identify(quint8 component) const
{
    return finishCommand(makeHeader(MsgIdentify, false, component, QByteArray(4, '\0')));
}

DeviceCommand V2DeviceCommandFactory::channelTest(quint8 firstChannel, quint8 secondChannel) const
{
    return finishCommand(makeHeader(MsgChannelTest, false, AllComponents, bytes({0, 0, firstChannel, secondChannel})));
}

DeviceCommand V2DeviceCommandFactory::failoverSimulation(const QList<quint16> &entries) const
{
    QByteArray payload(4 + 2 * FailoverEntries, '\0');
    payload[0] = 1;
    for (int i = 0; i < entries.size() && i < FailoverEntries; ++i)
        qToLittleEndian<quint16>(entries.at(i), payload.data() + 4 + 2 * i);
    return finishCommand(makeHeader(MsgChannelTest, false, AllComponents, payload));
}

QList<DeviceCommand> V2DeviceCommandFactory::uploadListData(quint8 component, const QByteArray &data,
                                                            const ListPrefix &prefix, bool option) const
{
    quint8 crt = 0x08;
    QByteArray blockData;
    if (option) {
        crt |= 0x20;
    } else if (prefix[0] != 0) {
        crt |= 0x40;
        blockData.append(reinterpret_cast<const char *>(prefix.data()), int(prefix.size()));
    }
    blockData.append(data);
    const BasicHeader header = makeHeader(MsgLists, false, component, bytes({crt, 0, 0, 0}));
    if (component == AllComponents)
        return commandsForAllComponents(header, blockData);
    return {finishCommand(header, blockData)};
}

DeviceCommand V2DeviceCommandFactory::returnToEncoderSetting() const
{
    return finishCommand(makeHeader(MsgActivePreset, false, AllComponents, bytes({4, 0, 0xFF, 0xFF})));
}

} // namespace Tebik
