// The version-record and image-transfer requests of the protocol-2 firmware
// update, on a scripted two-component device.
#include "tebik/device/firmware/firmwareuploadrequest.h"
#include "tebik/device/firmware/firmwareversionrequest.h"
#include "tebik/protocol/v2/basicheader.h"

#include "answers.h"
#include "logcapture.h"

using Tebik::AbstractRequest;
using Tebik::FirmwareUploadRequest;
using Tebik::FirmwareVersionNumber;
using Tebik::FirmwareVersionRequest;
using ZuvTest::answerPayload;
using ZuvTest::hex;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

const Tebik::BasicHeader *headOf(const Tebik::DeviceCommand &cmd)
{
    return static_cast<const Tebik::BasicHeader *>(cmd.header.data());
}

class FirmwareRequests : public ZuvTest::RequestFixture
{
protected:
    template <typename R>
    R *started(R *request)
    {
        request->start();
        pump();
        return request;
    }
};

TEST_F(FirmwareRequests, VersionRequestAsksEveryComponentAndKeepsOneEntryEach)
{
    auto *request = started(new FirmwareVersionRequest(&device));
    RequestSpy spy(request);
    ASSERT_EQ(communicator.queued.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const Tebik::BasicHeader *h = headOf(communicator.queued.at(c));
        EXPECT_EQ(h->type(), 2);
        EXPECT_EQ(h->component(), c);
        EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::EXP));
        EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::REQ));
        EXPECT_EQ(h->payload(), hex("01 00 00 00"));
    }

    // Two leading bytes, then the record: word 0, current bootloader, required bootloader.
    // What the request read, taken while it signals its end: it deletes itself afterwards.
    QList<FirmwareVersionNumber> current, required;
    quint32 word0 = 0;
    QObject::connect(request, &AbstractRequest::finished, [&] {
        for (int c = 0; c < 3; ++c) {
            current.append(request->currentBootloaderVersion(c));
            required.append(request->requiredBootloaderVersion(c));
        }
        word0 = request->versions().value(1).word(0);
    });

    // Two leading bytes, then the record: word 0, current bootloader, required bootloader.
    answerPayload(communicator, communicator.queued.at(0), hex("00 00 aa bb cc dd 04 03 02 01 00 00 03 00 ff"));
    pump();
    EXPECT_EQ(spy.endings(), 0);
    EXPECT_EQ(request->versions().size(), 1);
    // A 6-byte payload: word 0 from bytes 2 to 5, the rest zero.
    answerPayload(communicator, communicator.queued.at(1), hex("00 00 11 22 33 44"));
    pump();
    ASSERT_EQ(spy.finished, 1);
    const FirmwareVersionNumber none;
    EXPECT_EQ(current, (QList<FirmwareVersionNumber>{{1, 2, 3, 4}, {0, 0, 0, 0}, none}));
    EXPECT_EQ(required, (QList<FirmwareVersionNumber>{{0, 3, 0, 0}, {0, 0, 0, 0}, none}));
    EXPECT_EQ(word0, 0x44332211u);
}

TEST_F(FirmwareRequests, VersionAnswerInAnotherProtocolFailsTheRequest)
{
    auto *request = started(new FirmwareVersionRequest(&device));
    RequestSpy spy(request);
    ZuvTest::LogCapture log;
    ZuvTest::answerV1(communicator, communicator.queued.at(0), hex("00 00"));
    pump();
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("Received answer in unsupported protocol version")), 1);
}

TEST_F(FirmwareRequests, VersionRequestNeedsAProtocol2Device)
{
    ZuvTest::TestDevice v1Device(&communicator, target(), 1, 0);
    auto *request = new FirmwareVersionRequest(&v1Device);
    RequestSpy spy(request);
    request->start();
    pump();
    EXPECT_TRUE(communicator.queued.isEmpty());
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
}

struct UploadCase {
    const char *name;
    int imageKind;
    quint8 component;
    QList<int> components;
};

class FirmwareUploadCases : public FirmwareRequests, public ::testing::WithParamInterface<UploadCase>
{
};

TEST_P(FirmwareUploadCases, SendsTheImageToTheComponentsAndFinishesAfterTheLastAnswer)
{
    const UploadCase &c = GetParam();
    const QByteArray image(1300, '\x5c');
    auto *request = started(new FirmwareUploadRequest(&device, c.imageKind, image, c.component));
    RequestSpy spy(request);
    ASSERT_EQ(communicator.queued.size(), c.components.size());
    for (int i = 0; i < c.components.size(); ++i) {
        const Tebik::DeviceCommand &cmd = communicator.queued.at(i);
        EXPECT_EQ(headOf(cmd)->type(), 11);
        EXPECT_EQ(headOf(cmd)->component(), c.components.at(i));
        // The block size leads; the bootloader flag follows it.
        EXPECT_EQ(headOf(cmd)->payload().mid(4), QByteArray(1, char(c.imageKind)) + QByteArray(3, '\0'));
    }
    for (int i = 0; i < c.components.size(); ++i) {
        EXPECT_EQ(spy.endings(), 0);
        communicator.answer(communicator.queued.at(i));
        pump();
    }
    EXPECT_EQ(spy.finished, 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, FirmwareUploadCases,
                         ::testing::Values(UploadCase{"FirmwareToComponent3", 0, 3, {3}},
                                           UploadCase{"BootloaderToAll", 1, 255, {0, 1}},
                                           UploadCase{"FirmwareToAll", 0, 255, {0, 1}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FirmwareRequests, UploadProgressRunsOverAllCommands)
{
    auto *request = started(new FirmwareUploadRequest(&device, 0, QByteArray(600, 'x'), 255));
    RequestSpy spy(request);
    communicator.reportProgress(communicator.queued.at(0), 0.5);
    communicator.answer(communicator.queued.at(0));
    communicator.reportProgress(communicator.queued.at(1), 0.5);
    pump();
    ASSERT_FALSE(spy.progressed.isEmpty());
    EXPECT_DOUBLE_EQ(spy.progressed.first(), 0.25);
    EXPECT_DOUBLE_EQ(spy.progressed.last(), 0.75);
}

TEST_F(FirmwareRequests, AnImageThatCannotBeReadIsNeverSent)
{
    QTemporaryDir dir;
    const QString empty = ZuvTest::writeFile(dir, QStringLiteral("empty.bin"), QByteArray());
    const QString whole = ZuvTest::writeFile(dir, QStringLiteral("bl.bin"), "bootloader");
    ZuvTest::LogCapture log;
    for (const QString &path : {dir.filePath(QStringLiteral("missing.bin")), empty}) {
        FirmwareUploadRequest *request = FirmwareUploadRequest::fromFile(&device, path, 1, 0);
        RequestSpy spy(request);
        request->start();
        pump();
        EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error}) << path.toStdString();
    }
    EXPECT_TRUE(communicator.queued.isEmpty());

    FirmwareUploadRequest *request = FirmwareUploadRequest::fromFile(&device, whole, 1, 0);
    EXPECT_EQ(request->image(), QByteArray("bootloader"));
    delete request; // never started
}

} // namespace
