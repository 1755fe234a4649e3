// The excited audio system assembly on a real scenario: speaker models on the
// global thread pool, the DSP table of the devices, guards against devices
// deleted while the models compute, and builds without input DSP.

#include "simulationworld.h"
#include "waituntil.h"

#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/simulation.h"
#include "tebil/simulation/simulationkernels.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/config/presetxmlwriter.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using Tebil::Simulation;
using ExtendedSystem = Tebil::Simulation::ExtendedSystem;

namespace {

using SimulationWorld::PoolBlock;

// Holds a managed scenario and the simulation its manager runs. Each test places devices, starts a
// build and reads the finished system through resultOf().
class AssemblyTest : public SimulationWorld::World
{
protected:
    AssemblyTest()
        : simulation(qobject_cast<Simulation *>(manager->simulation()))
    {
    }

    // Reads the manager's systems afresh at each call, so a build after a deletion sees only what
    // is left. The virtual matrix and the input signal take part only with withInputDsp.
    QFuture<ExtendedSystem> build(bool withInputDsp = true)
    {
        return simulation->buildExcitedAudioSystem(manager->devicesModel()->loudspeakerSystems(), withInputDsp,
                                                   Simulation::InputLevels());
    }

    //! The result of a finished build; fails the test for a build that was dropped.
    static ExtendedSystem resultOf(QFuture<ExtendedSystem> future)
    {
        // Waits by turning the event loop: a sliced preparation goes on through queued calls to
        // the simulation, which a blocking wait on this thread would hold up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // A finished future need not hold a result, and a cancelled one has none. Asking it for
        // one is not allowed, so a failed check yields an empty system and the test can go on.
        EXPECT_TRUE(Tebik::AsyncFuture::hasResult(future));
        return Tebik::AsyncFuture::hasResult(future) ? future.result() : ExtendedSystem();
    }

    //! Deletes the device's row, whatever refers to it, and waits until the manager's model dropped its object.
    void removeDevice(int id)
    {
        // The QPointer turns null when the object is destroyed, which makes the end of the
        // deletion visible without touching the object.
        const QPointer<Tebil::DeviceObject> object = managed(id);
        ASSERT_TRUE(object);
        // With enforcement on, SQLite would refuse the deletion or cascade it to rows that refer
        // to the device. Off, exactly this one row goes.
        exec(QStringLiteral("PRAGMA foreign_keys = OFF;"));
        exec(QStringLiteral("DELETE FROM device WHERE id=%1;").arg(id));
        exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
        manager->devicesModel()->reload();
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return object.isNull(); }, 5000));
    }

    // The preset goes into the row as XML, so the amplifier is loaded from the database like any
    // stored device. Returns null if the object made for the row is of another class.
    Tebil::Amplifier2Object *addManagedAmplifier()
    {
        const std::unique_ptr<Tebik::DPreset> preset = amplifier2Preset();
        const int id = addDevice(4, QStringLiteral("Amp"),
                                 {{"device_type_id", 176},
                                  {"vendor_id", 4},
                                  {"model_id", 1},
                                  {"user_preset", Tebik::presetToXml(*preset)}});
        reloadedDevices();
        return qobject_cast<Tebil::Amplifier2Object *>(managed(id));
    }

    Simulation *simulation;
};

//! Builds prepared one step per turn of the event loop for the test's length.
class SlicedAssemblyTest : public AssemblyTest
{
protected:
    // With 0 ms a slice is used up after a single step, so each later step needs its own queued
    // call.
    SlicedAssemblyTest() { simulation->setPreparationSliceMs(0); }

    //! Three systems, an amplifier and the virtual matrix: five steps of preparation.
    void populate()
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(placeManaged());
        ASSERT_TRUE(addManagedAmplifier());
        // Nothing here adds the matrix; the scenario must bring it, or the count of five steps (3
        // + 1 + 1) would be wrong.
        ASSERT_TRUE(manager->devicesModel()->virtualMatrix());
    }

    //! Counts the queued calls an object receives (a build's next slice is one).
    struct QueuedCalls : QObject
    {
        // An event filter sees events before their target does, so the count needs no change in
        // the simulation.
        explicit QueuedCalls(QObject *target) { target->installEventFilter(this); }
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Qt delivers queued slots and invocations as MetaCall events; timers and other events
            // are not counted.
            if (event->type() == QEvent::MetaCall)
                ++count;
            // False passes the event on. True would swallow the slice, and the build would stand
            // still.
            return false;
        }
        int count = 0;
    };

    //! Counts the turns of the event loop while the future runs.
    static int turnsUntilFinished(const QFuture<ExtendedSystem> &future)
    {
        // A timer of interval 0 fires about once per turn of the loop, so its timeouts stand for
        // turns. A future already finished gives 0.
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
        turn.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return turns;
    }
};

TEST_F(AssemblyTest, AScenarioWithoutSystemsIsBuiltWithoutWaitingForThePool)
{
    // Lives until the end of the test, so the build has to finish while the pool is still held.
    PoolBlock block;
    const ExtendedSystem system = resultOf(build());
    EXPECT_TRUE(system.speakers.isEmpty());
    EXPECT_TRUE(system.system.speakers.empty());
    EXPECT_TRUE(system.conflictingSpeakers.isEmpty());
}

TEST_F(AssemblyTest, EverySystemThatIsNotMutedGetsItsSpeakerModel)
{
    Tebil::LoudspeakerSystemObject *left = placeManaged(QStringLiteral("line"));
    Tebil::LoudspeakerSystemObject *right = placeManaged(QStringLiteral("line"));
    Tebil::LoudspeakerSystemObject *muted = placeManaged(QStringLiteral("line"));
    ASSERT_TRUE(left && right && muted);
    muted->setValue(QStringLiteral("ls.is_mute"), true);
    ASSERT_TRUE(muted->isEffectivelyMuted());

    QList<QFuture<void>> waitList;
    // The futures are keyed by system, while waitList takes one untyped future per model started.
    // Three systems less the muted one leave two in both.
    const Simulation::SpeakerFutures futures =
        Simulation::startSpeakerModels(manager->devicesModel()->loudspeakerSystems(), waitList);
    EXPECT_EQ(futures.size(), 2);
    EXPECT_EQ(waitList.size(), 2);
    EXPECT_TRUE(futures.contains(left));
    EXPECT_TRUE(futures.contains(right));
    EXPECT_FALSE(futures.contains(muted));

    const ExtendedSystem system = resultOf(build());
    EXPECT_EQ(system.speakers.size(), 2);
    EXPECT_TRUE(system.speakers.contains(left));
    EXPECT_TRUE(system.speakers.contains(right));
    EXPECT_EQ(system.system.speakers.size(), 2u);
    ASSERT_TRUE(system.system.excitation);
    // The excitation carries the simulation's own input signal; without input DSP this spectrum is
    // null.
    EXPECT_EQ(system.system.excitation->spectrum(), simulation->inputSignal());
}

TEST_F(AssemblyTest, ADeviceDeletedWhileTheModelsComputeEmptiesTheResult)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    Tebil::LoudspeakerSystemObject *other = placeManaged();
    ASSERT_TRUE(system && other);
    Tebil::Amplifier2Object *amplifier = addManagedAmplifier();
    ASSERT_TRUE(amplifier);
    // Ids are kept because removeDevice() looks the object up anew when each case runs.
    const int amplifierId = amplifier->id();
    const int systemId = system->id();

    const struct
    {
        const char *what;
        std::function<void()> remove;
    } cases[] = {
        {"amplifier", [&] { removeDevice(amplifierId); }},
        {"loudspeaker system", [&] { removeDevice(systemId); }},
    };
    // The cases share one world and add up: two systems and an amplifier, then two systems, then
    // one. That is why the last build below expects one speaker.
    for (const auto &c : cases) {
        QFuture<ExtendedSystem> future;
        {
            // No model can finish while the pool is held, so the deletion surely falls between the
            // start of the build and its end. Leaving the scope lets the models run.
            PoolBlock block;
            future = build();
            c.remove();
        }
        // resultOf() demands a result, so a deleted device must end the build with an empty
        // system, not with a cancelled future.
        const ExtendedSystem result = resultOf(future);
        EXPECT_TRUE(result.speakers.isEmpty()) << c.what;
        EXPECT_TRUE(result.system.speakers.empty()) << c.what;
        EXPECT_TRUE(result.system.dsps.empty()) << c.what;
    }
    // Nothing deleted: the remaining system is built again.
    EXPECT_EQ(resultOf(build()).speakers.size(), 1);
}

TEST_F(AssemblyTest, AMutedSystemIsNotWaitedForSoDeletingItChangesNothing)
{
    Tebil::LoudspeakerSystemObject *audible = placeManaged();
    Tebil::LoudspeakerSystemObject *muted = placeManaged();
    ASSERT_TRUE(audible && muted);
    muted->setValue(QStringLiteral("ls.is_mute"), true);
    QFuture<ExtendedSystem> future;
    {
        PoolBlock block;
        future = build();
        // The same deletion as in the test above, but no model was started for this system, so the
        // build keeps its result.
        removeDevice(muted->id());
    }
    const ExtendedSystem result = resultOf(future);
    EXPECT_EQ(result.speakers.size(), 1);
    EXPECT_TRUE(result.speakers.contains(audible));
}

TEST_F(AssemblyTest, WithoutInputDspTheVirtualMatrixAndTheExcitationStayOut)
{
    placeManaged();
    const ExtendedSystem full = resultOf(build(true));
    const ExtendedSystem bare = resultOf(build(false));
    // The only DSP in this scenario that depends on the flag is the virtual matrix, hence the
    // difference of one.
    EXPECT_EQ(full.system.dsps.size(), bare.system.dsps.size() + 1);
    ASSERT_TRUE(bare.system.excitation);
    // The excitation object is there in both builds; only its spectrum is missing here.
    EXPECT_FALSE(bare.system.excitation->spectrum());
    EXPECT_EQ(bare.speakers.size(), 1);

    // Deleting the virtual matrix cannot touch a build that does not guard it.
    QFuture<ExtendedSystem> future;
    {
        PoolBlock block;
        future = build(false);
        removeDevice(manager->devicesModel()->virtualMatrix()->id());
    }
    EXPECT_EQ(resultOf(future).speakers.size(), 1);
}

TEST_F(AssemblyTest, TwoBuildsStartedOneAfterTheOtherEndIndependently)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    ASSERT_TRUE(system);
    QFuture<ExtendedSystem> first = build();
    QFuture<ExtendedSystem> second = build();
    const ExtendedSystem a = resultOf(first);
    const ExtendedSystem b = resultOf(second);
    ASSERT_TRUE(a.speakers.contains(system));
    ASSERT_TRUE(b.speakers.contains(system));
    // Different internals show that each build computed its own model for the same system, so
    // neither result hangs on the other.
    EXPECT_NE(a.speakers.value(system).internal, b.speakers.value(system).internal);
}

TEST_F(SlicedAssemblyTest, APreparationInSlicesLetsTheEventLoopTurnAndGivesTheSameSystem)
{
    populate();
    const QFuture<ExtendedSystem> sliced = build();
    EXPECT_FALSE(sliced.isFinished());
    // Only a lower bound: further turns pass while the models compute on the pool after the
    // preparation.
    EXPECT_GE(turnsUntilFinished(sliced), 4) << "one turn between each two of the five steps";
    const ExtendedSystem a = resultOf(sliced);

    // A minute is far more than five steps take, so this build prepares in one slice and serves as
    // the reference.
    simulation->setPreparationSliceMs(60000);
    const ExtendedSystem b = resultOf(build());
    auto systemsA = a.speakers.keys();
    auto systemsB = b.speakers.keys();
    // The keys are pointers, listed in an order that two containers need not share, so both lists
    // are sorted before they are compared.
    std::sort(systemsA.begin(), systemsA.end());
    std::sort(systemsB.begin(), systemsB.end());
    ASSERT_EQ(systemsA.size(), 3);
    EXPECT_EQ(systemsA, systemsB);
    EXPECT_EQ(a.system.dsps.size(), b.system.dsps.size());
    EXPECT_EQ(a.system.speakers.size(), b.system.speakers.size());
    const Tebik::OctaveBandSet band(3, 24, 24);
    for (const QVector3D &p : {QVector3D(5, 0, 1.5), QVector3D(-3, 12, 1.2), QVector3D(20, -4, 0)}) {
        const double level = a.system.splAt(band, Tebil::pointOf(p));
        // Rules out two silent systems, which would agree without proving anything.
        EXPECT_GT(level, 0.0);
        EXPECT_DOUBLE_EQ(level, b.system.splAt(band, Tebil::pointOf(p)));
    }
}

TEST_F(SlicedAssemblyTest, EachSimulationKeepsItsOwnSliceLength)
{
    populate();
    // Created without a parent because it lives on the stack; a parent would try to delete it as
    // well.
    Simulation whole(manager.get(), nullptr);
    whole.setPreparationSliceMs(60000);
    // The speaker models wait: the only calls the simulations get are their own next slices.
    PoolBlock block;
    // The filters are declared after both simulations and so go away before whole does.
    QueuedCalls slices(simulation);
    QueuedCalls none(&whole);
    const QFuture<ExtendedSystem> sliced = build();
    const QFuture<ExtendedSystem> unsliced =
        whole.buildExcitedAudioSystem(manager->devicesModel()->loudspeakerSystems(), true, Simulation::InputLevels());
    // The first step needs no queued call, so five steps make four. Waiting for exactly four also
    // proves that the slices run while the pool is held.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return slices.count == 4; }, 10000)) << "one between each two of five steps";
    EXPECT_EQ(none.count, 0) << "all five steps in the first slice";
    // Must come before the waits below, which would otherwise run into their time limit with the
    // models still held.
    block.release();
    resultOf(sliced);
    resultOf(unsliced);
}

TEST_F(SlicedAssemblyTest, WhatEndsABuildInThePreparationStopsItsSlices)
{
    populate();
    const struct
    {
        const char *what;
        bool deleteSimulation;
    } cases[] = {{"cancelled", false}, {"its simulation deleted", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // On the heap, so that one case can delete it in the middle of its build.
        auto *own = new Simulation(manager.get(), nullptr);
        own->setPreparationSliceMs(0);
        const QFuture<ExtendedSystem> future = own->buildExcitedAudioSystem(
            manager->devicesModel()->loudspeakerSystems(), true, Simulation::InputLevels());
        ASSERT_FALSE(future.isFinished());
        // cancel() is not const, but copies of a QFuture share one state, so cancelling this copy
        // cancels the build behind future too.
        QFuture<ExtendedSystem> cancelled = future;
        if (c.deleteSimulation)
            delete own;
        else
            cancelled.cancel();
        // The next slice sees it and the future ends, without result.
        EXPECT_LE(turnsUntilFinished(future), 2);
        EXPECT_TRUE(future.isCanceled());
        // Unlike a deleted device, which gives an empty system, these endings leave no result at
        // all.
        EXPECT_EQ(future.resultCount(), 0);
        if (!c.deleteSimulation)
            delete own;
    }
}

} // namespace
