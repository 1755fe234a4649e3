#include "amp2fixture.h"

#include "tebik/device/connectionpulser.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/device/submitdevicedatarequest.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/amp2monitoring.h"

#include "logcapture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstring>
#include <set>

using namespace Amp2Test;
using Tebik::BasicHeader;
using Tebik::DeviceCommand;
using ZuvTest::LogCapture;
using ZuvTest::RequestSpy;
using ZuvTest::waitUntil;

namespace {

struct StatusCase
{
    const char *name;
    quint8 type;
    bool request;
    QByteArray payload;
    quint32 status; //!< 0: answered
    const char *log;
};

class Amp2Dispatch : public Amp2Fixture, public ::testing::WithParamInterface<StatusCase>
{
};

} // namespace

TEST_P(Amp2Dispatch, ChecksTheCrtWordAndType)
{
    LogCapture log;
    const StatusCase &c = GetParam();
    const Answer a = answer(rawCommand(c.type, c.request, c.payload));
    EXPECT_EQ(a.status, c.status);
    if (c.log) {
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.log))) << log.lines().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Amp2Dispatch,
    ::testing::Values(
        StatusCase{"NoCrtWord", 1, false, QByteArray("\x00\x00", 2), 1, "contains no msg"},
        StatusCase{"DisallowedCrtBit", 1, false, QByteArray("\x02\x00\x00\x00", 4), 1,
                   "contains unsupported CRT flags 0b10"},
        StatusCase{"HighCrtBitsUnchecked", 1, false, QByteArray("\x00\x01\x00\x00", 4), 0, nullptr},
        StatusCase{"EraseBitsAllowed", 7, false, QByteArray("\x07\x00\x00\x00", 4), 0, nullptr},
        StatusCase{"EraseBit3Refused", 7, false, QByteArray("\x08\x00\x00\x00", 4), 1, "unsupported CRT flags"},
        StatusCase{"EraseAsRequest", 7, true, QByteArray(4, '\0'), 1, nullptr},
        StatusCase{"Type10", 10, false, QByteArray(4, '\0'), 1, "Unsupported cmd: 10"},
        StatusCase{"Type19", 19, false, QByteArray(4, '\0'), 1, "Unsupported cmd: 19"},
        StatusCase{"Type0", 0, true, QByteArray(4, '\0'), 1, "Unsupported cmd: 0"},
        StatusCase{"ShortConnection", 9, false, QByteArray(7, '\0'), 1, nullptr},
        StatusCase{"ShortDeviceData", 2, false, QByteArray(69, '\0'), 1, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Amp2Fixture, StartsWithItsDescriptionAndAnEmptyStore)
{
    EXPECT_EQ(device->uniqueId(), Uid);
    EXPECT_EQ(device->libraryVersion(), 255);
    EXPECT_FALSE(device->isDirty());
    EXPECT_EQ(device->presetList().entries().size(), 0);
    EXPECT_EQ(device->presetStore().keys(), QList<Tebik::PresetInfoList::Index>{Tebil::Amp2MockDevice::LiveSlot});
    ASSERT_EQ(device->descriptionEntries().size(), 1);
    const QByteArray blob = device->descriptionEntries().first();
    EXPECT_EQ(blob.size(), 50 + 66 + 10);
    EXPECT_EQ(Tebik::ModelIdentEntry::fromBytes(blob.left(50)).modelName(), QStringLiteral("Virtual Device"));
    EXPECT_EQ(Tebik::ModelIdentEntry::fromBytes(blob.left(50)).modelId(), ModelId);
    EXPECT_EQ(blob.right(10), Tebil::amp2InitialDescriptionBlob(ModelId).right(10));
    EXPECT_EQ(device->livePreset()->context()->deviceTypeId(), amp2TypeId());
    auto *syncer = qobject_cast<Tebik::PresetListSyncerAmp2 *>(device->presetListSyncer());
    ASSERT_NE(syncer, nullptr);
    EXPECT_FALSE(syncer->hasPowerAmpLists());
    EXPECT_TRUE(qobject_cast<Tebik::PresetListSyncerAmp2 *>(makeDevice(177)->presetListSyncer())
                    ->hasPowerAmpLists());
}

TEST_F(Amp2Fixture, DeviceDataReadCarriesTheBlockAndTheDescription)
{
    const Answer raw = answer(factory()->retrieveDeviceData().first());
    ASSERT_EQ(raw.status, 0u);
    EXPECT_EQ(raw.block.size(), 2 + 68 + 126);
    EXPECT_EQ(raw.block.left(2), QByteArray(2, '\0'));
    EXPECT_EQ(raw.block.mid(70), device->descriptionEntries().first());
    EXPECT_TRUE(raw.header.testFlag(BasicHeader::RES));
    EXPECT_EQ(raw.header.uniqueId(), Uid);

    auto *request = new Tebik::RetrieveDeviceDataRequest(device.get());
    RequestSpy spy(request);
    Tebik::DeviceData read;
    QByteArrayList blobs;
    QObject::connect(request, &Tebik::AbstractRequest::finished, device.get(), [&] {
        read = request->deviceData();
        blobs = request->descriptionEntries();
    });
    request->start();
    finish(spy);
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(read.deviceTypeId(), Amp2Type);
    EXPECT_EQ(blobs, device->descriptionEntries());
}

TEST_F(Amp2Fixture, DeviceDataWriteReplacesTheBlock)
{
    QSignalSpy changed(device.get(), &Tebik::Device::deviceDataChanged);
    Tebik::DeviceData data = amp2Data();
    (*data.rawBlock())[40] = 'Q';
    RequestSpy spy(device->createSubmitDeviceDataRequest(data, QByteArray(), false, 255));
    finish(spy);
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(device->deviceData(), data);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(Amp2Fixture, DescriptionWriteRenamesTheModel)
{
    QSignalSpy changed(device.get(), &Tebik::Device::deviceDataChanged);
    const QByteArray before = device->descriptionEntries().first();
    const QByteArray entry = Tebik::ModelIdentEntry::forUpload(QStringLiteral("Stage Left"), 0x0B0B).toByteArray();
    RequestSpy spy(device->createSubmitDeviceDataRequest(Tebik::DeviceData(), entry, true, 255));
    finish(spy);
    EXPECT_EQ(spy.finished, 1);
    const QByteArray after = device->descriptionEntries().first();
    EXPECT_EQ(after.left(50), entry);
    EXPECT_EQ(after.mid(50), before.mid(50));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Tebik::deviceTypeIdOf(device.get()).firstModelId(), 0x0B0B);

    // A shorter model entry still leaves a well-formed blob behind.
    QByteArray shortEntry = entry.left(30);
    shortEntry[1] = 30;
    ASSERT_EQ(answer(rawCommand(2, false, QByteArray("\x01\x00", 2) + shortEntry)).status, 0u);
    EXPECT_EQ(device->descriptionEntries().first().size(), 126);
    EXPECT_EQ(quint8(device->descriptionEntries().first().at(1)), 50);
    EXPECT_EQ(quint8(device->descriptionEntries().first().at(50)), 5);
}

TEST_F(Amp2Fixture, PasswordEntrySetsTheHashAndOptionFlags)
{
    const QByteArray hash("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    const auto write = [&](quint8 flags) {
        QByteArray entry(14, '\0');
        entry[0] = 10;
        entry[1] = 14;
        entry[2] = char(flags);
        entry.replace(6, 8, hash);
        return answer(rawCommand(2, false, QByteArray("\x01\x00", 2) + entry)).status;
    };
    LogCapture log;
    ASSERT_EQ(write(0x05), 0u);
    EXPECT_EQ(device->passwordHash(), hash);
    EXPECT_TRUE(device->deviceData().optionFlags() & 0x02);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Mock -> setPw. flags: 0b101 pwHash: set")));
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("1122334455667788")));

    ASSERT_EQ(write(0x0A), 0u);
    EXPECT_EQ(device->passwordHash(), hash);
    EXPECT_TRUE(device->deviceData().optionFlags() & 0x04);
    ASSERT_EQ(write(0x02), 0u);
    EXPECT_EQ(device->passwordHash(), hash) << "bit 0 clear leaves the hash";
    EXPECT_FALSE(device->deviceData().optionFlags() & 0x04);
    EXPECT_TRUE(device->deviceData().optionFlags() & 0x02);

    ASSERT_EQ(write(0x01), 0u);
    EXPECT_TRUE(device->passwordHash().isEmpty());
    EXPECT_FALSE(device->deviceData().optionFlags() & 0x02);
}

TEST_F(Amp2Fixture, LiveModeMonitorsUntilItsTimeOut)
{
    QSignalSpy monitoring(device.get(), &Tebik::Device::receivedMonitoringData);
    LogCapture log;
    ASSERT_EQ(answer(factory()->connectionPulse(300, 5, false)).status, 0u);
    EXPECT_TRUE(device->isLiveModeActive());
    EXPECT_TRUE(device->isMonitoring());
    EXPECT_EQ(device->monitoringInterval(), 50);

    ASSERT_TRUE(waitUntil([&] { return monitoring.count() >= 2; }, 2000));
    const auto data = monitoring.at(0).at(1).value<Tebik::MonitoringData>();
    EXPECT_EQ(monitoring.at(0).at(0).value<Tebik::Device *>(), device.get());
    EXPECT_EQ(monitoring.at(0).at(2).toInt(), 0);
    EXPECT_EQ(data.payload().size(), 172);
    EXPECT_EQ(data.inputCount(), 12);
    EXPECT_EQ(data.outputCount(), 4);

    ASSERT_TRUE(waitUntil([&] { return !device->isMonitoring(); }, 3000));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Mock: Live Mode connection timed out")));
    // The time-out stopped the monitoring timer, which alone sends the data: nothing more comes, not even
    // from what a turn of the event loop delivers.
    const int ticks = monitoring.count();
    QCoreApplication::processEvents();
    EXPECT_EQ(monitoring.count(), ticks);

    ASSERT_EQ(answer(factory()->connectionPulse(1000, 5, false)).status, 0u);
    ASSERT_EQ(answer(factory()->connectionPulse(1000, 0, false)).status, 0u);
    EXPECT_FALSE(device->isMonitoring()) << "period 0 stops monitoring at once";
    EXPECT_TRUE(device->isLiveModeActive());
}

TEST_F(Amp2Fixture, OfflineDeviceSendsNoMonitoringData)
{
    QSignalSpy monitoring(device.get(), &Tebik::Device::receivedMonitoringData);
    ASSERT_EQ(answer(factory()->connectionPulse(2000, 1, false)).status, 0u);
    device->setOnline(false);
    // Nothing may come while offline, though the timer keeps running: a look over several of its ticks.
    QTest::qWait(4 * device->monitoringInterval());
    EXPECT_EQ(monitoring.count(), 0);
    EXPECT_TRUE(device->isMonitoring());
    device->setOnline(true);
    ASSERT_TRUE(waitUntil([&] { return monitoring.count() >= 1; }, 2000));
}

// What the amplifier plays on an output depends on the output: a muted one, or one whose channel has no input,
// sends nothing, so its meter stays down while the others move.
TEST_F(Amp2Fixture, MonitoringSilencesMutedOutputsAndOutputsWithoutInput)
{
    const std::unique_ptr<Tebik::DPreset> preset = device->livePreset()->clone();
    Tebik::TreeItem *deviceItem = preset->deviceItem();
    deviceItem->setChildCount(QStringLiteral("input"), 2);
    deviceItem->setChildCount(QStringLiteral("output"), Tebil::MonitoringOutputLevels);
    const auto inputType = [](int channel) { return Tebik::deviceInputAddr(channel).child(QStringLiteral("inputtype")); };
    const auto outputValue = [](int output, const char *tag) {
        return Tebik::deviceOutputAddr(output).child(QString::fromLatin1(tag));
    };
    preset->setValue(inputType(0), 3);
    preset->setValue(inputType(1), 16); // Off, as a newly added channel starts
    struct Output
    {
        int channel;
        bool muted;
        bool silent;
    };
    const Output outputs[Tebil::MonitoringOutputLevels] = {
        {0, false, false}, // plays
        {0, true, true},   // muted
        {1, false, true},  // its channel has no input
        {255, false, true} // feeds from no channel
    };
    for (int o = 0; o < Tebil::MonitoringOutputLevels; ++o) {
        preset->setValue(outputValue(o, "input-ref"), outputs[o].channel);
        preset->setValue(outputValue(o, "mute"), outputs[o].muted);
    }
    device->setLivePreset(*preset);

    QSignalSpy monitoring(device.get(), &Tebik::Device::receivedMonitoringData);
    ASSERT_EQ(answer(factory()->connectionPulse(2000, 1, false)).status, 0u);
    constexpr int messages = 8;
    ASSERT_TRUE(waitUntil([&] { return monitoring.count() >= messages; }, 5000));
    std::set<float> playing;
    for (int m = 0; m < messages; ++m) {
        const auto data = monitoring.at(m).at(1).value<Tebik::MonitoringData>();
        ASSERT_EQ(data.payload().size(), 172) << "message " << m;
        const QList<float> levels = data.outputLevels();
        ASSERT_EQ(levels.size(), Tebil::MonitoringOutputLevels) << "message " << m;
        for (int o = 1; o < Tebil::MonitoringOutputLevels; ++o)
            EXPECT_EQ(levels.at(o), 0.0f) << "message " << m << ", output " << o;
        playing.insert(levels.at(0));
    }
    EXPECT_GE(playing.size(), 3u) << "the playing output stands still at " << *playing.begin();
}

TEST(Amp2Monitoring, PayloadParsesWithLevelsMasksAndInputTypes)
{
    Tebil::MonitoringLevels levels{};
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = 0.1f * float(i);
    levels[3] = 1.5f;
    levels[13] = 2.0f;
    const QByteArray payload = Tebil::amp2MonitoringPayload(levels, {1, 2, 3});
    ASSERT_EQ(payload.size(), 172);
    const Tebik::MonitoringData data(payload);
    ASSERT_TRUE(data.isValid());
    EXPECT_EQ(data.inputCount(), 12);
    EXPECT_EQ(data.outputCount(), 4);
    ASSERT_EQ(data.inputLevels().size(), 12);
    EXPECT_FLOAT_EQ(data.inputLevels().at(3), 1.5f);
    EXPECT_FLOAT_EQ(data.outputLevels().at(1), 2.0f);
    EXPECT_TRUE(data.testStatusBit(0) && data.testStatusBit(1) && data.testStatusBit(2));
    EXPECT_FALSE(data.testStatusBit(3));
    EXPECT_EQ(data.statusByte(0), 42);
    EXPECT_EQ(data.statusByte(3), 42);
    EXPECT_FALSE(data.hasEntry(4));

    const char *signal = payload.constData() + 40;
    EXPECT_EQ(qFromLittleEndian<quint32>(signal), 0xFFEu) << "level 0 is silent";
    EXPECT_EQ(qFromLittleEndian<quint32>(signal + 4), 0x008u | 0x400u | 0x800u) << "levels above 0.99 clip";
    EXPECT_EQ(QByteArray(signal + 8, 8), QByteArray("\x01\x02\x03\x10\x10\x10\x10\x10", 8));

    // Output 1 has level 2: gain record 1/2, byte 2 * 50 + 100.
    const char *record = payload.constData() + 124 + 12;
    float inverse;
    std::memcpy(&inverse, record + 4, 4);
    EXPECT_FLOAT_EQ(inverse, 0.5f);
    EXPECT_EQ(qFromLittleEndian<quint32>(record + 8), 200u);
}

TEST(Amp2Monitoring, LevelsComeFromTheSharedGeneratorAndStayFinite)
{
    EXPECT_EQ(Tebil::monitoringLevel(0), 0.0f);
    EXPECT_NEAR(Tebil::monitoringLevel(0x80000000u), float(std::log(2.0) / 4 * 0.9), 1e-6);
    for (quint32 draw : {0xFFFFFFFFu, 0xFFFFFF80u, 0xFFFFFFF0u})
        EXPECT_TRUE(std::isfinite(Tebil::monitoringLevel(draw))) << draw;

    std::mt19937 copy = Tebil::monitoringGenerator();
    const Tebil::MonitoringLevels levels = Tebil::drawMonitoringLevels();
    for (float level : levels)
        EXPECT_EQ(level, Tebil::monitoringLevel(quint32(copy())));
    EXPECT_EQ(std::mt19937::default_seed, 5489u);
}

// A simulated device can be dropped while a live connection is up: the pulse that its
// communicator fails on the way out must not reach back into the half-destroyed device.
TEST_F(Amp2Fixture, DestroyingTheDeviceWhilePulsingIsSafe)
{
    auto *pulser = new Tebik::ConnectionPulser(device.get());
    QPointer<Tebik::ConnectionPulser> guard(pulser);
    ASSERT_NE(pulser->startPulsing(std::chrono::milliseconds(3000), std::chrono::milliseconds(7000), false), nullptr);
    device.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(guard.isNull());
}
