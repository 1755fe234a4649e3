// The excited audio system assembly on a real scenario: speaker models on the
// global thread pool, the DSP table of the devices, guards against devices
// deleted while the models compute, and builds without input DSP.

#include "simulationworld.h"

#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/simulation/audiosystemroutingbuilder.h"
#include "tebil/simulation/simulation.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/config/presetxmlwriter.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using Tebil::Simulation;
using ExtendedSystem = Tebil::Simulation::ExtendedSystem;

namespace {

using SimulationWorld::PoolBlock;

class AssemblyTest : public SimulationWorld::World
{
protected:
    AssemblyTest()
        : simulation(qobject_cast<Simulation *>(manager->simulation()))
    {
    }

    QFuture<ExtendedSystem> build(bool withInputDsp = true)
    {
        return simulation->buildExcitedAudioSystem(manager->devicesModel()->loudspeakerSystems(), withInputDsp,
                                                   Simulation::InputLevels());
    }

    //! The result of a finished build; fails the test for a build that was dropped.
    static ExtendedSystem resultOf(QFuture<ExtendedSystem> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        EXPECT_TRUE(Tebik::AsyncFuture::hasResult(future));
        return Tebik::AsyncFuture::hasResult(future) ? future.result() : ExtendedSystem();
    }

    //! Deletes the device's row, whatever refers to it, and lets the manager's model drop its object.
    void removeDevice(int id)
    {
        exec(QStringLiteral("PRAGMA foreign_keys = OFF;"));
        exec(QStringLiteral("DELETE FROM device WHERE id=%1;").arg(id));
        exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
        manager->devicesModel()->reload();
        QTest::qWait(1);
    }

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

TEST_F(AssemblyTest, AScenarioWithoutSystemsIsBuiltWithoutWaitingForThePool)
{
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
    EXPECT_EQ(system.system.excitation->spectrum(), simulation->inputSignal());
}

TEST_F(AssemblyTest, ADeviceDeletedWhileTheModelsComputeEmptiesTheResult)
{
    Tebil::LoudspeakerSystemObject *system = placeManaged();
    Tebil::LoudspeakerSystemObject *other = placeManaged();
    ASSERT_TRUE(system && other);
    Tebil::Amplifier2Object *amplifier = addManagedAmplifier();
    ASSERT_TRUE(amplifier);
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
    for (const auto &c : cases) {
        QFuture<ExtendedSystem> future;
        {
            PoolBlock block;
            future = build();
            c.remove();
        }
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
    EXPECT_EQ(full.system.dsps.size(), bare.system.dsps.size() + 1);
    ASSERT_TRUE(bare.system.excitation);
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
    EXPECT_NE(a.speakers.value(system).internal, b.speakers.value(system).internal);
}

} // namespace
