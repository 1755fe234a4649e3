#include "tebil/devices/devicenotificationprocuniversal.h"

#include "logcapture.h"

#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

using Tebik::DeviceData;
using Tebil::DeviceNotificationProcUniversal;
using ZuvTest::LogCapture;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

DeviceData::Block makeBlock(quint16 deviceTypeId, quint32 firmware, quint8 fill = 0)
{
    DeviceData::Block b;
    b.fill(fill);
    qToLittleEndian<quint16>(deviceTypeId, b.data());
    qToLittleEndian<quint32>(firmware, b.data() + 4);
    return b;
}

//! An entry: tag, length (head included), value padded with zeros to the length.
QByteArray entry(int tag, int size, const QByteArray &value = {})
{
    QByteArray e(size, '\0');
    e[0] = char(tag);
    e[1] = char(size);
    std::memcpy(e.data() + 2, value.constData(), size_t(qMin(value.size(), size - 2)));
    return e;
}

//! The first component's blob with input, gain and status entries.
const QByteArray kBlob = entry(1, 4, hex("02")) + entry(3, 6, hex("1000 0000")) + entry(5, 66);

class NotificationProc : public ::testing::Test
{
protected:
    bool process(const QByteArray &payload) { return proc.process(payload, data, blobs); }

    DeviceNotificationProcUniversal proc;
    DeviceData data{QList<DeviceData::Block>{makeBlock(0xB1, 0x01020304), makeBlock(0xB1, 0x01020304, 0x11)}};
    QList<QByteArray> blobs{kBlob, hex("0104 0700")};
};

TEST_F(NotificationProc, WholeBlockReplacesTheDeviceData)
{
    const DeviceData::Block block = makeBlock(0xB1, 0x01020305, 0x5A);
    const QByteArray payload =
        hex("80 00") + QByteArray(reinterpret_cast<const char *>(block.data()), DeviceData::BlockSize);
    ASSERT_TRUE(process(payload));
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(data.first(), block);
    EXPECT_EQ(blobs.first(), kBlob);
}

TEST_F(NotificationProc, GainEntryChangesOnlyThatEntry)
{
    const DeviceData before = data;
    ASSERT_TRUE(process(hex("01 00") + entry(3, 6, hex("2301 0100"))));
    EXPECT_EQ(data, before);
    EXPECT_EQ(blobs.at(0), entry(1, 4, hex("02")) + entry(3, 6, hex("2301 0100")) + entry(5, 66));
    EXPECT_EQ(blobs.at(1), hex("0104 0700"));
}

TEST_F(NotificationProc, RefusedPayloadsChangeNothing)
{
    const struct {
        const char *what;
        QByteArray payload;
    } cases[] = {
        {"unknown CRT flag", hex("02 00") + entry(3, 6, hex("2301"))},
        {"no CRT byte", QByteArray()},
        {"one byte", hex("01")},
        {"block announced, cut short", hex("00 00") + QByteArray(67, '\x33')},
    };
    const DeviceData before = data;
    for (const auto &c : cases) {
        EXPECT_FALSE(process(c.payload)) << c.what;
        EXPECT_EQ(data, before) << c.what;
        EXPECT_EQ(blobs.first(), kBlob) << c.what;
    }
}

TEST_F(NotificationProc, FirmwareTooOldForNotificationsIsIgnored)
{
    data = DeviceData(QList<DeviceData::Block>{makeBlock(154, 0x00640000)}); // 0.100.0.0
    EXPECT_FALSE(process(hex("01 00") + entry(3, 6, hex("2301 0100"))));
    EXPECT_EQ(blobs.first(), kBlob);
    data = DeviceData(QList<DeviceData::Block>{makeBlock(154, 0x00650000)}); // 0.101.0.0
    EXPECT_TRUE(process(hex("01 00") + entry(3, 6, hex("2301 0100"))));
}

TEST_F(NotificationProc, MissingBlobEntryStopsTheLaterTagsButCountsAsApplied)
{
    blobs.first() = entry(3, 6, hex("1000 0000"));
    LogCapture log;
    const QByteArray payload = hex("01 00") + entry(3, 6, hex("2301 0000")) + entry(1, 4, hex("05"))
                               + entry(10, 14, hex("05"));
    ASSERT_TRUE(process(payload));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Failed to replace extension: not available. - Message may "
                                                          "have been partially applied!")));
    // Tag 1 comes first: nothing after it is applied, not even gain or flags.
    EXPECT_EQ(blobs.first(), entry(3, 6, hex("1000 0000")));
    EXPECT_EQ(data.optionFlags(), 0);
}

TEST_F(NotificationProc, LockingFlagsSetOnlyTheFlagsTheyName)
{
    const struct {
        quint8 flags;
        quint16 initial;
        quint16 expected;
    } cases[] = {
        {0b0101, 0b000, 0b010}, // flag 1 set, flag 2 untouched
        {0b0101, 0b100, 0b110},
        {0b1010, 0b000, 0b100}, // flag 2 set, flag 1 untouched
        {0b0011, 0b110, 0b000}, // both named, both cleared
    };
    for (const auto &c : cases) {
        data.first()[10] = quint8(c.initial);
        data.first()[11] = 0;
        ASSERT_TRUE(process(hex("01 00") + entry(10, 14, QByteArray(1, char(c.flags)))));
        EXPECT_EQ(data.optionFlags(), c.expected) << int(c.flags);
    }
}

TEST_F(NotificationProc, IdentityEntryWritesTheBlockFields)
{
    ASSERT_TRUE(process(hex("81 00") + entry(2, 18, hex("04030201 B100 3412 07"))));
    const DeviceData::Block &b = data.first();
    EXPECT_EQ(qFromLittleEndian<quint16>(b.data()), 0x00B1);
    EXPECT_EQ(qFromLittleEndian<quint16>(b.data() + 8), 0x1234);
    EXPECT_EQ(qFromLittleEndian<quint32>(b.data() + 22), 0x01020304u);
    EXPECT_EQ(b[65], 7);
    EXPECT_EQ(data.at(1), makeBlock(0xB1, 0x01020304, 0x11));
}

TEST_F(NotificationProc, TagsApplyInTheirOrderWhateverTheOrderOfTheEntries)
{
    // The entries come in reverse order; the log shows them applied in tag order 1, 3, 4, 2, 10.
    blobs.first() = kBlob + entry(4, 50, "Old");
    const QByteArray payload = hex("01 00") + entry(10, 14, hex("01")) + entry(5, 66, hex("AA"))
                               + entry(2, 18, hex("00000000 8000 0100 01")) + entry(4, 50, "New")
                               + entry(3, 6, hex("2301 0000")) + entry(1, 4, hex("03"));
    LogCapture log;
    ASSERT_TRUE(process(payload));
    EXPECT_EQ(blobs.first(), entry(1, 4, hex("03")) + entry(3, 6, hex("2301 0000")) + entry(5, 66, hex("AA"))
                                 + entry(4, 50, "New"));
    EXPECT_EQ(data.deviceTypeId(), 0x80);
    EXPECT_EQ(data.optionFlags(), 0);
    const QStringList lines = log.lines();
    const auto at = [&lines](const char *text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(QLatin1String(text)))
                return i;
        return -1;
    };
    EXPECT_LT(at("Setting input to"), at("Setting master gain to"));
    EXPECT_LT(at("Setting master gain to"), at("Setting modelName: New"));
    EXPECT_LT(at("Setting modelName:"), at("Setting vendorId:"));
    EXPECT_LT(at("Setting vendorId:"), at("Setting PW/locking state."));
}

TEST_F(NotificationProc, EntryRunningPastThePayloadIsSkipped)
{
    // The gain entry claims 6 bytes and brings 4.
    ASSERT_TRUE(process(hex("01 00") + entry(1, 4, hex("07")) + entry(3, 6, hex("2301")).left(4)));
    EXPECT_EQ(blobs.first(), entry(1, 4, hex("07")) + entry(3, 6, hex("1000 0000")) + entry(5, 66));
}

} // namespace

namespace {

TEST_F(NotificationProc, BlobEntryOfAnotherLengthIsNotCopiedIntoTheBlob)
{
    // A 4-byte gain entry would write its length over the blob's 6-byte entry.
    QByteArray shortGain = entry(3, 6, hex("2301 0100")).left(4);
    shortGain[1] = 4;
    ASSERT_TRUE(process(hex("01 00") + shortGain + entry(1, 4, hex("07"))));
    EXPECT_EQ(blobs.first(), entry(1, 4, hex("07")) + entry(3, 6, hex("1000 0000")) + entry(5, 66));
}

} // namespace
