// The simulation orchestrator on a real scenario with the real 5 ms debounce
// and the global thread pool: which changes start builds, how superseded and
// switched-off builds are dropped, the input signal, ordered audio systems,
// the frequency band and the latency cache.

#include "logcapture.h"
#include "postedevents.h"
#include "simulationworld.h"

#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/simulation/simulation.h"
#include "tebil/speakerdefs/components/excitationrepo.h"

#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/util/asyncfuture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

using Tebil::ScenarioDbContext;
using Tebil::Simulation;

namespace {

const QString building = QStringLiteral("Building AudioSystem...");
const QString tossed = QStringLiteral("Audio system is cancelled... toss it!");

using SimulationWorld::PoolBlock;

class SimulationTest : public SimulationWorld::World
{
protected:
    SimulationTest()
        : simulation(qobject_cast<Simulation *>(manager->simulation()))
        , bandSpy(simulation, &Simulation::frequencyBandChanged)
        , inputSpy(simulation, &Simulation::inputSignalChanged)
        , systemSpy(simulation, &Simulation::audioSystemChanged)
    {
    }

    //! An audio-relevant change through the scenario row, as an editor makes it.
    void change()
    {
        static double threshold = 200.0;
        threshold += 1.0;
        manager->scenario()->setValue(QStringLiteral("coherent_threshold"), threshold);
    }

    //! Switches the simulation on and waits for the first build to be adopted.
    void switchOnAndSettle()
    {
        simulation->setActive(true);
        ASSERT_TRUE(QTest::qWaitFor([this] { return systemSpy.count() == 1; }, 5000));
        clearSpies();
    }

    void clearSpies()
    {
        bandSpy.clear();
        inputSpy.clear();
        systemSpy.clear();
    }

    /*!
     * Waits until no build is due, running or waiting to be adopted, and
     * delivers what the ended ones posted: from then on nothing is built or
     * adopted without a new change.
     */
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !simulation->isBuilding(); }, 5000)) << "a build never ended";
        ZuvTest::deliverPostedEvents();
    }

    Simulation *simulation;
    ZuvTest::LogCapture log;
    QSignalSpy bandSpy;
    QSignalSpy inputSpy;
    QSignalSpy systemSpy;
};

TEST_F(SimulationTest, StartsSwitchedOffWithTheScenariosSpectrumAndAnEmptySystem)
{
    EXPECT_FALSE(simulation->isActive());
    EXPECT_FALSE(simulation->isBuilding());
    EXPECT_TRUE(simulation->inputSignal());
    EXPECT_EQ(simulation->inputSignal(), manager->scenario()->excitationSpectrum());
    EXPECT_TRUE(simulation->audioSystem().speakers.isEmpty());
    EXPECT_TRUE(simulation->frequencyBand().omegas.empty());

    // Switched off, changes only empty the system.
    change();
    settle();
    EXPECT_EQ(log.count(QtDebugMsg, building), 0);
    EXPECT_EQ(systemSpy.count(), 0);
}

TEST_F(SimulationTest, ABurstOfChangesStartsOneBuildFiveMillisecondsAfterTheLast)
{
    // The time between the burst's two changes, inside the debounce: the test's input, not a wait for anything.
    constexpr int burstGapMs = 2;
    static_assert(burstGapMs < Simulation::debounceMs, "a burst's changes come within the debounce");
    switchOnAndSettle();
    log.clear();
    QElapsedTimer sinceLast;
    qint64 buildStartedAfter = -1;
    auto *debounce = simulation->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(debounce, nullptr);
    QObject::connect(debounce, &QTimer::timeout, simulation, [&] { buildStartedAfter = sinceLast.elapsed(); });

    change();
    QTest::qWait(burstGapMs);
    const int leftOfTheFirst = debounce->remainingTime();
    // Started before the last change: the debounce it restarts runs out at least debounceMs later.
    sinceLast.start();
    change();
    EXPECT_GT(debounce->remainingTime(), leftOfTheFirst) << "the last change restarts the debounce";
    EXPECT_TRUE(simulation->isBuilding());
    EXPECT_EQ(log.count(QtDebugMsg, building), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemSpy.count() == 1; }, 5000));
    settle();
    EXPECT_EQ(log.count(QtDebugMsg, building), 1);
    EXPECT_EQ(systemSpy.count(), 1);
    EXPECT_GE(buildStartedAfter, Simulation::debounceMs);
    EXPECT_FALSE(simulation->isBuilding());
}

TEST_F(SimulationTest, AChangeDuringABuildDropsItAndOnlyTheNewestIsAdopted)
{
    placeManaged();
    switchOnAndSettle();
    log.clear();
    {
        PoolBlock block;
        change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QtDebugMsg, building) == 1; }, 5000));
        EXPECT_TRUE(simulation->isBuilding());
        change();
        EXPECT_TRUE(simulation->isBuilding());
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QtDebugMsg, building) == 2; }, 5000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemSpy.count() == 1; }, 5000));
    settle();
    EXPECT_EQ(systemSpy.count(), 1);
    EXPECT_EQ(log.count(QtDebugMsg, building), 2);
    EXPECT_FALSE(simulation->isBuilding());
}

TEST_F(SimulationTest, ChangesInsideATransitionBuildOnceAtItsEnd)
{
    switchOnAndSettle();
    log.clear();
    {
        ScenarioDbContext::TransitionGuard guard(manager.get());
        change();
        // The simulation defers a rebuild of its own as well.
        simulation->rebuildAudioSystem();
        change();
        settle();
        EXPECT_FALSE(simulation->isBuilding());
        EXPECT_EQ(log.count(QtDebugMsg, building), 0);
    }
    EXPECT_TRUE(simulation->isBuilding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemSpy.count() == 1; }, 5000));
    settle();
    EXPECT_EQ(log.count(QtDebugMsg, building), 1);
    EXPECT_EQ(systemSpy.count(), 1);
}

TEST_F(SimulationTest, SwitchingOffDuringABuildTossesItAndSwitchingOnTwiceDoesNothing)
{
    placeManaged();
    switchOnAndSettle();
    simulation->setActive(true);
    settle();
    EXPECT_EQ(inputSpy.count(), 0);
    EXPECT_EQ(systemSpy.count(), 0);
    EXPECT_FALSE(simulation->isBuilding());

    log.clear();
    {
        PoolBlock block;
        change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QtDebugMsg, building) == 1; }, 5000));
        simulation->setActive(false);
        EXPECT_FALSE(simulation->isActive());
        EXPECT_EQ(inputSpy.count(), 1);
        EXPECT_TRUE(simulation->audioSystem().speakers.isEmpty());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QtDebugMsg, tossed) == 1; }, 5000));
    settle();
    EXPECT_EQ(systemSpy.count(), 0);
    EXPECT_FALSE(simulation->isBuilding());
    EXPECT_TRUE(simulation->audioSystem().speakers.isEmpty());
}

TEST_F(SimulationTest, TheInputSignalRebuildsOnlyWhenItIsAnotherSpectrumOrForced)
{
    switchOnAndSettle();
    const auto held = simulation->inputSignal();

    simulation->updateInputSignal(false);
    manager->scenario()->setValue(QStringLiteral("system_input_voltage"), 2.5);
    settle();
    EXPECT_EQ(inputSpy.count(), 0);
    EXPECT_EQ(systemSpy.count(), 0);
    EXPECT_EQ(simulation->inputSignal(), held);

    simulation->updateInputSignal(true);
    EXPECT_EQ(inputSpy.count(), 1);
    EXPECT_TRUE(simulation->isBuilding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemSpy.count() == 1; }, 5000));
    EXPECT_EQ(simulation->inputSignal(), held);

    const int other = manager->scenario()->value(QStringLiteral("excitation_spectrum")).toInt() == 1 ? 2 : 1;
    manager->scenario()->setValue(QStringLiteral("excitation_spectrum"), other);
    EXPECT_EQ(inputSpy.count(), 2);
    EXPECT_NE(simulation->inputSignal(), held);
    EXPECT_EQ(simulation->inputSignal(), manager->scenario()->excitationRepo()->spectrum(other));
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemSpy.count() == 2; }, 5000));
}

TEST_F(SimulationTest, AnUnknownSpectrumIdIsLoggedAndTheHeldSpectrumKept)
{
    switchOnAndSettle();
    const auto held = simulation->inputSignal();
    manager->scenario()->setValue(QStringLiteral("excitation_spectrum"), 999);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Unknown excitation spectrum id 999")));
    EXPECT_EQ(simulation->inputSignal(), held);
    EXPECT_THROW(simulation->updateInputSignal(false), Tebil::UnknownExcitationId);
    EXPECT_EQ(simulation->inputSignal(), held);

    // A project naming it opens, reloads and builds on.
    const QString path = QDir(installation.path()).filePath(QStringLiteral("unknown-spectrum.tvp"));
    ASSERT_TRUE(manager->writeProject(path));
    log.clear();
    ASSERT_TRUE(manager->loadFrom(path));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Unknown excitation spectrum id 999")));
    EXPECT_EQ(simulation->inputSignal(), held);
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemSpy.count() >= 1 && !simulation->isBuilding(); }, 5000));

    log.clear();
    Tebil::ScenarioDbManagerPtr probe = Tebil::ScenarioDbManager::openReadOnly(*manager, path);
    ASSERT_TRUE(probe);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Unknown excitation spectrum id 999")));
    auto *probed = qobject_cast<Simulation *>(probe->simulation());
    ASSERT_TRUE(probed);
    EXPECT_FALSE(probed->inputSignal());
}

TEST_F(SimulationTest, OrderingASystemWhileOffLeavesTheSimulationAlone)
{
    placeManaged();
    QFuture<Tebik::AudioSystemExcited> ordered = simulation->orderAudioSystem();
    EXPECT_FALSE(simulation->isBuilding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ordered.isFinished(); }, 5000));
    EXPECT_TRUE(Tebik::AsyncFuture::hasResult(ordered));
    EXPECT_TRUE(ordered.result().excitation);
    settle();
    EXPECT_EQ(systemSpy.count(), 0);
    EXPECT_EQ(inputSpy.count(), 0);
    EXPECT_FALSE(simulation->isBuilding());
    EXPECT_EQ(log.count(QtDebugMsg, building), 0);
    EXPECT_TRUE(simulation->audioSystem().speakers.isEmpty());
}

TEST_F(SimulationTest, OrderingASystemWhileBuildingWaitsForTheAdoptedOne)
{
    switchOnAndSettle();
    QFuture<Tebik::AudioSystemExcited> ready = simulation->orderAudioSystem();
    EXPECT_TRUE(Tebik::AsyncFuture::hasResult(ready));

    change();
    log.clear();
    bool finishedAtSignal = true;
    QFuture<Tebik::AudioSystemExcited> ordered;
    QObject::connect(simulation, &Simulation::audioSystemChanged, simulation,
                     [&] { finishedAtSignal = ordered.isFinished(); });
    ordered = simulation->orderAudioSystem();
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("orderAudioSystem called while active, but not ready :: false true")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ordered.isFinished(); }, 5000));
    EXPECT_FALSE(finishedAtSignal);
    EXPECT_EQ(systemSpy.count(), 1);
    EXPECT_TRUE(Tebik::AsyncFuture::hasResult(ordered));

    log.clear();
    QFuture<Tebik::AudioSystemExcited> inTransition;
    {
        ScenarioDbContext::TransitionGuard guard(manager.get());
        inTransition = simulation->orderAudioSystem();
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("orderAudioSystem called while active, but not ready :: true false")));
    }
    settle();
    EXPECT_FALSE(inTransition.isFinished());
    change();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inTransition.isFinished(); }, 5000));
}

TEST_F(SimulationTest, AFrequencyBandIsLoggedAndAnnouncedWithoutABuild)
{
    switchOnAndSettle();
    log.clear();
    simulation->setFrequencyBand(Tebik::OctaveBandSet(3, 0, 3));
    EXPECT_EQ(bandSpy.count(), 1);
    EXPECT_FALSE(simulation->isBuilding());
    EXPECT_EQ(simulation->frequencyBand().omegas.size(), 3u);
    const Tebik::OctaveBandSet &band = simulation->frequencyBand();
    const QString expected = QStringLiteral("Setting LFS(0..2 / 3 -> %1..%2)")
                                 .arg(band.omegas.front() / (2.0 * M_PI))
                                 .arg(band.omegas.back() / (2.0 * M_PI));
    EXPECT_TRUE(log.contains(QtDebugMsg, expected)) << log.lines().join(QLatin1Char('\n')).toStdString();
    settle();
    EXPECT_EQ(log.count(QtDebugMsg, building), 0);
    EXPECT_EQ(systemSpy.count(), 0);
}

TEST_F(SimulationTest, LatencyIsKnownForTheSystemsOfTheCurrentAudioSystemOnly)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    Tebil::LoudspeakerSystemObject *muted = placeManaged();
    ASSERT_TRUE(system && muted);
    muted->setValue(QStringLiteral("ls.is_mute"), true);
    EXPECT_FALSE(simulation->latencyOf(system).has_value());

    switchOnAndSettle();
    ASSERT_TRUE(simulation->audioSystem().speakers.contains(system));
    const Tebik::AudioSystem::Speaker speaker = simulation->audioSystem().speakers.value(system);
    const double expected = simulation->audioSystem().system.signalChain(speaker.input(0))->latency();
    const std::optional<double> latency = simulation->latencyOf(system);
    ASSERT_TRUE(latency.has_value());
    EXPECT_EQ(*latency, expected);
    EXPECT_EQ(simulation->latencyOf(system), latency);
    EXPECT_FALSE(simulation->latencyOf(muted).has_value());
    EXPECT_FALSE(simulation->latencyOf(manager.get()).has_value());

    // A rebuild empties the system, and the latency is gone with it until the next one is adopted.
    change();
    EXPECT_FALSE(simulation->latencyOf(system).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return systemSpy.count() == 1; }, 5000));
    EXPECT_EQ(simulation->latencyOf(system), latency);
}

TEST_F(SimulationTest, ABuildThatFailsIsDroppedLikeASupersededOne)
{
    placeManaged();
    switchOnAndSettle();
    // Without the virtual matrix's preset no build can make its DSP.
    exec(QStringLiteral("PRAGMA foreign_keys = OFF;"));
    exec(QStringLiteral("DELETE FROM preset WHERE id=1;"));
    exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
    manager->presetsModel()->reload();
    log.clear();

    change();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QtDebugMsg, tossed) == 1; }, 5000));
    EXPECT_EQ(log.count(QtDebugMsg, building), 1);
    settle();
    EXPECT_EQ(systemSpy.count(), 0);
    EXPECT_FALSE(simulation->isBuilding());
    EXPECT_TRUE(simulation->audioSystem().speakers.isEmpty());

    simulation->setActive(false);
    QFuture<Tebik::AudioSystemExcited> ordered = simulation->orderAudioSystem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ordered.isFinished(); }, 5000));
    EXPECT_TRUE(ordered.isCanceled());
}

} // namespace
