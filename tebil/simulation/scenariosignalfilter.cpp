#include "tebil/simulation/scenariosignalfilter.h"

#include "tebil/scenario/scenariodbmanager.h"

namespace Tebil {

ScenarioSignalFilter::ScenarioSignalFilter(ScenarioDbManager *manager)
    : QObject(manager)
    , mManager(manager)
{
}

ScenarioSignalFilter::~ScenarioSignalFilter() = default;

} // namespace Tebil
