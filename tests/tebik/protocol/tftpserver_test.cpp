#include "tebik/protocol/tftp/tftpserver.h"
#include "tebik/protocol/tftp/tftpserverprotocol.h"

#include "protocolfixture.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <functional>
#include <memory>

using Tebik::TftpServer;
using ZuvTest::waitUntil;

namespace {

// A port of this process's own, so two copies of this program running at the
// same time (parallel checkouts on one machine) do not answer each other.
const quint16 kPort = static_cast<quint16>(16969 + QCoreApplication::applicationPid() % 20000);

QHostAddress loopback(int n)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(n));
}

QByteArray fileContent(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 13) ^ (i >> 8));
    return data;
}

//! A server on a thread of its own, as the firmware uploader runs it.
class ServerRun : public QObject
{
public:
    ServerRun(const QString &path, const QHostAddress &address,
              const std::function<void(TftpServer *)> &configure = {})
        : server(new TftpServer(path, address, kPort))
    {
        if (configure)
            configure(server);
        connect(server, &TftpServer::started, this, [this] { ++started; });
        connect(server, &TftpServer::startFailed, this, [this] { ++startFailed; });
        connect(server, &TftpServer::startingTransfer, this, [this](const QHostAddress &a) { starting << a; });
        connect(server, &TftpServer::transferFinished, this, [this](const QHostAddress &a) { finished << a; });
        connect(server, &TftpServer::transferFailed, this, [this](const QHostAddress &a) { failed << a; });
        connect(server, &TftpServer::transferProgressed, this,
                [this](double p, const QHostAddress &a) { progress << qMakePair(p, a); });
        server->moveToThread(&thread);
        connect(&thread, &QThread::started, server, &TftpServer::start);
        // Deleted on its own thread as it ends: deleteLater from this thread would set the
        // server's deletion flag while its thread still deletes finished transfers, whose
        // destructors read the flags beside it.
        connect(&thread, &QThread::finished, server, &QObject::deleteLater);
        // Where and when it goes: on its thread, once that thread's event loop has ended.
        connect(server, &QObject::destroyed, [this] {
            destroyedOnItsThread = QThread::currentThread() == &thread;
            destroyedAfterItsLoop = thread.isFinished();
        });
        thread.start(QThread::LowPriority);
        waitUntil([this] { return started + startFailed > 0; }, 2000);
    }
    ~ServerRun() override
    {
        QMetaObject::invokeMethod(server, &TftpServer::stop, Qt::BlockingQueuedConnection);
        const QPointer<TftpServer> deleted(server);
        thread.quit();
        thread.wait();
        EXPECT_TRUE(deleted.isNull());
        EXPECT_TRUE(destroyedOnItsThread);
        EXPECT_TRUE(destroyedAfterItsLoop) << "deleted while its thread still ran its event loop";
    }

    QThread thread;
    TftpServer *server;
    // Written on the server's thread before it ends; read after waiting for it.
    bool destroyedOnItsThread = false;
    bool destroyedAfterItsLoop = false;
    int started = 0;
    int startFailed = 0;
    QList<QHostAddress> starting, finished, failed;
    QList<QPair<double, QHostAddress>> progress;
};

class Client
{
public:
    explicit Client(const QHostAddress &address) { socket.bind(address, 0); }

    void send(const QHostAddress &to, quint16 port, const QByteArray &datagram)
    {
        socket.writeDatagram(datagram, to, port);
    }
    static QByteArray rrq(const QByteArray &name, const QByteArray &mode, const QByteArray &extra = QByteArray())
    {
        return QByteArray::fromHex("0001") + name + '\0' + mode + '\0' + extra;
    }
    void request(const QHostAddress &server, const QByteArray &name = "firmware.bin",
                 const QByteArray &mode = "octet")
    {
        send(server, kPort, rrq(name, mode));
    }
    //! Next DATA packet within ms: {block number, data}; block -1 when nothing came.
    QPair<int, QByteArray> receive(int ms = 1000)
    {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(ms))
            return {-1, QByteArray()};
        QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(datagram.data(), datagram.size(), &peer, &peerPort);
        if (datagram.size() < 4 || qFromBigEndian<quint16>(datagram.constData()) != 3)
            return {-2, datagram};
        return {qFromBigEndian<quint16>(datagram.constData() + 2), datagram.mid(4)};
    }
    void ack(int block)
    {
        QByteArray packet(4, '\0');
        qToBigEndian<quint16>(4, packet.data());
        qToBigEndian<quint16>(quint16(block), packet.data() + 2);
        socket.writeDatagram(packet, peer, peerPort);
    }
    //! Fetches the whole file, acknowledging every block.
    QByteArray fetch(QList<int> *blockSizes = nullptr)
    {
        QByteArray all;
        for (int expected = 1;; ++expected) {
            const auto packet = receive();
            if (packet.first != expected) {
                ADD_FAILURE() << "expected block " << expected << ", got " << packet.first;
                return all;
            }
            all += packet.second;
            if (blockSizes)
                blockSizes->append(packet.second.size());
            ack(expected);
            if (packet.second.size() < 512)
                return all;
        }
    }

    QUdpSocket socket;
    QHostAddress peer;
    quint16 peerPort = 0;
};

class TftpServerTest : public ::testing::Test
{
protected:
    QString firmware(int size)
    {
        return ZuvTest::writeFile(dir, QStringLiteral("firmware.bin"), fileContent(size));
    }
    QTemporaryDir dir;
};

struct SizeCase {
    int size;
    QList<int> blocks;
};

class TftpServerSizes : public TftpServerTest, public ::testing::WithParamInterface<SizeCase>
{
};

} // namespace

TEST_P(TftpServerSizes, ServesTheFileInBlocksEndingWithAShortOne)
{
    const SizeCase c = GetParam();
    const QHostAddress address = loopback(141);
    ServerRun run(firmware(c.size), address);
    ASSERT_EQ(run.started, 1);
    Client client(loopback(141));
    client.request(address, "firmware.bin", "OCTET");
    QList<int> sizes;
    EXPECT_EQ(client.fetch(&sizes), fileContent(c.size));
    EXPECT_EQ(sizes, c.blocks);
    EXPECT_NE(client.peerPort, kPort) << "each transfer has a port of its own";

    ASSERT_TRUE(waitUntil([&] { return run.finished.size() == 1; }, 2000));
    EXPECT_EQ(run.starting, QList<QHostAddress>{loopback(141)});
    ASSERT_EQ(run.progress.size(), c.blocks.size());
    EXPECT_EQ(run.progress.last().first, 1.0);
    for (int i = 1; i < run.progress.size(); ++i)
        EXPECT_GT(run.progress.at(i).first, run.progress.at(i - 1).first);
    EXPECT_TRUE(run.failed.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(TftpFiles, TftpServerSizes,
                         ::testing::Values(SizeCase{0, {0}}, SizeCase{512, {512, 0}}, SizeCase{1000, {512, 488}},
                                           SizeCase{1536, {512, 512, 512, 0}}));

TEST_F(TftpServerTest, RefusesRequestsItDoesNotServe)
{
    const QHostAddress address = loopback(142);
    ServerRun run(firmware(100), address);
    ASSERT_EQ(run.started, 1);
    Client client(loopback(142));

    struct Refused {
        const char *why;
        QByteArray datagram;
    };
    const QByteArray okHead = Client::rrq("firmware.bin", "octet");
    const Refused refused[] = {
        {"netascii", Client::rrq("firmware.bin", "netascii")},
        {"wrong letter case", Client::rrq("FIRMWARE.bin", "octet")},
        {"path instead of name", Client::rrq("../firmware.bin", "octet")},
        {"write request", QByteArray::fromHex("0002") + okHead.mid(2)},
        {"9 bytes", Client::rrq("a", "octet").left(9)},
        {"128 bytes", okHead + QByteArray(128 - okHead.size(), 'x')},
        {"600 bytes, cut to 128", okHead + QByteArray(600 - okHead.size(), 'x')},
        {"empty datagram", QByteArray()},
        {"no mode", QByteArray::fromHex("0001") + "firmware.bin" + QByteArray(1, '\0')},
        {"no zero byte", QByteArray::fromHex("0001") + "firmware.binoctet"},
    };
    for (const Refused &r : refused) {
        client.send(address, kPort, r.datagram);
        EXPECT_EQ(client.receive(150).first, -1) << r.why;
    }
    EXPECT_TRUE(run.starting.isEmpty());

    // Exactly 127 bytes, options after the mode included, is served.
    client.send(address, kPort, okHead + QByteArray(127 - okHead.size(), 'x'));
    EXPECT_EQ(client.receive().first, 1);
}

TEST_F(TftpServerTest, GivesUpAtTheSixthExpiry)
{
    const QHostAddress address = loopback(143);
    ServerRun run(firmware(700), address, [](TftpServer *s) { s->setResendPolicy(30, 5); });
    Client client(loopback(143));
    client.request(address);
    ASSERT_TRUE(waitUntil([&] { return run.failed.size() == 1; }, 2000));
    int copies = 0;
    while (client.receive(50).first == 1)
        ++copies;
    EXPECT_EQ(copies, 6) << "sent once and resent five times";
    EXPECT_EQ(run.failed.first(), loopback(143));

    // The address may ask again afterwards.
    client.request(address);
    EXPECT_EQ(client.receive().first, 1);
}

TEST_F(TftpServerTest, RealResendTiming)
{
    const QHostAddress address = loopback(144);
    ServerRun run(firmware(600), address);
    Client client(loopback(144));
    client.request(address);
    // An acknowledgement after the fifth resend still moves the transfer on.
    // The generous waits only matter on a loaded machine; the elapsed time
    // below is what checks the 500 ms spacing.
    for (int copy = 0; copy < 6; ++copy)
        ASSERT_EQ(client.receive(4000).first, 1) << copy;
    client.ack(1);
    QElapsedTimer clock;
    ASSERT_EQ(client.receive(4000).first, 2);
    clock.start();
    int copies = 1;
    while (client.receive(4000).first == 2)
        ++copies;
    EXPECT_EQ(copies, 6);
    ASSERT_TRUE(waitUntil([&] { return run.failed.size() == 1; }, 4000));
    EXPECT_GE(clock.elapsed(), 2000) << "five resends 500 ms apart";
}

TEST_F(TftpServerTest, ServesTwoClientsAtOnceButOneTransferPerAddress)
{
    const QHostAddress address = loopback(145);
    ServerRun run(firmware(1500), address);
    Client a(loopback(146)), a2(loopback(146)), b(loopback(147));
    a.request(address);
    ASSERT_EQ(a.receive().first, 1);
    a2.request(address);
    EXPECT_EQ(a2.receive(150).first, -1) << "a running transfer to that address";
    b.request(address);
    ASSERT_EQ(b.receive().first, 1);

    for (int block = 1; block <= 3; ++block) {
        a.ack(block);
        b.ack(block);
        if (block < 3) {
            EXPECT_EQ(a.receive().first, block + 1);
            EXPECT_EQ(b.receive().first, block + 1);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return run.finished.size() == 2; }, 2000));
    EXPECT_TRUE(run.finished.contains(loopback(146)));
    EXPECT_TRUE(run.finished.contains(loopback(147)));

    a2.request(address);
    EXPECT_EQ(a2.fetch(), fileContent(1500));
}

TEST_F(TftpServerTest, OnlyTheTransferPeerMovesItOn)
{
    const QHostAddress address = loopback(148);
    ServerRun run(firmware(1200), address, [](TftpServer *s) { s->setResendPolicy(5000, 5); });
    Client client(loopback(149)), sameHostOtherPort(loopback(149)), intruder(loopback(150));
    client.request(address);
    ASSERT_EQ(client.receive().first, 1);
    for (Client *other : {&sameHostOtherPort, &intruder}) {
        other->peer = client.peer;
        other->peerPort = client.peerPort;
        other->ack(1);
        EXPECT_EQ(client.receive(150).first, -1);
    }
    client.ack(1);
    EXPECT_EQ(client.receive().first, 2);

    client.ack(1); // repeated
    EXPECT_EQ(client.receive(150).first, -1);
    client.ack(5); // never sent
    EXPECT_EQ(client.receive(150).first, -1);
    client.send(client.peer, client.peerPort, QByteArray::fromHex("0005000141"));  // an ERROR packet
    EXPECT_EQ(client.receive(150).first, -1);
    client.ack(2);
    EXPECT_EQ(client.receive().first, 3);
    client.ack(3);
    ASSERT_TRUE(waitUntil([&] { return run.finished.size() == 1; }, 2000));
    EXPECT_EQ(run.progress.last().first, 1.0);
}

TEST_F(TftpServerTest, AnswersOnlyTheAllowedClient)
{
    const QHostAddress address = loopback(151);
    ServerRun run(firmware(10), address, [](TftpServer *s) { s->setAllowedClient(loopback(152)); });
    Client other(loopback(153)), device(loopback(152));
    other.request(address);
    EXPECT_EQ(other.receive(150).first, -1);
    device.request(address);
    EXPECT_EQ(device.fetch(), fileContent(10));
}

TEST_F(TftpServerTest, StartFailsForAnUnreadableFileOrABusyPort)
{
    {
        ServerRun run(dir.filePath(QStringLiteral("missing.bin")), loopback(154));
        EXPECT_EQ(run.startFailed, 1);
        EXPECT_EQ(run.started, 0);
        QUdpSocket probe;
        EXPECT_TRUE(probe.bind(loopback(154), kPort)) << "nothing listens for an unreadable file";
    }
    QUdpSocket occupant;
    ASSERT_TRUE(occupant.bind(loopback(155), kPort));
    ServerRun run(firmware(10), loopback(155));
    EXPECT_EQ(run.startFailed, 1);
    EXPECT_EQ(run.started, 0);
}

TEST(TftpReadRequest, ParsesOnlyWellFormedReadRequests)
{
    const struct
    {
        const char *name;
        QByteArray datagram;
        bool parsed;
        const char *fileName;
        const char *mode;
    } cases[] = {
        {"read", QByteArray("\0\1fw.bin\0octet\0", 16), true, "fw.bin", "octet"},
        {"no_final_nul", QByteArray("\0\1fw.bin\0octet", 15), true, "fw.bin", "octet"},
        {"write", QByteArray("\0\2fw.bin\0octet\0", 16), false, "", ""},
        {"no_mode", QByteArray("\0\1firmware.bin", 14), false, "", ""},
        {"too_short", QByteArray("\0\1a\0b\0", 6), false, "", ""},
        // 127 bytes is the longest request; one that fills the buffer may have been cut.
        {"longest", QByteArray("\0\1", 2) + QByteArray(118, 'a') + QByteArray("\0octet\0", 7), true, "", "octet"},
        {"fills_buffer", QByteArray("\0\1", 2) + QByteArray(119, 'a') + QByteArray("\0octet\0", 7), false, "", ""},
    };
    for (const auto &c : cases) {
        const auto request = TftpServer::parseReadRequest(c.datagram);
        EXPECT_EQ(request.has_value(), c.parsed) << c.name;
        if (request && c.parsed) {
            if (*c.fileName) {
                EXPECT_EQ(request->fileName, QString::fromLatin1(c.fileName)) << c.name;
            }
            EXPECT_EQ(request->mode, QString::fromLatin1(c.mode)) << c.name;
        }
    }
}
