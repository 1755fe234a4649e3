// The array designer's demo scenario the build writes into the demo folder:
// it opens over the built-in speaker definitions with a line array, a beam
// column and audience areas, and its simulation gives levels in the audience;
// the column and the line array stay within their ratings and are as
// sensitive as such loudspeakers are.
// A working scenario of built-in boxes: their sound arrives when their
// distances say.
#include "tebik/config/dcruniversal.h"
#include "tebik/dsp/audiosystem/audiosystemexcited.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/dsp/geometry/placement.h"
#include "tebik/dsp/radiators/radiator.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVector3D>

#include "waituntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <algorithm>
#include <limits>

namespace {

class DemoScenario : public ::testing::Test
{
protected:
    DemoScenario()
    {
        // As the program does at start: the simulation among the libraries' services.
        Zuv::registerLinkedLibraries();
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        // The built-in speaker definitions compiled into the program.
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(&repository, QDir(appData.path()),
                                                                       QDir(installation.path()));
    }

    //! A built-in system added to a working scenario, its position raised to the height.
    static Tebil::LoudspeakerSystemObject *add(Tebil::ScenarioDbManager *manager, const QString &systemId,
                                               double height)
    {
        Tebil::DevicesModel *devices = manager->devicesModel();
        if (devices->addSpeakerSystem(systemId, systemId) <= 0)
            return nullptr;
        Tebil::LoudspeakerSystemObject *system = devices->loudspeakerSystems().last();
        system->setValue(QStringLiteral("ls.pos_z"), height);
        return system;
    }

    //! The arrival time in seconds, once the simulation has built the scenario's audio system.
    static double arrivalTime(Tebil::Simulation *simulation, Tebil::LoudspeakerSystemObject *system,
                              const QVector3D &at)
    {
        double seconds = -1.0;
        ZuvTest::waitUntil(
            [&] {
                QFuture<double> future = simulation->arrivalTime(at, system);
                future.waitForFinished();
                if (future.isCanceled() || future.resultCount() == 0)
                    return false;
                seconds = future.result();
                return true;
            },
            20000);
        return seconds;
    }

    const QDir folder{QStringLiteral(ZUV_DEMO_PROJECTS)};
    Tebil::DCRUniversal repository;
    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
};

TEST_F(DemoScenario, OpensWithALineArrayABeamColumnAndAudienceAreasAndSimulates)
{
    const QString path = folder.filePath(QStringLiteral("demo-hall.tvp"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_EQ(manager->readiness(), Tebil::ScenarioDbManager::Ready);
    ASSERT_TRUE(manager->loadFrom(path));
    EXPECT_FALSE(manager->devicesModel()->hasMissingSpeakerDefinitions());
    EXPECT_FALSE(manager->devicesModel()->hasMissingDspDefinitions());

    QStringList systems;
    int beams = 0;
    Tebil::DevicesModel *devices = manager->devicesModel();
    for (int row = 0; row < devices->rowCount(); ++row) {
        Tebil::DeviceObject *device = devices->deviceObjectAt(row);
        ASSERT_TRUE(device) << row;
        // The virtual matrix is no speaker system.
        const QString system = device->value(QStringLiteral("ls.system_type")).toString();
        if (!system.isEmpty())
            systems << system;
        if (qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(device))
            ++beams;
    }
    systems.sort();
    EXPECT_EQ(systems, (QStringList{"zuv.bc16.column", "zuv.la8.array"}));
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(manager->listenerObjectsModel()->rowCount(), 2);

    // In the stalls, in front of the main array, the simulation gives a real level once it has built the
    // audio system of the scenario.
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    // As the window's "Simulation" switch does.
    simulation->setActive(true);
    Tebil::Dad::BroadbandResponse levels;
    levels.total = std::numeric_limits<double>::lowest();
    ZuvTest::waitUntil(
        [&] {
            QFuture<Tebil::Dad::BroadbandResponse> future =
                manager->simulation()->broadbandResponse(QVector3D(8.0f, 0.0f, 1.2f));
            future.waitForFinished();
            if (future.resultCount() == 1)
                levels = future.result();
            return levels.total > std::numeric_limits<double>::lowest();
        },
        20000);
    EXPECT_TRUE(std::isfinite(levels.total));
    EXPECT_GT(levels.total, 40.0);
    EXPECT_LT(levels.total, 160.0);
}

TEST_F(DemoScenario, ASubwooferArrivesWithTheLineArrayAboveItAsTheirDistancesSay)
{
    // The delay-alignment case: a line array flown at 4 m and a subwoofer on the floor below it.
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    Tebil::LoudspeakerSystemObject *sub = add(manager.get(), QStringLiteral("zuv.sub18.single"), 0.0);
    Tebil::LoudspeakerSystemObject *line = add(manager.get(), QStringLiteral("zuv.la8.array"), 4.0);
    ASSERT_TRUE(sub && line);
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    simulation->setActive(true);
    const double c = 331.3 * std::sqrt(1.0 + 20.0 / 273.15);
    // Six elements of 0.23 m below a frame of 0.06 m.
    const QVector3D lineBottom = line->position() - QVector3D(0.0f, 0.0f, 0.06f + 6 * 0.23f);
    for (const float x : {8.0f, 16.0f}) {
        SCOPED_TRACE(x);
        const QVector3D listener(x, 0.0f, 1.2f);
        const double subArrival = arrivalTime(simulation, sub, listener);
        EXPECT_NEAR(subArrival, (sub->position() - listener).length() / c, 0.0005);
        // The line's sound comes from its elements, between the frame and the bottom element.
        const double lineArrival = arrivalTime(simulation, line, listener);
        EXPECT_GE(lineArrival, (lineBottom - listener).length() / c - 0.0005);
        EXPECT_LE(lineArrival, (line->position() - listener).length() / c + 0.0005);
    }
}

TEST_F(DemoScenario, TheSideColumnStaysWithinItsRatingsAndIsAsLoudAsAColumnOfSmallDrivers)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_TRUE(manager->loadFrom(folder.filePath(QStringLiteral("demo-hall.tvp"))));
    Tebil::LoudspeakerSystemObject *column = nullptr;
    for (Tebil::LoudspeakerSystemObject *system : manager->devicesModel()->loudspeakerSystems()) {
        if (system->name() == QLatin1String("Side Column"))
            column = system;
    }
    ASSERT_TRUE(column);
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    simulation->setActive(true);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return !simulation->isBuilding() && simulation->audioSystem().speakers.contains(column); }, 20000));
    const Tebil::Simulation::ExtendedSystem &built = simulation->audioSystem();
    const Tebik::AudioSystem::Speaker speaker = built.speakers.value(column);
    // Eight channels, each a pair of drivers of 8 ohm behind a limiter of 100 W.
    ASSERT_EQ(speaker.radiators.size(), 8u);

    // The simulation drives the column as far as its ratings allow. It sets the level on the input
    // signal's weighted power; a tone at 1 kHz through the flat channels lies within 0.2 dB of it.
    const double omega = 2.0 * M_PI * 1000.0;
    const double volts = std::abs(built.system.signalChain(speaker.input(0))->response(omega));
    for (std::size_t i = 0; i < speaker.radiators.size(); ++i) {
        SCOPED_TRACE(i);
        const double v = std::abs(built.system.signalChain(speaker.input(i))->response(omega));
        EXPECT_NEAR(v, volts, 1e-6 * volts);
        EXPECT_LE(v * v / 8.0, 100.0 * std::pow(10.0, 0.2 / 10.0));
    }

    // Its sensitivity: 1 V on every channel, 1 W into the eight, heard on its axis 20 m away (the drivers
    // stand between 1.08 and 2.28 m) and brought back to 1 m: what a column of 1.3 m with sixteen
    // drivers of 8 cm gives, not the 118 dB of sixteen drivers of 94 dB for 1 V each.
    const QVector3D onAxis = column->position() + QVector3D(0.0f, 20.0f, 0.68f);
    const std::complex<double> p =
        built.system.speakerPressure({omega}, {onAxis.x(), onAxis.y(), onAxis.z()}, speaker).at(0) / volts;
    const double sensitivity = 20.0 * std::log10(std::abs(p) * 20.0 / 2e-5);
    EXPECT_GT(sensitivity, 92.0);
    EXPECT_LT(sensitivity, 102.0);
}

TEST_F(DemoScenario, TheMainArrayStaysWithinItsRatingsAndIsAsLoudAsElementsOfTwoCones)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_TRUE(manager->loadFrom(folder.filePath(QStringLiteral("demo-hall.tvp"))));
    Tebil::LoudspeakerSystemObject *array = nullptr;
    for (Tebil::LoudspeakerSystemObject *system : manager->devicesModel()->loudspeakerSystems()) {
        if (system->name() == QLatin1String("Main Array"))
            array = system;
    }
    ASSERT_TRUE(array);
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    simulation->setActive(true);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return !simulation->isBuilding() && simulation->audioSystem().speakers.contains(array); }, 20000));
    const Tebil::Simulation::ExtendedSystem &built = simulation->audioSystem();
    const Tebik::AudioSystem::Speaker speaker = built.speakers.value(array);
    // Six elements, each one channel into a passive crossover: a pair of cones of 400 W and a tweeter of 80 W.
    ASSERT_EQ(speaker.radiators.size(), 6u);

    // The simulation drives the array as far as its most loaded member allows under the excitation signal:
    // no member beyond its rating, and one at it.
    double smallest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < speaker.radiators.size(); ++i) {
        SCOPED_TRACE(i);
        const Tebik::AudioSystemExcited::Headroom headroom = built.system.minHeadroom(speaker.input(i));
        EXPECT_EQ(headroom.limitedBy, int(Tebik::AudioSystemExcited::Headroom::SpeakerPower));
        EXPECT_GE(headroom.headroomDb, -0.2);
        smallest = std::min(smallest, headroom.headroomDb);
    }
    EXPECT_NEAR(smallest, 0.0, 0.2);

    // Sensitivity of the top element (its axis level): 1 W into 8 ohm, heard on its axis 20 m away and
    // brought back to 1 m. The cones below the crossover: what two cones of 18 cm give together (about
    // 98 dB), not the 107 dB of two cones of 94 dB for 1 V each; the tweeter above it.
    const Tebik::Placement &top = speaker.radiators.front()->placement();
    const Tebik::Point3d onAxis = speaker.internal->placement.map(top.map({20.0, 0.0, 0.0}));
    const auto sensitivity = [&](double hertz) {
        const std::complex<double> p = speaker.radiatorPressure({2.0 * M_PI * hertz}, onAxis, 0).at(0);
        return 20.0 * std::log10(std::abs(p) * std::sqrt(8.0) * 20.0 / 2e-5);
    };
    EXPECT_GT(sensitivity(150.0), 95.0);
    EXPECT_LT(sensitivity(150.0), 102.0);
    EXPECT_GT(sensitivity(6000.0), 98.0);
    EXPECT_LT(sensitivity(6000.0), 110.0);
}

TEST_F(DemoScenario, TheFirstLoadStartsInTheDemoFolder)
{
    Tebil::ScenarioDbManagerPtr manager = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    QSettings().remove(QStringLiteral("system"));
    const Tebil::SystemProjectManager projects(manager.get(), folder);
    EXPECT_EQ(projects.recentlyUsedPath().absolutePath(), folder.absolutePath());
    const Tebil::SystemProjectManager missing(manager.get(), QDir(appData.filePath(QStringLiteral("none"))));
    EXPECT_NE(missing.recentlyUsedPath().absolutePath(), QDir(appData.filePath(QStringLiteral("none"))).absolutePath());
}

} // namespace

