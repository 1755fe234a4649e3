#pragma once
// A device on a loopback address: answers discovery, plain protocol-2
// commands and protocol-2 block transfers in both directions; anything else
// goes to a hook the test sets.

#include "tebik/protocol/basicheader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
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

    TestUdpDevice(const QHostAddress &address, quint32 uniqueId, int version = 1)
        : mUniqueId(uniqueId)
        , mVersion(version)
    {
        bound = mSocket.bind(address, 0);
        connect(&mSocket, &QUdpSocket::readyRead, this, [this] { readAll(); });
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
    //! A device status (code in bits 0-15, detail bits from 16) to answer a protocol-2 command with, if any.
    std::function<std::optional<quint32>(const Tebik::BasicHeader &cmd)> rejectWith;
    //! Called for every datagram that is not discovery and not handled as protocol 2.
    std::function<void(const Received &)> onOther;

private:
    static quint16 word16(const QByteArray &data, int i)
    {
        return data.size() >= i + 2 ? qFromLittleEndian<quint16>(data.constData() + i) : 0;
    }

    bool isDiscovery(const QByteArray &data) const
    {
        if (data.size() >= 12 && data.at(1) == 1)
            return Tebik::BasicHeader(data).type() == 0 && !Tebik::BasicHeader(data).testFlag(Tebik::BasicHeader::RES);
        return data.size() == 12 && word16(data, 0) == 0 && word16(data, 2) == 0;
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
                    send(answerTo(cmd, {}).bytes(), r.from, r.port);
                }
            } else if (n < mBlocks) {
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

    QUdpSocket mSocket;
    quint32 mUniqueId;
    int mVersion;
    bool mWriting = false;
    quint16 mBlocks = 0;
};

} // namespace ZuvTest
