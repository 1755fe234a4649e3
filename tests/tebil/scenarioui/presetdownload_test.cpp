// User presets dragged from a simulated amplifier onto the scenario's preset
// tables: the real device manager talks to a MockDeviceHost over loopback UDP
// (manager 127.0.10.1, host 127.0.10.2) with a short command time-out.

#include "definitionfiles.h"
#include "hostfixture.h"
#include "presetmodelworld.h"

#include "tebil/devpresets/lists/deviceuserpresetmimedata.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/presets/devicespecmodel.h"
#include "tebil/scenario/presets/devicespecrows.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenarioui/localpresetlibraryglobalmodel.h"
#include "tebil/scenarioui/localuserpresetmodel.h"
#include "tebil/scenarioui/scenariopresetdownload.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/protocol/v2/basicheader.h"

#include "requestspy.h"
#include "waituntil.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Index = Tebik::PresetInfoList::Index;
using ZuvTest::waitUntil;

// Tests that need the simulated amplifier mapped pass the same uid to addAmp2(), and the mapper
// then finds that scenario device for it.
constexpr quint32 AmpUid = 0x0A0B0D01u;
constexpr int MsgPreset = 6;

QHostAddress ip(int n)
{
    return QHostAddress(QStringLiteral("127.0.10.%1").arg(n));
}

//! A user preset slot of the amplifier.
Index slot(quint8 position)
{
    return Index(position, true, 0);
}

//! Whether a command reads the stored preset at the position.
bool isPresetRead(const Tebik::BasicHeader &h, int position)
{
    // The size is checked before the third payload byte is read. The cast to quint8 matters for
    // high positions: as a signed char, 200 would read as -56 and not match.
    return h.type() == MsgPreset && h.testFlag(Tebik::BasicHeader::REQ) && h.payload().size() >= 3
           && quint8(h.payload().at(2)) == position;
}

//! The simulated amplifier, refusing the read of one position with a status code when told to.
class Amp : public Tebil::Amp2MockDevice
{
public:
    Amp(const Tebik::DeviceData &data, const Tebik::DeviceConfigRepo *repository)
        : Amp2MockDevice(data, repository, PresetModelWorld::amp2TypeId(), AmpUid)
    {
    }

    // Throwing takes the place of a reply. The 5 given here is the code that later appears in the
    // failure text as "error code 5".
    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        // Position 0 is a valid slot, so "refuse nothing" needs an empty optional and not a
        // special number.
        if (refusedPosition && isPresetRead(header, *refusedPosition))
            throw Tebik::MockDeviceError(5);
        return Amp2MockDevice::handleMessage(command);
    }

    std::optional<int> refusedPosition;
};

// Tests first check bound, then call announce(), and after that use syncer(), the mapper or a
// model. Everything runs in one event loop, which waitUntil() keeps going.
class DownloadWorld : public PresetModelWorld::World
{
protected:
    DownloadWorld()
        : deviceManager(&repository(), ip(1))
    {
        // A constructor cannot stop a test with an ASSERT, so the result is kept and each test
        // asserts it as its first step.
        bound = HostTest::pollHostQuickly(deviceManager, host, ip(1), ip(2));
    }

    //! Puts the amplifier named name on the wire with the presets in its user slots 0, 1, ...
    Tebik::Device *announce(const QStringList &presetNames, const QString &name = QStringLiteral("Amp 1"))
    {
        // The amplifier is fully set up and added to the host before polling starts, so the first
        // deviceFound signal already describes the finished device. On any time-out the function
        // returns null, which the tests assert on.
        Tebik::DeviceData data = HostTest::deviceDataOf(176);
        data.setName(name);
        // Vendor 4 and type 176 come back in the plain identity the library model derives for this
        // amplifier.
        data.setVendorId(4);
        amp = std::make_unique<Amp>(data, &repository());
        amp->setLivePreset(*amp2Preset(QStringLiteral("Running")));
        host.addComponent(amp.get());
        deviceManager.initIpPolling();
        if (!waitUntil([&] { return found.count() >= 1; }, 5000))
            return nullptr;
        device = found.first().at(0).value<Tebik::Device *>();
        // Each upload is awaited before the next starts, so the preset at list position p is known
        // to be in slot p when the function returns.
        for (int p = 0; p < presetNames.size(); ++p) {
            ZuvTest::RequestSpy stored(
                syncer()->submitPreset(amp2Preset(presetNames.at(p)).get(), slot(quint8(p)), false));
            // A request counts as ended however it ended. The second condition is what tells
            // success from failure.
            if (!waitUntil([&] { return stored.endings() == 1; }, 5000) || stored.finished != 1)
                return nullptr;
        }
        return device;
    }

    // Usable once announce() has succeeded; until then device is null.
    Tebik::PresetListSyncer *syncer() const { return device->presetListSyncer(); }

    // The mapper belongs to the connected-devices model kept in the fixture. A second call
    // replaces that model, and a reference from the first call is then no longer valid.
    Tebil::DeviceMapper &makeMapper()
    {
        connected = std::make_unique<Tebil::SystemConnectedDevicesModel>(&deviceManager, nullptr, manager.get(),
                                                                         configuration.get());
        return *connected->deviceMapper();
    }

    //! The names of the scenario presets besides the virtual-matrix preset, in row order.
    QStringList presetNames() const
    {
        QStringList names;
        for (Tebil::PresetObject *preset : presets()->presetObjects())
            names << preset->name();
        return names;
    }

    // Counts requests of the preset type for whatever slot, so the result is only meaningful as a
    // difference between two calls.
    int presetReads() const
    {
        return int(std::count_if(host.commands().begin(), host.commands().end(), [](const Tebik::BasicHeader &h) {
            return h.type() == MsgPreset && h.testFlag(Tebik::BasicHeader::REQ);
        }));
    }

    // The order of these members matters. The spy's initializer connects to deviceManager, which
    // must exist by then, and the connected-devices model comes last so that it is destroyed while
    // the device manager it uses is still alive.
    Tebil::MockDeviceHost host;
    bool bound = false;
    Tebil::DeviceManager deviceManager;
    QSignalSpy found{&deviceManager, &Tebil::DeviceManager::deviceFound};
    std::unique_ptr<Amp> amp;
    Tebik::Device *device = nullptr;
    std::unique_ptr<Tebil::SystemConnectedDevicesModel> connected;
};

//! Records the download signals of a model in their order.
struct DownloadLog
{
    // A template, because the two models offer the same three signals and the log relies on
    // nothing else they might share.
    template<class Model>
    explicit DownloadLog(Model *model)
    {
        // The context object ends the connections when the log goes out of scope. Without it, a
        // later signal would call a lambda whose captured log is gone.
        QObject::connect(model, &Model::downloadStarted, &context, [this](const QString &w) { events << "started:" + w; });
        QObject::connect(model, &Model::downloadFinished, &context, [this] { events << QStringLiteral("finished"); });
        QObject::connect(model, &Model::downloadFailed, &context, [this](const QString &e) { events << "failed:" + e; });
    }
    // Matching by prefix lets a test wait for "failed" before it compares the whole message.
    int count(const QString &prefix) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const QString &e) { return e.startsWith(prefix); }));
    }

    QObject context;
    QStringList events;
};

TEST_F(DownloadWorld, DroppedPresetsAreStoredUnderTheDevicesIdentityAndTheDownloadFinishesOnce)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(announce({QStringLiteral("Warm"), QStringLiteral("Cold"), QStringLiteral("Flat")}));
    Tebil::Amplifier2Object *scenarioAmp = addAmp2(QStringLiteral("Main"));
    Tebil::LocalUserPresetModel model(presets(), nullptr, configuration->dsdPresetLibFacade().get());
    model.setDevice(scenarioAmp);
    DownloadLog log(&model);
    // -1 stands for "not emitted yet". The count is taken inside the signal, because reading it
    // after the wait could also include presets stored after the finish.
    int rowsAtFinish = -1;
    QObject::connect(&model, &Tebil::LocalUserPresetModel::downloadFinished, &log.context,
                     [&] { rowsAtFinish = presets()->presetCount(); });

    Tebil::DeviceUserPresetMimeData data(syncer(), {slot(0), slot(1), slot(2)});
    ASSERT_TRUE(model.canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    // The same payload is accepted as a copy and refused as a move.
    EXPECT_FALSE(model.canDropMimeData(&data, Qt::MoveAction, -1, -1, {}));
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    // The drop returns before the presets have arrived; the requests proceed while waitUntil()
    // runs the event loop.
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("finished")) == 1; }, 5000)) << log.events.join('|').toStdString();
    // One start and one finish frame the whole drop, however many presets it carries.
    EXPECT_EQ(log.events, (QStringList{"started:Downloading presets...", "finished"}));
    EXPECT_EQ(rowsAtFinish, 3) << "finished after the third preset is stored";
    EXPECT_EQ(presetNames(), (QStringList{"Warm", "Cold", "Flat"}));
    for (Tebil::PresetObject *preset : presets()->presetObjects())
        EXPECT_TRUE(Tebil::sameDeviceSpec(*preset->deviceSpec(), scenarioAmp->deviceIdentity()));
    EXPECT_EQ(model.scenarioPresets().size(), 3) << "listed for the device";

    // The same presets again are reused, not added.
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    // The log keeps running over all drops of the test, so the second finish is awaited as a count
    // of 2.
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("finished")) == 2; }, 5000));
    EXPECT_EQ(presetNames(), (QStringList{"Warm", "Cold", "Flat"}));

    // A drop of nothing only announces itself.
    Tebil::DeviceUserPresetMimeData none(syncer(), {});
    ASSERT_TRUE(model.dropMimeData(&none, Qt::CopyAction, -1, -1, {}));
    // The three drops give started counts of 1, 2 and 3, while finished stays at 2: with no
    // request to wait for, no end is reported.
    EXPECT_EQ(log.count(QStringLiteral("started")), 3);
    EXPECT_EQ(log.count(QStringLiteral("finished")), 2);
}

TEST_F(DownloadWorld, ATimedOutRequestEndsTheDownloadWithOneReportAndAbortsTheRest)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(announce({QStringLiteral("Warm"), QStringLiteral("Cold"), QStringLiteral("Flat")}));
    Tebil::Amplifier2Object *scenarioAmp = addAmp2(QStringLiteral("Main"));
    Tebil::LocalUserPresetModel model(presets(), nullptr, configuration->dsdPresetLibFacade().get());
    model.setDevice(scenarioAmp);
    DownloadLog log(&model);
    // The host swallows the read of slot 1 and answers the others, so the time-out hits the middle
    // of three requests.
    host.setAnswerFilter([](const Tebik::BasicHeader &h) { return !isPresetRead(h, 1); });

    Tebil::DeviceUserPresetMimeData data(syncer(), {slot(0), slot(1), slot(2)});
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("failed")) == 1; }, 5000));
    // Whatever was still under way has had time to end.
    waitUntil([] { return false; }, 800);
    // The full list is compared after the extra wait, so a second failure report or a late finish
    // would show up here. Whether "Warm" was stored is left open, as its request came before the
    // failing one.
    EXPECT_EQ(log.events, (QStringList{"started:Downloading presets...",
                                       "failed:<h3>Failed downloading presets:</h3><p>Our request to \"Amp 1\" timed "
                                       "out</p>"}));
    EXPECT_FALSE(presetNames().contains(QStringLiteral("Cold")));
    EXPECT_FALSE(presetNames().contains(QStringLiteral("Flat"))) << "the third request was aborted";

    // A new drop is a new download.
    host.setAnswerFilter(nullptr);
    Tebil::DeviceUserPresetMimeData again(syncer(), {slot(2)});
    ASSERT_TRUE(model.dropMimeData(&again, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("finished")) == 1; }, 5000));
    EXPECT_TRUE(presetNames().contains(QStringLiteral("Flat")));
}

TEST_F(DownloadWorld, ARejectionReportsTheStatusCodeAndAnEscapedDeviceName)
{
    ASSERT_TRUE(bound);
    // The name consists partly of characters that have a meaning in HTML, and the failure message
    // is HTML.
    ASSERT_TRUE(announce({QStringLiteral("Warm")}, QStringLiteral("Amp <&>")));
    // Set after announce(), once the preset is in its slot, so the refusal concerns the download
    // alone.
    amp->refusedPosition = 0;
    Tebil::DeviceMapper &mapper = makeMapper();
    // The library model needs an identity for the source device before it requests anything.
    // Mapping the amplifier provides one, so the test gets as far as the rejected read.
    addAmp2(QStringLiteral("Main"), AmpUid);
    ASSERT_TRUE(mapper.databaseDeviceFor(device));
    Tebil::LocalPresetLibraryGlobalModel model(manager.get(), &mapper);
    DownloadLog log(&model);

    Tebil::DeviceUserPresetMimeData data(syncer(), {slot(0)});
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("failed")) == 1; }, 5000));
    // The three special characters must arrive as entities, or a rich text view would take them
    // for markup and garble the name.
    EXPECT_EQ(log.events.last(), QStringLiteral("failed:<h3>Failed downloading presets:</h3><p>Our request was "
                                                "rejected by \"Amp &lt;&amp;&gt;\" (error code 5)</p>"));
    EXPECT_TRUE(presetNames().isEmpty());
}

TEST_F(DownloadWorld, TheLibraryModelIdentifiesTheSourceDeviceBeforeDownloading)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(announce({QStringLiteral("Warm")}));
    Tebil::DeviceMapper &mapper = makeMapper();
    Tebil::LocalPresetLibraryGlobalModel model(manager.get(), &mapper);
    DownloadLog log(&model);
    QSignalSpy unidentified(&model, &Tebil::LocalPresetLibraryGlobalModel::presetSourceIdentificationFailed);
    Tebil::DeviceUserPresetMimeData data(syncer(), {slot(0)});

    // Unmapped, unknown to the DSP library and to every speaker system.
    const int readsBefore = presetReads();
    EXPECT_FALSE(model.canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    // The drop returns true even though the source cannot be identified. The failure is told by
    // its own signal, and neither a start nor a failed download is logged.
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    EXPECT_EQ(unidentified.count(), 1);
    EXPECT_TRUE(log.events.isEmpty());
    // Gives a request sent by mistake 300 ms to reach the host before the counts are compared.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(presetReads(), readsBefore) << "no request was made";

    // A single model id the DSP library knows: the plain identity.
    DefinitionFiles::Definition definition;
    // These values and the key used for installing describe the same model: vendor 0x04, type
    // 0x00b0, which is 176, and model 1.
    definition.deviceType = 176;
    definition.modelId = 1;
    const QString path = QDir(installation.path()).filePath(QStringLiteral("amp176.ddd"));
    DefinitionFiles::writeDefinition(path, definition);
    configuration->dspLibrary()->install(path, QStringLiteral("0x04:00b0:0001"));
    ASSERT_TRUE(model.canDropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("finished")) == 1; }, 5000));
    // Three fields are set and the rest keep their defaults, so the stored spec must not carry
    // anything beyond vendor, type and model.
    Tebil::DeviceIdentity plain;
    plain.vendorId = 4;
    plain.deviceTypeId = 176;
    plain.modelId = 1;
    ASSERT_EQ(presets()->presetCount(), 1);
    EXPECT_TRUE(Tebil::sameDeviceSpec(*presets()->presetObjects().first()->deviceSpec(), plain));

    // Mapped to a scenario device: that device's identity.
    Tebil::Amplifier2Object *mapped = addAmp2(QStringLiteral("Main"), AmpUid);
    ASSERT_EQ(mapper.databaseDeviceFor(device), mapped);
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("finished")) == 2; }, 5000));
    // Reuse depends on the device spec as well as the content: the same "Warm" is stored a second
    // time because its spec differs.
    ASSERT_EQ(presets()->presetCount(), 2) << "another spec, so another preset";
    EXPECT_TRUE(Tebil::sameDeviceSpec(*presets()->presetObjects().last()->deviceSpec(), mapped->deviceIdentity()));
    // Still the one report from the first drop; the two identified downloads added none.
    EXPECT_EQ(unidentified.count(), 1);
}

TEST_F(DownloadWorld, AStoringFailureIsReportedAsAnUnexpectedErrorInEachModelsWords)
{
    ASSERT_TRUE(bound);
    // The failure meant here is the insert's, after the whole preset has
    // arrived: the short command time-out of the other tests would let a slow
    // (sanitized) build fail the download itself first.
    deviceManager.ipExchanger()->setV2CommandTimeoutMs(5000);
    ASSERT_TRUE(announce({QStringLiteral("Warm")}));
    Tebil::Amplifier2Object *scenarioAmp = addAmp2(QStringLiteral("Main"));
    Tebil::LocalUserPresetModel model(presets(), nullptr, configuration->dsdPresetLibFacade().get());
    model.setDevice(scenarioAmp);
    DownloadLog log(&model);
    // The preset table is gone from under the model: every insert fails.
    QSqlQuery(manager->database()).exec(QStringLiteral("ALTER TABLE preset RENAME TO preset_gone"));

    // The table is renamed after the model and its device are set up, so the download runs
    // normally and just the storing step fails.
    Tebil::DeviceUserPresetMimeData data(syncer(), {slot(0)});
    ASSERT_TRUE(model.dropMimeData(&data, Qt::CopyAction, -1, -1, {}));
    ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("failed")) == 1; }, 5000));
    // The heading names the step that failed, inserting and not downloading, so the two kinds of
    // failure can be told apart in the message.
    EXPECT_EQ(log.events.last(),
              QStringLiteral("failed:<h3>Failed inserting preset into scenario lib:</h3><p>Unexpected Error</p>"));
    EXPECT_EQ(log.count(QStringLiteral("finished")), 0);

    // The library model words the reason in its own way; an unknown reason has no text.
    Tebil::ScenarioPresetDownload library(presets(), "Tebil::LocalPresetLibraryGlobalModel", "Unexpected error");
    // explanation() is called directly, without a download. The last argument can be null here
    // because none of these three messages names a device.
    EXPECT_EQ(library.explanation(QStringLiteral("x"), Tebik::AbstractRequest::Error, {}, nullptr),
              QStringLiteral("<h3>Failed x:</h3><p>Unexpected error</p>"));
    // 9 has no wording of its own, so the heading is followed by an empty paragraph.
    EXPECT_EQ(library.explanation(QStringLiteral("x"), 9, {}, nullptr), QStringLiteral("<h3>Failed x:</h3><p></p>"));
    EXPECT_EQ(library.explanation(QStringLiteral("x"), Tebik::AbstractRequest::Aborted, {}, nullptr),
              QStringLiteral("<h3>Failed x:</h3><p>Aborted</p>"));
}

} // namespace
