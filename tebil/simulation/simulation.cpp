#include "tebil/simulation/simulation.h"

#include "tebil/scenario/scenariodbmanager.h"
#include "tebil/simulation/scenariosignalfilter.h"

#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace Tebil {

Simulation::Simulation(ScenarioDbManager *manager, QObject *parent)
    : ScenarioSimulation(parent)
    , mManager(manager)
{
}

Simulation::~Simulation() = default;

QFuture<Dad::AutoEqCurves> Simulation::computeAutoEqCurves(AutoEqObject *)
{
    return QtConcurrent::run([]() {
        Dad::AutoEqCurves curves;
        const double smallest = std::numeric_limits<double>::min();
        for (int i = 0; i < autoEqGridPoints; ++i) {
            curves.relativeResponse.append(smallest);
            curves.modelCurve.append(smallest);
        }
        return curves;
    });
}

QList<const LoudspeakerSystemObject *> Simulation::conflictingSpeakers() const
{
    return {};
}

QFuture<Dad::BroadbandResponse> Simulation::broadbandResponse(const QVector3D &)
{
    return QtConcurrent::run([]() {
        const double lowest = std::numeric_limits<double>::lowest();
        return Dad::BroadbandResponse{lowest, lowest, lowest};
    });
}

void registerSimulationLibrary()
{
    ScenarioSimulationFactory factory;
    factory.createSignalFilter = [](ScenarioDbManager *manager) { return new ScenarioSignalFilter(manager); };
    factory.createSimulation = [](ScenarioDbManager *manager) { return new Simulation(manager, manager); };
    setScenarioSimulationFactory(factory);
}

} // namespace Tebil
