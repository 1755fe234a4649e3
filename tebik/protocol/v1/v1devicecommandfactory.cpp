#include "tebik/protocol/v1/v1devicecommandfactory.h"

#include "tebik/preset/util/secretsetting.h"
#include "tebik/protocol/v1/blocktransfer.h"
#include "tebik/protocol/v1/v1commandheader.h"

#include <QDebug>

namespace Tebik {

namespace {

constexpr quint8 AllComponents = 255;

// One transfer names at most 64 blocks of 504 bytes, and a size that is a whole
// number of blocks adds an empty one; the size also has to fit the 16-bit value field.
constexpr int MaxBlockDataSize = BlockTransfer::MaxBlocks * BlockTransfer::BlockSize - 1;
static_assert(MaxBlockDataSize <= 0xFFFF, "block data size must fit the value field");

QByteArray args(std::initializer_list<quint8> values)
{
    QByteArray b;
    for (quint8 v : values)
        b.append(char(v));
    return b;
}

//! Arguments with byte 4 and byte 7 set, 5 and 6 unused.
QByteArray firstAndLast(quint8 first, quint8 last)
{
    return args({first, 0xFF, 0xFF, last});
}

} // namespace

quint16 V1DeviceCommandFactory::firmwareUpdateWord()
{
    const QByteArray defaultText = "0x" + QByteArray::number(DefaultFirmwareUpdateWord, 16);
    const QByteArray text = secretSetting(QLatin1String(FirmwareUpdateWordKey), defaultText).trimmed();
    bool ok = false;
    const uint word = text.toUInt(&ok, 0);
    if (!ok || word > 0xFFFF) {
        qWarning().noquote() << "Ignoring setting" << FirmwareUpdateWordKey << "that is no 16-bit number";
        return DefaultFirmwareUpdateWord;
    }
    return quint16(word);
}

V1DeviceCommandFactory::V1DeviceCommandFactory(const ConnectionInfo &connection, int componentCount)
    : mComponentCount(componentCount)
    , mConnection(connection)
{
}

DeviceCommand V1DeviceCommandFactory::makeCommand(quint16 type, quint16 status, quint16 value,
                                                  const QByteArray &arguments, quint8 target,
                                                  const QByteArray &blockData) const
{
    if (blockData.size() > MaxBlockDataSize) {
        // Sent anyway, the device would store a cut-off image and report success.
        qCritical().noquote() << "Block data of" << blockData.size() << "bytes exceeds the" << MaxBlockDataSize
                              << "bytes of a protocol-1 transfer; command not built";
        return DeviceCommand(mConnection, AbstractHeaderPtr());
    }
    // The value field carries the size of the block data when there is any.
    const quint16 bodyValue = blockData.isEmpty() ? value : quint16(blockData.size());
    const QByteArray body = V1CommandHeader::makeBody(type, status, bodyValue, arguments);
    const quint8 wireTarget = mComponentCount < 2 ? V1CommandHeader::NoComponent : target;
    return DeviceCommand(mConnection, AbstractHeaderPtr(new V1CommandHeader(body, wireTarget)), blockData);
}

DeviceCommand V1DeviceCommandFactory::unimplemented() const
{
    qCritical() << "Unimplemented protocol message for" << protocolNo();
    return DeviceCommand();
}

QList<DeviceCommand> V1DeviceCommandFactory::retrievePreset(quint8 position, std::optional<quint8> component,
                                                            quint8 /*crtFlags*/) const
{
    const quint16 status = StatusRequest | StatusBlockStart;
    if (component)
        return {makeCommand(CmdPreset, status, 0, firstAndLast(0, position), *component)};
    QList<DeviceCommand> commands;
    for (int c = 0; c < mComponentCount; ++c)
        commands.append(makeCommand(CmdPreset, status, 0, firstAndLast(0, position), quint8(c)));
    return commands;
}

DeviceCommand V1DeviceCommandFactory::submitPreset(PresetInfoList::Index index, const QByteArray &image,
                                                   quint8 /*option*/, quint8 component) const
{
    return makeCommand(CmdPreset, StatusBlockStart, 0, firstAndLast(0, index.position), component, image);
}

DeviceCommand V1DeviceCommandFactory::deletePreset(PresetInfoList::Index index, quint8 component) const
{
    return makeCommand(CmdDeletePreset, 0, 0, args({0xFF, 0xFF, 0xFF, index.position}), component);
}

DeviceCommand V1DeviceCommandFactory::recallPreset(PresetInfoList::Index index, quint8 recallFlag) const
{
    return makeCommand(CmdActivePreset, 0, quint16(recallFlag & 1), args({0xFF, 0xFF, 0xFF, index.position}),
                       AllComponents);
}

QList<DeviceCommand> V1DeviceCommandFactory::submitDeviceData(const DeviceData::Block &record,
                                                              const QByteArray & /*description*/,
                                                              bool /*descriptionOnly*/, quint8 /*component*/) const
{
    const QByteArray data(reinterpret_cast<const char *>(record.data()), int(record.size()));
    QList<DeviceCommand> commands;
    for (int c = 0; c < mComponentCount; ++c)
        commands.append(makeCommand(CmdDeviceData, StatusBlockStart, 0, QByteArray(), quint8(c), data));
    return commands;
}

QList<DeviceCommand> V1DeviceCommandFactory::retrieveDeviceData() const
{
    return {makeCommand(CmdDeviceData, StatusRequest | StatusBlockStart, 0, QByteArray(),
                        V1CommandHeader::NoComponent)};
}

QList<DeviceCommand> V1DeviceCommandFactory::reorderPresets(const QByteArray &order, bool /*option*/) const
{
    QList<DeviceCommand> commands;
    for (int c = 0; c < mComponentCount; ++c)
        commands.append(makeCommand(CmdPresetList, StatusBlockStart, 0, args({1}), quint8(c), order));
    return commands;
}

DeviceCommand V1DeviceCommandFactory::retrieveActivePreset() const
{
    return makeCommand(CmdActivePreset, StatusRequest, 0, QByteArray(), 0);
}

QList<DeviceCommand> V1DeviceCommandFactory::retrieveList(int /*listFlags*/) const
{
    return {makeCommand(CmdPresetList, StatusRequest | StatusBlockStart, 0, QByteArray(), 0)};
}

QList<DeviceCommand> V1DeviceCommandFactory::erase(int /*eraseFlags*/) const
{
    // The highest component first.
    QList<DeviceCommand> commands;
    for (int c = mComponentCount - 1; c >= 0; --c)
        commands.append(makeCommand(CmdErase, 0, 0, QByteArray(), quint8(c)));
    return commands;
}

DeviceCommand V1DeviceCommandFactory::connectionPulse(quint16 timeoutMs, quint8 monitoringPeriod,
                                                      bool /*forceTakeOver*/) const
{
    return makeCommand(CmdConnectionPulse, 0, timeoutMs, args({monitoringPeriod, 0, 0, 0}), AllComponents);
}

DeviceCommand V1DeviceCommandFactory::switchToFirmwareUpdateCmd(bool /*intoFirmwareUpdate*/) const
{
    return makeCommand(CmdDiscovery, 0, firmwareUpdateWord(), QByteArray(), V1CommandHeader::NoComponent);
}

QList<DeviceCommand> V1DeviceCommandFactory::uploadFirmware(const QByteArray &, bool, quint8) const
{
    unimplemented();
    return {};
}

DeviceCommand V1DeviceCommandFactory::reboot() const
{
    return unimplemented();
}

QList<DeviceCommand> V1DeviceCommandFactory::retrieveCusConList() const
{
    unimplemented();
    return {};
}

DeviceCommand V1DeviceCommandFactory::submitCusConDefinition(quint8, const CusConRecord &, const QByteArray &) const
{
    return unimplemented();
}

DeviceCommand V1DeviceCommandFactory::retrieveCusConDefinition(const QString &) const
{
    return unimplemented();
}

DeviceCommand V1DeviceCommandFactory::retrieveCusConValues(const QString &) const
{
    return unimplemented();
}

DeviceCommand V1DeviceCommandFactory::submitCusConValues(const CusConRecord &, const QByteArray &) const
{
    return unimplemented();
}

DeviceCommand V1DeviceCommandFactory::eraseCusCon(const QString &) const
{
    return unimplemented();
}

DeviceCommand V1DeviceCommandFactory::identify(quint8) const
{
    return unimplemented();
}

DeviceCommand V1DeviceCommandFactory::channelTest(quint8, quint8) const
{
    return unimplemented();
}

DeviceCommand V1DeviceCommandFactory::failoverSimulation(const QList<quint16> &) const
{
    return unimplemented();
}

QList<DeviceCommand> V1DeviceCommandFactory::uploadListData(quint8, const QByteArray &, const ListPrefix &, bool) const
{
    unimplemented();
    return {};
}

DeviceCommand V1DeviceCommandFactory::returnToEncoderSetting() const
{
    return unimplemented();
}

} // namespace Tebik
