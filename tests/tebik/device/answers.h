#pragma once
// Answers of a scripted device whose payload the test gives byte for byte,
// and the fixtures of the concrete device requests.

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v1/responseheader.h"

#include "requestfixture.h"

#include <QByteArray>

namespace ZuvTest {

//! Bytes written as hex pairs, spaces allowed: "00 01 07 00".
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

//! A protocol-2 answer whose payload is exactly \a payload.
inline void answerPayload(ScriptedCommunicator &communicator, const Tebik::DeviceCommand &cmd,
                          const QByteArray &payload, const QByteArray &blockData = QByteArray(),
                          quint32 uniqueId = ScriptedCommunicator::kUid)
{
    Tebik::BasicHeader h = ScriptedCommunicator::answerHead(cmd);
    h.setUniqueId(uniqueId);
    h.appendPayload(payload);
    communicator.answerWith(cmd, h, blockData);
}

//! A protocol-1 reply whose reply value (bytes 10-11) is \a value; a shorter value cuts the reply short.
inline void answerV1(ScriptedCommunicator &communicator, const Tebik::DeviceCommand &cmd, const QByteArray &value,
                     const QByteArray &blockData = QByteArray())
{
    QByteArray bytes(10, '\0');
    bytes[3] = char(0xC0); // reply, success
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char((ScriptedCommunicator::kUid >> (8 * i)) & 0xFF);
    Q_EMIT communicator.receivedResponse(
        cmd, Tebik::AbstractHeaderPtr(new Tebik::ResponseHeader(bytes + value)), blockData);
}

//! A device of one component on the scripted communicator, answering with kUid.
class OneComponentFixture : public ::testing::Test
{
protected:
    OneComponentFixture() { device.uid = ScriptedCommunicator::kUid; }

    //! Starts the request and lets its commands reach the communicator.
    template <typename R>
    R *started(R *request)
    {
        request->start();
        pump();
        return request;
    }

    ScriptedCommunicator communicator;
    TestDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.72"))), 1};
};

} // namespace ZuvTest
