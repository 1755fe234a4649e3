#include "tebik/protocol/v2/v2dataexchangerprotocol.h"

#include "protocolfixture.h"

#include <QTimer>
#include <QtEndian>

#include <functional>

using Tebik::BasicHeader;
using Tebik::DeviceCommand;
using ZuvTest::waitUntil;

namespace {

constexpr int kTimeout = 40;

QByteArray blockPayload(quint16 blockNo, quint16 nBlocks, const QByteArray &data = QByteArray())
{
    QByteArray p(4, '\0');
    qToLittleEndian<quint16>(blockNo, p.data());
    qToLittleEndian<quint16>(nBlocks, p.data() + 2);
    return p + data;
}

QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 7 + i / 256);
    return data;
}

class ProtocolV2 : public ZuvTest::ProtocolFixture
{
public:
    ProtocolV2() : ProtocolFixture(kTimeout) {}

    //! The device asks for block n of a send (or confirms it all with n = nBlocks).
    void requestBlock(quint16 seq, quint16 n, quint16 nBlocks)
    {
        BasicHeader h = message(seq, {BasicHeader::BLO, BasicHeader::EXP});
        h.appendPayload(blockPayload(n, nBlocks));
        deliver(h);
    }
    //! The device starts answering with block data of the given total size.
    void startReply(quint16 seq, quint32 total)
    {
        BasicHeader h = message(seq, {BasicHeader::BLS, BasicHeader::EXP});
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(total, size.data());
        h.appendPayload(size + QByteArray(4, '\0'));
        deliver(h);
    }
    void sendBlock(quint16 seq, quint16 n, quint16 nBlocks, const QByteArray &data)
    {
        BasicHeader h = message(seq, {BasicHeader::BLO, BasicHeader::EXP});
        h.appendPayload(blockPayload(n, nBlocks, data));
        deliver(h);
    }
    //! {blockNo, nBlocks} of the last datagram, which must be block traffic.
    std::pair<int, int> lastBlockNumbers() const
    {
        const QByteArray payload = lastDatagram().payload();
        if (payload.size() < 4)
            return {-2, -2};
        return {qFromLittleEndian<quint16>(payload.constData()), qFromLittleEndian<quint16>(payload.constData() + 2)};
    }
};

struct SendCase {
    int size;
    int blocks;
    int lastBlockSize;
};

class ProtocolV2Send : public ProtocolV2, public ::testing::WithParamInterface<SendCase>
{
};

} // namespace

TEST_P(ProtocolV2Send, BlockDataGoesOutIn512ByteBlocks)
{
    const SendCase c = GetParam();
    const QByteArray data = pattern(c.size);
    exchanger->sendCommand(command(0x30, false, 8, data));
    ASSERT_EQ(exchanger->datagrams.size(), 1);
    EXPECT_TRUE(lastDatagram().isBlockStart());
    EXPECT_EQ(lastDatagram().payload().left(4), blockPayload(quint16(c.size), 0).left(2) + QByteArray(2, '\0'));

    QByteArray reassembled;
    for (int n = 0; n < c.blocks; ++n) {
        requestBlock(0x30, quint16(n), quint16(c.blocks));
        const BasicHeader block = lastDatagram();
        ASSERT_TRUE(block.testFlag(BasicHeader::BLO)) << n;
        EXPECT_FALSE(block.isBlockStart());
        EXPECT_EQ(block.uniqueId(), 0u);
        EXPECT_EQ(block.seqNumber(), 0x30);
        EXPECT_EQ(lastBlockNumbers(), std::make_pair(n, c.blocks));
        const QByteArray chunk = block.payload().mid(4);
        EXPECT_EQ(chunk.size(), n + 1 == c.blocks ? c.lastBlockSize : 512) << n;
        reassembled += chunk;
    }
    EXPECT_EQ(reassembled, data);

    const int before = exchanger->datagrams.size();
    requestBlock(0x30, quint16(c.blocks), quint16(c.blocks)); // confirms everything
    EXPECT_EQ(exchanger->datagrams.size(), before) << "no block beyond the last";
    ASSERT_GE(progressed.count(), c.blocks);
    EXPECT_DOUBLE_EQ(progressed.last().at(1).toDouble(), 1.0);
    EXPECT_EQ(responses.count(), 0);

    reply(0x30);
    ASSERT_EQ(responses.count(), 1);
    EXPECT_TRUE(responses.at(0).at(2).toByteArray().isEmpty());
    EXPECT_FALSE(proto->isBusy());
}

INSTANTIATE_TEST_SUITE_P(ProtocolV2Sizes, ProtocolV2Send,
                         ::testing::Values(SendCase{1, 1, 1}, SendCase{512, 1, 512}, SendCase{513, 2, 1},
                                           SendCase{1024, 2, 512}, SendCase{1300, 3, 276}));

TEST_F(ProtocolV2, OutOfOrderBlockRequestIsIgnored)
{
    exchanger->sendCommand(command(1, false, 8, pattern(2000)));
    requestBlock(1, 2, 4);
    EXPECT_EQ(exchanger->datagrams.size(), 1) << "block 2 asked while at -1";
    requestBlock(1, 0, 4);
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 4));
    requestBlock(1, 2, 4);
    EXPECT_EQ(exchanger->datagrams.size(), 2);
    BasicHeader shortRequest = message(1, {BasicHeader::BLO, BasicHeader::EXP});
    shortRequest.appendPayload(QByteArray::fromHex("01"));
    deliver(shortRequest);
    EXPECT_EQ(exchanger->datagrams.size(), 2);
}

TEST_F(ProtocolV2, TimeoutResendsCommandUntilFirstRequestThenTheBlock)
{
    exchanger->sendCommand(command(2, false, 8, pattern(1500)));
    const QByteArray commandBytes = exchanger->datagrams.first();
    ASSERT_TRUE(waitUntil([&] { return exchanger->datagrams.size() == 2; }, 1000));
    EXPECT_EQ(exchanger->datagrams.at(1), commandBytes);

    requestBlock(2, 0, 3);
    requestBlock(2, 1, 3);
    const QByteArray block1 = exchanger->datagrams.last();
    const int before = exchanger->datagrams.size();
    ASSERT_TRUE(waitUntil([&] { return exchanger->datagrams.size() == before + 1; }, 1000));
    EXPECT_EQ(exchanger->datagrams.last(), block1);
    EXPECT_EQ(sent.count(), 2) << "a block resend is no command resend";
}

TEST_F(ProtocolV2, ReceiveCollectsBlocksAndAcknowledgesEach)
{
    const QByteArray data = pattern(1000);
    exchanger->sendCommand(command(7, true));
    startReply(7, 1000);
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 0xFFFF)) << "block count not known yet";
    EXPECT_TRUE(lastDatagram().testFlag(BasicHeader::EXP));

    sendBlock(7, 0, 2, data.left(512));
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(1, 2));
    EXPECT_EQ(responses.count(), 0);
    sendBlock(7, 1, 2, data.mid(512));
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(2, 2));
    EXPECT_FALSE(lastDatagram().testFlag(BasicHeader::EXP)) << "final acknowledgement of a read";
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(2).toByteArray(), data);
    ASSERT_EQ(progressed.count(), 2);
    EXPECT_DOUBLE_EQ(progressed.at(0).at(1).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(progressed.at(1).at(1).toDouble(), 1.0);
    EXPECT_FALSE(proto->isBusy());
}

TEST_F(ProtocolV2, ZeroSizeReceiveEndsAtOnce)
{
    exchanger->sendCommand(command(8, true));
    startReply(8, 0);
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 0));
    EXPECT_FALSE(lastDatagram().testFlag(BasicHeader::EXP));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_TRUE(responses.at(0).at(2).toByteArray().isEmpty());
}

TEST_F(ProtocolV2, ReceivedDataIsCappedPerBlockAndAtTheAnnouncedSize)
{
    exchanger->sendCommand(command(9, true));
    startReply(9, 600);
    sendBlock(9, 0, 2, pattern(700)); // oversized block
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(1, 2));
    sendBlock(9, 1, 2, pattern(512)); // beyond the announced total
    ASSERT_EQ(responses.count(), 1);
    const QByteArray got = responses.at(0).at(2).toByteArray();
    EXPECT_EQ(got.size(), 600);
    EXPECT_EQ(got.left(512), pattern(512));
}

TEST_F(ProtocolV2, ProgressIsZeroWhenTheDeviceAnnouncesNoBlocks)
{
    exchanger->sendCommand(command(10, true));
    startReply(10, 100);
    sendBlock(10, 0, 0, pattern(100));
    ASSERT_EQ(progressed.count(), 1);
    EXPECT_DOUBLE_EQ(progressed.at(0).at(1).toDouble(), 0.0);
}

TEST_F(ProtocolV2, WrongBlockIsAskedForAgainAndLateBlocksGetTheFinalAck)
{
    exchanger->sendCommand(command(11, true));
    startReply(11, 700);
    sendBlock(11, 1, 2, pattern(188));
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 0xFFFF));
    EXPECT_EQ(progressed.count(), 0);

    sendBlock(11, 0, 2, pattern(512));
    sendBlock(11, 1, 2, pattern(188));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(2).toByteArray(), pattern(512) + pattern(188));
}

// Traffic of another command is what the network delivers late or twice: the
// blocks of a transfer given up, or the start of one this client no longer
// waits for. None of it may end, restart or fill the transfer in progress.
TEST_F(ProtocolV2, BlockTrafficOfAnotherCommandLeavesTheTransferInProgressAlone)
{
    const QByteArray data = pattern(1000);
    exchanger->sendCommand(command(70, true));
    const int before = exchanger->datagrams.size();
    startReply(69, 8);
    sendBlock(69, 0, 1, QByteArray(8, 'x'));
    EXPECT_EQ(exchanger->datagrams.size(), before) << "nothing is asked of a transfer given up";
    EXPECT_EQ(responses.count(), 0);

    startReply(70, 1000);
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 0xFFFF));
    sendBlock(70, 0, 2, data.left(512));
    startReply(71, 600);
    sendBlock(69, 1, 2, pattern(300)); // the block number this transfer needs next
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(1, 2));
    EXPECT_EQ(progressed.count(), 1);
    sendBlock(70, 1, 2, data.mid(512));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(2).toByteArray(), data);
    EXPECT_EQ(timedOut.count(), 0);
}

// The device announces its answer again when it got the command twice (a
// resend after a time-out, or a duplicated datagram).
TEST_F(ProtocolV2, RepeatedBlockStartOfTheTransferInProgress)
{
    const QByteArray data = pattern(1200);
    exchanger->sendCommand(command(60, true));
    startReply(60, 1200);
    sendBlock(60, 0, 3, data.left(512));
    const int before = exchanger->datagrams.size();
    startReply(60, 1200);
    ASSERT_EQ(exchanger->datagrams.size(), before + 1) << "the block still missing is asked for again";
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(1, 3));
    sendBlock(60, 1, 3, data.mid(512, 512));
    sendBlock(60, 2, 3, data.mid(1024));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(2).toByteArray(), data);

    // Announced with another size, it is another answer: its blocks start afresh.
    const QByteArray other = pattern(700).toUpper() + "!";
    exchanger->sendCommand(command(61, true));
    startReply(61, 1200);
    sendBlock(61, 0, 3, data.left(512));
    startReply(61, quint32(other.size()));
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 0xFFFF));
    sendBlock(61, 1, 2, other.mid(512)); // late, of the first answer's numbering
    sendBlock(61, 0, 2, other.left(512));
    sendBlock(61, 1, 2, other.mid(512));
    ASSERT_EQ(responses.count(), 2);
    EXPECT_EQ(responses.at(1).at(2).toByteArray(), other);
}

// A transfer that ends before the announced size was received is no answer:
// the command is sent again, and after its resends it times out.
TEST_F(ProtocolV2, TransferCutShortIsRetriedAndNeverHandedUp)
{
    struct CutCase {
        const char *name;
        std::function<void(ProtocolV2 &, quint16)> cut;
    };
    const CutCase cases[] = {
        {"final reply in the middle",
         [](ProtocolV2 &f, quint16 seq) {
             f.startReply(seq, 1200);
             f.sendBlock(seq, 0, 3, pattern(512));
             f.reply(seq);
         }},
        {"fewer blocks than the size needs",
         [](ProtocolV2 &f, quint16 seq) {
             f.startReply(seq, 1200);
             f.sendBlock(seq, 0, 1, pattern(512));
         }},
        {"short blocks",
         [](ProtocolV2 &f, quint16 seq) {
             f.startReply(seq, 1200);
             f.sendBlock(seq, 0, 3, pattern(512));
             f.sendBlock(seq, 1, 3, pattern(8));
             f.sendBlock(seq, 2, 3, pattern(176));
         }},
    };
    quint16 seq = 90;
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        responses.clear();
        timedOut.clear();
        sent.clear();
        exchanger->sendCommand(command(++seq, true));
        // Every attempt is cut short: the device's answer never arrives whole.
        QObject context;
        QObject::connect(exchanger.get(), &Tebik::DeviceCommunicator::cmdSent, &context,
                         [&](const DeviceCommand &) { QTimer::singleShot(0, &context, [&] { c.cut(*this, seq); }); });
        c.cut(*this, seq);
        ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 3000));
        EXPECT_EQ(responses.count(), 0);
        EXPECT_EQ(sent.count(), 1 + Tebik::AbstractDEProtocol::MaxResends);
        EXPECT_FALSE(proto->isBusy());
    }

    // Once the device answers whole, the answer is taken.
    const QByteArray data = pattern(1200);
    exchanger->sendCommand(command(++seq, true));
    startReply(seq, 1200);
    sendBlock(seq, 0, 3, data.left(512));
    reply(seq);
    ASSERT_TRUE(waitUntil([&] { return sent.count() >= 2; }, 1000)) << "sent again at once";
    EXPECT_EQ(responses.count(), 0);
    startReply(seq, 1200);
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 0xFFFF));
    for (int n = 0; n < 3; ++n)
        sendBlock(seq, quint16(n), 3, data.mid(n * 512, 512));
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(2).toByteArray(), data);
}

TEST_F(ProtocolV2, BlockStartDuringATransferIsIgnored)
{
    exchanger->sendCommand(command(13, false, 8, pattern(600)));
    const int before = exchanger->datagrams.size();
    startReply(13, 50);
    EXPECT_EQ(exchanger->datagrams.size(), before);
    requestBlock(13, 0, 2);
    EXPECT_EQ(lastBlockNumbers(), std::make_pair(0, 2));
}

TEST(ProtocolV2Wait, WaitNoticeStretchesTheTimeoutUntilTheNextMessage)
{
    struct Fixture : ZuvTest::ProtocolFixture {
        Fixture() : ProtocolFixture(500) {}
        void TestBody() override {}
    } f;
    f.exchanger->sendCommand(f.command(1));
    BasicHeader wait = f.message(1, {BasicHeader::WAI, BasicHeader::EXP});
    wait.appendPayload(QByteArray::fromHex("0000" "2c01")); // 300
    f.deliver(wait);
    EXPECT_EQ(f.proto->commandTimeoutMs(), 3000);
    ASSERT_EQ(f.progressed.count(), 1);
    EXPECT_DOUBLE_EQ(f.progressed.at(0).at(1).toDouble(), 0.0) << "no transfer runs";

    BasicHeader unsupported = f.message(1, {BasicHeader::WAI, BasicHeader::EXP});
    unsupported.appendPayload(QByteArray::fromHex("0100" "0100"));
    f.deliver(unsupported);
    EXPECT_EQ(f.proto->commandTimeoutMs(), 3000);
    EXPECT_EQ(f.progressed.count(), 1);

    f.deliver(f.message(2, {BasicHeader::EXP})); // any message without WAI
    EXPECT_EQ(f.proto->commandTimeoutMs(), 500);
}

TEST_F(ProtocolV2, WaitNoticeForAnEndedCommandDoesNotReviveIt)
{
    exchanger->sendCommand(command(1));
    reply(1);
    BasicHeader wait = message(1, {BasicHeader::WAI, BasicHeader::EXP});
    wait.appendPayload(QByteArray::fromHex("0000" "0100"));
    deliver(wait);
    // Nothing in flight and nothing queued: nothing is left to resend or to time out.
    EXPECT_FALSE(proto->isBusy());
    EXPECT_EQ(proto->queuedCount(), 0);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_EQ(progressed.count(), 0);
}

TEST_F(ProtocolV2, ActionNumbersOfNotificationsAndResponses)
{
    const auto ntf = [](int action) {
        BasicHeader h = message(0, {BasicHeader::NTF});
        h.setActionNumber(quint8(action));
        return h;
    };
    const auto plain = [](int action) {
        BasicHeader h = message(0, {});
        h.setActionNumber(quint8(action));
        return h;
    };
    EXPECT_TRUE(proto->checkActionGlitch(ntf(0))) << "-1 advances to 0";
    EXPECT_FALSE(proto->checkActionGlitch(plain(3)));
    EXPECT_EQ(proto->lastActionNumber(), 3);
    EXPECT_TRUE(proto->checkActionGlitch(plain(3)));
    for (int a : {4, 5, 6})
        EXPECT_TRUE(proto->checkActionGlitch(ntf(a))) << a;

    struct Step {
        int action;
        bool ok;
    };
    const Step steps[] = {{7, true}, {9, false}, {10, true}, {255, false}, {0, true}};
    for (const Step &s : steps)
        EXPECT_EQ(proto->checkActionGlitch(ntf(s.action)), s.ok) << s.action;
}

TEST_F(ProtocolV2, WritesCarryTheLastActionNumberRequestsDoNot)
{
    exchanger->sendCommand(command(1, false));
    EXPECT_FALSE(lastDatagram().testFlag(BasicHeader::ANS)) << "no action number seen yet";
    reply(1);

    BasicHeader h = message(0, {BasicHeader::NTF});
    h.setActionNumber(0);
    proto->checkActionGlitch(h);
    exchanger->sendCommand(command(2, false));
    EXPECT_TRUE(lastDatagram().testFlag(BasicHeader::ANS));
    EXPECT_EQ(lastDatagram().actionNumber(), 0);
    reply(2);
    exchanger->sendCommand(command(3, true));
    EXPECT_FALSE(lastDatagram().testFlag(BasicHeader::ANS));
}

TEST_F(ProtocolV2, CancelDuringReceiveAbortsAtOnce)
{
    const DeviceCommand read = command(20, true);
    exchanger->sendCommand(read);
    exchanger->sendCommand(command(21, true));
    startReply(20, 2000);
    sendBlock(20, 0, 4, pattern(512));
    exchanger->cancelCommand(read);
    const BasicHeader abort(exchanger->datagrams.at(exchanger->datagrams.size() - 2));
    EXPECT_EQ(abort.flags(), 0x0001);
    EXPECT_EQ(abort.bytes().size(), 12);
    EXPECT_EQ(abort.seqNumber(), 20);
    EXPECT_EQ(lastDatagram().seqNumber(), 21) << "the next command starts";
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_EQ(responses.count(), 0);
}

TEST_F(ProtocolV2, CancelWhileSendingAbortsOnlyBeforeTheLastBlock)
{
    const DeviceCommand early = command(30, false, 8, pattern(1500));
    exchanger->sendCommand(early);
    requestBlock(30, 0, 3);
    exchanger->cancelCommand(early);
    EXPECT_EQ(BasicHeader(exchanger->datagrams.last()).flags(), 0x0001);
    EXPECT_FALSE(proto->isBusy());

    const DeviceCommand late = command(31, false, 8, pattern(1500));
    exchanger->sendCommand(late);
    requestBlock(31, 0, 3);
    requestBlock(31, 1, 3);
    requestBlock(31, 2, 3);
    exchanger->cancelCommand(late);
    EXPECT_TRUE(proto->isBusy());
    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 1; }, 1000));
    EXPECT_EQ(timedOut.at(0).at(0).value<DeviceCommand>(), late);
}

TEST_F(ProtocolV2, ListenerMayCancelFromTheProgressSlot)
{
    const DeviceCommand read = command(40, true);
    QObject context;
    QObject::connect(exchanger.get(), &Tebik::DeviceCommunicator::cmdProgressed, &context,
                     [&](const DeviceCommand &cmd, double) { exchanger->cancelCommand(cmd); });
    exchanger->sendCommand(read);
    startReply(40, 1500);
    sendBlock(40, 0, 3, pattern(512));
    EXPECT_EQ(BasicHeader(exchanger->datagrams.last()).flags(), 0x0001) << "nothing after the abort";
    EXPECT_FALSE(proto->isBusy());

    // The next command starts from a clean transfer.
    exchanger->sendCommand(command(41, true));
    startReply(41, 0);
    EXPECT_EQ(responses.count(), 1);
}

TEST_F(ProtocolV2, FailedWriteOfBlockTrafficIsRecoveredByTheTimer)
{
    exchanger->sendCommand(command(50, true));
    exchanger->writeSucceeds = false;
    startReply(50, 100);
    exchanger->writeSucceeds = true;
    ASSERT_TRUE(waitUntil([&] { return sent.count() == 2; }, 1000)) << "the command is resent";
}
