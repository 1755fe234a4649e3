#pragma once
// A device on a loopback address: answers discovery, plain protocol-2
// commands and protocol-2 block transfers in both directions; anything else
// goes to a hook the test sets. Its firmware side answers version-record
// reads per component, keeps every firmware transfer, restarts after the
// update switch (silent for a while, then back) and fetches an image over
// TFTP as a protocol-1 device does.

#include "tebik/protocol/v2/basicheader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <functional>
#include <optional>

namespace ZuvTest {

class TestUdpDevice : public QObject
{
public:
    struct Received {
        QByteArray data;
        QHostAddress from;
        quint16 port;
    };

    //! Message type that the device answers by sending `served` as block data, unless readType says otherwise.
    static constexpr quint8 ReadType = 0x21;

    //! \a port 0 takes any free one; a device moving to another address keeps its port.
    TestUdpDevice(const QHostAddress &address, quint32 uniqueId, int version = 1, quint16 port = 0)
        : mUniqueId(uniqueId)
        , mVersion(version)
    {
        bound = mSocket.bind(address, port);
        connect(&mSocket, &QUdpSocket::readyRead, this, [this] { readAll(); });
        connect(&mTftp, &QUdpSocket::readyRead, this, [this] { readTftp(); });
    }

    quint16 port() const { return mSocket.localPort(); }
    QHostAddress address() const { return mSocket.localAddress(); }
    quint32 uniqueId() const { return mUniqueId; }

    void send(const QByteArray &data, const QHostAddress &to, quint16 port) { mSocket.writeDatagram(data, to, port); }

    //! A protocol-2 discovery answer to the given sequence number.
    QByteArray v2DiscoveryReply(quint16 seq, quint32 uid) const
    {
        Tebik::BasicHeader h;
        h.setSeqNumber(seq);
        h.setUniqueId(uid);
        h.setComponent(254);
        h.setFlag(Tebik::BasicHeader::RES, true);
        h.appendPayload(QByteArray(4, '\0'));
        return h.bytes();
    }
    //! A protocol-1 reply; byte 10 carries the protocol version for discovery answers (type 0).
    static QByteArray v1Reply(quint16 type, quint16 seq, quint32 uid, quint8 byte10 = 0)
    {
        QByteArray r(12, '\0');
        qToLittleEndian<quint16>(type, r.data());
        qToLittleEndian<quint16>(0xC000, r.data() + 2);
        qToLittleEndian<quint32>(uid, r.data() + 4);
        qToLittleEndian<quint16>(seq, r.data() + 8);
        r[10] = char(byte10);
        return r;
    }

    //! One firmware or bootloader transfer (message type 11) as the device took it.
    struct FirmwareTransfer {
        quint8 component;
        bool bootloader;
        QByteArray image;
    };

    //! The 12-byte version record of a component: word 0, current bootloader, required bootloader.
    static QByteArray versionRecord(quint32 current, quint32 required, quint32 word0 = 0)
    {
        QByteArray r(12, '\0');
        qToLittleEndian<quint32>(word0, r.data());
        qToLittleEndian<quint32>(current, r.data() + 4);
        qToLittleEndian<quint32>(required, r.data() + 8);
        return r;
    }

    //! Whether the device answers anything at all: off while it restarts.
    void setSilent(bool silent)
    {
        answerDiscovery = !silent;
        answerCommands = !silent;
    }

    /*!
     * Fetches a file over TFTP from the server as the device's own address,
     * acknowledging every block; `fetched` holds the bytes and `fetchDone`
     * turns true with the last (short) block. Asked again while a fetch
     * runs, it does nothing, as a device busy flashing would.
     */
    void fetchOverTftp(const QHostAddress &server, quint16 port, const QByteArray &name = "firmware.bin")
    {
        if (mTftp.state() == QAbstractSocket::BoundState)
            return;
        fetched.clear();
        fetchDone = false;
        mTftpBlock = 0;
        if (!mTftp.bind(address(), 0))
            return;
        mTftp.writeDatagram(QByteArray::fromHex("0001") + name + '\0' + "octet" + '\0', server, port);
    }

    QList<Received> received;
    QList<Received> discoveries;
    bool bound = false;
    bool answerDiscovery = true;
    //! Whether protocol-2 commands are answered.
    bool answerCommands = true;
    //! Data sent for a read of ReadType; what a write delivered ends up in `stored`.
    QByteArray served;
    QByteArray stored;
    int readType = ReadType;
    //! Asked for block n of a read, the device breaks the transfer off with a final reply when this says so.
    std::function<bool(quint16 n)> breakOffAt;
    //! A device status (code in bits 0-15, detail bits from 16) to answer a protocol-2 command with, if any.
    std::function<std::optional<quint32>(const Tebik::BasicHeader &cmd)> rejectWith;
    //! Called for every datagram that is not discovery and not handled as protocol 2.
    std::function<void(const Received &)> onOther;

    //! Version record per component, answered to a read of type 2 whose payload starts with 01.
    QMap<int, QByteArray> versionRecords;
    QList<FirmwareTransfer> firmwareTransfers;
    //! After answering the update switch (type 12, "off"): silent this long, then back; -1 stays silent.
    int restartSilenceMs = -1;
    //! Version records the device reports once it is back.
    QMap<int, QByteArray> versionRecordsAfterRestart;
    int switchCount = 0;
    QByteArray fetched;
    bool fetchDone = false;

private:
    static quint16 word16(const QByteArray &data, int i)
    {
        return data.size() >= i + 2 ? qFromLittleEndian<quint16>(data.constData() + i) : 0;
    }

    bool isDiscovery(const QByteArray &data) const
    {
        if (data.size() >= 12 && data.at(1) == 1)
            return Tebik::BasicHeader(data).type() == 0 && !Tebik::BasicHeader(data).testFlag(Tebik::BasicHeader::RES);
        // Protocol 1: type 0 with value 0; the firmware-update switch is type 0 with a value.
        return data.size() == 12 && word16(data, 0) == 0 && word16(data, 2) == 0 && word16(data, 8) == 0;
    }

    void readAll()
    {
        while (mSocket.hasPendingDatagrams()) {
            const QNetworkDatagram d = mSocket.receiveDatagram();
            const Received r{d.data(), d.senderAddress(), quint16(d.senderPort())};
            received.append(r);
            if (isDiscovery(r.data)) {
                discoveries.append(r);
                if (answerDiscovery) {
                    const quint16 seq = r.data.at(1) == 1 ? Tebik::BasicHeader(r.data).seqNumber() : word16(r.data, 10);
                    send(mVersion == 1 && r.data.at(1) == 1 ? v2DiscoveryReply(seq, mUniqueId)
                                                             : v1Reply(0, seq, mUniqueId, quint8(mVersion)),
                         r.from, r.port);
                }
            } else if (mVersion == 1 && r.data.size() >= 12 && r.data.at(1) == 1) {
                handleV2(r);
            } else if (onOther) {
                onOther(r);
            }
        }
    }

    //! A device message built on the command's head.
    Tebik::BasicHeader answerTo(const Tebik::BasicHeader &cmd, std::initializer_list<int> flags) const
    {
        Tebik::BasicHeader m(cmd.bytes().left(12));
        m.clearFlags();
        m.setUniqueId(mUniqueId);
        m.setFlag(Tebik::BasicHeader::RES, true);
        for (int f : flags)
            m.setFlag(f, true);
        return m;
    }

    static QByteArray blockPayload(quint16 n, quint16 count)
    {
        QByteArray p(4, '\0');
        qToLittleEndian<quint16>(n, p.data());
        qToLittleEndian<quint16>(count, p.data() + 2);
        return p;
    }

    void handleV2(const Received &r)
    {
        using H = Tebik::BasicHeader;
        const H cmd(r.data);
        if (!answerCommands)
            return;
        const QByteArray payload = cmd.payload();
        if (cmd.testFlag(H::BLO)) {
            const quint16 n = word16(payload, 0);
            if (mWriting) {
                // A block of the data being written: store it and ask for the next.
                stored.append(payload.mid(4));
                const quint16 next = quint16(n + 1);
                H request = answerTo(cmd, {H::BLO, H::EXP});
                request.appendPayload(blockPayload(next, mBlocks));
                send(request.bytes(), r.from, r.port);
                if (next >= mBlocks) {
                    mWriting = false;
                    if (mWriteHead.type() == 11) {
                        firmwareTransfers.append({mWriteHead.component(), mWriteHead.payload().mid(4, 1) == "\x01",
                                                  stored});
                    }
                    send(answerTo(cmd, {}).bytes(), r.from, r.port);
                }
            } else if (n < mBlocks) {
                if (breakOffAt && breakOffAt(n)) {
                    send(answerTo(cmd, {}).bytes(), r.from, r.port);
                    return;
                }
                H block = answerTo(cmd, {H::BLO, H::EXP});
                block.appendPayload(blockPayload(n, mBlocks) + served.mid(n * 512, 512));
                send(block.bytes(), r.from, r.port);
            }
            return;
        }
        if (cmd.isBlockStart()) {
            const quint32 total = payload.size() >= 4 ? qFromLittleEndian<quint32>(payload.constData()) : 0;
            mBlocks = quint16(total == 0 ? 0 : (total - 1) / 512 + 1);
            mWriting = true;
            mWriteHead = cmd;
            stored.clear();
            H request = answerTo(cmd, {H::BLO, H::EXP});
            request.appendPayload(blockPayload(0, mBlocks));
            send(request.bytes(), r.from, r.port);
            return;
        }
        if (cmd.type() == readType) {
            mBlocks = quint16(served.isEmpty() ? 0 : (served.size() - 1) / 512 + 1);
            mWriting = false;
            H start = answerTo(cmd, {H::BLS, H::EXP});
            QByteArray size(4, '\0');
            qToLittleEndian<quint32>(quint32(served.size()), size.data());
            start.appendPayload(size + QByteArray(4, '\0'));
            send(start.bytes(), r.from, r.port);
            return;
        }
        if (cmd.type() == 2 && cmd.testFlag(H::REQ) && payload.startsWith('\x01')) {
            H reply = answerTo(cmd, {});
            reply.appendPayload(QByteArray(2, '\0') + versionRecords.value(cmd.component(), QByteArray(12, '\0')));
            send(reply.bytes(), r.from, r.port);
            return;
        }
        if (cmd.type() == 12) {
            ++switchCount;
            H reply = answerTo(cmd, {});
            reply.appendPayload(QByteArray(4, '\0'));
            send(reply.bytes(), r.from, r.port);
            if (payload.startsWith('\0'))
                restart();
            return;
        }
        if (rejectWith) {
            if (const std::optional<quint32> status = rejectWith(cmd)) {
                H error = answerTo(cmd, {H::ERR});
                QByteArray code(4, '\0');
                qToLittleEndian<quint32>(*status, code.data());
                error.appendPayload(code);
                send(error.bytes(), r.from, r.port);
                return;
            }
        }
        H reply = answerTo(cmd, {});
        reply.appendPayload(QByteArray(4, '\0'));
        send(reply.bytes(), r.from, r.port);
    }

    void restart()
    {
        setSilent(true);
        if (restartSilenceMs < 0)
            return;
        QTimer::singleShot(restartSilenceMs, this, [this] {
            if (!versionRecordsAfterRestart.isEmpty())
                versionRecords = versionRecordsAfterRestart;
            setSilent(false);
        });
    }

    void readTftp()
    {
        while (mTftp.hasPendingDatagrams()) {
            const QNetworkDatagram d = mTftp.receiveDatagram();
            const QByteArray data = d.data();
            if (data.size() < 4 || qFromBigEndian<quint16>(data.constData()) != 3)
                continue;
            const quint16 block = qFromBigEndian<quint16>(data.constData() + 2);
            if (block == quint16(mTftpBlock + 1)) {
                fetched.append(data.mid(4));
                mTftpBlock = block;
                fetchDone = data.size() - 4 < 512;
            }
            QByteArray ack(4, '\0');
            qToBigEndian<quint16>(4, ack.data());
            qToBigEndian<quint16>(block, ack.data() + 2);
            mTftp.writeDatagram(ack, d.senderAddress(), quint16(d.senderPort()));
        }
    }

    QUdpSocket mSocket;
    QUdpSocket mTftp;
    quint16 mTftpBlock = 0;
    Tebik::BasicHeader mWriteHead;
    quint32 mUniqueId;
    int mVersion;
    bool mWriting = false;
    quint16 mBlocks = 0;
};

} // namespace ZuvTest
