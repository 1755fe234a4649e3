/*
 * Checks live command groups in both directions: bytes parsed into commands, and addresses, values
 * or preset items turned into bytes and finally into one device message. A command is a 16-byte
 * head with two flag bytes, five address pairs and a value; for a text the value is its length and
 * the characters follow. Parsing and addressing are driven by tables, while the item tests read
 * from a small preset that their fixture builds. Expected bytes are written out as hex, so an
 * error shared by encoder and decoder would still show.
 */
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebik/protocol/v1/v1devicecommandfactory.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"

#include "messagecapture.h"
#include "testutil.h"

#include <QVariant>

#include <memory>

using Tebik::LiveCmd;
using Tebik::LiveCmdGroup;
using Tebik::TIAddr;
using Tebik::tV2LiveCommandMsg;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typing error gives shorter
// data and no failure here. Adjacent literals are joined first and serve only to group the bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QString qs(const char *text)
{
    return QString::fromLatin1(text);
}

// --- Parsing and text -------------------------------------------------------

struct ParseRow
{
    const char *name;
    QByteArray payload;
    // Zero for every malformed row, even where a good command came first: one bad command empties
    // the whole group.
    int count;         //!< commands in the group
    const char *text;  //!< the group's text
    // Null demands that nothing at all is logged. Data shorter than a head belongs here, since it
    // ends the parsing silently.
    const char *warning; //!< expected warning, or null
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseRow. Without it, failures would print the row as raw memory.
void PrintTo(const ParseRow &row, std::ostream *os)
{
    *os << row.name;
}

// Heads: crt, flags, 5 pairs {code, index} deepest first, int32 value.
const std::vector<ParseRow> kParse{
    {"FifteenBytes", hex("000005020301000000000000070000"), 0, "Group {  }", nullptr},
    {"OneNumericCommand", hex("00000502030100000000000007000000"), 1, "Cmd[5, 2][3, 1] -> 7", nullptr},
    {"NegativeValue", hex("00010400020100000000000088ffffff"), 1, "Cmd[4, 0][2, 1] -> -120", nullptr},
    {"CrtBit7Accepted", hex("81000400000000000000000004000000" "41420000"), 1, "Cmd[4, 0] -> AB", nullptr},
    {"UnsupportedCrtBit", hex("02000400000000000000000001000000"), 0, "Group {  }",
     "Live cmd contains unsupported crt flags 0b10"},
    {"UnsupportedCrtDropsEarlierCommands",
     hex("00000400000000000000000001000000" "40000400000000000000000001000000"), 0, "Group {  }",
     "Live cmd contains unsupported crt flags 0b1000000"},
    {"StringShorterThanAnnounced", hex("010011000000000000000000" "0a000000" "616263646566"), 0, "Group {  }",
     "Live cmd advertises string of length 10 but only 6 bytes are left"},
    {"NegativeStringLength", hex("010011000000000000000000" "ffffffff" "616263646566"), 0, "Group {  }",
     "Live cmd advertises invalid string length -1"},
    {"HugeStringLength", hex("010011000000000000000000" "ffffff7f" "61"), 0, "Group {  }",
     "Live cmd advertises string of length 2147483647 but only 1 bytes are left"},
    {"StringCommand", hex("010011000200000000000000" "04000000" "53756200"), 1, "Cmd[17, 0][2, 0] -> Sub", nullptr},
    {"EmptyString", hex("010011000000000000000000" "00000000"), 1, "Cmd[17, 0] -> 0", nullptr},
    {"TwoCommandsTrailingBytesIgnored",
     hex("00000801020000000000000001000000" "010011000200000000000000" "03000000585900" "0102030405"), 2,
     "Group { [8, 1][2, 0] -> 1; [17, 0][2, 0] -> XY }", nullptr},
    {"TextStopsAtZeroCode", hex("00000400000201000000000009000000"), 1, "Cmd[4, 0] -> 9", nullptr},
};

// The row OneNumericCommand shows the layout: 00 00 are the two flag bytes, 05 02 and 03 01 the
// pairs printed as [5, 2][3, 1], and 07 00 00 00 the little-endian value 7. In NegativeValue, 88
// ff ff ff reads as 0xFFFFFF88, which is -120.
class LiveCmdGroupParse : public ::testing::TestWithParam<ParseRow>
{
};

TEST_P(LiveCmdGroupParse, Payload)
{
    const ParseRow &row = GetParam();
    // The capture has to exist before the parsing in the next line, since that is where the
    // warnings are written.
    ZuvTest::MessageCapture log;
    const LiveCmdGroup group = LiveCmdGroup::fromBytes(row.payload);
    EXPECT_EQ(group.size(), row.count);
    EXPECT_EQ(group.toString(), qs(row.text));
    // Reading the message with value(0) gives an empty one when nothing was logged, so a failing
    // row still prints and does not index past the end.
    if (row.warning)
        EXPECT_TRUE(log.contains(QtWarningMsg, qs(row.warning))) << log.messages().value(0).second.toStdString();
    else
        EXPECT_TRUE(log.messages().isEmpty());
}

// The name of a row becomes part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(LiveCmd, LiveCmdGroupParse, ::testing::ValuesIn(kParse),
                         [](const ::testing::TestParamInfo<ParseRow> &info) { return std::string(info.param.name); });

TEST(LiveCmdGroup, FieldsOfAParsedHead)
{
    // All five pairs are filled, so a shifted pair shows up. The last four bytes of the head, 78
    // 56 34 12, give 0x12345678, and the single byte after it is too short for another head and is
    // ignored. The crt byte 0x80 does not announce a string; bit 0 does.
    const LiveCmdGroup group = LiveCmdGroup::fromBytes(hex("80010502030104050607080978563412" "00"));
    ASSERT_EQ(group.size(), 1);
    const LiveCmd &cmd = group.commands().first();
    EXPECT_EQ(cmd.first.crtFlags, 0x80);
    EXPECT_EQ(cmd.first.flags, 0x01);
    EXPECT_EQ(cmd.first.address[0].tagCode, 5);
    EXPECT_EQ(cmd.first.address[0].index, 2);
    EXPECT_EQ(cmd.first.address[4].tagCode, 8);
    EXPECT_EQ(cmd.first.address[4].index, 9);
    EXPECT_EQ(cmd.first.value, 0x12345678);
    EXPECT_FALSE(cmd.first.hasString());
    EXPECT_TRUE(cmd.second.isEmpty());
}

TEST(LiveCmdGroup, BytesRoundTrip)
{
    // A number, a text whose three bytes include the closing zero, and a command with the value
    // 0x80000000, the lowest 32-bit integer. The terminator has to survive parsing, or the bytes
    // written back would be one short.
    const QByteArray payload = hex("00000801020000000000000001000000"
                                   "010011000200000000000000" "03000000585900"
                                   "80000400000000000000000000000080");
    const LiveCmdGroup group = LiveCmdGroup::fromBytes(payload);
    ASSERT_EQ(group.size(), 3);
    EXPECT_EQ(group.toBytes().toHex(), payload.toHex());
    EXPECT_EQ(LiveCmdGroup::fromBytes(group.toBytes()), group);
}

TEST(LiveCmdGroup, TravelsInAVariant)
{
    const LiveCmdGroup group = LiveCmdGroup::fromBytes(hex("00000502030100000000000007000000"));
    // This compiles only while the group is declared to Qt's meta-type system.
    const QVariant v = QVariant::fromValue(group);
    EXPECT_EQ(v.value<LiveCmdGroup>(), group);
}

// --- Addresses ----------------------------------------------------------------

struct AddressRow
{
    const char *name;
    TIAddr address;
    QByteArray pairs; //!< head bytes 2-11
};

void PrintTo(const AddressRow &row, std::ostream *os)
{
    *os << row.name;
}

// In OutputGain, gain comes first as 04 00, then output with its index as 02 01, and the unused
// pairs stay zero. The device element takes up no pair, and an element without a number gets index
// 0. The last row fills all five pairs.
const std::vector<AddressRow> kAddresses{
    {"OneElementBelowDevice", TIAddr{qs("device"), qs("delay192")}, hex("38000000000000000000")},
    {"OutputGain", TIAddr{qs("device"), qs("output"), 1, qs("gain")}, hex("04000201000000000000")},
    {"EqBandGain", TIAddr{qs("device"), qs("output"), 3, qs("eq"), 7, qs("gain")}, hex("04000307020300000000")},
    {"FiveElements",
     TIAddr{qs("device"), qs("input"), 1, qs("automixer"), qs("compressor"), 2, qs("eq"), 4, qs("stereo-link")},
     hex("2f000304260212000101")},
};

class LiveCmdAddress : public ::testing::TestWithParam<AddressRow>
{
};

TEST_P(LiveCmdAddress, EncodedDeepestFirstAndDecodedBack)
{
    const AddressRow &row = GetParam();
    const LiveCmd cmd = LiveCmdGroup::liveCmdWithValue(row.address, 0, false);
    // The first two bytes are the flags, so the pairs are bytes 2 to 11.
    EXPECT_EQ(cmd.first.toBytes().mid(2, 10).toHex(), row.pairs.toHex());
    // Decoding puts the device element back in front, although it is not among the encoded pairs.
    EXPECT_EQ(Tebik::modelAddressFromPayload(cmd.first), row.address);
}

INSTANTIATE_TEST_SUITE_P(LiveCmd, LiveCmdAddress, ::testing::ValuesIn(kAddresses),
                         [](const ::testing::TestParamInfo<AddressRow> &info) { return std::string(info.param.name); });

TEST(LiveCmdAddressDecode, PairsWithoutCodeAreSkipped)
{
    // The pairs are 04 00, 00 00 and 02 01. Address decoding steps over the empty one in the
    // middle, while the text of a command stops there, as the row TextStopsAtZeroCode shows.
    const LiveCmdGroup group = LiveCmdGroup::fromBytes(hex("00000400000002010000000000000000"));
    ASSERT_EQ(group.size(), 1);
    EXPECT_EQ(Tebik::modelAddressFromPayload(group.commands().first().first),
              (TIAddr{qs("device"), qs("output"), 1, qs("gain")}));
    // With no pair set at all, what remains is the device itself.
    EXPECT_EQ(Tebik::modelAddressFromPayload(tV2LiveCommandMsg()), Tebik::deviceRootAddress());
}

// An index has one byte on the wire; a larger one would silently name another child.
TEST(LiveCmdAddressEncode, IndexBeyondOneByteIsRefused)
{
    const auto output = [](int n) { return TIAddr{qs("device"), qs("output"), n, qs("gain")}; };
    // 255 is the highest index that fits. It sits in address[1], because gain as the deepest
    // element takes address[0].
    EXPECT_EQ(LiveCmdGroup::liveCmdWithValue(output(255), 0, false).first.address[1].index, 255);
    // Cut to one byte, these would become 0, 44 and 255, each of them a valid index of some other
    // output.
    for (int index : {256, 300, -1}) {
        // Written as try and catch because the text of the exception is checked too; EXPECT_THROW
        // would look at the type alone.
        try {
            LiveCmdGroup::liveCmdWithValue(output(index), 0, false);
            ADD_FAILURE() << "index " << index << " was encoded";
        } catch (const Tebik::TreeItemDataOutOfRange &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Illegal value %1 on item of tag output").arg(index));
        }
    }
}

TEST(LiveCmdWithValue, ValueAndFlag)
{
    const TIAddr gain{qs("device"), qs("output"), 1, qs("gain")};
    // The flag becomes the second byte, 01, and the value 1 becomes 01 00 00 00 at the end. The
    // command below passes false and 0, so both places are zero while the address bytes stay the
    // same.
    EXPECT_EQ(LiveCmdGroup::liveCmdWithValue(gain, 1, true).first.toBytes().toHex(),
              QByteArray("0001040002010000000000000" "1000000"));
    const LiveCmd removal = LiveCmdGroup::liveCmdWithValue(gain, 0, false);
    EXPECT_EQ(removal.first.toBytes().toHex(), QByteArray("00000400020100000000000000000000"));
    EXPECT_TRUE(removal.second.isEmpty());
}

// --- Commands for preset items ------------------------------------------------

//! configuration > device > input[2] > gain; output[2] > {gain, mute, name}; delay192
class LiveCmdForItem : public ::testing::Test
{
protected:
    LiveCmdForItem()
    {
        using Tebik::TreeItemDescription;
        // The descriptions come first, then the links between them by name, and the preset last,
        // because it is built from the finished description.
        mDescription.setName(qs("live"));
        mDescription.setRootTag(qs("configuration"));
        for (const char *tag : {"configuration", "device", "input", "output"})
            mDescription.addItemDescription(qs(tag), qs(tag), QMetaType::Void);
        TreeItemDescription *gain = mDescription.addItemDescription(qs("Gain"), qs("gain"), QMetaType::Double);
        // The factor turns the preset's value into the number on the wire: -6.5 is sent as -65.
        gain->setTransformFactor(10);
        gain->minimum = -100;
        gain->maximum = 20;
        TreeItemDescription *delay = mDescription.addItemDescription(qs("Delay"), qs("delay192"), QMetaType::Int);
        delay->minimum = 0;
        delay->maximum = 100000;
        mDescription.addItemDescription(qs("Mute"), qs("mute"), QMetaType::Bool);
        TreeItemDescription *name = mDescription.addItemDescription(qs("Name"), qs("name"), QMetaType::QString);
        name->maximum = 31;

        mDescription.connectChild(qs("configuration"), qs("device"), 1, 1);
        // Two inputs and two outputs give the valid indices 0 and 1. The test for missing items
        // relies on index 2 not existing.
        mDescription.connectChild(qs("device"), qs("input"), 2, 2);
        mDescription.connectChild(qs("device"), qs("output"), 2, 2);
        mDescription.connectChild(qs("device"), qs("delay192"), 1, 1);
        mDescription.connectChild(qs("input"), qs("gain"), 1, 1);
        mDescription.connectChild(qs("output"), qs("gain"), 1, 1);
        mDescription.connectChild(qs("output"), qs("mute"), 1, 1);
        mDescription.connectChild(qs("output"), qs("name"), 1, 1);
        mPreset = std::make_unique<Tebik::DPreset>(&mDescription);
    }

    static TIAddr output(int n, const char *tag) { return TIAddr{qs("device"), qs("output"), n, qs(tag)}; }

    // Declared before the preset, which is built on its address, so that it is destroyed after it.
    Tebik::PresetDescription mDescription;
    std::unique_ptr<Tebik::DPreset> mPreset;
};

TEST_F(LiveCmdForItem, NumericItemsSendTheirBinaryValue)
{
    // The value is read from the preset, so it has to be stored before the command is made. The
    // last argument, 1, shows up as the second byte; -65 is 0xFFFFFFBF and goes out as bf ff ff
    // ff.
    ASSERT_TRUE(mPreset->setValue(output(1, "gain"), -6.5));
    const LiveCmd gain = LiveCmdGroup::liveCmdForItem(output(1, "gain"), *mPreset, 1);
    // -6.5 dB x 10 = -65
    EXPECT_EQ(gain.first.toBytes().toHex(), QByteArray("00010400020100000000000" "0bfffffff"));
    EXPECT_TRUE(gain.second.isEmpty());

    ASSERT_TRUE(mPreset->setValue(output(0, "mute"), true));
    EXPECT_EQ(LiveCmdGroup::liveCmdForItem(output(0, "mute"), *mPreset, 0).first.toBytes().toHex(),
              QByteArray("00000900020000000000000001000000"));

    // 480 is 0x1E0 and goes out as e0 01 00 00. No factor is set for the delay, so the number is
    // unchanged.
    ASSERT_TRUE(mPreset->setValue(TIAddr{qs("device"), qs("delay192")}, 480));
    EXPECT_EQ(LiveCmdGroup::liveCmdForItem(TIAddr{qs("device"), qs("delay192")}, *mPreset, 0).first.toBytes().toHex(),
              QByteArray("000038000000000000000000e0010000"));
}

TEST_F(LiveCmdForItem, TextItemsSendLatin1StringWithTerminator)
{
    // The accented letter takes two bytes in UTF-8 but one, e9, in Latin-1. The text is therefore
    // sent as five characters and a zero byte, which gives the length 6. The flag passed below is
    // 1, yet the second byte of the head stays 00.
    ASSERT_TRUE(mPreset->setValue(output(1, "name"), QString::fromUtf8("Sub \xc3\xa9")));
    const LiveCmd name = LiveCmdGroup::liveCmdForItem(output(1, "name"), *mPreset, 1);
    // CRT bit 0, flag not applied, length including the zero byte.
    EXPECT_EQ(name.first.toBytes().toHex(), QByteArray("00001100020100000000000006000000").replace(0, 2, "01"));
    EXPECT_EQ(name.second.toHex(), QByteArray("53756220e900"));
    EXPECT_EQ(LiveCmdGroup({name}).toString(), QString::fromUtf8("Cmd[17, 0][2, 1] -> Sub \xc3\xa9"));

    // What is sent parses back to the same command.
    const LiveCmdGroup parsed = LiveCmdGroup::fromBytes(LiveCmdGroup({name}).toBytes());
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed.commands().first(), name);
}

TEST_F(LiveCmdForItem, RoutingCellsSendTheirPackedWord)
{
    // Input 1 and output 0. The delay of 0.002 gives the 2 in the middle field, -6 dB gives 57,
    // and the first true sets the top bit. Together that is 0x80B9, sent as b9 80 00 00.
    ASSERT_TRUE(mPreset->matrix()->setEntry(1, 0, -6.0, 0.002, true, false));
    const TIAddr cell = Tebik::RoutingMatrix::entryAddress(1, 0);
    const LiveCmd cmd = LiveCmdGroup::liveCmdForItem(cell, *mPreset, 1);
    // matrix {16, 0}, output {2, 0}, input {1, 1}; word 0x8000 | 2 << 6 | 57; the flag is not applied.
    EXPECT_EQ(cmd.first.toBytes().toHex(), QByteArray("000010000200010100000000b9800000"));

    ASSERT_TRUE(mPreset->matrix()->setEntry(0, 1, 0.0, 0.002, false, true));
    const LiveCmd excluded = LiveCmdGroup::liveCmdForItem(Tebik::RoutingMatrix::entryAddress(0, 1), *mPreset, 0);
    // The delay passed is again 0.002, but with the last argument true the middle field is filled
    // with ones. At 0 dB the low field is 63, and the top bit stays clear, so the word is 0x7FFF.
    EXPECT_EQ(excluded.first.value, 511 << 6 | 63);
}

TEST_F(LiveCmdForItem, MissingItemsThrowInsteadOfSendingAnInventedValue)
{
    // Outputs are numbered from 0, so 2 is the first index past the end; the matrix cell below
    // lies outside for the same reason.
    EXPECT_THROW(LiveCmdGroup::liveCmdForItem(output(2, "gain"), *mPreset, 0), Tebik::ChildNotFoundError);
    EXPECT_THROW(LiveCmdGroup::liveCmdForItem(Tebik::RoutingMatrix::entryAddress(2, 0), *mPreset, 0),
                 Tebik::ChildNotFoundError);
}

// --- The message ------------------------------------------------------------

TEST(LiveCmdGroupMessage, OneWholeDeviceMessageFinishedByTheFactory)
{
    const Tebik::ConnectionInfo target(QHostAddress(QStringLiteral("127.0.0.12")));
    const Tebik::V2DeviceCommandFactory factory(target, 3, 5000);
    LiveCmdGroup group;
    group.append(LiveCmdGroup::liveCmdWithValue(TIAddr{qs("device"), qs("output"), 1, qs("gain")}, -120, true));
    group.append(LiveCmdGroup::liveCmdWithValue(TIAddr{qs("device"), qs("delay192")}, 7, false));

    // Two commands in the group, yet one message: they are packed one after the other into the
    // same payload, 2 x 16 = 32 bytes.
    const QList<Tebik::DeviceCommand> commands = group.toCommands(&factory);
    ASSERT_EQ(commands.size(), 1);
    const auto *header = dynamic_cast<const Tebik::BasicHeader *>(commands.first().header.data());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->type(), 1);
    // EXP is a bit number, so this checks that its bit is set and that no other flag is.
    EXPECT_EQ(header->flags(), 1u << Tebik::BasicHeader::EXP);
    EXPECT_EQ(header->component(), 254);
    EXPECT_EQ(header->seqNumber(), 5000);
    EXPECT_EQ(header->payload().toHex(), group.toBytes().toHex());
    EXPECT_EQ(header->payload().size(), 32);
    // Live commands travel wholly in the header's payload and leave the block data of the command
    // unused.
    EXPECT_TRUE(commands.first().blockData.isEmpty());
    EXPECT_EQ(commands.first().target, target);
    EXPECT_EQ(LiveCmdGroup::fromBytes(header->payload()), group);
}

TEST(LiveCmdGroupMessage, ProtocolOneHasNoLiveCommands)
{
    const Tebik::V1DeviceCommandFactory factory(QHostAddress(QStringLiteral("127.0.0.13")), 1);
    LiveCmdGroup group;
    group.append(LiveCmdGroup::liveCmdWithValue(TIAddr{qs("device"), qs("delay192")}, 7, false));
    // Started after the group was filled, so the message found below comes from toCommands. An
    // empty list alone would leave the caller without a hint that nothing is going to be sent.
    ZuvTest::MessageCapture log;
    EXPECT_TRUE(group.toCommands(&factory).isEmpty());
    EXPECT_FALSE(log.messages().isEmpty());
}

} // namespace
