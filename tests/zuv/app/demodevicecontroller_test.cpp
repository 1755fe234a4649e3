/*
 * Builds a DemoDeviceController over a temporary folder of project and controller files and checks
 * which demo devices come out, what they hold and what is logged. The folder has to be filled
 * before the controller is made, since the tests read its device list straight after construction.
 * The recorders take the place of the device registry and the CusCon list manager, so calls made
 * on switching the devices online can be counted. One repository serves the whole suite, while the
 * folder and the registry are new for every test.
 */
#include "zuv/app/demo/demodevicecontroller.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devpresets/userpresets/userpresetdescription.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/hmxmockdevice.h"
#include "tebil/mock/mockcommunicator.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "zuv/app/appresources.h"

#include "../../tebil/mock/demoprojectfiles.h"
#include "logcapture.h"
#include "waituntil.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ZuvTest::LogCapture;
using Zuv::Man::DemoDeviceController;

namespace {

// Appends without looking for duplicates, so a device registered twice shows up as a size of 2.
// The pointers are borrowed, never deleted here.
class RecordingRegistry : public Zuv::Man::DemoDeviceRegistry
{
public:
    void addDevice(Tebik::Device *device) override { added.append(device); }
    QList<Tebik::Device *> added;
};

// Keeps one inner list per call, so the number of requests can be told apart from the number of
// devices in a request.
class RecordingCusConLists : public Zuv::Man::DemoCusConLists
{
public:
    void requestLists(const QList<Tebik::Device *> &devices) override { requests.append(devices); }
    QList<QList<Tebik::Device *>> requests;
};

class DemoDevices : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebil::registerUserPresetDescription();
        sRepo = new Tebil::DCRUniversal();
    }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }

    // The registry and the folder belong to the fixture and the result to the test body, so the
    // controller is destroyed before both. An empty reader leaves the controller without a
    // test-supplied way of reading CusCon files.
    std::unique_ptr<DemoDeviceController> controller(bool demoMode, Zuv::Man::CusConFileReader reader = {},
                                                     const Tebil::DsdPresetLibFacade *speakerPresets = nullptr)
    {
        return std::make_unique<DemoDeviceController>(
            sRepo, &registry, nullptr, Zuv::Man::DemoStartOptions{demoMode, folder.path(), speakerPresets},
            std::move(reader));
    }

    // Writes a default project first and then overwrites its version, so files made here differ in
    // name and version alone.
    QString project(const QString &name, int fileVersion)
    {
        const QString path = folder.filePath(name);
        DemoProjectFiles::writeProject(sRepo, path, DemoProjectFiles::Project());
        DemoProjectFiles::setFileVersion(path, fileVersion);
        return path;
    }

    // Returns void because ASSERT_TRUE needs that; a failure ends this helper but not the calling
    // test. The file is closed when the QFile goes out of scope, so its content is on disk before
    // a controller looks at the folder.
    void touch(const QString &name)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("controller");
    }

    static inline Tebil::DCRUniversal *sRepo = nullptr;
    QTemporaryDir folder;
    RecordingRegistry registry;
};

// The project has version 10, which demo mode would accept, so a single device shows that the
// folder's projects are left out when demo mode is off.
TEST_F(DemoDevices, WithoutDemoModeOnlyTheDemoAmplifier)
{
    project(QStringLiteral("a.hmxp"), 10);
    const auto c = controller(false);
    ASSERT_EQ(c->devices().size(), 1u);
    Tebik::MockDevice *amp = c->devices().front();
    ASSERT_TRUE(qobject_cast<Tebil::Amp2MockDevice *>(amp));
    EXPECT_EQ(amp->name(), QStringLiteral("DEMO Amp"));
    EXPECT_EQ(amp->deviceData().deviceTypeId(), 176);
    EXPECT_EQ(amp->deviceData().vendorId(), 4);
    EXPECT_EQ(amp->deviceData().hardwareFlags(), 1u);
    EXPECT_TRUE(registry.added.isEmpty()) << "unknown to the application before the first switch-on";
}

// Versions 4 and 5 lie on either side of the limit. The text file carries version 10, so its name
// alone keeps it out. That leaves one device from b-new.hmxp, placed first, plus three from the
// demo table: four in all.
TEST_F(DemoDevices, ProjectsOlderThanVersionFiveAreSkipped)
{
    project(QStringLiteral("a-old.hmxp"), 4);
    project(QStringLiteral("b-new.hmxp"), 5);
    project(QStringLiteral("c.txt"), 10);
    LogCapture log;
    const auto c = controller(true);
    EXPECT_EQ(log.count(QtCriticalMsg, QStringLiteral("too old for Demo Device creation, version= 4")), 1);
    ASSERT_EQ(c->devices().size(), 4u);
    EXPECT_TRUE(qobject_cast<Tebil::HmxMockDevice *>(c->devices().front()));
    EXPECT_EQ(c->devices().at(1)->name(), QStringLiteral("DEMO Amp"));
}

TEST_F(DemoDevices, DemoModeAddsASecondAmplifierAndABeamColumnEachWithACompleteLibrary)
{
    // The application's speaker library with its speaker preset library.
    Zuv::initAppResources();
    // Declared before the library and the controller, so the directory is removed after both are
    // gone.
    QTemporaryDir appData;
    Tebil::ProperSpeakerLibrary library(QDir(appData.path()), sRepo);
    library.reload();
    const Tebil::DsdPresetLibFacade speakerPresets(&library, Tebik::genericPresetLibName, nullptr);
    const auto c = controller(true, {}, &speakerPresets);
    ASSERT_EQ(c->devices().size(), 3u);
    const auto *amp = qobject_cast<Tebil::Amp2MockDevice *>(c->devices().at(0));
    const auto *amp2 = qobject_cast<Tebil::Amp2MockDevice *>(c->devices().at(1));
    const auto *column = qobject_cast<Tebil::BsaMockDevice *>(c->devices().at(2));
    ASSERT_TRUE(amp && amp2 && column);
    EXPECT_EQ(amp->name(), QStringLiteral("DEMO Amp"));
    EXPECT_EQ(amp2->name(), QStringLiteral("DEMO Amp2"));
    EXPECT_EQ(amp2->deviceData().deviceTypeId(), 177);
    EXPECT_EQ(column->name(), QStringLiteral("DEMO Column"));
    EXPECT_EQ(column->deviceData().vendorId(), 29);
    // A library version other than 255 is a complete library: the speaker preset library's.
    EXPECT_EQ(amp->libraryVersion(), *speakerPresets.dsdInfo());
    EXPECT_EQ(amp2->libraryVersion(), *speakerPresets.dsdInfo());
    // The maker's own amplifier holds every speaker preset in its factory banks; the other brand's only what its
    // example channel plays, as an upload leaves it.
    const auto crossovers = [](const Tebil::Amp2MockDevice *device) {
        // Lists the stored presets as bank/position:component/preset, for example
        // "0/0:ps12/default". Entries marked up and the live slot are passed over, so the counts
        // below cover the remaining banks only.
        QStringList held;
        for (auto it = device->presetStore().cbegin(); it != device->presetStore().cend(); ++it) {
            if (it.key().up || it.key() == Tebil::Amp2MockDevice::LiveSlot)
                continue;
            const auto preset = device->binaryConverter()->binaryToTree(it.value());
            held << QStringLiteral("%1/%2:").arg(it.key().bank).arg(it.key().position)
                        + preset->value(Tebik::TIAddr{"device", "speaker-meta", "speaker-component-id"}).toString()
                        + "/" + preset->value(Tebik::TIAddr{"device", "speaker-meta", "preset-id"}).toString();
        }
        return held;
    };
    EXPECT_EQ(crossovers(amp).size(), 5) << crossovers(amp).join(", ").toStdString();
    // The slash belongs to the check: without it, bank 160 would pass as bank 16.
    for (const QString &held : crossovers(amp))
        EXPECT_TRUE(held.startsWith("16/")) << held.toStdString();
    EXPECT_EQ(crossovers(amp2), QStringList{"0/0:ps12/default"});
    EXPECT_EQ(column->presetStore().size(), 4) << "the live slot and three named factory presets";
}

TEST_F(DemoDevices, ProjectWithoutConfigurationGivesNoDeviceAndNoEscape)
{
    DemoProjectFiles::Project p;
    p.deviceType = 9;
    p.presets.clear();
    DemoProjectFiles::writeProject(sRepo, folder.filePath(QStringLiteral("odd.hmxp")), p);
    LogCapture log;
    // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its own,
    // where a variable declared inside would be lost.
    std::unique_ptr<DemoDeviceController> c;
    ASSERT_NO_THROW(c = controller(true));
    EXPECT_EQ(c->devices().size(), 3u) << "the devices of the demo table only";
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("without configuration")));
}

// Follows the interval through two switch-ons: 200 at first, 5 after the first, then 7 set by
// hand, which the second must leave alone. As 7 equals neither earlier value, a reset would be
// noticed.
TEST_F(DemoDevices, FirstSwitchOnRegistersOnceAndSetsTheInterval)
{
    const auto c = controller(false);
    RecordingCusConLists lists;
    // Has to come before the first switch-on, as the list request is made there and not repeated
    // later.
    c->setCusConManager(&lists);
    Tebik::MockDevice *amp = c->devices().front();
    // An unchecked cast, which relies on the demo amplifier having a mock communicator.
    auto *communicator = static_cast<Tebik::MockCommunicator *>(amp->communicator());
    EXPECT_EQ(communicator->interval(), 200);

    c->setDemoDevicesOnline(true);
    EXPECT_EQ(registry.added, QList<Tebik::Device *>{amp});
    EXPECT_EQ(communicator->interval(), 5);
    ASSERT_EQ(lists.requests.size(), 1);

    c->setDemoDevicesOnline(false);
    EXPECT_FALSE(amp->isOnline());
    communicator->setInterval(7);
    c->setDemoDevicesOnline(true);
    EXPECT_TRUE(amp->isOnline());
    EXPECT_EQ(registry.added.size(), 1);
    EXPECT_EQ(lists.requests.size(), 1);
    EXPECT_EQ(communicator->interval(), 7);
}

TEST_F(DemoDevices, CusConGoesOnlyToTheDevicesItNames)
{
    touch(QStringLiteral("a.tvcd"));
    touch(QStringLiteral("b.tvcd"));
    // The demo amplifier takes the next unique id.
    const quint32 ampId = Tebil::takeVirtualDeviceUniqueId() + 1;
    // Decides by file name and never opens the file, so the bytes written by touch() don't matter.
    // The definition for a.tvcd connects to the amplifier's id, the one for b.tvcd to 0x12345678,
    // which the test expects no demo device to have.
    const auto reader = [ampId](const QString &path) {
        const bool forAmp = path.endsWith(QLatin1String("a.tvcd"));
        auto definition = std::make_shared<Tebik::CusConDefinition>(QStringLiteral("Panel"), QColor(1, 2, 3),
                                                                    forAmp ? "amp" : "none");
        Tebik::CusConCtlDefinition control;
        control.name = "Level";
        control.type = Tebik::CusConCtlType::Gain;
        control.connections.push_back({forAmp ? ampId : 0x12345678u, Tebik::TIAddr{"device", "input", 0}});
        definition->addControl(std::move(control));
        return definition;
    };
    // Must exist before the controller, because the sending is logged during construction.
    LogCapture log;
    const auto c = controller(true, reader);
    // Confirms the predicted id: had the call above returned 40, the amplifier would have to be
    // 41. Taking another id in between would break the match and leave a.tvcd without its device.
    ASSERT_EQ(c->devices().front()->uniqueId(), ampId);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Sending CusCon")), 1);
    // Sending is checked at once, but success is reported later, so the test waits for that
    // message before counting what the amplifier holds.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return log.contains(QtDebugMsg, QStringLiteral("Success: Panel (amp)")); },
                                   5000));
    EXPECT_EQ(static_cast<Tebil::Amp2MockDevice *>(c->devices().front())->cusCons().size(), 1);
}

} // namespace
