#include "tebil/mock/mockdevice.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/device/submitdevicedatarequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/mockcommunicator.h"
#include "tebil/mock/mockdeviceerror.h"

#include "requestspy.h"
#include "testutil.h"
#include "waituntil.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <functional>

using namespace Tebik;
using ZuvTest::RequestSpy;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 Uid = 0x00A11CE5u;

DeviceData dataOfType(quint16 deviceType)
{
    DeviceData data;
    DeviceData::Block block{};
    block[0] = quint8(deviceType & 0xFF);
    block[1] = quint8(deviceType >> 8);
    data.append(block);
    return data;
}

// A simulated device whose answers the test decides; by default it echoes
// the command with the block data it received.
class ProbeDevice : public MockDevice
{
public:
    using Handler = std::function<Reply(ProbeDevice &, const DeviceCommand &)>;

    ProbeDevice(const DeviceConfigRepo *repository, const DeviceData &data)
        : MockDevice(repository, data, nullptr)
        , mData(data)
    {
        setPresetListSyncer(new PresetListSyncerUserBase(this));
    }

    DeviceData deviceData() const override { return mData; }
    QByteArrayList descriptionEntries() const override { return blobs; }
    quint32 uniqueId() const override { return Uid; }

    Reply handleMessage(const DeviceCommand &command) override
    {
        handled.append(command);
        if (handler)
            return handler(*this, command);
        return reply(replyHeader(command), command.blockData);
    }

    using MockDevice::reply;
    using MockDevice::replyHeader;

    Handler handler;
    QList<DeviceCommand> handled;
    QByteArrayList blobs;

private:
    DeviceData mData;
};

class MockDeviceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sRepo = new Tebil::DCRUniversal(); }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }

    AbstractDeviceCommandFactory *factory() const { return device.commandFactories().first(); }
    //! An identify command, whose block data the test may vary.
    DeviceCommand command(const QByteArray &blockData = QByteArray()) const
    {
        DeviceCommand cmd = factory()->identify(0);
        cmd.blockData = blockData;
        return cmd;
    }
    MockCommunicator *communicator() const { return static_cast<MockCommunicator *>(device.communicator()); }

    static Tebil::DCRUniversal *sRepo;
    ProbeDevice device{sRepo, dataOfType(176)};
};

Tebil::DCRUniversal *MockDeviceTest::sRepo = nullptr;

QByteArray headerPayload(const AbstractHeaderPtr &header)
{
    return header ? header->payload() : QByteArray();
}

} // namespace

TEST_F(MockDeviceTest, StartsOnlineWithOneComponentAndNoAddress)
{
    QSignalSpy online(&device, &Device::onlineStateChanged);
    EXPECT_TRUE(device.isOnline());
    EXPECT_TRUE(device.allComponentsOnline());
    EXPECT_EQ(device.onlineComponents(), QBitArray(1, true));
    EXPECT_EQ(device.componentCount(), 1);
    EXPECT_EQ(device.connectionInfo(), ConnectionInfo());
    EXPECT_TRUE(device.connectionInfo().ipAddress.isNull());
    EXPECT_FALSE(device.connectionInfo().isSerial());
    ASSERT_EQ(device.commandFactories().size(), 1);
    EXPECT_EQ(factory()->protocolNo(), 1);
    EXPECT_EQ(factory()->connectionInfo(), ConnectionInfo());
    EXPECT_EQ(communicator()->parent(), &device);
    EXPECT_EQ(communicator()->interval(), 0);
    ASSERT_NE(device.binaryConverter(), nullptr);
    EXPECT_EQ(device.binaryConverter()->parent(), &device);
    EXPECT_EQ(online.count(), 0);
}

TEST_F(MockDeviceTest, TakesThePreprocessorOfItsDeviceType)
{
    EXPECT_EQ(device.presetPreprocessor(), sRepo->presetPreprocessor(176));
    ProbeDevice beamSteering(sRepo, dataOfType(273));
    EXPECT_EQ(beamSteering.presetPreprocessor(), sRepo->presetPreprocessor(273));
    EXPECT_NE(beamSteering.presetPreprocessor(), device.presetPreprocessor());
}

TEST_F(MockDeviceTest, SequenceNumbersStartAtOne)
{
    EXPECT_EQ(command().header->seqNumber(), 1);
    EXPECT_EQ(command().header->seqNumber(), 2);
}

TEST_F(MockDeviceTest, AnswersOnlyFromTheEventLoop)
{
    QSignalSpy responses(communicator(), &DeviceCommunicator::receivedResponse);
    const DeviceCommand cmd = command("abc");
    communicator()->sendCommand(cmd);
    communicator()->sendCommand(command());
    EXPECT_EQ(responses.count(), 0);
    EXPECT_TRUE(device.handled.isEmpty());

    ASSERT_TRUE(waitUntil([&] { return responses.count() == 2; }, 2000));
    const auto first = responses.at(0);
    EXPECT_EQ(first.at(0).value<DeviceCommand>(), cmd);
    const auto header = first.at(1).value<AbstractHeaderPtr>();
    EXPECT_TRUE(header->testFlag(BasicHeader::RES));
    EXPECT_FALSE(header->testFlag(BasicHeader::EXP));
    EXPECT_EQ(header->uniqueId(), Uid);
    EXPECT_EQ(header->seqNumber(), cmd.header->seqNumber());
    EXPECT_EQ(first.at(2).toByteArray(), QByteArray("abc"));
}

TEST_F(MockDeviceTest, AnswersOneCommandPerInterval)
{
    device.setResponseInterval(200);
    EXPECT_EQ(communicator()->interval(), 200);
    QList<qint64> answeredAt;
    QElapsedTimer clock;
    QObject::connect(communicator(), &DeviceCommunicator::receivedResponse, &device,
                     [&] { answeredAt.append(clock.elapsed()); });
    clock.start();
    communicator()->sendCommand(command());
    communicator()->sendCommand(command());

    ASSERT_TRUE(waitUntil([&] { return answeredAt.size() == 2; }, 5000));
    // Coarse timers may fire a few percent early; lateness is not bounded on a busy machine.
    EXPECT_GE(answeredAt.at(0), 180);
    EXPECT_GE(answeredAt.at(1) - answeredAt.at(0), 180);
}

TEST_F(MockDeviceTest, OfflineCommandsTimeOutAtTheirTurn)
{
    QSignalSpy timedOut(communicator(), &DeviceCommunicator::cmdTimedOut);
    QSignalSpy responses(communicator(), &DeviceCommunicator::receivedResponse);
    QSignalSpy online(&device, &Device::onlineStateChanged);
    QSignalSpy data(&device, &Device::receivedDeviceData);
    const DeviceCommand first = command("1");
    const DeviceCommand second = command("2");
    communicator()->sendCommand(first);
    communicator()->sendCommand(second);

    device.setOnline(false);
    EXPECT_EQ(online.count(), 1);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(device.onlineComponents(), QBitArray(1, false));
    EXPECT_EQ(communicator()->queuedCount(), 2) << "queued commands stay queued";

    ASSERT_TRUE(waitUntil([&] { return timedOut.count() == 2; }, 2000));
    EXPECT_EQ(timedOut.at(0).at(0).value<DeviceCommand>(), first);
    EXPECT_EQ(timedOut.at(1).at(0).value<DeviceCommand>(), second);
    EXPECT_EQ(responses.count(), 0);
    EXPECT_TRUE(device.handled.isEmpty());

    device.setOnline(false);
    EXPECT_EQ(online.count(), 1) << "an unchanged state emits nothing";
    device.setOnline(true);
    ASSERT_EQ(online.count(), 2);
    EXPECT_EQ(online.at(1).at(0).value<Device *>(), &device);
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.at(0).at(0).value<Device *>(), &device);
    device.setOnline(true);
    EXPECT_EQ(online.count(), 2);

    communicator()->sendCommand(command());
    ASSERT_TRUE(waitUntil([&] { return responses.count() == 1; }, 2000));
}

namespace {

struct ErrorCase
{
    const char *name;
    std::function<void()> raise;
    QByteArray payload;
};

class MockDeviceErrorReply : public MockDeviceTest, public ::testing::WithParamInterface<ErrorCase>
{
};

} // namespace

TEST_P(MockDeviceErrorReply, BecomesAnErrorHeaderWithTheStatus)
{
    device.handler = [](ProbeDevice &, const DeviceCommand &) -> MockDevice::Reply {
        GetParam().raise();
        return {};
    };
    QSignalSpy responses(communicator(), &DeviceCommunicator::receivedResponse);
    const DeviceCommand cmd = factory()->recallPreset(PresetInfoList::Index(3, false, 0), 0);
    communicator()->sendCommand(cmd);
    ASSERT_TRUE(waitUntil([&] { return responses.count() == 1; }, 2000));

    EXPECT_EQ(responses.at(0).at(0).value<DeviceCommand>(), cmd);
    const auto header = responses.at(0).at(1).value<AbstractHeaderPtr>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->bytes().size(), 16);
    EXPECT_TRUE(header->testFlag(BasicHeader::RES));
    EXPECT_TRUE(header->testFlag(BasicHeader::ERR));
    EXPECT_FALSE(header->testFlag(BasicHeader::EXP));
    EXPECT_EQ(header->protocolNo(), 1);
    EXPECT_EQ(quint8(header->bytes().at(1)), 1) << "protocol number byte";
    EXPECT_EQ(header->uniqueId(), Uid);
    EXPECT_EQ(header->component(), 0);
    EXPECT_EQ(header->type(), cmd.header->type());
    EXPECT_EQ(header->seqNumber(), cmd.header->seqNumber());
    EXPECT_EQ(headerPayload(header), GetParam().payload);
    EXPECT_TRUE(responses.at(0).at(2).toByteArray().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, MockDeviceErrorReply,
    ::testing::Values(
        ErrorCase{"UnknownResource", [] { throw MockDeviceError(2); }, QByteArray("\x02\x00\x00\x00", 4)},
        ErrorCase{"BadRequest", [] { throw MockDeviceError(1); }, QByteArray("\x01\x00\x00\x00", 4)},
        ErrorCase{"NoErrorCode", [] { throw MockDeviceError(0xFFFF); }, QByteArray("\xFF\xFF\x00\x00", 4)},
        ErrorCase{"AnyExceptionIsInternal", [] { throw Exception(QStringLiteral("broken")); },
                  QByteArray("\x05\x00\x00\x00", 4)},
        ErrorCase{"FailedEntryReplacement",
                  [] {
                      QByteArrayList blobs{QByteArray("\x04\x30", 2) + QByteArray(46, 'x')};
                      replaceTag4Entry(blobs, QByteArray("\x04\x32", 2) + QByteArray(48, 'n'));
                  },
                  QByteArray("\x05\x00\x00\x00", 4)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MockDeviceErrorText, NamesTheStatus)
{
    const QList<QPair<quint16, const char *>> cases{
        {1, "BAD_REQUEST"},       {2, "UNKNOWN_RESOURCE"}, {3, "BUSY"},
        {4, "OUT_OF_RESOURCE"},   {5, "INTERNAL"},         {6, "INCONSISTENT_BOOTLOADER"},
        {7, "SYNC_LOST"},         {0xFFFF, "(no error code)"}, {42, "UNKNOWN (42)"}};
    for (const auto &c : cases) {
        const MockDeviceError e(c.first);
        EXPECT_EQ(e.code(), quint32(c.first));
        EXPECT_STREQ(e.what(), c.second);
        EXPECT_EQ(e.text(), QByteArray(c.second));
    }
}

TEST_F(MockDeviceTest, CancelWithdrawsOnlyTheEqualQueuedCommand)
{
    QSignalSpy responses(communicator(), &DeviceCommunicator::receivedResponse);
    const DeviceCommand kept = command("payload");
    const DeviceCommand dropped = command("other");
    communicator()->sendCommand(kept);
    communicator()->sendCommand(dropped);

    DeviceCommand otherPayload = kept;
    otherPayload.blockData = "payloaD";
    communicator()->cancelCommand(otherPayload);
    EXPECT_EQ(communicator()->queuedCount(), 2);
    communicator()->cancelCommand(command("never sent"));
    EXPECT_EQ(communicator()->queuedCount(), 2);
    communicator()->cancelCommand(dropped);
    EXPECT_EQ(communicator()->queuedCount(), 1);

    ASSERT_TRUE(waitUntil([&] { return responses.count() == 1; }, 5000));
    // Nothing is left to answer.
    EXPECT_EQ(communicator()->queuedCount(), 0);
    ASSERT_EQ(responses.count(), 1);
    EXPECT_EQ(responses.at(0).at(0).value<DeviceCommand>(), kept);
}

TEST_F(MockDeviceTest, CommandSentWhileAnsweringWaitsForTheNextRun)
{
    device.setResponseInterval(30);
    QList<DeviceCommand> answered;
    bool sendMore = true;
    QObject::connect(communicator(), &DeviceCommunicator::receivedResponse, &device, [&](DeviceCommand cmd) {
        answered.append(cmd);
        if (sendMore) {
            sendMore = false;
            communicator()->sendCommand(command("follow-up"));
            EXPECT_EQ(answered.size(), 1) << "not answered inside the slot";
        }
    });
    communicator()->sendCommand(command("first"));
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 2; }, 2000));
    EXPECT_EQ(answered.at(1).blockData, QByteArray("follow-up"));
}

TEST_F(MockDeviceTest, ReplyHeaderCopiesTheRequestHeader)
{
    AbstractDeviceCommandFactory::CusConRecord record{};
    record.fill('r');
    const DeviceCommand cmd = factory()->submitCusConValues(record, QByteArray("values"));
    const BasicHeader reply = device.replyHeader(cmd);
    const QByteArray request = cmd.header->bytes();
    ASSERT_EQ(reply.bytes().size(), request.size());
    EXPECT_EQ(reply.payload(), cmd.header->payload());
    EXPECT_EQ(reply.type(), cmd.header->type());
    EXPECT_EQ(reply.seqNumber(), cmd.header->seqNumber());
    EXPECT_EQ(reply.component(), cmd.header->component());
    EXPECT_TRUE(reply.testFlag(BasicHeader::RES));
    EXPECT_FALSE(reply.testFlag(BasicHeader::EXP));
    EXPECT_EQ(reply.testFlag(BasicHeader::BLS), cmd.header->testFlag(BasicHeader::BLS));
    EXPECT_EQ(reply.uniqueId(), Uid);
}

TEST_F(MockDeviceTest, RequestsFinishOrFailThroughTheMock)
{
    RequestSpy recall(device.createRecallRequest(PresetInfoList::Index(2, false, 0), 0));
    ASSERT_TRUE(waitUntil([&] { return recall.endings() == 1; }, 2000));
    EXPECT_EQ(recall.finished, 1);

    device.handler = [](ProbeDevice &, const DeviceCommand &) -> MockDevice::Reply { throw MockDeviceError(1); };
    RequestSpy erase(device.createEraseRequest(0));
    ASSERT_TRUE(waitUntil([&] { return erase.endings() == 1; }, 2000));
    EXPECT_EQ(erase.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Rejected});
    EXPECT_EQ(erase.errorCode, 1u);

    device.handler = nullptr;
    device.setOnline(false);
    RequestSpy active(device.createActivePresetIdRequest());
    ASSERT_TRUE(waitUntil([&] { return active.endings() == 1; }, 2000));
    EXPECT_EQ(active.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::TimedOut});
}

TEST_F(MockDeviceTest, RequestMakersStartTheDeviceRequests)
{
    const PresetInfoList::Index live(255, false, 0);
    auto *submitRequest = device.createSubmitPresetRequest({QByteArray("image-0"), QByteArray("image-1")}, live, 3);
    ASSERT_NE(qobject_cast<SubmitPresetRequest *>(submitRequest), nullptr);
    EXPECT_EQ(qobject_cast<SubmitPresetRequest *>(submitRequest)->flagByte(), 3);
    RequestSpy submit(submitRequest);
    ASSERT_TRUE(waitUntil([&] { return submit.endings() == 1; }, 2000));
    EXPECT_EQ(submit.finished, 1);
    ASSERT_EQ(device.handled.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const DeviceCommand &cmd = device.handled.at(c);
        EXPECT_EQ(cmd.header->type(), 6);
        EXPECT_EQ(cmd.header->component(), c);
        EXPECT_EQ(cmd.blockData, QByteArray("image-") + QByteArray::number(c));
        // Block size first, then up flag, flag byte, position and bank.
        EXPECT_EQ(cmd.header->payload().mid(4), QByteArray("\x00\x03\xFF\x00", 4));
    }

    device.handled.clear();
    auto *retrieveRequest = device.createRetrievePresetRequest(PresetInfoList::Index(5, true, 3), std::nullopt);
    ASSERT_NE(qobject_cast<RetrievePresetRequest *>(retrieveRequest), nullptr);
    RequestSpy retrieve(retrieveRequest);
    ASSERT_TRUE(waitUntil([&] { return retrieve.endings() == 1; }, 2000));
    ASSERT_EQ(device.handled.size(), 1);
    EXPECT_EQ(device.handled.at(0).header->payload(), QByteArray("\x01\x00\x05\x00", 4));

    // The active preset answer: banks present, position 7 in bank 3.
    device.handler = [](ProbeDevice &d, const DeviceCommand &cmd) {
        BasicHeader header = d.replyHeader(cmd);
        header.truncatePayload();
        header.appendPayload(QByteArray("\x00\x08\x07\x00\x03\x00", 6));
        return d.reply(header);
    };
    auto *activeRequest = qobject_cast<ActivePresetIdRequest *>(device.createActivePresetIdRequest());
    ASSERT_NE(activeRequest, nullptr);
    RequestSpy active(activeRequest);
    QObject::connect(activeRequest, &AbstractRequest::finished, &device, [&] {
        EXPECT_EQ(activeRequest->index(), PresetInfoList::Index(7, false, 3));
    });
    ASSERT_TRUE(waitUntil([&] { return active.endings() == 1; }, 2000));
    EXPECT_EQ(active.finished, 1);
    device.handler = nullptr;

    device.handled.clear();
    DeviceData data = dataOfType(176);
    (*data.rawBlock())[40] = 'N';
    auto *fullRequest = device.createSubmitDeviceDataRequest(data, QByteArray("\xAB\xCD", 2), false, 255);
    auto *rawRequest = device.createSubmitDeviceDataRequest(data, QByteArray("\xAB\xCD", 2), true, 255);
    ASSERT_NE(qobject_cast<SubmitDeviceDataRequest *>(fullRequest), nullptr);
    EXPECT_FALSE(qobject_cast<SubmitDeviceDataRequest *>(fullRequest)->isPayloadOnly());
    EXPECT_TRUE(qobject_cast<SubmitDeviceDataRequest *>(rawRequest)->isPayloadOnly());
    EXPECT_EQ(qobject_cast<SubmitDeviceDataRequest *>(rawRequest)->component(), 255);
    RequestSpy full(fullRequest);
    RequestSpy raw(rawRequest);
    ASSERT_TRUE(waitUntil([&] { return full.endings() == 1 && raw.endings() == 1; }, 2000));
    EXPECT_EQ(full.finished, 1);
    EXPECT_EQ(raw.finished, 1);
    ASSERT_EQ(device.handled.size(), 2) << "no read-back follows";
    const QByteArray block(reinterpret_cast<const char *>(data.first().data()), 68);
    EXPECT_EQ(device.handled.at(0).header->payload(), QByteArray("\x00\x00", 2) + block + "\xAB\xCD");
    EXPECT_EQ(device.handled.at(0).header->component(), 255);
    EXPECT_EQ(device.handled.at(1).header->payload(), QByteArray("\x01\x00\xAB\xCD", 4));
}

TEST_F(MockDeviceTest, SubmittedPresetArrivesAsAnImageItsConverterReads)
{
    const std::unique_ptr<DPreset> preset = sRepo->createOwnedPreset(4000);
    ASSERT_TRUE(preset);
    RequestSpy submit(device.submitPreset(preset.get(), PresetInfoList::Index(255, false, 0), 0));
    ASSERT_TRUE(waitUntil([&] { return submit.endings() == 1; }, 2000));
    EXPECT_EQ(submit.finished, 1);
    ASSERT_EQ(device.handled.size(), 1);
    const QByteArray image = device.handled.at(0).blockData;
    EXPECT_EQ(image, device.binaryConverter()->treeToBinary(*preset));
    const std::unique_ptr<DPreset> back = device.binaryConverter()->binaryToTree(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(device.binaryConverter()->treeToBinary(*back), image);
}

TEST_F(MockDeviceTest, SimulatedRecallSetsTheActiveReferenceOnly)
{
    PresetListSyncer *syncer = device.presetListSyncer();
    QSignalSpy reference(syncer, &PresetListSyncer::activePresetReferenceChanged);
    QSignalSpy changed(syncer, &PresetListSyncer::activePresetChanged);
    QSignalSpy notified(&device, &Device::recallNotificationReceived);
    const PresetInfoList::Index idx(4, true, 0);
    const PresetInfoList::Index base(2, false, 1);

    device.simulateRecallNotification(idx, base, true);
    ASSERT_EQ(reference.count(), 1);
    EXPECT_EQ(reference.at(0).at(0).toInt(), -1) << "not in the (empty) list";
    EXPECT_TRUE(reference.at(0).at(1).toBool());
    EXPECT_EQ(syncer->activeIndex(), std::optional<PresetInfoList::Index>(idx));
    EXPECT_EQ(syncer->baseIndex(), std::optional<PresetInfoList::Index>(base));
    EXPECT_TRUE(syncer->activeDirty());

    device.simulateRecallNotification(idx, base, true);
    EXPECT_EQ(reference.count(), 1) << "an unchanged reference emits nothing";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(notified.count(), 0);
    EXPECT_TRUE(device.handled.isEmpty());
}

TEST_F(MockDeviceTest, DescriptionBlobNamesTheModel)
{
    device.blobs = {Tebil::amp2InitialDescriptionBlob(0x0B12)};
    const DeviceSpecMini type = deviceTypeIdOf(&device);
    EXPECT_EQ(type.deviceTypeId, 176u);
    EXPECT_EQ(type.firstModelId(), 0x0B12);
}

TEST_F(MockDeviceTest, SubmittedDeviceDataBlockStaysAsGiven)
{
    DeviceData::Block block{};
    block[4] = 0x12;
    block[7] = 0x34;
    EXPECT_EQ(device.deviceDataBlockForSubmit(block, 0), block);
}

TEST_F(MockDeviceTest, DestroyedDeviceDropsItsQueueSilently)
{
    auto *doomed = new ProbeDevice(sRepo, dataOfType(176));
    auto *c = static_cast<MockCommunicator *>(doomed->communicator());
    QSignalSpy responses(c, &DeviceCommunicator::receivedResponse);
    QSignalSpy timedOut(c, &DeviceCommunicator::cmdTimedOut);
    c->sendCommand(doomed->commandFactories().first()->identify(0));
    delete doomed;
    // The command would have been answered at the first turn of the event loop, the interval being 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(responses.count(), 0);
    EXPECT_EQ(timedOut.count(), 0);
}
