// Reading and writing the 68-byte device data blocks.
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/submitdevicedatarequest.h"

#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/createcommandfactory.h"

#include "answers.h"
#include "logcapture.h"

#include <QtEndian>

#include <cstring>
#include <memory>

using Tebik::AbstractRequest;
using Tebik::DeviceCommand;
using Tebik::DeviceData;
using Tebik::RetrieveDeviceDataRequest;
using Tebik::SubmitDeviceDataRequest;
using ZuvTest::answerPayload;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;
using ZuvTest::ScriptedCommunicator;

namespace {

const QList<AbstractRequest::FailureReason> failedWithError{AbstractRequest::Error};

//! A block with the name given as raw bytes, device type 0xB1 and firmware word 0x01040000.
QByteArray blockBytes(const QByteArray &name = "Amp 1")
{
    QByteArray block(DeviceData::BlockSize, '\0');
    block[0] = char(0xB1);
    qToLittleEndian<quint32>(0x01040000u, block.data() + 4);
    std::memcpy(block.data() + 33, name.constData(), size_t(qMin(name.size(), 32)));
    return block;
}

//! A protocol-2 answer: flag byte, a byte of the device's own, the block and the description.
QByteArray v2Answer(const QByteArray &block = blockBytes(), const QByteArray &description = QByteArray(),
                    quint8 crtFlags = 0)
{
    QByteArray data(2, '\0');
    data[0] = char(crtFlags);
    data[1] = char(0x7E);
    return data + block + description;
}

using DeviceDataRead = ZuvTest::OneComponentFixture;

TEST_F(DeviceDataRead, OneReadPerComponent)
{
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 2);
    auto *request = started(new RetrieveDeviceDataRequest(&dev));
    ASSERT_EQ(communicator.queued.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const auto *h = static_cast<const Tebik::BasicHeader *>(communicator.queued.at(c).header.data());
        EXPECT_EQ(h->type(), 2);
        EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::EXP));
        EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::REQ));
        EXPECT_EQ(h->component(), c);
        EXPECT_EQ(h->payload(), hex("00 00 00 00"));
    }
    EXPECT_EQ(request->address(), QHostAddress(QStringLiteral("127.0.0.72")));
    request->abort();
    pump();
}

TEST_F(DeviceDataRead, AnswersAreCheckedBeforeTheirBlockIsTaken)
{
    struct Case
    {
        const char *what;
        QByteArray data;
        bool asPayload; // in the answer's payload instead of its block data
        quint32 uid;
        const char *warning; // null: accepted
        QByteArray description;
    };
    const QByteArray name31(31, 'n');
    const Case cases[] = {
        {"exactly 70 bytes", v2Answer(), false, ScriptedCommunicator::kUid, nullptr, QByteArray()},
        {"description behind the block", v2Answer(blockBytes(), hex("01 04 02 00")), false, ScriptedCommunicator::kUid,
         nullptr, hex("01 04 02 00")},
        {"answer in the payload", v2Answer(), true, ScriptedCommunicator::kUid, nullptr, QByteArray()},
        {"31-character name", v2Answer(blockBytes(name31)), false, ScriptedCommunicator::kUid, nullptr, QByteArray()},
        {"69 bytes", v2Answer().left(69), false, ScriptedCommunicator::kUid, "Size of received data is too small: 69",
         QByteArray()},
        {"a flag the request does not know", v2Answer(blockBytes(), QByteArray(), 0x01), false,
         ScriptedCommunicator::kUid, "Received unsupported CRT flags", QByteArray()},
        {"32 name bytes without end", v2Answer(blockBytes(QByteArray(32, 'n'))), false, ScriptedCommunicator::kUid,
         "Received invalid data.", QByteArray()},
        {"another device answers", v2Answer(), false, 0x12345678u,
         "The request sent to 0xc0ffee0 was answered by 0x12345678 . Is there an IP conflict?", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        auto *request = started(new RetrieveDeviceDataRequest(&device));
        RequestSpy spy(request);
        DeviceData data;
        QByteArrayList descriptions;
        QObject::connect(request, &AbstractRequest::finished, [&] {
            data = request->deviceData();
            descriptions = request->descriptionEntries();
        });
        LogCapture log;
        ASSERT_EQ(communicator.queued.size(), 1);
        if (c.asPayload)
            answerPayload(communicator, communicator.queued.first(), c.data, QByteArray(), c.uid);
        else
            answerPayload(communicator, communicator.queued.first(), hex("00 00 00 00"), c.data, c.uid);
        pump();
        if (c.warning) {
            EXPECT_EQ(spy.failed, failedWithError);
            EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.warning)) ||
                        log.contains(QtDebugMsg, QString::fromLatin1(c.warning)))
                << log.lines().join('\n').toStdString();
        } else {
            ASSERT_EQ(spy.finished, 1);
            ASSERT_EQ(data.size(), 1);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(data.first().data()), DeviceData::BlockSize),
                      c.data.mid(2, DeviceData::BlockSize));
            EXPECT_EQ(descriptions, QByteArrayList{c.description});
        }
    }
}

TEST_F(DeviceDataRead, ProtocolOneBlockStartsAtTheFirstByte)
{
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 1, 0);
    dev.uid = ScriptedCommunicator::kUid;
    auto *request = started(new RetrieveDeviceDataRequest(&dev));
    RequestSpy spy(request);
    DeviceData data;
    QObject::connect(request, &AbstractRequest::finished, [&] { data = request->deviceData(); });
    ASSERT_EQ(communicator.queued.size(), 1);
    ZuvTest::answerV1(communicator, communicator.queued.first(), hex("00 00"), blockBytes("Old one"));
    pump();
    ASSERT_EQ(spy.finished, 1);
    EXPECT_EQ(data.name(), QStringLiteral("Old one"));
    EXPECT_EQ(data.deviceTypeId(), 0xB1);
}

TEST_F(DeviceDataRead, WithoutDeviceTheFirstAnswerNamesTheDevice)
{
    const std::unique_ptr<Tebik::AbstractDeviceCommandFactory> factory(
        Tebik::createCommandFactory(1, device.connectionInfo(), 2, 5000));
    for (const bool sameDevice : {true, false}) {
        SCOPED_TRACE(sameDevice ? "both components of one device" : "a second device answers");
        communicator.queued.clear();
        auto *request = started(new RetrieveDeviceDataRequest(factory.get(), &communicator));
        EXPECT_EQ(request->expectedUniqueId(), 0u);
        RequestSpy spy(request);
        quint32 uid = 0;
        int blocks = 0;
        QObject::connect(request, &AbstractRequest::finished, [&] {
            uid = request->expectedUniqueId();
            blocks = request->deviceData().size();
        });
        LogCapture log;
        ASSERT_EQ(communicator.queued.size(), 2);
        answerPayload(communicator, communicator.queued.at(1), hex("00 00 00 00"), v2Answer(), 0xAB01u);
        answerPayload(communicator, communicator.queued.at(0), hex("00 00 00 00"), v2Answer(),
                      sameDevice ? 0xAB01u : 0xAB02u);
        pump();
        if (sameDevice) {
            EXPECT_EQ(spy.finished, 1);
            EXPECT_EQ(uid, 0xAB01u);
            EXPECT_EQ(blocks, 2);
        } else {
            EXPECT_EQ(spy.failed, failedWithError);
            EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("was answered by 0xab02 . Is there an IP conflict?")));
        }
    }
}

TEST_F(DeviceDataRead, AFactoryWithoutCommandsFailsLater)
{
    const std::unique_ptr<Tebik::AbstractDeviceCommandFactory> factory(
        Tebik::createCommandFactory(1, device.connectionInfo(), 0, 0));
    auto *request = new RetrieveDeviceDataRequest(factory.get(), &communicator);
    RequestSpy spy(request);
    request->start();
    EXPECT_EQ(spy.endings(), 0);
    pump();
    EXPECT_EQ(spy.failed, failedWithError);
    EXPECT_TRUE(communicator.queued.isEmpty());
}

// --- writing

//! Keeps its own firmware word in every block it writes, as the device objects do.
class FirmwareKeepingDevice : public ZuvTest::TestDevice
{
public:
    using ZuvTest::TestDevice::TestDevice;
    DeviceData::Block deviceDataBlockForSubmit(const DeviceData::Block &block, int component) override
    {
        prepared.append(component);
        DeviceData::Block out = block;
        std::memcpy(out.data() + 4, data.constBlock()->data() + 4, 4);
        return out;
    }
    QList<int> prepared;
};

TEST_F(DeviceDataRead, WritesCarryTheDevicesFirmwareWordOrOnlyTheBytes)
{
    FirmwareKeepingDevice dev(&communicator, device.connectionInfo(), 1);
    qToLittleEndian<quint32>(0x02000105u, dev.data.rawBlock()->data() + 4);
    DeviceData written;
    written.append(DeviceData::Block{});
    written.setName(QStringLiteral("Renamed"));
    qToLittleEndian<quint32>(0x09090909u, written.rawBlock()->data() + 4);

    struct Case
    {
        const char *what;
        SubmitDeviceDataRequest *request;
        quint8 component;
        QByteArray payload;
    };
    QByteArray expectedBlock(reinterpret_cast<const char *>(written.constBlock()->data()), DeviceData::BlockSize);
    qToLittleEndian<quint32>(0x02000105u, expectedBlock.data() + 4);
    const Case cases[] = {
        {"block and extra bytes", new SubmitDeviceDataRequest(&dev, written, hex("01 04 02 00"), 255), 255,
         hex("00 00") + expectedBlock + hex("01 04 02 00")},
        {"payload only", new SubmitDeviceDataRequest(&dev, hex("ab cd"), 3), 3, hex("01 00 ab cd")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        RequestSpy spy(c.request);
        EXPECT_EQ(started(c.request)->isPayloadOnly(), c.payload.at(0) == 1);
        ASSERT_EQ(communicator.queued.size(), 1);
        const auto *h = static_cast<const Tebik::BasicHeader *>(communicator.queued.first().header.data());
        EXPECT_EQ(h->type(), 2);
        EXPECT_FALSE(h->testFlag(Tebik::BasicHeader::REQ));
        EXPECT_EQ(h->component(), c.component);
        EXPECT_EQ(h->payload(), c.payload);
        communicator.answer(communicator.queued.first());
        pump();
        EXPECT_EQ(spy.finished, 1);
    }
    EXPECT_EQ(dev.prepared, (QList<int>{0, 0}));
}

} // namespace
