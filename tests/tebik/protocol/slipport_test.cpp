#include "tebik/protocol/transport/slipport.h"

#include "ptypair.h"
#include "testutil.h"

#include <QSignalSpy>

using Tebik::SlipPort;
using ZuvTest::PtyPair;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

//! A frame that ends whatever came before it and tells the test that all of it was read.
const QByteArray kSentinel = hex("c05353535353535353c0");
const QByteArray kSentinelFrame = hex("5353535353535353");

struct DecodeCase
{
    const char *name;
    QByteArray raw;
    QList<QByteArray> frames;
};

std::ostream &operator<<(std::ostream &os, const DecodeCase &c)
{
    return os << c.name;
}

QList<QByteArray> framesOf(const QSignalSpy &spy)
{
    QList<QByteArray> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toByteArray();
    return out;
}

//! Whether the last frame is the sentinel: everything written before it has then been decoded.
bool sentinelArrived(const QSignalSpy &spy)
{
    return !spy.isEmpty() && spy.last().at(0).toByteArray() == kSentinelFrame;
}

class SlipPortDecode : public ::testing::TestWithParam<std::tuple<DecodeCase, bool>>
{
};

TEST_P(SlipPortDecode, LineBytesBecomeFrames)
{
    const DecodeCase &c = std::get<0>(GetParam());
    const bool byteByByte = std::get<1>(GetParam());
    PtyPair pty;
    SlipPort port(pty.location);
    ASSERT_TRUE(port.isOpen());
    QSignalSpy spy(&port, &SlipPort::packetReceived);

    if (byteByByte) {
        // Each byte is read on its own before the next is written.
        for (const char b : c.raw) {
            pty.write(QByteArray(1, b));
            ASSERT_TRUE(pty.waitUntilRead());
        }
    } else {
        pty.write(c.raw);
    }
    pty.write(kSentinel);
    QList<QByteArray> expected = c.frames;
    expected << kSentinelFrame;
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return sentinelArrived(spy); }, 3000)) << framesOf(spy).size();
    EXPECT_EQ(framesOf(spy), expected);
}

const DecodeCase kDecodeCases[] = {
    {"eight_bytes", hex("c00102030405060708c0"), {hex("0102030405060708")}},
    {"seven_bytes_dropped", hex("c001020304050607c0"), {}},
    {"escapes_decoded", hex("c001dbdc02dbdd03040506c0"), {hex("01c002db03040506")}},
    {"eight_on_the_wire_seven_decoded", hex("c0010203040506dbdcc0"), {}},
    {"noise_and_empty_frames", hex("7879c0c0c00102030405060708c0"), {hex("0102030405060708")}},
    {"esc_before_end_dropped", hex("c00102030405060708dbc0"), {hex("0102030405060708")}},
    {"double_esc_counts_once", hex("c0dbdbdc01020304050607c0"), {hex("c001020304050607")}},
    {"esc_before_other_byte", hex("c0db4101020304050607c0"), {hex("4101020304050607")}},
    {"escape_state_ends_at_end", hex("c00102030405060708dbc0dc01020304050607c0"),
     {hex("0102030405060708"), hex("dc01020304050607")}},
    {"no_leading_end", hex("0102030405060708c0"), {hex("0102030405060708")}},
    {"back_to_back", hex("c01111111111111111c02222222222222222c0"),
     {hex("1111111111111111"), hex("2222222222222222")}},
};

INSTANTIATE_TEST_SUITE_P(Slip, SlipPortDecode,
                         ::testing::Combine(::testing::ValuesIn(kDecodeCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<SlipPortDecode::ParamType> &info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) ? "_bytewise" : "_whole");
                         });

TEST(SlipPortTest, SentFrameEscapesEndAndEsc)
{
    PtyPair pty;
    SlipPort port(pty.location);
    ASSERT_TRUE(port.isOpen());
    port.sendFrame(hex("01c002db03"));
    QByteArray raw;
    ZuvTest::waitUntil([&] {
        raw += pty.readAvailable();
        return raw.size() >= 9;
    }, 3000);
    EXPECT_EQ(raw, hex("c001dbdc02dbdd03c0"));
}

TEST(SlipPortTest, LongestFrameArrivesWhole)
{
    PtyPair pty;
    SlipPort port(pty.location);
    QSignalSpy spy(&port, &SlipPort::packetReceived);
    QByteArray data(SlipPort::MaxFrameSize, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    pty.write(ZuvTest::slipFrame(data));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !spy.isEmpty(); }, 10000));
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), data);
}

// A line that never sends END must not grow the buffer without bound, and no
// piece of the oversized frame may pass for a frame of its own.
TEST(SlipPortTest, OversizedFrameDroppedUntilNextEnd)
{
    PtyPair pty;
    SlipPort port(pty.location);
    QSignalSpy spy(&port, &SlipPort::packetReceived);
    pty.write(QByteArray(1, '\xC0') + QByteArray(SlipPort::MaxFrameSize + 5000, 'A') + QByteArray(1, '\xC0'));
    pty.write(kSentinel);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return sentinelArrived(spy); }, 10000)) << framesOf(spy).size();
    EXPECT_EQ(framesOf(spy), QList<QByteArray>{kSentinelFrame});
}

TEST(SlipPortTest, UnopenableLineStaysClosed)
{
    SlipPort port(QStringLiteral("/nonexistent/zuv-serial"));
    EXPECT_FALSE(port.isOpen());
    port.sendFrame(hex("0102030405060708"));
}

} // namespace
