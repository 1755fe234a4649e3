// The device host on 127.0.0.159 against the application's real UDP exchanger
// on the same address (another port), and against raw datagrams where the
// input is malformed. Block transfers through a relay that drops, duplicates
// and reorders datagrams use 127.0.0.203 and 127.0.0.204.
#include "tebil/mock/mockdevicehost.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/protocol/tftp/tftpserver.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"

#include "waituntil.h"

#include <QNetworkAddressEntry>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <optional>
#include <random>

#include <gtest/gtest.h>

using Tebik::BasicHeader;
using Tebil::MockDeviceHost;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 Uid = 0x5EED0159u;

const QHostAddress &address()
{
    static const QHostAddress a(QStringLiteral("127.0.0.159"));
    return a;
}

const Tebil::DCRUniversal &repo()
{
    static const Tebil::DCRUniversal r;
    return r;
}

Tebik::DeviceData dataOf(quint16 typeId)
{
    Tebik::DeviceData::Block block{};
    block[0] = quint8(typeId & 0xFF);
    block[1] = quint8(typeId >> 8);
    return Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
}

//! Keeps what a write of type 6 brings and hands it back to a read; refuses everything else.
class StoreDevice : public Tebik::MockDevice
{
public:
    StoreDevice()
        : MockDevice(&repo(), dataOf(72), nullptr)
    {
    }

    Tebik::DeviceData deviceData() const override { return dataOf(72); }
    QByteArrayList descriptionEntries() const override { return {Tebil::amp2InitialDescriptionBlob(1)}; }
    quint32 uniqueId() const override { return Uid; }

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const BasicHeader header(command.header->bytes());
        if (header.type() != 6)
            throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::BadRequest);
        if (header.testFlag(BasicHeader::REQ))
            return reply(replyHeader(command), stored);
        stored = command.blockData;
        ++writes;
        return reply(replyHeader(command));
    }

    QByteArray stored;
    int writes = 0;
};

class HostOnLoopback : public ::testing::Test
{
protected:
    HostOnLoopback() : HostOnLoopback(address(), address(), address()) {}

    //! The host on hostAddress; the exchanger on its own address, sending to the device at deviceAddress.
    HostOnLoopback(const QHostAddress &hostAddress, const QHostAddress &exchangerAddress,
                   const QHostAddress &deviceAddress)
        : exchanger(exchangerAddress)
        , mDeviceAddress(deviceAddress)
    {
        qRegisterMetaType<BasicHeader>();
        qRegisterMetaType<Tebik::ConnectionInfo>();
        qRegisterMetaType<Tebik::PresetInfoList::Index>();
        bound = host.bind(hostAddress, 0);
        host.addComponent(&device);
        QNetworkAddressEntry entry;
        entry.setIp(exchangerAddress);
        entry.setNetmask(QHostAddress(QStringLiteral("255.0.0.0")));
        entry.setBroadcast(QHostAddress(QStringLiteral("127.255.255.255")));
        exchanger.setInterfaceLister(
            [entry] { return QList<Tebik::IpDataExchanger::LocalInterface>{{QStringLiteral("test"), entry}}; });
        exchanger.setDevicePort(host.port());
        exchanger.setDiscoveryTargets({deviceAddress});
        exchanger.setV2CommandTimeoutMs(100);
    }

    //! Polls until the host's device is known to the exchanger.
    bool discover()
    {
        QSignalSpy started(&exchanger, &Tebik::IpDataExchanger::newProtocolStarted);
        exchanger.startPolling();
        return waitUntil([&] { return started.count() == 1; }, 3000);
    }

    Tebik::DeviceCommand command(quint8 type, bool request, const QByteArray &blockData = QByteArray(),
                                 quint8 component = 0)
    {
        BasicHeader header;
        header.initSimple(type);
        header.setFlag(BasicHeader::EXP);
        header.setFlag(BasicHeader::REQ, request);
        header.setSeqNumber(++mSeq);
        header.setComponent(component);
        if (!blockData.isEmpty()) {
            header.setFlag(BasicHeader::BLS);
            header.insertBlockSize(quint32(blockData.size()));
        }
        return Tebik::DeviceCommand(Tebik::ConnectionInfo(mDeviceAddress),
                                    Tebik::AbstractHeaderPtr(new BasicHeader(header)), blockData);
    }

    struct Outcome {
        bool answered = false;
        bool timedOut = false;
        BasicHeader header;
        QByteArray data;
    };

    //! Sends the command through the exchanger and waits for its end.
    Outcome exchange(const Tebik::DeviceCommand &cmd)
    {
        Outcome outcome;
        QObject context;
        QObject::connect(&exchanger, &Tebik::DeviceCommunicator::receivedResponse, &context,
                         [&](const Tebik::DeviceCommand &c, const Tebik::AbstractHeaderPtr &h, const QByteArray &d) {
                             if (c == cmd) {
                                 outcome.answered = true;
                                 outcome.header = BasicHeader(h->bytes());
                                 outcome.data = d;
                             }
                         });
        QObject::connect(&exchanger, &Tebik::DeviceCommunicator::cmdTimedOut, &context,
                         [&](const Tebik::DeviceCommand &c) { outcome.timedOut |= c == cmd; });
        exchanger.sendCommand(cmd);
        waitUntil([&] { return outcome.answered || outcome.timedOut; }, 3000);
        return outcome;
    }

    StoreDevice device;
    MockDeviceHost host;
    bool bound = false;
    Tebik::IpDataExchanger exchanger;

private:
    QHostAddress mDeviceAddress;
    quint16 mSeq = 0;
};

TEST_F(HostOnLoopback, BlockWritesReachTheDeviceWholeAndBlockReadsComeBackWhole)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(discover());
    // Within one block, exactly one, one byte more, and several.
    for (int size : {1, 512, 513, 1300}) {
        QByteArray data(size, '\0');
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 7 + size);
        const Outcome written = exchange(command(6, false, data));
        ASSERT_TRUE(written.answered) << size;
        EXPECT_FALSE(written.header.isError()) << size;
        EXPECT_FALSE(written.header.isBlockStart()) << "a write's reply announces no block";
        EXPECT_EQ(device.stored, data) << size;

        const Outcome read = exchange(command(6, true));
        ASSERT_TRUE(read.answered) << size;
        EXPECT_EQ(read.data, data) << size;
        EXPECT_EQ(read.header.uniqueId(), Uid);
    }
    EXPECT_EQ(device.writes, 4);
}

TEST_F(HostOnLoopback, RefusalsAndMissingComponentsAnswerWithTheirStatus)
{
    ASSERT_TRUE(discover());
    const Outcome refused = exchange(command(5, false));
    ASSERT_TRUE(refused.answered);
    EXPECT_EQ(refused.header.errorCode(), Tebik::DeviceErrorCode(Tebik::DeviceErrorCode::BadRequest));

    const Outcome missing = exchange(command(6, true, QByteArray(), 3));
    ASSERT_TRUE(missing.answered);
    EXPECT_EQ(missing.header.errorCode(), Tebik::DeviceErrorCode(Tebik::DeviceErrorCode::UnknownResource));
}

TEST_F(HostOnLoopback, DroppedAnswersAndSilenceLeaveCommandsToTimeOut)
{
    ASSERT_TRUE(discover());
    host.setAnswerFilter([](const BasicHeader &h) { return h.testFlag(BasicHeader::REQ); });
    const Outcome dropped = exchange(command(6, false, QByteArray("lost answer")));
    EXPECT_TRUE(dropped.timedOut);
    EXPECT_EQ(device.stored, QByteArray("lost answer")) << "the device took the write all the same";
    EXPECT_TRUE(exchange(command(6, true)).answered);

    // Each command that arrives is asked about once: a filter that counts or draws at random
    // would otherwise decide on a draw nobody sees.
    int asked = 0;
    host.setAnswerFilter([&asked](const BasicHeader &) { return ++asked > 0; });
    const int before = host.commands().size();
    EXPECT_TRUE(exchange(command(6, true)).answered);
    EXPECT_EQ(asked, host.commands().size() - before);

    host.setAnswerFilter(nullptr);
    host.setSilent(true);
    const int heard = host.commands().size();
    EXPECT_TRUE(exchange(command(6, true)).timedOut);
    EXPECT_EQ(host.commands().size(), heard);
}

// A host serving for hours keeps only as many of the latest commands as it is told.
TEST_F(HostOnLoopback, KeepsOnlyTheLatestCommandsItIsToldTo)
{
    ASSERT_TRUE(discover());
    host.setKeptCommands(2);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(exchange(command(6, false, QByteArray::number(i))).answered) << i;
    ASSERT_EQ(host.commands().size(), 2);
    EXPECT_EQ(host.commandData(), (QList<QByteArray>{"2", "3"}));
    host.setKeptCommands(0);
    EXPECT_TRUE(host.commands().isEmpty());
    EXPECT_TRUE(host.commandData().isEmpty());
    EXPECT_TRUE(exchange(command(6, true)).answered) << "the device answers all the same";
    EXPECT_TRUE(host.commands().isEmpty());
}

TEST_F(HostOnLoopback, NotificationsCountActionNumbersAndTheDevicesReportsGoOut)
{
    ASSERT_TRUE(discover());
    Tebik::DirectlyConnectedDevice client(&exchanger, Tebik::ConnectionInfo(address()), Uid, 1);
    QSignalSpy notes(&exchanger, &Tebik::DeviceCommunicator::receivedNonResponse);
    QSignalSpy glitches(&exchanger, &Tebik::DeviceCommunicator::actionGlitch);
    QSignalSpy recalls(&client, &Tebik::Device::recallNotificationReceived);

    host.sendNotification(7, QByteArray("first"));
    device.simulateRecallNotification({3, true, 1}, {2, false, 1}, true);
    const QByteArray levels = QByteArray::fromHex("0102030405060708");
    Q_EMIT device.receivedMonitoringData(&device, Tebik::MonitoringData(levels), 0);
    Q_EMIT device.deviceDataChanged(&device);
    ASSERT_TRUE(waitUntil([&] { return notes.count() == 4; }, 3000));

    const auto header = [&](int i) { return notes.at(i).at(0).value<BasicHeader>(); };
    EXPECT_EQ(header(0).payload(), QByteArray("first"));
    // Notifications count on from 0; monitoring carries no number.
    for (int i : {0, 1, 3}) {
        EXPECT_TRUE(header(i).testFlag(BasicHeader::NTF)) << i;
        EXPECT_TRUE(header(i).testFlag(BasicHeader::ANS)) << i;
        EXPECT_FALSE(header(i).testFlag(BasicHeader::RES)) << i;
        EXPECT_EQ(header(i).uniqueId(), Uid) << i;
    }
    EXPECT_EQ(header(0).actionNumber(), 0);
    EXPECT_EQ(header(1).actionNumber(), 1);
    EXPECT_EQ(header(3).actionNumber(), 2);
    EXPECT_EQ(glitches.count(), 0);
    EXPECT_EQ(host.nextActionNumber(), 3);

    ASSERT_EQ(recalls.count(), 1);
    EXPECT_EQ(recalls.at(0).at(0).value<Tebik::PresetInfoList::Index>(), (Tebik::PresetInfoList::Index{3, true, 1}));
    EXPECT_EQ(recalls.at(0).at(1).value<Tebik::PresetInfoList::Index>(), (Tebik::PresetInfoList::Index{2, false, 1}));
    EXPECT_TRUE(recalls.at(0).at(2).toBool());

    EXPECT_EQ(header(2).type(), 10);
    EXPECT_FALSE(header(2).testFlag(BasicHeader::NTF));
    EXPECT_EQ(header(2).payload(), levels);

    // The device data block behind two flag bytes, then the description.
    EXPECT_EQ(header(3).type(), 2);
    EXPECT_EQ(header(3).payload(), QByteArray(2, '\0') + QByteArray(1, '\x48') + QByteArray(67, '\0')
                                       + Tebil::amp2InitialDescriptionBlob(1));
}

// A device that makes a change of its own while a command is on its way answers with the number that change
// moved it to: an answer with the command's older number would read as a notification lost, and the
// application would read the whole device again.
TEST_F(HostOnLoopback, AnAnswerCarriesTheActionNumberOfAChangeMadeWhileTheCommandWasOnItsWay)
{
    ASSERT_TRUE(discover());
    QSignalSpy notes(&exchanger, &Tebik::DeviceCommunicator::receivedNonResponse);
    QSignalSpy glitches(&exchanger, &Tebik::DeviceCommunicator::actionGlitch);
    // The exchanger learns the device's number from a notification and stamps it into its writes.
    host.sendNotification(7, QByteArray("first"));
    ASSERT_TRUE(waitUntil([&] { return notes.count() == 1; }, 3000));
    host.setAnswerFilter([this](const BasicHeader &h) {
        if (!h.testFlag(BasicHeader::REQ))
            host.sendNotification(7, QByteArray("meanwhile"));
        return true;
    });
    const Outcome written = exchange(command(6, false, QByteArray("data")));
    ASSERT_TRUE(written.answered);
    ASSERT_EQ(host.commands().constLast().actionNumber(), 0) << "the write carried the number it knew";
    ASSERT_TRUE(written.header.testFlag(BasicHeader::ANS));
    EXPECT_EQ(written.header.actionNumber(), 1);
    EXPECT_EQ(notes.count(), 2);
    EXPECT_EQ(glitches.count(), 0);

    // A read carries no number and is answered without one.
    const Outcome read = exchange(command(6, true));
    ASSERT_TRUE(read.answered);
    EXPECT_FALSE(read.header.testFlag(BasicHeader::ANS));
    EXPECT_EQ(glitches.count(), 0);
}

TEST_F(HostOnLoopback, MalformedDatagramsAreRefusedOrIgnoredAndTheHostGoesOn)
{
    QUdpSocket raw;
    ASSERT_TRUE(raw.bind(address(), 0));
    QList<BasicHeader> replies;
    QObject::connect(&raw, &QUdpSocket::readyRead, [&] {
        while (raw.hasPendingDatagrams())
            replies.append(BasicHeader(raw.receiveDatagram().data()));
    });
    const auto sendRaw = [&](const QByteArray &bytes) { raw.writeDatagram(bytes, address(), host.port()); };

    // Too short for a head, and a protocol-1 message: no answer.
    sendRaw(QByteArray::fromHex("0001020304"));
    sendRaw(QByteArray(12, '\0'));
    // Block data announced without its size, and more than 16-bit block numbers can carry.
    BasicHeader sizeless;
    sizeless.setType(6);
    sizeless.setSeqNumber(1);
    sizeless.setFlag(BasicHeader::EXP);
    sizeless.setFlag(BasicHeader::BLS);
    sendRaw(sizeless.bytes());
    BasicHeader huge = sizeless;
    huge.setSeqNumber(2);
    huge.appendPayload(QByteArray::fromHex("ffffffff00000000"));
    sendRaw(huge.bytes());
    // A block from nowhere.
    BasicHeader stray;
    stray.setSeqNumber(3);
    stray.makeBlockData(5, 9, QByteArray(20, 'x'));
    sendRaw(stray.bytes());
    // Still serving: the host answers datagrams in the order they come, so once the discovery sent last is
    // answered, every reply to the others has arrived before it.
    sendRaw(Tebik::IpDataExchanger::discoveryMessage(1, 77));
    ASSERT_TRUE(waitUntil([&] { return !replies.isEmpty() && replies.last().seqNumber() == 77; }, 5000));
    ASSERT_EQ(replies.size(), 3);
    for (int i : {0, 1}) {
        EXPECT_TRUE(replies.at(i).isError());
        EXPECT_EQ(replies.at(i).errorCode(), Tebik::DeviceErrorCode(Tebik::DeviceErrorCode::BadRequest));
    }
    EXPECT_EQ(replies.at(0).seqNumber(), 1);
    EXPECT_EQ(replies.at(1).seqNumber(), 2);
    EXPECT_TRUE(host.commands().isEmpty());
    EXPECT_EQ(replies.at(2).uniqueId(), Uid);
}

TEST_F(HostOnLoopback, TheFirmwareSideFetchesAnImageOverTftp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two whole blocks and a short one.
    QByteArray image(1100, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i % 251);
    QFile file(dir.filePath(QStringLiteral("firmware.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(image), image.size());
    file.close();

    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(address(), 0));
    const quint16 port = probe.localPort();
    probe.close();
    Tebik::TftpServer server(file.fileName(), address(), port);
    server.start();

    host.fetchOverTftp(address(), port);
    ASSERT_TRUE(waitUntil([&] { return host.isFetchDone(); }, 5000));
    EXPECT_EQ(host.fetched(), image);
}

/*!
 * Stands between the exchanger and the host on an address of its own and
 * passes their datagrams on, dropping, duplicating and holding back (to pass
 * after the next one) a share of them in either direction, as a seeded
 * generator draws.
 */
class FaultyRelay
{
public:
    struct Faults {
        int dropPercent = 0;
        int duplicatePercent = 0;
        int reorderPercent = 0;
    };

    FaultyRelay(const QHostAddress &address, const QHostAddress &hostAddress, quint16 hostPort)
        : mHostAddress(hostAddress)
        , mHostPort(hostPort)
    {
        // The exchanger reaches every device on one port: the relay takes the host's.
        mBound = mFront.bind(address, hostPort) && mBack.bind(address, 0);
        QObject::connect(&mFront, &QUdpSocket::readyRead, [this] {
            while (mFront.hasPendingDatagrams()) {
                const QNetworkDatagram d = mFront.receiveDatagram();
                mClient = d.senderAddress();
                mClientPort = quint16(d.senderPort());
                pass(&mBack, d.data(), mHostAddress, mHostPort);
            }
        });
        QObject::connect(&mBack, &QUdpSocket::readyRead, [this] {
            while (mBack.hasPendingDatagrams())
                pass(&mFront, mBack.receiveDatagram().data(), mClient, mClientPort);
        });
    }

    bool isBound() const { return mBound; }
    void setFaults(const Faults &faults, unsigned seed)
    {
        mFaults = faults;
        mRandom.seed(seed);
    }
    int dropped = 0;
    int duplicated = 0;
    int reordered = 0;

private:
    struct Held {
        QUdpSocket *socket;
        QByteArray data;
        QHostAddress to;
        quint16 port;
    };

    bool draw(int percent) { return percent > 0 && int(mRandom() % 100) < percent; }

    void pass(QUdpSocket *via, const QByteArray &data, const QHostAddress &to, quint16 port)
    {
        if (draw(mFaults.dropPercent)) {
            ++dropped;
            return;
        }
        if (!mHeld && draw(mFaults.reorderPercent)) {
            ++reordered;
            mHeld = Held{via, data, to, port};
            // Nothing else may come: then it goes late on its own.
            QTimer::singleShot(30, &mFront, [this] { releaseHeld(); });
            return;
        }
        via->writeDatagram(data, to, port);
        if (draw(mFaults.duplicatePercent)) {
            ++duplicated;
            via->writeDatagram(data, to, port);
        }
        releaseHeld();
    }

    void releaseHeld()
    {
        if (!mHeld)
            return;
        const Held held = *mHeld;
        mHeld.reset();
        held.socket->writeDatagram(held.data, held.to, held.port);
    }

    QUdpSocket mFront;
    QUdpSocket mBack;
    QHostAddress mHostAddress;
    quint16 mHostPort;
    QHostAddress mClient;
    quint16 mClientPort = 0;
    bool mBound = false;
    Faults mFaults;
    std::mt19937 mRandom;
    std::optional<Held> mHeld;
};

const QHostAddress &relayAddress()
{
    static const QHostAddress a(QStringLiteral("127.0.0.203"));
    return a;
}

//! The exchanger on 127.0.0.203 talks to the host on 127.0.0.204 through the relay on 127.0.0.203.
class HostBehindFaultyRelay : public HostOnLoopback
{
protected:
    HostBehindFaultyRelay()
        : HostOnLoopback(QHostAddress(QStringLiteral("127.0.0.204")), relayAddress(), relayAddress())
        , relay(relayAddress(), QHostAddress(QStringLiteral("127.0.0.204")), host.port())
    {
    }

    FaultyRelay relay;
};

struct FaultCase {
    const char *name;
    FaultyRelay::Faults faults;
};

class TransferUnderFaults : public HostBehindFaultyRelay, public ::testing::WithParamInterface<FaultCase>
{
};

// Whatever the network does to the datagrams, a read hands up the device's
// data whole or fails after its resends, and a write that is answered left
// its data whole on the device.
TEST_P(TransferUnderFaults, BlockTransfersArriveWholeOrFail)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(relay.isBound());
    ASSERT_TRUE(discover());
    exchanger.setV2CommandTimeoutMs(40);
    int answeredReads = 0;
    int failures = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        relay.setFaults(GetParam().faults, seed);
        for (int k = 0; k < 6; ++k) {
            // Sizes around the block boundaries, the largest of nine blocks.
            const int size = 1 + int((seed * 977 + unsigned(k) * 1531) % 4600);
            QByteArray data(size, '\0');
            for (int i = 0; i < size; ++i)
                data[i] = char(i * 13 + k + int(seed));
            const Outcome written = exchange(command(6, false, data));
            if (written.answered) {
                EXPECT_FALSE(written.header.isError()) << "seed " << seed << " size " << size;
                EXPECT_EQ(device.stored, data) << "seed " << seed << " size " << size;
            } else {
                ++failures;
            }
            const QByteArray stored = device.stored;
            const Outcome read = exchange(command(6, true));
            if (read.answered) {
                ++answeredReads;
                EXPECT_EQ(read.data.size(), stored.size()) << "seed " << seed;
                EXPECT_EQ(read.data, stored) << "seed " << seed;
            } else {
                EXPECT_TRUE(read.timedOut) << "seed " << seed;
                ++failures;
            }
        }
    }
    // The resends bring nearly every transfer through. A write whose answer is
    // lost fails although the device took it: nothing more can tell.
    EXPECT_GE(answeredReads, 18);
    EXPECT_LE(failures, 10);
    const int faults = relay.dropped + relay.duplicated + relay.reordered;
    if (GetParam().faults.dropPercent + GetParam().faults.duplicatePercent + GetParam().faults.reorderPercent > 0) {
        EXPECT_GT(faults, 0) << "the relay did its work";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Relay, TransferUnderFaults,
    ::testing::Values(FaultCase{"clean", {0, 0, 0}}, FaultCase{"drops", {10, 0, 0}},
                      FaultCase{"duplicates", {0, 20, 0}}, FaultCase{"reorders", {0, 0, 20}},
                      FaultCase{"all", {10, 10, 10}}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

} // namespace
