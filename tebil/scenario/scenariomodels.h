#pragma once

#include <QtGlobal>

// How a scenario object finds the scenario around it: the database manager
// that owns its model, and the manager's other models. The manager is the
// Qt parent of every model of its scenario.

QT_BEGIN_NAMESPACE
class QIcon;
class QPixmap;
QT_END_NAMESPACE

namespace Tebil {

class AbstractPersistentObject;
class RoutingModel;
class ScenarioDbContext;
class ScenarioDbManager;

//! The manager whose database holds the object; null for an object of another context.
ScenarioDbManager *scenarioManagerOf(const AbstractPersistentObject *object);
//! The routing model of the context; null when it has none. For an object, the one over its devices model.
RoutingModel *routingModelOf(const ScenarioDbContext *context);
RoutingModel *routingModelOf(const AbstractPersistentObject *object);

//! The icon drawn centred on a transparent 18 x 18 pixmap, as the object tables show it.
QPixmap centredIconPixmap(const QIcon &icon);

} // namespace Tebil
