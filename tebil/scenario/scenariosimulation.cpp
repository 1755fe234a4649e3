/*
 * Keeps the one process-wide factory for scenario simulation objects, empty until one is
 * installed.
 */
#include "tebil/scenario/scenariosimulation.h"

namespace Tebil {

namespace {

ScenarioSimulationFactory &installedFactory()
{
    // Built on first use, so a registration during static initialisation elsewhere still finds it
    // constructed.
    static ScenarioSimulationFactory factory;
    return factory;
}

} // namespace

ScenarioSimulation::ScenarioSimulation(QObject *parent)
    : QObject(parent)
{
}

ScenarioSimulation::~ScenarioSimulation() = default;

void setScenarioSimulationFactory(const ScenarioSimulationFactory &factory)
{
    installedFactory() = factory;
}

const ScenarioSimulationFactory &scenarioSimulationFactory()
{
    return installedFactory();
}

} // namespace Tebil
