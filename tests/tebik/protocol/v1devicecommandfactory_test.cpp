#include "tebik/protocol/v1/v1commandheader.h"
#include "tebik/protocol/v1/v1devicecommandfactory.h"

#include "messagecapture.h"
#include "testutil.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <optional>

using Tebik::DeviceCommand;
using Tebik::PresetInfoList;
using Tebik::V1CommandHeader;
using Tebik::V1DeviceCommandFactory;

namespace {

using Commands = QList<DeviceCommand>;
using Make = std::function<Commands(const V1DeviceCommandFactory &)>;

const Tebik::ConnectionInfo kTarget(QHostAddress(QStringLiteral("127.0.0.11")));

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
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

quint16 word(const QByteArray &body, int i)
{
    return qFromLittleEndian<quint16>(body.constData() + i);
}

//! Points QSettings at a fresh directory for the lifetime of the object.
class TemporarySettings
{
public:
    TemporarySettings()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mDir.path());
    }
    ~TemporarySettings() { QSettings::setDefaultFormat(QSettings::NativeFormat); }

    void set(const QVariant &value) { QSettings().setValue(QLatin1String(V1DeviceCommandFactory::FirmwareUpdateWordKey), value); }

private:
    QTemporaryDir mDir;
};

struct V1Row
{
    const char *name;
    Make make;
    QList<int> targets; //!< wire target of each command, 0xFE for no prefix
    quint16 type;
    quint16 status;
    QByteArray arguments; //!< body bytes 4-7
    quint16 value;
    QByteArray blockData;
};

void PrintTo(const V1Row &row, std::ostream *os)
{
    *os << row.name;
}

Make one(std::function<DeviceCommand(const V1DeviceCommandFactory &)> f)
{
    return [f](const V1DeviceCommandFactory &factory) { return Commands{f(factory)}; };
}

const QByteArray kImage = counting(1000);
const QByteArray kRecord = counting(68, 0x80);
constexpr int NoPrefix = 0xFE;

// The factory under test has four components, so commands carry the component prefix.
const std::vector<V1Row> kCatalogue{
    {"RetrievePresetEveryComponent", [](const auto &f) { return f.retrievePreset(7, std::nullopt, 0x20); },
     {0, 1, 2, 3}, 0x01, 0x0005, hex("00ffff07"), 0, {}},
    {"RetrievePresetOneComponent", [](const auto &f) { return f.retrievePreset(7, quint8(2), 0); }, {2}, 0x01, 0x0005,
     hex("00ffff07"), 0, {}},
    {"SubmitPreset",
     one([](const auto &f) { return f.submitPreset(PresetInfoList::Index(5, true, 1), kImage, 9, 3); }), {3}, 0x01,
     0x0004, hex("00ffff05"), 1000, kImage},
    {"DeletePreset", one([](const auto &f) { return f.deletePreset(PresetInfoList::Index(9, false, 0), 1); }), {1},
     0x32, 0x0000, hex("ffffff09"), 0, {}},
    {"RecallPreset", one([](const auto &f) { return f.recallPreset(PresetInfoList::Index(5, false, 0), 3); }), {255},
     0x2F, 0x0000, hex("ffffff05"), 1, {}},
    {"RecallPresetFlagCleared", one([](const auto &f) { return f.recallPreset(PresetInfoList::Index(6, false, 0), 2); }),
     {255}, 0x2F, 0x0000, hex("ffffff06"), 0, {}},
    {"SubmitDeviceData", [](const auto &f) { return f.submitDeviceData(deviceRecord(), hex("0d01"), false, 0); },
     {0, 1, 2, 3}, 0x2D, 0x0004, hex("ffffffff"), 68, kRecord},
    {"RetrieveDeviceData", [](const auto &f) { return f.retrieveDeviceData(); }, {NoPrefix}, 0x2D, 0x0005,
     hex("ffffffff"), 0, {}},
    {"ReorderPresets", [](const auto &f) { return f.reorderPresets(hex("020100"), true); }, {0, 1, 2, 3}, 0x2E, 0x0004,
     hex("01ffffff"), 3, hex("020100")},
    {"RetrieveActivePreset", one([](const auto &f) { return f.retrieveActivePreset(); }), {0}, 0x2F, 0x0001,
     hex("ffffffff"), 0, {}},
    {"RetrieveList", [](const auto &f) { return f.retrieveList(0x28); }, {0}, 0x2E, 0x0005, hex("ffffffff"), 0, {}},
    {"EraseHighestComponentFirst", [](const auto &f) { return f.erase(0x07); }, {3, 2, 1, 0}, 0x31, 0x0000,
     hex("ffffffff"), 0, {}},
    {"ConnectionPulse", one([](const auto &f) { return f.connectionPulse(3000, 10, true); }), {255}, 0x34, 0x0000,
     hex("0a000000"), 3000, {}},
    {"SwitchToFirmwareUpdate", one([](const auto &f) { return f.switchToFirmwareUpdateCmd(true); }), {NoPrefix}, 0x00,
     0x0000, hex("ffffffff"), V1DeviceCommandFactory::DefaultFirmwareUpdateWord, {}},
};

class CommandFactoryV1Catalogue : public ::testing::TestWithParam<V1Row>
{
protected:
    TemporarySettings mSettings;
};

TEST_P(CommandFactoryV1Catalogue, CommandBytes)
{
    const V1Row &row = GetParam();
    const V1DeviceCommandFactory factory(kTarget, 4);
    const Commands commands = row.make(factory);
    ASSERT_EQ(commands.size(), row.targets.size());
    for (int i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        const DeviceCommand &cmd = commands.at(i);
        ASSERT_NE(cmd.header, nullptr);
        EXPECT_EQ(cmd.header->protocolNo(), 0);
        const QByteArray wire = cmd.header->bytes();
        QByteArray body = wire;
        if (row.targets.at(i) == NoPrefix) {
            EXPECT_EQ(wire.size(), 12);
        } else {
            ASSERT_EQ(wire.size(), 16);
            EXPECT_EQ(wire.left(4).toHex(), (hex("b7e4") + char(row.targets.at(i)) + char(0)).toHex());
            body = wire.mid(4);
        }
        EXPECT_EQ(int(cmd.header->component()), row.targets.at(i));
        EXPECT_EQ(word(body, 0), row.type);
        EXPECT_EQ(word(body, 2), row.status);
        EXPECT_EQ(body.mid(4, 4).toHex(), row.arguments.toHex());
        EXPECT_EQ(word(body, 8), row.value);
        EXPECT_EQ(cmd.blockData, row.blockData);
        EXPECT_EQ(cmd.target, kTarget);
        EXPECT_EQ(cmd.timeoutMs, 500);
        EXPECT_EQ(cmd.blockTimeoutMs, 500);
        if (i > 0) {
            EXPECT_EQ(cmd.header->seqNumber(), quint16(commands.at(i - 1).header->seqNumber() + 1));
        }
    }
}

// With fewer than two components no command carries the prefix, whatever its target.
TEST_P(CommandFactoryV1Catalogue, SingleComponentSendsNoPrefix)
{
    const V1DeviceCommandFactory factory(kTarget, 1);
    const Commands commands = GetParam().make(factory);
    ASSERT_FALSE(commands.isEmpty());
    for (const DeviceCommand &cmd : commands) {
        EXPECT_EQ(cmd.header->bytes().size(), 12);
        EXPECT_EQ(cmd.header->component(), V1CommandHeader::NoComponent);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandFactoryV1, CommandFactoryV1Catalogue, ::testing::ValuesIn(kCatalogue),
                         [](const ::testing::TestParamInfo<V1Row> &info) { return std::string(info.param.name); });

TEST(CommandFactoryV1, SequenceNumbersComeFromTheSharedCounter)
{
    const V1DeviceCommandFactory first(kTarget, 1);
    const V1DeviceCommandFactory second(kTarget, 2);
    const quint16 a = first.retrieveActivePreset().header->seqNumber();
    const quint16 b = second.retrieveActivePreset().header->seqNumber();
    const quint16 c = V1CommandHeader(V1CommandHeader::makeBody(0, 0, 0)).seqNumber();
    EXPECT_EQ(b, quint16(a + 1));
    EXPECT_EQ(c, quint16(b + 1));
}

// A protocol-1 transfer carries at most 64 blocks of 504 bytes, and its size travels
// in a 16-bit field: larger block data must not go out with a wrong size.
TEST(CommandFactoryV1, BlockDataBeyondOneTransferIsRefused)
{
    const V1DeviceCommandFactory factory(kTarget, 2);
    const struct
    {
        int size;
        bool built;
    } table[] = {{32255, true}, {32256, false}, {65535, false}, {70000, false}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.size);
        ZuvTest::MessageCapture log;
        const QByteArray image(row.size, 'i');
        const DeviceCommand preset = factory.submitPreset(PresetInfoList::Index(1, false, 0), image, 0, 1);
        const Commands reorder = factory.reorderPresets(image, false);
        ASSERT_EQ(reorder.size(), 2) << "one command per component, built or not";
        for (const DeviceCommand &cmd : {preset, reorder.at(0), reorder.at(1)}) {
            EXPECT_EQ(cmd.target, kTarget);
            if (row.built) {
                ASSERT_NE(cmd.header, nullptr);
                EXPECT_EQ(word(cmd.header->bytes().mid(4), 8), row.size);
                EXPECT_EQ(cmd.blockData.size(), row.size);
            } else {
                EXPECT_EQ(cmd.header, nullptr);
                EXPECT_TRUE(cmd.blockData.isEmpty());
            }
        }
        EXPECT_EQ(log.contains(QtCriticalMsg, QStringLiteral("protocol-1 transfer")), !row.built);
    }
}

struct UnimplementedRow
{
    const char *name;
    std::function<Commands(const V1DeviceCommandFactory &)> make;
};

void PrintTo(const UnimplementedRow &row, std::ostream *os)
{
    *os << row.name;
}

Make listOf(std::function<DeviceCommand(const V1DeviceCommandFactory &)> f)
{
    return one(std::move(f));
}

const std::vector<UnimplementedRow> kUnimplemented{
    {"UploadFirmware", [](const auto &f) { return f.uploadFirmware(QByteArray(10, 'x'), false, 255); }},
    {"Reboot", listOf([](const auto &f) { return f.reboot(); })},
    {"RetrieveCusConList", [](const auto &f) { return f.retrieveCusConList(); }},
    {"SubmitCusConDefinition",
     listOf([](const auto &f) { return f.submitCusConDefinition(0, {}, QByteArray(4, 'd')); })},
    {"RetrieveCusConDefinition", listOf([](const auto &f) { return f.retrieveCusConDefinition(QStringLiteral("A")); })},
    {"RetrieveCusConValues", listOf([](const auto &f) { return f.retrieveCusConValues(QStringLiteral("A")); })},
    {"SubmitCusConValues", listOf([](const auto &f) { return f.submitCusConValues({}, QByteArray(4, 'v')); })},
    {"EraseCusCon", listOf([](const auto &f) { return f.eraseCusCon(QStringLiteral("A")); })},
    {"Identify", listOf([](const auto &f) { return f.identify(0); })},
    {"ChannelTest", listOf([](const auto &f) { return f.channelTest(1, 2); })},
    {"FailoverSimulation", listOf([](const auto &f) { return f.failoverSimulation({1, 2}); })},
    {"UploadListData", [](const auto &f) { return f.uploadListData(255, QByteArray(4, 'l'), {1, 0, 0, 0}, false); }},
    {"ReturnToEncoderSetting", listOf([](const auto &f) { return f.returnToEncoderSetting(); })},
};

class CommandFactoryV1Unimplemented : public ::testing::TestWithParam<UnimplementedRow>
{
};

TEST_P(CommandFactoryV1Unimplemented, LogsAndReturnsNothing)
{
    const V1DeviceCommandFactory factory(kTarget, 2);
    ZuvTest::MessageCapture log;
    const Commands commands = GetParam().make(factory);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Unimplemented protocol message for 0")));
    for (const DeviceCommand &cmd : commands) {
        // The single-command operations give an empty command.
        EXPECT_EQ(cmd.header, nullptr);
        EXPECT_EQ(cmd.target, Tebik::ConnectionInfo());
        EXPECT_TRUE(cmd.blockData.isEmpty());
        EXPECT_EQ(cmd.timeoutMs, 0);
        EXPECT_EQ(cmd.blockTimeoutMs, 0);
    }
    EXPECT_LE(commands.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(CommandFactoryV1, CommandFactoryV1Unimplemented, ::testing::ValuesIn(kUnimplemented),
                         [](const ::testing::TestParamInfo<UnimplementedRow> &info) {
                             return std::string(info.param.name);
                         });

TEST(CommandFactoryV1Unimplemented, ListOperationsReturnEmptyLists)
{
    const V1DeviceCommandFactory factory(kTarget, 2);
    ZuvTest::MessageCapture log;
    EXPECT_TRUE(factory.uploadFirmware(QByteArray(10, 'x'), false, 255).isEmpty());
    EXPECT_TRUE(factory.retrieveCusConList().isEmpty());
    EXPECT_TRUE(factory.uploadListData(0, QByteArray(4, 'l'), {0, 0, 0, 0}, true).isEmpty());
}

TEST(CommandFactoryV1FirmwareWord, ComesFromTheSettingWithBuiltInDefault)
{
    TemporarySettings settings;
    const V1DeviceCommandFactory factory(kTarget, 1);
    auto sentWord = [&factory] {
        const QByteArray body = factory.switchToFirmwareUpdateCmd(true).header->bytes();
        return word(body, 8);
    };
    EXPECT_EQ(sentWord(), V1DeviceCommandFactory::DefaultFirmwareUpdateWord);

    settings.set(QStringLiteral("0x1234"));
    EXPECT_EQ(sentWord(), 0x1234);
    settings.set(4661);
    EXPECT_EQ(sentWord(), 4661);

    const struct
    {
        const char *text;
    } rejected[] = {{"0x10000"}, {"beef"}, {"-1"}};
    for (const auto &row : rejected) {
        settings.set(QString::fromLatin1(row.text));
        ZuvTest::MessageCapture log;
        EXPECT_EQ(sentWord(), V1DeviceCommandFactory::DefaultFirmwareUpdateWord) << row.text;
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("protocol/v1FirmwareUpdateWord"))) << row.text;
    }
}

} // namespace
