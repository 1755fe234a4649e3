#include "tebik/protocol/v1/dataexchangerprotocol.h"

#include "tebik/binpreset/binarycrc.h"
#include "tebik/protocol/v1/blocktransfer.h"
#include "tebik/protocol/v1/responseheader.h"
#include "tebik/protocol/v1/v1commandheader.h"

#include "netlogcapture.h"
#include "protocolfixture.h"
#include "testexchanger.h"

#include <QSignalSpy>
#include <QtEndian>

#include <memory>
#include <vector>

using Tebik::BlockTransfer;
using Tebik::DataExchangerProtocol;
using Tebik::DeviceCommand;
using Kind = Tebik::DataExchangerProtocol::DatagramKind;
using LogCapture = ZuvTest::LevelLogCapture;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 kUid = 0x0BADF00Du;
constexpr quint16 kStatusRequest = 0x0001;
constexpr quint16 kStatusBlockStart = 0x0004;

QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 13 + i / 504) & 0xFF);
    return data;
}

QByteArray reply(quint16 seq, quint32 uid = kUid, int size = 12)
{
    QByteArray r(size, '\0');
    qToLittleEndian<quint16>(0x0010, r.data());
    qToLittleEndian<quint16>(0xC000, r.data() + 2);
    qToLittleEndian<quint32>(uid, r.data() + 4);
    qToLittleEndian<quint16>(seq, r.data() + 8);
    return r;
}

QByteArray blockPacket(int n, const QByteArray &data)
{
    return BlockTransfer::blockMarker() + QByteArray(1, char(n)) + data;
}

quint64 maskOf(const QByteArray &response)
{
    return qFromLittleEndian<quint64>(response.constData() + 2);
}

QByteArray withCrc(QByteArray first10)
{
    first10.resize(12);
    qToLittleEndian<quint16>(Tebik::crc16CcittFalse(reinterpret_cast<const uchar *>(first10.constData()), 10),
                             first10.data() + 10);
    return first10;
}

class ProtocolV1 : public ::testing::Test
{
protected:
    ProtocolV1()
        : exchanger(new ZuvTest::TestExchanger)
        , proto(new DataExchangerProtocol(exchanger.get(), exchanger.get()))
        , timedOut(exchanger.get(), &Tebik::DeviceCommunicator::cmdTimedOut)
        , progressed(exchanger.get(), &Tebik::DeviceCommunicator::cmdProgressed)
        , responses(exchanger.get(), &Tebik::DeviceCommunicator::receivedResponse)
    {
        exchanger->attach(proto);
    }

    DeviceCommand command(quint16 status, const QByteArray &blockData = QByteArray(), int timeoutMs = 2000,
                          int blockTimeoutMs = 2000)
    {
        const QByteArray body = Tebik::V1CommandHeader::makeBody(0x10, status, quint16(blockData.size()));
        DeviceCommand cmd(QHostAddress(QStringLiteral("127.0.0.45")),
                          Tebik::AbstractHeaderPtr(new Tebik::V1CommandHeader(body)), blockData);
        cmd.timeoutMs = timeoutMs;
        cmd.blockTimeoutMs = blockTimeoutMs;
        return cmd;
    }
    void deliver(const QByteArray &data) { proto->onDatagram(data); }
    QByteArray last() const { return exchanger->datagrams.isEmpty() ? QByteArray() : exchanger->datagrams.last(); }
    QByteArray responseData(int i = 0) const { return responses.at(i).at(2).toByteArray(); }

    std::unique_ptr<ZuvTest::TestExchanger> exchanger;
    DataExchangerProtocol *proto;
    QSignalSpy timedOut;
    QSignalSpy progressed;
    QSignalSpy responses;
};

struct ClassifyCase {
    const char *name;
    QByteArray data;
    Kind kind;
};

class ProtocolV1Classify : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(ProtocolV1Classify, RecognisesDatagram)
{
    EXPECT_EQ(DataExchangerProtocol::classifyDatagram(GetParam().data), GetParam().kind);
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProtocolV1Classify,
    ::testing::Values(
        ClassifyCase{"protocol2", bytes({0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}), Kind::Protocol2},
        // Byte 1 equal to 1 wins over a status word with the reply bit.
        ClassifyCase{"protocol2NotReply", bytes({5, 1, 0, 0x80, 1, 2, 3, 4, 5, 6, 7, 8}), Kind::Protocol2},
        ClassifyCase{"short", bytes({0xDE, 0xAD, 0xBA, 0xBE, 0x08, 0x15, 0xFF}), Kind::Unknown},
        ClassifyCase{"blockTxResponse", BlockTransfer::responsePacket(0x7), Kind::BlockTxResponse},
        ClassifyCase{"blockTxResponseTooShort", BlockTransfer::responsePacket(0x7).left(11), Kind::Unknown},
        ClassifyCase{"blockDataEmpty", blockPacket(2, QByteArray()), Kind::BlockData},
        ClassifyCase{"blockData", blockPacket(0, pattern(504)), Kind::BlockData},
        ClassifyCase{"elevenBytes", bytes({0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}), Kind::Unknown},
        ClassifyCase{"reply", reply(7), Kind::Reply},
        ClassifyCase{"longReply", reply(7, kUid, 14), Kind::Reply},
        ClassifyCase{"commandHeader", withCrc(bytes({3, 0, 1, 0, 9, 9, 9, 9, 0, 2})), Kind::CommandHeader},
        ClassifyCase{"badCrc", withCrc(bytes({3, 0, 1, 0, 9, 9, 9, 9, 0, 2})).replace(11, 1, "\x01"), Kind::Unknown}),
    [](const ::testing::TestParamInfo<ClassifyCase> &info) { return std::string(info.param.name); });

TEST_F(ProtocolV1, ParsesRepliesAndRejectsOtherMessages)
{
    LogCapture log;
    const DeviceCommand cmd = command(0);
    proto->enqueue(cmd);
    const quint16 seq = cmd.header->seqNumber();

    // A device's command header is no answer.
    deliver(withCrc(bytes({3, 0, 1, 0, 9, 9, 9, 9, 0, 2})));
    EXPECT_TRUE(log.contains(QStringLiteral("Received cmdHeader. Not supported.")));
    deliver(QByteArray(9, '\x33'));
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to determine header type of received data. Ignoring block of size: 9")));
    deliver(BlockTransfer::responsePacket(1));
    EXPECT_TRUE(log.contains(QStringLiteral("Received BlockTxResponse, but no BlockTransfer going on here.")));
    deliver(blockPacket(0, QByteArray(4, 'x')));
    EXPECT_TRUE(log.contains(QStringLiteral("Received BlockData, but no BlockTransfer going on here.")));
    EXPECT_EQ(responses.count(), 0);
    EXPECT_TRUE(proto->isBusy());

    // A reply longer than 12 bytes is still the reply, with a warning.
    deliver(reply(seq, kUid, 14));
    EXPECT_TRUE(log.contains(QStringLiteral("Command size differs from the size of received data: 12 vs. 14")));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(0).value<DeviceCommand>(), cmd);
    EXPECT_EQ(responses.at(0).at(1).value<Tebik::AbstractHeaderPtr>()->seqNumber(), seq);
    EXPECT_TRUE(responseData().isEmpty());
    EXPECT_EQ(proto->uniqueId(), kUid);
    EXPECT_FALSE(proto->isBusy());
}

struct SendCase {
    int size;
    std::vector<int> blockSizes;
};

class ProtocolV1Send : public ProtocolV1, public ::testing::WithParamInterface<SendCase>
{
};

TEST_P(ProtocolV1Send, SendsEveryBlockTheDeviceAsksFor)
{
    const SendCase &c = GetParam();
    const QByteArray data = pattern(c.size);
    const DeviceCommand cmd = command(kStatusBlockStart, data);
    proto->enqueue(cmd);
    ASSERT_EQ(exchanger->datagrams.size(), 1);
    EXPECT_EQ(exchanger->datagrams.at(0), cmd.header->bytes());
    ASSERT_NE(proto->transfer(), nullptr);
    const int blocks = int(c.blockSizes.size());
    EXPECT_EQ(proto->transfer()->blockCount(), blocks);

    quint64 wanted = (quint64(1) << blocks) - 1;
    for (int n = 0; n < blocks; ++n) {
        deliver(BlockTransfer::responsePacket(wanted));
        const QByteArray packet = last();
        ASSERT_EQ(packet.size(), 8 + c.blockSizes[size_t(n)]) << "block " << n;
        EXPECT_TRUE(packet.startsWith(BlockTransfer::blockMarker()));
        EXPECT_EQ(int(packet.at(7)), n);
        EXPECT_EQ(packet.mid(8), data.mid(n * 504, 504));
        wanted &= ~(quint64(1) << n);
    }
    deliver(BlockTransfer::responsePacket(0));
    EXPECT_TRUE(proto->transfer()->isFinished());
    ASSERT_FALSE(progressed.isEmpty());
    EXPECT_DOUBLE_EQ(progressed.last().at(1).toDouble(), 1.0);
    for (int i = 1; i < progressed.count(); ++i)
        EXPECT_GT(progressed.at(i).at(1).toDouble(), progressed.at(i - 1).at(1).toDouble());

    deliver(reply(cmd.header->seqNumber()));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(proto->transfer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProtocolV1Send,
                         ::testing::Values(SendCase{1000, {504, 496}}, SendCase{1008, {504, 504, 0}},
                                           SendCase{1, {1}}, SendCase{0, {0}}));

TEST_F(ProtocolV1, BlockPastTheEndOfTheDataCarriesNoBytes)
{
    LogCapture log;
    proto->enqueue(command(kStatusBlockStart, pattern(1000)));
    deliver(BlockTransfer::responsePacket(quint64(1) << 5));
    EXPECT_EQ(last(), blockPacket(5, QByteArray()));
    deliver(BlockTransfer::responsePacket(quint64(1) << 63));
    EXPECT_EQ(last(), blockPacket(63, QByteArray()));
    // Progress never goes beyond the whole.
    for (const QList<QVariant> &p : qAsConst(progressed))
        EXPECT_LE(p.at(1).toDouble(), 1.0);

    // Block data arriving while sending is logged with the device's address.
    deliver(blockPacket(0, QByteArray(10, 'z')));
    EXPECT_TRUE(log.contains(QStringLiteral("Received BlockData from 127.0.0.45 in SendingTransferState. Ignoring.")));
}

struct ReceiveCase {
    const char *name;
    std::vector<int> order;
};

class ProtocolV1Receive : public ProtocolV1, public ::testing::WithParamInterface<ReceiveCase>
{
};

TEST_P(ProtocolV1Receive, CollectsAnnouncedBlocks)
{
    const QByteArray expected = pattern(1116);
    const DeviceCommand cmd = command(kStatusRequest | kStatusBlockStart);
    proto->enqueue(cmd);
    ASSERT_NE(proto->transfer(), nullptr);

    deliver(BlockTransfer::responsePacket(0x7));
    EXPECT_EQ(last(), BlockTransfer::responsePacket(0x7)); // acknowledged with the same mask
    EXPECT_EQ(proto->transfer()->blockCount(), 3);
    EXPECT_EQ(proto->transfer()->data().size(), 1512);

    quint64 mask = 0x7;
    for (int n : GetParam().order) {
        const QByteArray part = expected.mid(n * 504, 504);
        deliver(blockPacket(n, part));
        mask &= ~(quint64(1) << n);
        EXPECT_EQ(maskOf(last()), mask);
        if (n == 2) {
            EXPECT_EQ(proto->transfer()->data().size(), 1116);
        }
    }
    // The last block again leaves the size as it is; the finished transfer ignores it.
    deliver(blockPacket(2, expected.mid(1008)));
    EXPECT_TRUE(proto->transfer()->isFinished());
    EXPECT_EQ(proto->transfer()->data().size(), 1116);

    deliver(reply(cmd.header->seqNumber()));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responseData(), expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, ProtocolV1Receive,
                         ::testing::Values(ReceiveCase{"inOrder", {0, 1, 2}}, ReceiveCase{"lastFirst", {2, 0, 1}},
                                           ReceiveCase{"reversed", {2, 1, 0}}),
                         [](const ::testing::TestParamInfo<ReceiveCase> &info) { return std::string(info.param.name); });

TEST_F(ProtocolV1, ReceiveWithoutBlocksAndHostilePackets)
{
    LogCapture log;
    // A device that announces nothing finishes the transfer at once.
    DeviceCommand cmd = command(kStatusRequest | kStatusBlockStart);
    proto->enqueue(cmd);
    deliver(BlockTransfer::responsePacket(0));
    EXPECT_EQ(last(), BlockTransfer::responsePacket(0));
    EXPECT_TRUE(proto->transfer()->isFinished());
    deliver(reply(cmd.header->seqNumber()));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_TRUE(responseData().isEmpty());

    cmd = command(kStatusRequest | kStatusBlockStart);
    proto->enqueue(cmd);
    deliver(BlockTransfer::responsePacket(0x3));
    // Oversized and out-of-range packets never write past the buffer.
    deliver(blockPacket(0, pattern(700)));
    EXPECT_TRUE(log.contains(QStringLiteral("Received block with unexpected size: 700 (expected 504 )")));
    EXPECT_EQ(proto->transfer()->data().size(), 1008);
    const int before = exchanger->datagrams.size();
    deliver(blockPacket(9, pattern(20)));
    EXPECT_EQ(exchanger->datagrams.size(), before); // ignored, not acknowledged
    // A stray response while receiving keeps the blocks still missing.
    deliver(BlockTransfer::responsePacket(0));
    EXPECT_TRUE(log.contains(QStringLiteral("Received BlockTxResponse from 127.0.0.45 in ReceivingTransferState. Ignoring.")));
    EXPECT_EQ(proto->transfer()->pendingMask(), quint64(0x2));

    // The reply before the data is complete hands out nothing.
    deliver(reply(cmd.header->seqNumber()));
    EXPECT_TRUE(log.contains(QStringLiteral("Attempt to access blockTransferData, but block transfer isn't finished yet.")));
    ASSERT_EQ(responses.count(), 2);
    EXPECT_TRUE(responseData(1).isEmpty());
}

TEST_F(ProtocolV1, TimeoutsResendTheLastPacket)
{
    const QByteArray data = pattern(1000);
    const DeviceCommand cmd = command(kStatusBlockStart, data, 30, 200);
    proto->enqueue(cmd);
    // A send counts as started: no block is wanted yet, so none is missing.
    EXPECT_EQ(proto->commandTimeoutMs(), 200);
    // Before the device answered, the command itself is resent.
    ASSERT_TRUE(waitUntil([&] { return exchanger->datagrams.size() >= 2; }, 2000));
    EXPECT_EQ(exchanger->datagrams.at(1), cmd.header->bytes());

    deliver(BlockTransfer::responsePacket(0x3));
    EXPECT_EQ(proto->commandTimeoutMs(), 30); // no progress yet
    deliver(BlockTransfer::responsePacket(0x2));
    const QByteArray block1 = last();
    EXPECT_EQ(block1, blockPacket(1, data.mid(504)));
    EXPECT_EQ(proto->commandTimeoutMs(), 200);

    // After progress, a time-out resends the block, not the command.
    const int before = exchanger->datagrams.size();
    ASSERT_TRUE(waitUntil([&] { return exchanger->datagrams.size() > before; }, 2000));
    EXPECT_EQ(exchanger->datagrams.at(before), block1);
    EXPECT_TRUE(timedOut.isEmpty());

    // Three resends, then the command is given up.
    ASSERT_TRUE(waitUntil([&] { return !timedOut.isEmpty(); }, 3000));
    EXPECT_EQ(exchanger->datagrams.size(), before + 3);
    EXPECT_EQ(proto->transfer(), nullptr);
}

TEST_F(ProtocolV1, FailedWriteKeepsTheLastPacket)
{
    LogCapture log;
    const QByteArray data = pattern(600);
    proto->enqueue(command(kStatusBlockStart, data));
    deliver(BlockTransfer::responsePacket(0x3));
    const QByteArray block0 = proto->transfer()->lastSent();
    EXPECT_EQ(block0, blockPacket(0, data.left(504)));
    exchanger->writeSucceeds = false;
    deliver(BlockTransfer::responsePacket(0x2));
    EXPECT_TRUE(log.contains(QStringLiteral("sendData called while udpSocket unavailable."), QtCriticalMsg));
    EXPECT_EQ(proto->transfer()->lastSent(), block0);
}

} // namespace
