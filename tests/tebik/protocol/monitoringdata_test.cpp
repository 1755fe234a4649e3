/*
 * Builds monitoring payloads byte by byte and checks what MonitoringData reads back from them. The
 * helpers assemble a four-byte head, a directory of id and size pairs, the entry data, the levels
 * and optional trailing records; the tests parse the result and query the object. Besides good
 * readings, they pin down the fallback values that getters return when the payload is rejected, an
 * entry is absent or an index is out of range. The tests share no state, so their order does not
 * matter.
 */
#include "tebik/protocol/v2/monitoringdata.h"

#include "testutil.h"

#include <QMetaProperty>
#include <QVariant>
#include <QtEndian>

#include <cstring>
#include <utility>
#include <vector>

using Tebik::MonitoringData;

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// Copies the bit pattern instead of converting the value, so 0.5f (0x3F000000) becomes the bytes
// 00 00 00 3f.
QByteArray f32(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    return le32(bits);
}

//! A payload with format 1, the given entries, levels and trailing bytes.
QByteArray payload(const std::vector<std::pair<int, QByteArray>> &entries, const QList<float> &in,
                   const QList<float> &out, const QByteArray &extra = QByteArray())
{
    QByteArray p;
    // One input, two outputs and one entry give the head 01 01 02 01. Each count has to fit in one
    // byte.
    p.append(char(1)).append(char(in.size())).append(char(out.size())).append(char(entries.size()));
    // The whole directory precedes the entry data, and both loops keep the same order, so the
    // start of an entry's data follows from the sizes listed before it.
    for (const auto &e : entries)
        p.append(char(e.first)).append(char(e.second.size()));
    for (const auto &e : entries)
        p.append(e.second);
    for (float f : in)
        p.append(f32(f));
    for (float f : out)
        p.append(f32(f));
    return p + extra;
}

// Two 32-bit masks, then filler bytes counting up from 0x20 until the block has the wanted size.
// The tests read the filler as mode codes, so channel n is expected to give 0x20 + n.
QByteArray signalBlock(int size, quint32 signalBits, quint32 clipBits)
{
    QByteArray b = le32(signalBits) + le32(clipBits);
    for (int i = 0; b.size() < size; ++i)
        b.append(char(0x20 + i));
    return b;
}

QByteArray statusBlock()
{
    QByteArray b = le32(0x0000000Du);                                  // bits 0, 2, 3
    b += QByteArray::fromHex("e803" "d007");                           // fans 1000, 2000
    b += QByteArray::fromHex("3000" "1800" "0c00" "0500");             // 48, 24, 12, 5 V
    b += QByteArray::fromHex("f6" "28" "00" "80");                     // -10, 40, 0, -128 degrees
    b += QByteArray(12, '\0');
    return b;
}

} // namespace

TEST(MonitoringParse, InvalidPayloads)
{
    // The second case is one byte short of a head. The fourth announces two directory pairs but
    // holds one, and the last has four level bytes where one input and one output need eight.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray::fromHex("010101"),
        QByteArray::fromHex("00010100") + f32(1) + f32(1), // format 0: nothing carried
        QByteArray::fromHex("01000002" "0210"),             // directory cut short
        QByteArray::fromHex("01010100") + f32(1),           // output level missing
    };
    // A rejected payload must still leave an object whose getters can be called and give their
    // fallbacks.
    for (const QByteArray &p : cases) {
        const MonitoringData m(p);
        EXPECT_FALSE(m.isValid()) << p.toHex().constData();
        EXPECT_TRUE(m.inputLevels().isEmpty());
        EXPECT_TRUE(m.outputLevels().isEmpty());
        EXPECT_FALSE(m.hasEntry(2));
        EXPECT_EQ(m.channelSignalState(0), MonitoringData::Unavailable);
        EXPECT_EQ(m.statusByte(0), -1000);
    }
}

TEST(MonitoringParse, LevelsWithoutEntries)
{
    const MonitoringData m(QByteArray::fromHex("01010100") + f32(0.5f) + f32(0.25f));
    ASSERT_TRUE(m.isValid());
    EXPECT_EQ(m.inputLevels(), QList<float>{0.5f});
    EXPECT_EQ(m.outputLevels(), QList<float>{0.25f});
    EXPECT_FALSE(m.hasEntry(7));
    EXPECT_EQ(m.channelModeCode(0), 16);
    EXPECT_EQ(m.speakerThermalLoad(), 0);
    EXPECT_FLOAT_EQ(m.summaryGainA(), -1.0f);
    EXPECT_EQ(m.fanReading(0), 0);
    EXPECT_EQ(m.voltage(0), 0);
    EXPECT_FALSE(m.testStatusBit(0));

    // The gadget properties are the same readings.
    const QMetaObject &meta = MonitoringData::staticMetaObject;
    // An unknown name gives an invalid QVariant, so a property that is renamed or no longer
    // declared fails the checks below.
    const auto read = [&](const char *name) {
        return meta.property(meta.indexOfProperty(name)).readOnGadget(&m);
    };
    EXPECT_TRUE(read("isValid").toBool());
    EXPECT_EQ(read("inputLevels").value<QList<float>>(), QList<float>{0.5f});
    EXPECT_TRUE(QVariant::fromValue(m).value<MonitoringData>().isValid());
}

TEST(MonitoringParse, OutputLimiterRecordsMustBePresentWhenListed)
{
    const auto entries = std::vector<std::pair<int, QByteArray>>{{4, QByteArray()}};
    // One record takes 12 bytes: two floats and a 32-bit number. Two outputs need 24, so cutting
    // the data to 23 must invalidate the payload. Entry 4 has no data of its own; the records
    // follow the levels.
    const QByteArray records = f32(0.5f) + f32(0.8f) + le32(7) + f32(1.0f) + f32(0.25f) + le32(9);
    EXPECT_FALSE(MonitoringData(payload(entries, {0.1f}, {0.2f, 0.3f}, records.left(23))).isValid());

    const MonitoringData m(payload(entries, {0.1f}, {0.2f, 0.3f}, records));
    ASSERT_TRUE(m.isValid());
    EXPECT_EQ(m.outputLevels(), (QList<float>{0.2f, 0.3f}));
    EXPECT_FLOAT_EQ(m.outputLimiterRecord(1).gainB, 0.25f);
    EXPECT_EQ(m.outputLimiterRecord(0).extra, 7u);
    for (int outside : {-1, 2, 1000}) {
        const auto r = m.outputLimiterRecord(outside);
        EXPECT_FLOAT_EQ(r.gainA, 1.0f) << outside;
        EXPECT_EQ(r.extra, 0u);
    }
}

TEST(MonitoringChannels, SignalBlocksOf8And16Channels)
{
    // Entry 8 alone: 16 channels.
    const MonitoringData only16(payload({{8, signalBlock(32, 1u << 12, 1u << 3)}}, {}, {}));
    ASSERT_TRUE(only16.isValid());
    EXPECT_EQ(only16.channelSignalState(12), MonitoringData::Signal);
    // Channel 3 is set in the clip mask alone, so clipping does not depend on the signal bit.
    EXPECT_EQ(only16.channelSignalState(3), MonitoringData::Clipped);
    EXPECT_EQ(only16.channelSignalState(0), MonitoringData::NoSignal);
    EXPECT_EQ(only16.channelModeCode(15), 0x20 + 15);
    EXPECT_EQ(only16.channelModeCode(16), 16);

    // Entry 6 takes precedence and covers channels 0-7 only.
    const MonitoringData both(payload({{6, signalBlock(20, 0x3, 0x2)}, {8, signalBlock(32, 0xFFFF, 0)}}, {}, {}));
    ASSERT_TRUE(both.isValid());
    EXPECT_EQ(both.channelSignalState(0), MonitoringData::Signal);
    // Channel 1 is set in both masks (0x3 and 0x2), and clipping wins over signal.
    EXPECT_EQ(both.channelSignalState(1), MonitoringData::Clipped);
    EXPECT_EQ(both.channelModeCode(2), 0x20 + 2);
    // Entry 8 would supply 0x29 for channel 9, but the two blocks are not merged, so the fallback
    // 16 comes back.
    EXPECT_EQ(both.channelModeCode(9), 16);

    // Indices far outside any block never shift out of range.
    for (int channel : {-1, 31, 32, 64, 1 << 20}) {
        EXPECT_EQ(only16.channelSignalState(channel), MonitoringData::Unavailable) << channel;
        EXPECT_EQ(both.channelModeCode(channel), 16) << channel;
    }
    const MonitoringData none(payload({}, {}, {}));
    EXPECT_EQ(none.channelSignalState(0), MonitoringData::Unavailable);
}

TEST(MonitoringStatus, StatusBlockReadings)
{
    const MonitoringData m(payload({{7, statusBlock()}}, {1.0f}, {}));
    ASSERT_TRUE(m.isValid());
    EXPECT_TRUE(m.testStatusBit(0));
    EXPECT_FALSE(m.testStatusBit(1));
    EXPECT_TRUE(m.testStatusBit(3));
    EXPECT_FALSE(m.testStatusBit(32));
    EXPECT_EQ(m.fanReading(0), 1000);
    EXPECT_EQ(m.fanReading(1), 2000);
    EXPECT_EQ(m.fanReading(2), 0) << "two fans only";
    EXPECT_EQ(m.voltage(0), 48);
    EXPECT_EQ(m.voltage(3), 5);
    EXPECT_EQ(m.voltage(4), 0) << "four voltages only";
    // Sensors are signed bytes: 0xf6 reads as -10 and 0x80 as -128. The fallback -1000 lies
    // outside that range and cannot be confused with a reading.
    EXPECT_EQ(m.statusByte(0), -10);
    EXPECT_EQ(m.statusByte(1), 40);
    EXPECT_EQ(m.statusByte(3), -128);
    EXPECT_EQ(m.statusByte(4), -1000) << "four sensors only";
    EXPECT_EQ(m.inputLevels(), QList<float>{1.0f});
}

TEST(MonitoringSummary, SpeakerSummaryNeedsSixteenBytes)
{
    const QByteArray summary = QByteArray::fromHex("ff80" "0000") + f32(0.5f) + f32(0.5f) + f32(2.0f);
    const MonitoringData m(payload({{2, summary}}, {}, {}));
    ASSERT_TRUE(m.hasEntry(2));
    EXPECT_EQ(m.speakerThermalLoad(), 255);
    EXPECT_EQ(m.powerSupplyLoad(), 128);
    // The product covers three floats in one check: 0.5 * 0.5 * 2.0 = 0.5.
    EXPECT_FLOAT_EQ(m.summaryGainA() * m.summaryGainB() * m.summaryGainC(), 0.5f);

    // Twelve bytes lack the last float. The entry then counts as absent, while the payload as a
    // whole stays valid.
    const MonitoringData shortEntry(payload({{2, summary.left(12)}}, {}, {}));
    ASSERT_TRUE(shortEntry.isValid());
    EXPECT_FALSE(shortEntry.hasEntry(2));
    EXPECT_FLOAT_EQ(shortEntry.summaryGainA(), -1.0f);
    EXPECT_EQ(shortEntry.speakerThermalLoad(), 0);

    // A later directory pair with the same id replaces the earlier one.
    const MonitoringData twice(payload({{2, summary.left(12)}, {2, summary}}, {}, {}));
    // The first pair alone would be too short, so this holds only if the second one is used and
    // its data is found after the first one's 12 bytes.
    EXPECT_TRUE(twice.hasEntry(2));
}
