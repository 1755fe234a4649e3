#pragma once
// A communicator played by the test: records what requests queue and cancel,
// and lets the test report sent, progress, answers (with real protocol-2
// headers) and time-outs for any command in any order.

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/devicecommand.h"
#include "tebik/protocol/devicecommunicator.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QtEndian>

namespace ZuvTest {

class ScriptedCommunicator : public Tebik::DeviceCommunicator
{
public:
    static constexpr quint32 kUid = 0x0C0FFEE0u;

    explicit ScriptedCommunicator(QObject *parent = nullptr) : Tebik::DeviceCommunicator(parent) {}

    void sendCommand(Tebik::DeviceCommand cmd) override
    {
        queued.append(cmd);
        if (reportSentAtOnce)
            Q_EMIT cmdSent(cmd);
    }
    void cancelCommand(Tebik::DeviceCommand cmd) override { cancelled.append(cmd); }
    void lockSocket(const QHostAddress &address) override { locked.append(address); }
    void unlockSocket(const QHostAddress &address) override { unlocked.append(address); }

    void reportSent(const Tebik::DeviceCommand &cmd) { Q_EMIT cmdSent(cmd); }
    void reportProgress(const Tebik::DeviceCommand &cmd, double progress) { Q_EMIT cmdProgressed(cmd, progress); }
    void reportTimeout(const Tebik::DeviceCommand &cmd) { Q_EMIT cmdTimedOut(cmd); }

    //! The device's answer head to a command: its type, sequence number and component, RES set.
    static Tebik::BasicHeader answerHead(const Tebik::DeviceCommand &cmd)
    {
        Tebik::BasicHeader h(cmd.header ? cmd.header->bytes().left(Tebik::BasicHeader::HeadSize) : QByteArray());
        h.clearFlags();
        h.setUniqueId(kUid);
        h.setFlag(Tebik::BasicHeader::RES, true);
        return h;
    }
    //! An answer whose payload is the 32-bit result word (and further bytes).
    void answer(const Tebik::DeviceCommand &cmd, quint32 resultWord = 0, const QByteArray &blockData = QByteArray(),
                const QByteArray &morePayload = QByteArray())
    {
        Tebik::BasicHeader h = answerHead(cmd);
        QByteArray word(4, '\0');
        qToLittleEndian<quint32>(resultWord, word.data());
        h.appendPayload(word + morePayload);
        answerWith(cmd, h, blockData);
    }
    //! An error answer carrying the status code and detail bits.
    void answerError(const Tebik::DeviceCommand &cmd, quint16 code, quint8 details = 0)
    {
        Tebik::BasicHeader h = answerHead(cmd);
        QByteArray value(4, '\0');
        qToLittleEndian<quint32>(quint32(code) | (quint32(details) << 16), value.data());
        h.setError(value.constData());
        answerWith(cmd, h);
    }
    void answerWith(const Tebik::DeviceCommand &cmd, const Tebik::BasicHeader &header,
                    const QByteArray &blockData = QByteArray())
    {
        Q_EMIT receivedResponse(cmd, Tebik::AbstractHeaderPtr(new Tebik::BasicHeader(header)), blockData);
    }

    QList<Tebik::DeviceCommand> queued;
    QList<Tebik::DeviceCommand> cancelled;
    QList<QHostAddress> locked;
    QList<QHostAddress> unlocked;
    //! Whether sendCommand reports the command sent right away, as a transport with an idle line does.
    bool reportSentAtOnce = false;
};

} // namespace ZuvTest
