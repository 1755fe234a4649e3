// The demonstration beam column of the built-in speaker library, steered the
// way a user does it: added to a working scenario from the library, an area
// in front of it, the beam-steering dialog opened for it and "Run MOM"
// pressed, with small optimiser settings so that the run stays short; and the
// column of the demo hall the build writes: steered in its vertical plane,
// its window opened without changing the scenario, and every algorithm the
// window offers for it run to filters on a small scale. And the demo devices'
// "DEMO Column" as the array designer meets it: a connected device that is
// that column, added from the device or identified with the demo scenario's
// side column, and synchronised with it.
#include "logcapture.h"
#include "quickmomsettings.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/device.h"
#include "tebil/beamsteering/beamsteeringrecords.h"
#include "tebil/cus/manager.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedspeaker.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "zuv/app/appresources.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "zuv/app/startup.h"

#include "apptestsupport.h"
#include "zuv/dad/audienceinsightofspeakermodel.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"

#include <QComboBox>
#include <QDir>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const Tebil::DCRUniversal &repository()
{
    return AppTest::linkedRepository();
}

//! A working scenario over the built-in speaker library, with the program's resources and style.
class DemoBeamColumn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Zuv::initAppResources();
        // The dialog's plots take their icons and colours from the program's style.
        Zuv::reloadApplicationStyle();
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library", "speaker_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(
            &repository(), QDir(appData.path()), QDir(installation.path()), nullptr,
            Tebil::defaultBuiltInSpeakerLibPath());
        manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
        ASSERT_TRUE(manager);
    }
    void TearDown() override
    {
        // Nothing of a run may outlive the scenario it steers.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    //! Opens the dialog for the column and waits until its array is built and the optimiser is ready.
    static bool openAndBuild(Zuv::Dad::BeamsteeringDialog &dialog, Tebil::BeamLoudspeakerSystemObject *column)
    {
        dialog.openFor(column);
        Tebil::AbstractBeamsteeringAlgo *algo = dialog.algorithmDriver();
        return ZuvTest::waitUntil([&] { return dialog.isArrayReady(); }, 60000)
            && ZuvTest::waitUntil([&] { return algo->state() == Tebil::AbstractBeamsteeringAlgo::Ready; }, 60000);
    }

    //! Presses "Run MOM" and waits for the end of the run; the run's failure when it ended without filters.
    static ::testing::AssertionResult runToFilters(Zuv::Dad::BeamsteeringDialog &dialog)
    {
        Tebil::AbstractBeamsteeringAlgo *algo = dialog.algorithmDriver();
        ZuvTest::LogCapture log;
        QSignalSpy finished(algo, &Tebil::AbstractBeamsteeringAlgo::computationFinished);
        QSignalSpy cancelled(algo, &Tebil::AbstractBeamsteeringAlgo::computationCancelled);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("runOptimizerButton")), Qt::LeftButton);
        if (!ZuvTest::waitUntil([&] { return finished.count() + cancelled.count() > 0; }, 300000))
            return ::testing::AssertionFailure() << "the run did not end";
        if (finished.count() != 1 || cancelled.count() != 0)
            return ::testing::AssertionFailure() << algo->failure().toStdString() << "\n"
                                                 << log.lines().join('\n').toStdString();
        if (dialog.syncState() != Zuv::Dad::BeamsteeringDialog::InSync)
            return ::testing::AssertionFailure() << "sync state " << int(dialog.syncState());
        // Every one of the column's eight channels has a designed FIR of finite taps, not silence.
        for (int channel = 0; channel < 8; ++channel) {
            const QList<double> taps = algo->firCoefficients(channel);
            if (quint32(taps.size()) != algo->firLength())
                return ::testing::AssertionFailure() << "channel " << channel << ": " << taps.size() << " taps";
            double energy = 0.0;
            for (const double t : taps) {
                if (!std::isfinite(t))
                    return ::testing::AssertionFailure() << "channel " << channel << ": a tap is not finite";
                energy += t * t;
            }
            if (!(energy > 0.0))
                return ::testing::AssertionFailure() << "channel " << channel << " is silent";
        }
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr manager;
};

TEST_F(DemoBeamColumn, TheBuiltInColumnSteersToFiniteFiltersFromTheDialog)
{
    ASSERT_TRUE(manager->speakerLibrary()->systemIds().contains(QStringLiteral("zuv.bc16.column")));

    // The column as the array designer adds it, and an area 10 m ahead of it.
    Tebil::DevicesModel *devices = manager->devicesModel();
    const int id = devices->addSpeakerSystem(QStringLiteral("zuv.bc16.column"), QStringLiteral("single"),
                                             QStringLiteral("Column"), 0);
    ASSERT_GE(id, 0);
    auto *column = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    ASSERT_TRUE(column);
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int areaId = listeners->addListenerObject(Tebil::ListenerObject::RectangleArea);
    auto *area = qobject_cast<Tebil::ListenerAreaObject *>(listeners->objectAt(listeners->rowOfId(areaId)));
    ASSERT_TRUE(area);
    area->setValue(QStringLiteral("pos_x"), 10.0);
    area->setValue(QStringLiteral("pos_y"), 0.0);

    Zuv::Dad::BeamsteeringDialog dialog(manager.get());
    dialog.show();
    ASSERT_TRUE(openAndBuild(dialog, column));

    ZuvTest::chooseQuickMomSettings(dialog.settingsGroup());
    EXPECT_TRUE(runToFilters(dialog));
    EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("applyButton"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("failureMsg"))->isVisible());
}

//! The demo hall as the build wrote it, loaded as the array designer opens a project.
class DemoHallColumn : public DemoBeamColumn
{
protected:
    void SetUp() override
    {
        DemoBeamColumn::SetUp();
        const QString path = QDir(QStringLiteral(ZUV_DEMO_PROJECTS)).filePath(QStringLiteral("demo-hall.tvp"));
        ASSERT_TRUE(manager->loadFrom(path)) << path.toStdString();
        Tebil::DevicesModel *devices = manager->devicesModel();
        for (int row = 0; row < devices->rowCount() && !column; ++row) {
            auto *beam = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(row));
            if (beam && beam->name() == QLatin1String("Side Column"))
                column = beam;
        }
        ASSERT_TRUE(column);
    }

    static QList<int> listedAlgorithms(const Zuv::Dad::BeamsteeringDialog &dialog)
    {
        const auto *box = dialog.findChild<QComboBox *>(QStringLiteral("qualityBox"));
        QList<int> codes;
        for (int i = 0; box && i < box->count(); ++i)
            codes << box->itemData(i).toInt();
        return codes;
    }

    Tebil::BeamLoudspeakerSystemObject *column = nullptr;
};

TEST_F(DemoHallColumn, IsSteeredInItsVerticalPlaneAndOpeningItsWindowChangesNothing)
{
    // Its eight channels stand in one vertical line: a column, steered along its height.
    EXPECT_EQ(column->beamsteeringMode(), 0);
    const int state = column->filterState();
    QSignalSpy changes(manager.get(), &Tebil::ScenarioDbManager::userChange);

    {
        Zuv::Dad::BeamsteeringDialog dialog(manager.get());
        dialog.show();
        ASSERT_TRUE(openAndBuild(dialog, column));
        EXPECT_EQ(listedAlgorithms(dialog), QList<int>({9, 8, 6, 5, 7, 0, 1, 2, 4, 3}));
        EXPECT_EQ(dialog.syncState(), Zuv::Dad::BeamsteeringDialog::Off) << "nothing steered yet";
        EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("runOptimizerButton"))->isEnabled());
        // The stalls reach into the plane the column stands and aims in; the balcony lies beyond it.
        QStringList inSight;
        for (Tebil::ListenerAreaObject *area : dialog.areasInSight()->areas())
            inSight << area->value(QStringLiteral("name")).toString();
        EXPECT_EQ(inSight, QStringList{QStringLiteral("Stalls")});
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("extraAreasMsg"))->text(),
                  QStringLiteral("1 area(s) outside speaker plane not eligible for\u00a0beamsteering"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0) << "looking is no change of the scenario";
    EXPECT_EQ(column->filterState(), state);
}

TEST_F(DemoHallColumn, EveryAlgorithmItsWindowOffersRunsToFilters)
{
    Zuv::Dad::BeamsteeringDialog dialog(manager.get());
    dialog.show();
    ASSERT_TRUE(openAndBuild(dialog, column));
    Tebil::BeamsteeringAlgoMom *algo = dialog.algorithmDriver();
    for (const int code : listedAlgorithms(dialog)) {
        if (code == int(Tebil::Mom::AlgorithmCode::Custom))
            continue; // the settings of the Custom entry are the user's; the column's test above runs some
        SCOPED_TRACE(dialog.algorithmName(code).toStdString());
        dialog.selectAlgorithm(code);
        ASSERT_EQ(dialog.algorithm(), code);
        // The algorithm's own plan and shape (scheme, search strategy, beams, orders, symmetry) on a small
        // scale: few nodes, members, generations and samples.
        Tebil::Mom::OptimizerParams small = algo->optimizerParams();
        small.n_freq_nodes = 5;
        small.n_bins_preoptim = std::min(small.n_bins_preoptim, 4);
        small.go_population = 8;
        small.n_gens = 2;
        small.spacing = 0.5;
        small.spacing_angle = 100.0;
        algo->setOptimizerParams(small);
        EXPECT_TRUE(runToFilters(dialog));
    }
}

//! The demo devices register with the device manager as the application's do.
class ManagerRegistry : public Zuv::Man::DemoDeviceRegistry
{
public:
    explicit ManagerRegistry(Tebil::DeviceManager *manager)
        : mManager(manager)
    {
    }
    void addDevice(Tebik::Device *device) override { mManager->addDevice(device); }

private:
    Tebil::DeviceManager *mManager;
};

bool settled(Tebil::Dad::SyncState state)
{
    return state == Tebil::Dad::ReadyToSync || state == Tebil::Dad::InSync;
}

TEST_F(DemoBeamColumn, TheDemoDevicesColumnIsTheBuiltInColumnForTheArrayDesigner)
{
    QTemporaryDir demoFolder;
    const ZuvTest::LogCapture log;

    // The demo devices of --d3mo, "DEMO Column" among them.
    Tebil::DeviceManager deviceManager(&repository(), QHostAddress(QStringLiteral("127.0.0.187")));
    Tebil::Cus::Manager cusManager(&deviceManager, &repository());
    ManagerRegistry registry(&deviceManager);
    Zuv::Man::DemoDeviceController demo(&repository(), &registry, nullptr,
                                        Zuv::Man::DemoStartOptions{true, demoFolder.path()}, {});
    demo.setDemoDevicesOnline(true);
    Tebik::Device *device = nullptr;
    for (Tebik::MockDevice *candidate : demo.devices()) {
        if (candidate->name() == QStringLiteral("DEMO Column"))
            device = candidate;
    }
    ASSERT_TRUE(device);

    // Add > Connected Devices offers it, ready to add as the built-in column.
    Tebil::SystemConnectedDevicesModel connected(&deviceManager, &cusManager, manager.get(),
                                                 configuration.get());
    const int row = connected.rowOf(device);
    ASSERT_GE(row, 0);
    const QModelIndex status = connected.index(row, Tebil::SystemConnectedDevicesModel::StatusColumn);
    EXPECT_EQ(status.data().toString(), QStringLiteral("Ready"));
    EXPECT_TRUE(connected.flags(status) & Qt::ItemIsEnabled);

    connected.addToScenario(row);
    Tebil::DevicesModel *devices = manager->devicesModel();
    ASSERT_EQ(devices->beamLoudspeakerSystems().size(), 1);
    Tebil::BeamLoudspeakerSystemObject *added = devices->beamLoudspeakerSystems().first();
    EXPECT_EQ(added->name(), QStringLiteral("DEMO Column"));
    EXPECT_EQ(added->systemType(), QStringLiteral("zuv.bc16.column"));
    EXPECT_EQ(added->uniqueId(), std::optional<quint32>(device->uniqueId()));
    Tebil::DeviceMapper *mapper = connected.deviceMapper();
    auto *mapped = qobject_cast<Tebil::MappedSpeaker *>(mapper->findMappedDevice(added));
    ASSERT_TRUE(mapped);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return settled(mapped->syncState()); }, 10000)) << mapped->syncState();
    EXPECT_TRUE(mapped->devicePresetAccepted()) << "the column's presets have the definition's channels";
    mapped->syncItems(true, true);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 10000));
    // What the column plays is what the built-in definition makes of it: no reset of its DSP is asked for.
    EXPECT_TRUE(added->isPresetDsdCompatible());

    // The demo scenario's side column, placed from the library, is identified with it and synchronised.
    ASSERT_TRUE(manager->loadFrom(QStringLiteral(ZUV_DEMO_PROJECTS "/demo-hall.tvp")));
    Tebil::BeamLoudspeakerSystemObject *side = nullptr;
    for (Tebil::BeamLoudspeakerSystemObject *system : devices->beamLoudspeakerSystems()) {
        if (system->name() == QStringLiteral("Side Column"))
            side = system;
    }
    ASSERT_TRUE(side);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return mapper->hasCompatibleDevice(side); }, 5000));
    mapper->assignDevice(device, side);
    auto *sideMapped = qobject_cast<Tebil::MappedSpeaker *>(mapper->findMappedDevice(side));
    ASSERT_TRUE(sideMapped);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return settled(sideMapped->syncState()); }, 10000))
        << sideMapped->syncState();
    sideMapped->syncItems(false, false);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return sideMapped->syncState() == Tebil::Dad::InSync; }, 10000));
    EXPECT_EQ(device->name(), QStringLiteral("Side Column"));
    // Its presets name the column they were made for, as the array designer writes them.
    const QString unnamed = QStringLiteral("no component spec");
    EXPECT_FALSE(log.contains(QtWarningMsg, unnamed))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace
