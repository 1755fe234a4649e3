/*
 * Checks how a device's inputs are read from its data block and description blobs and turned into
 * codes, names and choice lists. The helpers build the raw bytes by hand: data() fills the type
 * and flag fields, while entry() and priorityEntry() make tagged entries that the tests join into
 * blobs. Results depend on the type number together with the flag bits, so the tables combine the
 * two.
 */
#include "tebil/devconfig/deviceinputs.h"

#include "tebik/binpreset/inputprioritypilottone.h"
#include "tebik/preset/device/devicedata.h"

#include "logcapture.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"

#include <QHostAddress>

#include <gtest/gtest.h>

using Tebik::DeviceData;

namespace {

constexpr int kHmxType = 130;

// The type is stored low byte first: 273 is 0x0111, so b[0] becomes 0x11 and b[1] becomes 0x01.
// Clear flags are written as well as set ones, so the block does not rely on default flag values.
DeviceData data(int type, quint32 hardwareFlags, quint16 optionFlags = 0)
{
    DeviceData d;
    DeviceData::Block &b = *d.rawBlock();
    b[0] = quint8(type & 0xFF);
    b[1] = quint8(type >> 8);
    for (int bit = 0; bit < 32; ++bit)
        d.setHardwareFlag(bit, (hardwareFlags >> bit) & 1u);
    for (int bit = 0; bit < 16; ++bit)
        d.setOptionFlag(bit, (optionFlags >> bit) & 1u);
    return d;
}

// The length byte counts the tag and itself too, so entry(1, "\x02") is the three bytes 01 03 02.
QByteArray entry(quint8 tag, QByteArray data)
{
    return QByteArray(1, char(tag)) + char(data.size() + 2) + data;
}

//! A tag-8 priority entry whose enabled records have these user input types.
QByteArray priorityEntry(const QList<int> &types)
{
    Tebik::InputPriorityRecords records;
    for (int type : types) {
        Tebik::InputPriorityRecord r;
        r.flags = 1;
        r.inputType = quint8(type);
        records.append(r);
    }
    return Tebik::encodeInputPriorityEntry(records);
}

} // namespace

TEST(DeviceInputs, SelectionCodesAndTheirNames)
{
    const DeviceData extra = data(kHmxType, 0x7, 0x1);
    const QList<uchar> codes = Tebil::inputSelectionCodes(extra);
    // Order counts here: each input is followed by its second input and their sum, giving 1, 4, 5
    // for analog. The outer parentheses keep the commas in the braces from splitting the macro
    // arguments.
    EXPECT_EQ(codes, (QList<uchar>{1, 4, 5, 2, 6, 7, 3, 8, 9}));
    EXPECT_TRUE(Tebil::hasExtraInputs(extra));
    EXPECT_EQ(Tebil::inputChoiceNames(extra),
              (QStringList{"Analog 1", "Analog 2", "Analog 1+2", "AES 1", "AES 2", "AES 1+2", "Dante 1", "Dante 2",
                           "Dante 1+2"}));
    EXPECT_EQ(Tebil::inputChoiceValues(extra), (QList<int>{1, 4, 5, 2, 6, 7, 3, 8, 9}));

    const DeviceData plain = data(kHmxType, 0x7);
    EXPECT_EQ(Tebil::deviceInputList(plain), (QList<uchar>{1, 2, 3}));
    EXPECT_EQ(Tebil::inputChoiceNames(plain), (QStringList{"Analog", "AES", "Dante"}));

    // Option bit 0 means nothing outside the HMX family.
    const DeviceData other = data(257, 0x7, 0x1);
    EXPECT_FALSE(Tebil::hasExtraInputs(other));
    EXPECT_EQ(Tebil::inputSelectionCodes(other), (QList<uchar>{1, 2, 3}));
    EXPECT_TRUE(Tebil::deviceInputList(other).isEmpty());

    EXPECT_EQ(Tebil::inputName(0, {}), "Off");
    EXPECT_EQ(Tebil::inputName(10, {}), "?");
}

TEST(DeviceInputs, Tag1EntryGivesTheSelectedCode)
{
    // The walk uses each length byte to find the next entry. In the fifth row 01 09 05 claims nine
    // bytes but has three, so it is ignored and the 2 found before it stays. In the last row a
    // length of zero cannot move the walk on, so the valid entry behind it is not reached.
    const struct
    {
        const char *name;
        QByteArrayList blobs;
        uchar code;
    } rows[] = {
        {"no blobs", {}, 0},
        {"one entry", {entry(2, "ab") + entry(1, "\x02")}, 2},
        {"last entry wins", {entry(1, "\x02") + entry(1, QByteArray("\x03\x00", 2))}, 3},
        {"only the first blob", {entry(2, "ab"), entry(1, "\x02")}, 0},
        {"truncated entry stops the walk", {entry(1, "\x02") + QByteArray("\x01\x09\x05", 3)}, 2},
        {"truncated first", {QByteArray("\x01\x09\x05\x00", 4)}, 0},
        {"zero length stops", {QByteArray("\x02\x00\x00", 3) + entry(1, "\x02")}, 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Tebil::DescriptionBlob::tag1Entry(row.blobs), row.code) << row.name;
}

TEST(DeviceInputs, InputModeTextPerSelectionStyle)
{
    EXPECT_EQ(Tebil::inputModeText(nullptr), "...");
    EXPECT_EQ(Tebil::inputSelectionByte(nullptr), 0);

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::TestDevice device(&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.92"))));
    // Type 273 takes its text from the enabled priority records: none gives NOT SET, one gives
    // that input's name, several give Automatic. Hardware bit 6 decides whether input type 3 is
    // numbered, so 0x41 gives Analog 1 and 0x1 gives Analog.
    const struct
    {
        const char *name;
        DeviceData data;
        QByteArray blob;
        QString text;
    } rows[] = {
        {"HMX, second inputs", data(kHmxType, 0x7, 0x1), entry(1, "\x01"), "Analog 1"},
        {"HMX", data(kHmxType, 0x7), entry(1, "\x02"), "AES"},
        {"standard, not HMX", data(257, 0x7, 0x1), entry(1, "\x01"), "Analog"},
        {"priority list unset", data(273, 0x1C1), priorityEntry({}), "NOT SET"},
        {"one HDMI input", data(273, 0x1C1), entry(2, "xy") + priorityEntry({29}), "HDMI 1"},
        {"analog without bit 6", data(273, 0x1), priorityEntry({3}), "Analog"},
        {"analog with bit 6", data(273, 0x41), priorityEntry({3}), "Analog 1"},
        {"two inputs", data(273, 0x1C1), priorityEntry({3, 29}), "Automatic"},
        {"amplifier", data(176, 0), entry(1, "\x01"), "Multi Channel"},
    };
    for (const auto &row : rows) {
        device.data = row.data;
        device.descriptions = {row.blob};
        EXPECT_EQ(Tebil::inputModeText(&device), row.text) << row.name;
    }
}

TEST(DeviceInputs, UserChoicesBecomeConcreteInputs)
{
    // Type 0 is resolved by the kind, to 3 for kind 1 and to 7 for kind 2. Type 9 is concrete
    // already and comes back unchanged, even for kind 7.
    const struct
    {
        int type, kind, result;
    } rows[] = {{0, 1, 3}, {0, 2, 7}, {2, 3, 14}, {17, 3, 12}, {19, 2, 25}, {18, 1, 21}, {9, 1, 9}, {9, 7, 9}};
    for (const auto &row : rows)
        EXPECT_EQ(Tebil::userInputTypeFor(row.type, row.kind), row.result) << row.type << "/" << row.kind;

    // The capture has to exist before the call that warns. An unsupported kind still returns a
    // value, here 16.
    ZuvTest::LogCapture log;
    EXPECT_EQ(Tebil::userInputTypeFor(17, 4), 16);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unsupported userinput")));
}

TEST(DeviceInputs, ChoicesPerDeviceType)
{
    const struct
    {
        int type;
        quint32 hw;
        QList<int> choices;
    } rows[] = {
        {176, 0, {16, 3, 4, 5, 20, 21, 22, 7, 8, 9, 23, 24, 25}},
        {176, 0x18, {16}},
        {177, 0x1F, {16, 10, 11, 14, 12, 13, 15, 32, 33, 36, 34, 35, 37, 38, 39}},
        {65, 0x7, {0, 1, 2}},
        {65, 0xF, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 14, 12, 13, 15}},
        {65, 0x8, {0, 1, 2, 6}},
        {64, 0, {3, 4, 5, 10, 11, 14, 12, 13, 15, 16}},
        {72, 0xF, {0}},
        {134, 0xF, {0}},
        {273, 0x1C7, {3, 4, 5, 7, 8, 9, 10, 11, 14, 26, 27, 28, 29, 30, 31}},
        {273, 0x100, {29, 30, 31}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Tebil::inputChoicesForDevice(data(row.type, row.hw)), row.choices) << row.type << "/" << row.hw;

    // Other styles offer user input types, named through the style-1 list.
    const DeviceData bsa = data(273, 0x101);
    EXPECT_EQ(Tebil::inputChoiceValues(bsa), (QList<int>{3, 29, 30, 31}));
    EXPECT_EQ(Tebil::inputChoiceNames(bsa), (QStringList{"Analog", "HDMI 1", "HDMI 2", "HDMI 1+2"}));
    EXPECT_EQ(Tebil::userInputName(45, bsa), "? (45)");
}
