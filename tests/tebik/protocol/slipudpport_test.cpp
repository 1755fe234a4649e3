#include "tebik/protocol/transport/slipudpport.h"

#include "messagecapture.h"
#include "ptypair.h"
#include "testutil.h"

#include <QSignalSpy>

using Tebik::SlipUdpPort;
using ZuvTest::Checksum;
using ZuvTest::PtyPair;
using ZuvTest::udpDatagram;

namespace {

constexpr quint16 kOwn = 5002;
constexpr quint16 kDevice = 5001;

//! A payload of two bytes whose datagram from src to dst sums to 0xFFFF, so its checksum complement is 0.
QByteArray complementZeroPayload(quint16 src, quint16 dst)
{
    QByteArray head(8, '\0');
    qToBigEndian<quint16>(src, head.data());
    qToBigEndian<quint16>(dst, head.data() + 2);
    qToBigEndian<quint16>(10, head.data() + 4);
    const quint16 word = quint16(0xFFFF - ZuvTest::onesSum(head));
    QByteArray payload(2, '\0');
    qToBigEndian<quint16>(word, payload.data());
    return payload;
}

struct ReceiveCase
{
    const char *name;
    QByteArray datagram;
    bool accepted;
    //! The debug message that tells why a datagram was dropped.
    QString dropMessage;
};

std::ostream &operator<<(std::ostream &os, const ReceiveCase &c)
{
    return os << c.name;
}

QByteArray withChecksum(QByteArray d, quint16 checksum)
{
    qToBigEndian<quint16>(checksum, d.data() + 6);
    return d;
}

//! Checksum computed as if an odd last byte were the low byte of its word.
QByteArray oddByteAsLow(const QByteArray &payload, quint16 src, quint16 dst)
{
    QByteArray d = udpDatagram(payload, src, dst, Checksum::Zero);
    QByteArray even = d;
    even.insert(even.size() - 1, '\0');
    return withChecksum(d, quint16(~ZuvTest::onesSum(even)));
}

std::vector<ReceiveCase> receiveCases()
{
    const QByteArray payload = QByteArray::fromHex("030100000000000007000000fe000000");
    const QByteArray odd = QByteArray::fromHex("0301000000000000070000001234");
    QByteArray odd5 = odd + QByteArray(1, '\x12');
    const QByteArray good = udpDatagram(payload, 0xF001, kOwn);
    const quint16 goodSum = ZuvTest::be16(good, 6);
    // A checksum field 0x1234 too large makes the sum 0x1234, logged with its bytes swapped.
    const QByteArray badSum = withChecksum(good, quint16(goodSum + 0x1234 > 0xFFFF ? goodSum + 0x1234 - 0xFFFF
                                                                                    : goodSum + 0x1234));
    const QByteArray oddLow = oddByteAsLow(odd5, 0xF001, kOwn);
    const quint16 oddLowSum = ZuvTest::onesSum(oddLow);
    const QString oddLowShown = QString::number(quint16((oddLowSum << 8) | (oddLowSum >> 8)), 16);
    return {
        {"valid", good, true, {}},
        {"checksum_zero_unchecked", udpDatagram(QByteArray("any content at all"), 0xF001, kOwn, Checksum::Zero), true,
         {}},
        {"checksum_wrong", badSum, false, QStringLiteral("Bad UDP checksum (0x3412), dropping packet.")},
        {"destination_port_wrong", udpDatagram(payload, 0xF001, kDevice), false,
         QStringLiteral("Ignoring packet on port 5001")},
        {"length_one_more", udpDatagram(payload, 0xF001, kOwn, Checksum::Correct, 1), false,
         QStringLiteral("Ignoring packet with wrong length header: 25 , actual size is 24")},
        {"length_one_less", udpDatagram(payload, 0xF001, kOwn, Checksum::Correct, -1), false,
         QStringLiteral("Ignoring packet with wrong length header: 23 , actual size is 24")},
        {"odd_length_high_byte", udpDatagram(odd5, 0xF001, kOwn), true, {}},
        {"odd_length_summed_as_low_byte", oddLow, false,
         QStringLiteral("Bad UDP checksum (0x%1), dropping packet.").arg(oddLowShown)},
        {"header_only", udpDatagram(QByteArray(), 0xF001, kOwn), true, {}},
        {"complement_zero_sent_as_ffff", udpDatagram(complementZeroPayload(0xF001, kOwn), 0xF001, kOwn), true, {}},
    };
}

class SlipUdpPortReceive : public ::testing::TestWithParam<ReceiveCase>
{
};

TEST_P(SlipUdpPortReceive, HeaderChecksDecide)
{
    const ReceiveCase &c = GetParam();
    PtyPair pty;
    SlipUdpPort port(pty.location, kOwn);
    ASSERT_TRUE(port.isOpen());
    QSignalSpy spy(&port, &SlipUdpPort::packetReceived);
    ZuvTest::MessageCapture log;

    const QByteArray sentinel("sentinel");
    pty.write(ZuvTest::slipFrame(c.datagram));
    pty.write(ZuvTest::slipFrame(udpDatagram(sentinel, 7, kOwn)));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !spy.isEmpty() && spy.last().at(0).toByteArray() == sentinel; }, 3000));

    ASSERT_EQ(spy.size(), c.accepted ? 2 : 1);
    if (c.accepted) {
        EXPECT_EQ(spy.at(0).at(0).toByteArray(), c.datagram.mid(8));
        EXPECT_EQ(spy.at(0).at(1).value<ushort>(), ZuvTest::be16(c.datagram, 0));
    }
    QStringList debug;
    for (const auto &m : log.messages()) {
        if (m.first == QtDebugMsg)
            debug << m.second;
    }
    EXPECT_EQ(debug, c.dropMessage.isEmpty() ? QStringList() : QStringList {c.dropMessage});
}

INSTANTIATE_TEST_SUITE_P(Slip, SlipUdpPortReceive, ::testing::ValuesIn(receiveCases()),
                         [](const ::testing::TestParamInfo<ReceiveCase> &info) { return std::string(info.param.name); });

TEST(SlipUdpPortTest, SourcePortKeepsAllSixteenBits)
{
    PtyPair pty;
    SlipUdpPort port(pty.location, kOwn);
    QSignalSpy spy(&port, &SlipUdpPort::packetReceived);
    pty.write(ZuvTest::slipFrame(udpDatagram(QByteArray("x"), 0xFFFE, kOwn)));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !spy.isEmpty(); }, 3000));
    EXPECT_EQ(spy.at(0).at(1).value<ushort>(), ushort(0xFFFE));
}

struct SendCase
{
    const char *name;
    QByteArray payload;
};

std::ostream &operator<<(std::ostream &os, const SendCase &c)
{
    return os << c.name;
}

class SlipUdpPortSend : public ::testing::TestWithParam<SendCase>
{
};

TEST_P(SlipUdpPortSend, DatagramOnTheLineChecksOut)
{
    const QByteArray payload = GetParam().payload;
    PtyPair pty;
    SlipUdpPort port(pty.location, kOwn);
    ASSERT_TRUE(port.isOpen());
    port.sendPacket(payload, kDevice);

    const QList<QByteArray> frames = pty.frames(1);
    ASSERT_EQ(frames.size(), 1);
    const QByteArray d = frames.first();
    ASSERT_EQ(d.size(), payload.size() + 8);
    EXPECT_EQ(ZuvTest::be16(d, 0), kOwn);
    EXPECT_EQ(ZuvTest::be16(d, 2), kDevice);
    EXPECT_EQ(ZuvTest::be16(d, 4), payload.size() + 8);
    EXPECT_NE(ZuvTest::be16(d, 6), 0);
    EXPECT_EQ(ZuvTest::onesSum(d), 0xFFFF);
    EXPECT_EQ(d.mid(8), payload);
    EXPECT_EQ(d, udpDatagram(payload, kOwn, kDevice));
}

INSTANTIATE_TEST_SUITE_P(Slip, SlipUdpPortSend,
                         ::testing::Values(SendCase {"empty", QByteArray()},
                                           SendCase {"one_byte", QByteArray(1, '\x7f')},
                                           SendCase {"odd_with_end_and_esc", QByteArray::fromHex("c0db010203")},
                                           SendCase {"even", QByteArray::fromHex("0301000000000000c0dbc0db")},
                                           SendCase {"complement_zero", complementZeroPayload(kOwn, kDevice)}),
                         [](const ::testing::TestParamInfo<SendCase> &info) { return std::string(info.param.name); });

TEST(SlipUdpPortTest, ComplementZeroGoesOutAsFfff)
{
    PtyPair pty;
    SlipUdpPort port(pty.location, kOwn);
    port.sendPacket(complementZeroPayload(kOwn, kDevice), kDevice);
    const QList<QByteArray> frames = pty.frames(1);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(ZuvTest::be16(frames.first(), 6), 0xFFFF);
}

TEST(SlipUdpPortTest, EndAndEscTravelEscaped)
{
    PtyPair pty;
    SlipUdpPort port(pty.location, kOwn);
    const QByteArray payload = QByteArray::fromHex("c0dbc0");
    port.sendPacket(payload, kDevice);
    QByteArray raw;
    ZuvTest::waitUntil([&] {
        raw += pty.readAvailable();
        return raw.size() > 1 && raw.endsWith('\xC0');
    }, 3000);
    EXPECT_EQ(raw, ZuvTest::slipFrame(udpDatagram(payload, kOwn, kDevice)));
    EXPECT_TRUE(raw.contains(QByteArray::fromHex("dbdcdbdddbdc")));
}

} // namespace
