/*
 * Checks DeviceResourceState, which reads the tag-5 entry of a device's description blob into
 * eight bitsets and answers per channel whether gain, delay or parametric EQ is supported. The
 * tests put hand-built blobs into the fixture's device, then construct a state or emit
 * deviceDataChanged to have the blob read again. A failed read leaves the sets as they were.
 */
#include "tebil/devconfig/deviceresourcestate.h"

#include "logcapture.h"
#include "scriptedcommunicator.h"
#include "testdevice.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

using Tebik::TIAddr;
using Tebil::DeviceResourceState;

namespace {

//! A resource entry of the given length whose eight bitsets are 1 << (k + 1), k counted in entry order.
QByteArray resourceEntry(int length)
{
    // 66 bytes are the two-byte head plus eight sets of eight bytes. Since each set has its own
    // bit, two swapped sets would show up. A length of 34 keeps the head and the first four sets.
    QByteArray full(66, '\0');
    full[0] = 5;
    full[1] = char(length);
    for (int k = 0; k < 8; ++k)
        qToLittleEndian<quint64>(quint64(1) << (k + 1), full.data() + 2 + 8 * k);
    return full.left(length);
}

//! A head claiming length bytes, followed by filler up to that length (at least the head).
QByteArray otherEntry(quint8 tag, int length)
{
    QByteArray entry = QByteArray(1, char(tag)) + char(length);
    if (length > 2)
        entry.append(QByteArray(length - 2, '\x7f'));
    return entry;
}

class ResourceState : public ::testing::Test
{
protected:
    ZuvTest::ScriptedCommunicator mCommunicator;
    ZuvTest::TestDevice mDevice{&mCommunicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.91")))};
};

} // namespace

TEST_F(ResourceState, EntryGivesGainBeforeDelay)
{
    // The entry in front has to be skipped by its length of 3 before tag 5 is found, and the one
    // behind must not disturb the result.
    mDevice.descriptions = {otherEntry(1, 3) + resourceEntry(66) + otherEntry(9, 4)};
    const DeviceResourceState state(&mDevice, nullptr);
    EXPECT_EQ(state.inputOther, 1u << 1);
    EXPECT_EQ(state.inputGain, 1u << 2);
    EXPECT_EQ(state.inputDelay, 1u << 3);
    EXPECT_EQ(state.inputEq, 1u << 4);
    EXPECT_EQ(state.outputOther, 1u << 5);
    EXPECT_EQ(state.outputGain, 1u << 6);
    EXPECT_EQ(state.outputDelay, 1u << 7);
    EXPECT_EQ(state.outputEq, 1u << 8);

    // The channel index is the bit number looked up: inputGain is 1 << 2, so input[2] supports
    // gain and nothing else. Index 64 lies past the last bit of a set and -1 before the first, and
    // both give false.
    struct Row
    {
        const char *channel;
        bool gain, delay, eq;
    } rows[] = {{"/device/input[2]", true, false, false},  {"/device/input[3]", false, true, false},
                {"/device/input[4]", false, false, true},  {"/device/output[6]", true, false, false},
                {"/device/output[7]", false, true, false}, {"/device/hardwareoutput[8]", false, false, true},
                {"/device/output[1]", false, false, false}, {"/device/output[64]", false, false, false},
                {"/device/output[-1]", false, false, false}};
    for (const Row &row : rows) {
        // The index -1 does not go through the parser: its text is removed first and the number is
        // then written into the parsed address.
        TIAddr channel = TIAddr::fromString(QString::fromLatin1(row.channel).replace("[-1]", ""));
        if (QByteArray(row.channel).contains("[-1]"))
            channel.last().index = -1;
        EXPECT_EQ(state.supportsGain(channel), row.gain) << row.channel;
        EXPECT_EQ(state.supportsDelay(channel), row.delay) << row.channel;
        EXPECT_EQ(state.supportsEqParametric(channel), row.eq) << row.channel;
    }
}

TEST_F(ResourceState, ShortEntryFillsOnlyTheInputSets)
{
    mDevice.descriptions = {resourceEntry(34)};
    const DeviceResourceState state(&mDevice, nullptr);
    EXPECT_EQ(state.inputEq, 1u << 4);
    EXPECT_EQ(state.outputOther | state.outputGain | state.outputDelay | state.outputEq, 0u);
}

TEST_F(ResourceState, FollowsDeviceDataChangesAndSignalsOnlyDifferences)
{
    mDevice.descriptions = {resourceEntry(66)};
    DeviceResourceState state(&mDevice, nullptr);
    // The spy is attached after construction, so the first read is not counted.
    QSignalSpy changed(&state, &DeviceResourceState::changed);

    Q_EMIT mDevice.deviceDataChanged(&mDevice);
    EXPECT_EQ(changed.count(), 0);

    // The last entry wins.
    QByteArray second = resourceEntry(66);
    // Byte 2 is the lowest byte of inputOther, so that set changes from 0x02 to 0x81 while the
    // other seven stay equal.
    second[2] = char(0x81);
    mDevice.descriptions = {resourceEntry(66) + second};
    Q_EMIT mDevice.deviceDataChanged(&mDevice);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state.inputOther, 0x81u);

    // A device that loses its entry keeps what was read.
    mDevice.descriptions = {otherEntry(1, 3)};
    Q_EMIT mDevice.deviceDataChanged(&mDevice);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state.inputOther, 0x81u);
}

TEST_F(ResourceState, MissingOrBrokenEntryWarnsAndKeepsTheSets)
{
    // The length byte still claims 66 bytes while only 40 remain.
    const QByteArray cut = resourceEntry(66).left(40);
    const struct
    {
        const char *name;
        QByteArrayList blobs;
    } rows[] = {{"no blob", {}},
                {"no resource entry", {otherEntry(1, 3)}},
                {"entry past the end", {otherEntry(1, 3) + cut}},
                {"zero length before it", {otherEntry(1, 0) + QByteArray(2, '\0') + resourceEntry(66)}},
                {"only two bytes", {QByteArray("\x05\x42", 2)}}};
    for (const auto &row : rows) {
        mDevice.descriptions = row.blobs;
        // The warning comes while the state is being constructed, so the capture must be in place
        // first. A new one per row keeps an earlier warning from satisfying a later row.
        ZuvTest::LogCapture log;
        const DeviceResourceState state(&mDevice, nullptr);
        EXPECT_EQ(state.inputGain | state.outputGain | state.inputOther, 0u) << row.name;
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("has no resource dde"))) << row.name;
        EXPECT_TRUE(log.contains(QtWarningMsg, mDevice.identityString())) << row.name;
    }
}
