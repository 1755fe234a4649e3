#include "tebil/scenario/scenariomodels.h"

#include "tebil/db/abstractpersistentobject.h"
#include "tebil/scenario/routingmodel.h"
#include "tebil/scenario/scenariodbmanager.h"

namespace Tebil {

ScenarioDbManager *scenarioManagerOf(const AbstractPersistentObject *object)
{
    return object ? qobject_cast<ScenarioDbManager *>(object->dbContext()) : nullptr;
}

RoutingModel *routingModelOf(const ScenarioDbContext *context)
{
    return context ? context->findChild<RoutingModel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

RoutingModel *routingModelOf(const AbstractPersistentObject *object)
{
    return object ? routingModelOf(object->dbContext()) : nullptr;
}

} // namespace Tebil
