#include "tebik/protocol/createcommandfactory.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"

#include "messagecapture.h"
#include "testutil.h"

#include <QtEndian>

#include <functional>
#include <limits>
#include <optional>

using Tebik::BasicHeader;
using Tebik::DeviceCommand;
using Tebik::PresetInfoList;
using Tebik::V2DeviceCommandFactory;

namespace {

using Commands = QList<DeviceCommand>;
using Make = std::function<Commands(const V2DeviceCommandFactory &)>;

const Tebik::ConnectionInfo kTarget(QHostAddress(QStringLiteral("127.0.0.9")));

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

QByteArray counting(int size, int start = 0)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(start + i);
    return b;
}

Tebik::DeviceData::Block deviceRecord()
{
    Tebik::DeviceData::Block block{};
    for (int i = 0; i < int(block.size()); ++i)
        block[i] = quint8(0x80 + i);
    return block;
}

V2DeviceCommandFactory::CusConRecord cusConRecord()
{
    V2DeviceCommandFactory::CusConRecord record{};
    for (int i = 0; i < int(record.size()); ++i)
        record[i] = quint8(0xC0 + i);
    return record;
}

QByteArray recordBytes(const V2DeviceCommandFactory::CusConRecord &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), int(record.size()));
}

//! 34 bytes with the Latin-1 name at bytes 9-31.
QByteArray namePayload(const QByteArray &name)
{
    QByteArray p(34, '\0');
    p.replace(9, name.size(), name);
    return p;
}

struct CatalogueRow
{
    const char *name;
    Make make;
    int type;
    bool request;
    QList<int> components; //!< one command per entry, in order
    QByteArray payload;    //!< payload proper, before the block size
    QByteArray blockData;
};

void PrintTo(const CatalogueRow &row, std::ostream *os)
{
    *os << row.name;
}

Make one(std::function<DeviceCommand(const V2DeviceCommandFactory &)> f)
{
    return [f](const V2DeviceCommandFactory &factory) { return Commands{f(factory)}; };
}

const QList<int> kEvery{0, 1, 2};

const QByteArray kImage = counting(1000);
const QByteArray kFirmware = counting(700, 3);
const QByteArray kListData = hex("a1a2a3");

// The factory under test has three components.
const std::vector<CatalogueRow> kCatalogue{
    {"RetrievePresetEveryComponent",
     [](const auto &f) { return f.retrievePreset(7, std::nullopt, 0x10); }, 6, true, kEvery, hex("10000700"), {}},
    {"RetrievePresetOneComponent", [](const auto &f) { return f.retrievePreset(7, quint8(2), 0); }, 6, true, {2},
     hex("00000700"), {}},
    {"SubmitPresetUp",
     one([](const auto &f) { return f.submitPreset(PresetInfoList::Index(5, true, 3), kImage, 0x42, 1); }), 6,
     false, {1}, hex("01420503"), kImage},
    {"SubmitPresetFactory",
     one([](const auto &f) { return f.submitPreset(PresetInfoList::Index(0, false, 0), kImage, 0, 0); }), 6, false,
     {0}, hex("00000000"), kImage},
    {"DeletePreset", one([](const auto &f) { return f.deletePreset(PresetInfoList::Index(9, true, 2), 2); }), 5,
     false, {2}, hex("01000902"), {}},
    {"RecallFactoryPreset", one([](const auto &f) { return f.recallPreset(PresetInfoList::Index(5, false, 2), 0); }),
     4, false, {255}, hex("000805000200"), {}},
    {"RecallUserPreset", one([](const auto &f) { return f.recallPreset(PresetInfoList::Index(6, true, 1), 1); }), 4,
     false, {255}, hex("010a06000100"), {}},
    {"SubmitDeviceDataDescriptionOnly",
     [](const auto &f) { return f.submitDeviceData(deviceRecord(), hex("0d0102"), true, 1); }, 2, false, {1},
     hex("0100") + hex("0d0102"), {}},
    {"SubmitDeviceDataWithRecord",
     [](const auto &f) { return f.submitDeviceData(deviceRecord(), hex("0d0102"), false, 0); }, 2, false, {0},
     hex("0000") + counting(68, 0x80) + hex("0d0102"), {}},
    {"RetrieveDeviceData", [](const auto &f) { return f.retrieveDeviceData(); }, 2, true, kEvery, hex("00000000"), {}},
    {"ReorderPresetsOption", [](const auto &f) { return f.reorderPresets(hex("020100"), true); }, 3, false, {255},
     hex("05000000020100"), {}},
    {"ReorderPresets", [](const auto &f) { return f.reorderPresets(hex("0201"), false); }, 3, false, {255},
     hex("010000000201"), {}},
    {"RetrieveActivePreset", one([](const auto &f) { return f.retrieveActivePreset(); }), 4, true, {0},
     hex("00000000"), {}},
    {"RetrieveUserPresetList", [](const auto &f) { return f.retrieveList(0x28); }, 3, true, kEvery, hex("00070000"), {}},
    {"RetrievePresetMapping", [](const auto &f) { return f.retrieveList(0x01); }, 3, true, kEvery, hex("08010000"), {}},
    {"RetrieveCrossoverInfo", [](const auto &f) { return f.retrieveList(0x44); }, 3, true, kEvery, hex("20090000"), {}},
    {"RetrievePowerAmpInfo", [](const auto &f) { return f.retrieveList(0x10); }, 3, true, kEvery, hex("40010000"), {}},
    {"RetrieveListNoFlags", [](const auto &f) { return f.retrieveList(0); }, 3, true, kEvery, hex("00010000"), {}},
    {"EraseAllWithOption", [](const auto &f) { return f.erase(0x0F); }, 7, false, {255}, hex("07010000"), {}},
    {"EraseUserPresets", [](const auto &f) { return f.erase(0x02); }, 7, false, {255}, hex("02000000"), {}},
    {"ConnectionPulse", one([](const auto &f) { return f.connectionPulse(3000, 10, true); }), 9, false, {255},
     hex("0001b80b0a000000"), {}},
    {"ConnectionPulseNoMonitoring", one([](const auto &f) { return f.connectionPulse(1000, 0, false); }), 9, false,
     {255}, hex("0000e80300000000"), {}},
    {"SwitchIntoFirmwareUpdate", one([](const auto &f) { return f.switchToFirmwareUpdateCmd(true); }), 12, false,
     {254}, hex("01000000"), {}},
    {"SwitchOutOfFirmwareUpdate", one([](const auto &f) { return f.switchToFirmwareUpdateCmd(false); }), 12, false,
     {255}, hex("00000000"), {}},
    {"UploadFirmwareEveryComponent", [](const auto &f) { return f.uploadFirmware(kFirmware, true, 255); }, 11, false,
     kEvery, hex("01000000"), kFirmware},
    {"UploadFirmwareOneComponent", [](const auto &f) { return f.uploadFirmware(kFirmware, false, 1); }, 11, false,
     {1}, hex("00000000"), kFirmware},
    {"Reboot", one([](const auto &f) { return f.reboot(); }), 12, false, {255}, hex("02000000"), {}},
    {"RetrieveCusConList", [](const auto &f) { return f.retrieveCusConList(); }, 3, true, kEvery, hex("02000000"), {}},
    {"SubmitCusConDefinition",
     one([](const auto &f) { return f.submitCusConDefinition(7, cusConRecord(), hex("deadbeef")); }), 13, false,
     {254}, hex("0007") + recordBytes(cusConRecord()), hex("deadbeef")},
    {"RetrieveCusConDefinition", one([](const auto &f) { return f.retrieveCusConDefinition(QStringLiteral("Level")); }),
     13, true, {254}, namePayload("Level"), {}},
    {"RetrieveCusConValuesLongName",
     one([](const auto &f) { return f.retrieveCusConValues(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")); }), 16,
     true, {254}, namePayload("ABCDEFGHIJKLMNOPQRSTUVW"), {}},
    {"RetrieveCusConValuesLatin1",
     one([](const auto &f) { return f.retrieveCusConValues(QString::fromUtf8("Pegel \xc3\xa4")); }), 16, true, {254},
     namePayload("Pegel \xe4"), {}},
    {"SubmitCusConValues", one([](const auto &f) { return f.submitCusConValues(cusConRecord(), hex("0102")); }), 16,
     false, {254}, hex("0100") + recordBytes(cusConRecord()), hex("0102")},
    {"EraseCusCon", one([](const auto &f) { return f.eraseCusCon(QStringLiteral("Level")); }), 15, false, {255},
     namePayload("Level"), {}},
    {"Identify", one([](const auto &f) { return f.identify(2); }), 17, false, {2}, hex("00000000"), {}},
    {"ChannelTest", one([](const auto &f) { return f.channelTest(3, 4); }), 18, false, {255}, hex("00000304"), {}},
    {"ChannelTestOff", one([](const auto &f) { return f.channelTest(255, 255); }), 18, false, {255}, hex("0000ffff"),
     {}},
    {"FailoverSimulationFirstEight",
     one([](const auto &f) { return f.failoverSimulation({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); }), 18, false, {255},
     hex("01000000" "0100020003000400" "0500060007000800"), {}},
    {"FailoverSimulationShortList", one([](const auto &f) { return f.failoverSimulation({0x1234}); }), 18, false,
     {255}, hex("01000000" "3412000000000000" "0000000000000000"), {}},
    {"UploadListDataWithPrefix",
     [](const auto &f) { return f.uploadListData(255, kListData, {1, 2, 3, 4}, false); }, 3, false, kEvery,
     hex("48000000"), hex("01020304") + kListData},
    {"UploadListDataOption", [](const auto &f) { return f.uploadListData(1, kListData, {1, 2, 3, 4}, true); }, 3,
     false, {1}, hex("28000000"), kListData},
    {"UploadListDataZeroPrefix", [](const auto &f) { return f.uploadListData(0, kListData, {0, 9, 9, 9}, false); }, 3,
     false, {0}, hex("08000000"), kListData},
    {"ReturnToEncoderSetting", one([](const auto &f) { return f.returnToEncoderSetting(); }), 4, false, {255},
     hex("0400ffff"), {}},
};

class CommandFactoryV2Catalogue : public ::testing::TestWithParam<CatalogueRow>
{
};

TEST_P(CommandFactoryV2Catalogue, MessageBytes)
{
    const CatalogueRow &row = GetParam();
    const V2DeviceCommandFactory factory(kTarget, 3, 100);
    const Commands commands = row.make(factory);
    ASSERT_EQ(commands.size(), row.components.size());

    const QByteArray payload = row.blockData.isEmpty() ? row.payload : le32(quint32(row.blockData.size())) + row.payload;
    quint16 flags = 1u << BasicHeader::EXP;
    if (row.request)
        flags |= 1u << BasicHeader::REQ;
    if (!row.blockData.isEmpty())
        flags |= 1u << BasicHeader::BLS;

    for (int i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        const DeviceCommand &cmd = commands.at(i);
        const auto *header = dynamic_cast<const BasicHeader *>(cmd.header.data());
        ASSERT_NE(header, nullptr);
        const QByteArray wire = header->bytes();
        ASSERT_GE(wire.size(), BasicHeader::HeadSize);
        EXPECT_EQ(header->type(), row.type);
        EXPECT_EQ(wire.at(1), 1);
        EXPECT_EQ(header->flags(), flags);
        EXPECT_EQ(header->uniqueId(), 0u);
        EXPECT_EQ(header->seqNumber(), 100 + i);
        EXPECT_EQ(int(header->component()), row.components.at(i));
        EXPECT_EQ(header->actionNumber(), 0);
        EXPECT_EQ(header->payload().toHex(), payload.toHex());
        EXPECT_EQ(cmd.blockData, row.blockData);
        EXPECT_EQ(cmd.target, kTarget);
        EXPECT_TRUE(cmd.localAddress.isNull());
        EXPECT_EQ(cmd.timeoutMs, 500);
        EXPECT_EQ(cmd.blockTimeoutMs, 500);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandFactoryV2, CommandFactoryV2Catalogue, ::testing::ValuesIn(kCatalogue),
                         [](const ::testing::TestParamInfo<CatalogueRow> &info) { return std::string(info.param.name); });

TEST(CommandFactoryV2, SubmitPresetPutsBlockSizeInFront)
{
    const V2DeviceCommandFactory factory(kTarget, 1, 0);
    const DeviceCommand cmd = factory.submitPreset(PresetInfoList::Index(4, false, 1), kImage, 0, 0);
    EXPECT_TRUE(cmd.header->isBlockStart());
    EXPECT_EQ(cmd.header->payload().toHex(), QByteArray("e803000000000401"));
    EXPECT_EQ(cmd.header->optionalResultWord(), std::optional<quint32>(0x01040000u));
}

// Block numbers and the block count are 16-bit: at most 65535 blocks of 512 bytes
// travel, so larger data must not start a transfer that would end cut off.
TEST(CommandFactoryV2, BlockDataBeyondSixteenBitBlockNumbersIsRefused)
{
    constexpr int MaxSize = 65535 * 512;
    const V2DeviceCommandFactory factory(kTarget, 2, 10);
    for (const int size : {MaxSize, MaxSize + 1}) {
        SCOPED_TRACE(size);
        const bool built = size == MaxSize;
        ZuvTest::MessageCapture log;
        const QByteArray data(size, 'f');
        Commands commands = factory.uploadFirmware(data, false, 255);
        commands.append(factory.submitPreset(PresetInfoList::Index(1, false, 0), data, 0, 1));
        ASSERT_EQ(commands.size(), 3);
        for (const DeviceCommand &cmd : commands) {
            EXPECT_EQ(cmd.target, kTarget);
            if (built) {
                ASSERT_NE(cmd.header, nullptr);
                EXPECT_EQ(cmd.header->payload().left(4), le32(quint32(size)));
                EXPECT_EQ(cmd.blockData.size(), size);
            } else {
                EXPECT_EQ(cmd.header, nullptr);
                EXPECT_TRUE(cmd.blockData.isEmpty());
            }
        }
        EXPECT_EQ(log.contains(QtCriticalMsg, QStringLiteral("one block transfer")), !built);
    }
    // Refused commands use no sequence number.
    EXPECT_EQ(factory.reboot().header->seqNumber(), 13);
}

TEST(CommandFactoryV2, SequenceNumbersStartAtTheGivenValueAndWrapAt16Bits)
{
    V2DeviceCommandFactory factory(kTarget, 3, 5000);
    const Commands data = factory.retrieveDeviceData();
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data.at(0).header->seqNumber(), 0x1388);
    EXPECT_EQ(data.at(1).header->seqNumber(), 5001);
    EXPECT_EQ(data.at(2).header->seqNumber(), 5002);
    EXPECT_EQ(factory.reboot().header->seqNumber(), 5003);

    V2DeviceCommandFactory wrapping(kTarget, 1, 0xFFFF);
    EXPECT_EQ(wrapping.identify(0).header->seqNumber(), 0xFFFF);
    EXPECT_EQ(wrapping.identify(0).header->seqNumber(), 0);

    V2DeviceCommandFactory counterEnd(kTarget, 1, std::numeric_limits<qint32>::max());
    EXPECT_EQ(counterEnd.identify(0).header->seqNumber(), 0xFFFF);
    EXPECT_EQ(counterEnd.identify(0).header->seqNumber(), 0);
}

TEST(CommandFactoryV2, ComponentCountAndConnectionApplyToLaterCommands)
{
    V2DeviceCommandFactory factory(kTarget, 1, 0);
    EXPECT_EQ(factory.retrieveList(0x28).size(), 1);
    factory.setComponentCount(4);
    const Tebik::ConnectionInfo other(QHostAddress(QStringLiteral("127.0.0.10")));
    factory.setConnectionInfo(other);
    const Commands lists = factory.retrieveList(0x28);
    ASSERT_EQ(lists.size(), 4);
    EXPECT_EQ(lists.at(3).header->component(), 3);
    EXPECT_EQ(lists.at(3).target, other);
    EXPECT_EQ(factory.connectionInfo(), other);
    factory.setComponentCount(0);
    EXPECT_TRUE(factory.retrieveDeviceData().isEmpty());
}

TEST(CommandFactoryV2, CommandsForAllComponentsKeepTheCallersHeader)
{
    const V2DeviceCommandFactory factory(kTarget, 2, 40);
    BasicHeader header;
    header.initSimple(2);
    header.setFlag(BasicHeader::EXP);
    header.setFlag(BasicHeader::REQ);
    header.appendPayload(hex("aa"));
    const Commands commands = factory.commandsForAllComponents(header, hex("0102"));
    ASSERT_EQ(commands.size(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(commands.at(c).header->component(), c);
        EXPECT_EQ(commands.at(c).header->seqNumber(), 40 + c);
        EXPECT_EQ(commands.at(c).header->payload().toHex(), QByteArray("0200000000000000aa"));
        EXPECT_TRUE(commands.at(c).header->isRequest());
    }
    // Each command has a header object of its own.
    EXPECT_NE(commands.at(0).header.data(), commands.at(1).header.data());
    EXPECT_EQ(header.seqNumber(), 0);
}

TEST(CommandFactoryV2, ListFlagsMapOntoCrtFlags)
{
    const struct
    {
        int listFlags;
        quint16 crt;
    } table[] = {
        {0x00, 0x0100}, {0x01, 0x0108}, {0x04, 0x0120}, {0x08, 0x0300}, {0x10, 0x0140},
        {0x20, 0x0500}, {0x40, 0x0900}, {0x02, 0x0100}, {0x7F, 0x0F68},
    };
    for (const auto &row : table)
        EXPECT_EQ(V2DeviceCommandFactory::listCrtFlags(row.listFlags), row.crt) << row.listFlags;
}

TEST(CommandFactoryCreate, ProtocolVersionChoosesTheFactory)
{
    const auto v2 = Tebik::createCommandFactory(1, kTarget, 2, 5000);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->protocolNo(), 1);
    EXPECT_EQ(v2->connectionInfo(), kTarget);
    const Commands commands = v2->retrieveDeviceData();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands.at(0).header->seqNumber(), 5000);

    for (int version : {0, 2, -1}) {
        const auto v1 = Tebik::createCommandFactory(version, kTarget, 2, 5000);
        ASSERT_NE(v1, nullptr);
        EXPECT_EQ(v1->protocolNo(), 0) << version;
        EXPECT_EQ(v1->retrieveActivePreset().header->protocolNo(), 0);
    }
}

} // namespace
