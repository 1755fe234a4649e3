// The listener positions of a project opened in a working scenario with the
// simulation on, counted where they ask the real simulation for their levels:
// none before the audio system of the opened project arrives (its build held
// on the global pool), once each when it does, and once for a position
// inserted afterwards.

#include "simulationworld.h"
#include "waituntil.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/scenariosimulation.h"
#include "tebil/simulation/simulation.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CountingSimulation : public Tebil::Simulation
{
public:
    using Simulation::Simulation;
    QFuture<Tebil::Dad::BroadbandResponse> broadbandResponse(const QVector3D &position) override
    {
        ++levelRequests;
        return Simulation::broadbandResponse(position);
    }
    int levelRequests = 0;
};

//! Makes every manager's simulation a counting one while it lives; the signal filter stays the installed one.
struct CountingSimulationFactory
{
    CountingSimulationFactory()
        : installed(Tebil::scenarioSimulationFactory())
    {
        Tebil::ScenarioSimulationFactory counting = installed;
        counting.createSimulation = [](Tebil::ScenarioDbManager *manager) {
            return new CountingSimulation(manager, manager);
        };
        Tebil::setScenarioSimulationFactory(counting);
    }
    ~CountingSimulationFactory() { Tebil::setScenarioSimulationFactory(installed); }

    const Tebil::ScenarioSimulationFactory installed;
};

class OpenedPositions : private CountingSimulationFactory, public SimulationWorld::World
{
protected:
    OpenedPositions()
        : simulation(dynamic_cast<CountingSimulation *>(manager->simulation()))
        , listeners(manager->listenerObjectsModel())
    {
    }

    bool allHaveLevels() const
    {
        const QList<Tebil::ListenerPosition *> positions = listeners->listenerPositions();
        return std::all_of(positions.cbegin(), positions.cend(),
                           [](const Tebil::ListenerPosition *p) { return p->hasValidLevels(); });
    }

    CountingSimulation *simulation;
    Tebil::ListenerObjectsModel *listeners;
    QTemporaryDir folder;
};

TEST_F(OpenedPositions, EachComputesItsLevelsOnceAndAPositionInsertedLaterItsOwn)
{
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(placeManaged());
    constexpr int Count = 12;
    for (int i = 0; i < Count; ++i) {
        const int id = listeners->createObject(Tebil::ListenerObject::Position);
        ASSERT_GT(id, 0);
        listeners->objectAt(listeners->rowOfId(id))->setValue(QStringLiteral("pos_x"), double(i));
    }
    const QString path = folder.filePath(QStringLiteral("positions.tvp"));
    ASSERT_TRUE(manager->writeProject(path));
    // The signal is on, as in a window that simulates.
    simulation->setActive(true);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return allHaveLevels(); }, 20000));

    simulation->levelRequests = 0;
    {
        // The opened project's audio system is built on the held pool: it cannot arrive meanwhile.
        SimulationWorld::PoolBlock held;
        ASSERT_TRUE(manager->loadFrom(path));
        ASSERT_EQ(listeners->listenerPositions().size(), Count);
        // Nothing asks before it: a position asking at its load would ask
        // when its refresh timer fires, when the simulation could give
        // nothing but a cancelled computation.
        const QList<QTimer *> refresh = listeners->listenerPositions().first()->findChildren<QTimer *>();
        ASSERT_EQ(refresh.size(), 1) << "a position's refresh timer";
        ASSERT_TRUE(ZuvTest::passTimersOf(refresh.first()->interval()));
        EXPECT_EQ(simulation->levelRequests, 0);
    }
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return allHaveLevels(); }, 20000));
    EXPECT_EQ(simulation->levelRequests, Count);

    const int id = listeners->createObject(Tebil::ListenerObject::Position);
    auto *inserted = qobject_cast<Tebil::ListenerPosition *>(listeners->objectAt(listeners->rowOfId(id)));
    ASSERT_NE(inserted, nullptr);
    EXPECT_FALSE(inserted->hasValidLevels());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return inserted->hasValidLevels(); }, 20000));
    EXPECT_EQ(simulation->levelRequests, Count + 1);
}

} // namespace
