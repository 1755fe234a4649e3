/*
 * Finds the scenario around an object by way of its database context: the manager that holds the
 * object, and the routing model that covers its devices. The lookup by object tries the context's
 * direct child models first and hands over to the lookup by context when none matches. A separate
 * helper pads icons to one size.
 */
#include "tebil/scenario/scenariomodels.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace Tebil {

ScenarioDbManager *scenarioManagerOf(const AbstractPersistentObject *object)
{
    return object ? qobject_cast<ScenarioDbManager *>(object->dbContext()) : nullptr;
}

RoutingModel *routingModelOf(const ScenarioDbContext *context)
{
    if (const auto *manager = qobject_cast<const ScenarioDbManager *>(context))
        return manager->routingModel();
    // A context that is no ScenarioDbManager is searched for a direct child, and the first one
    // found is returned.
    return context ? context->findChild<RoutingModel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

RoutingModel *routingModelOf(const AbstractPersistentObject *object)
{
    if (!object || !object->dbContext())
        return nullptr;
    // The routes that name the devices of the object's own model.
    const QList<RoutingModel *> models =
        object->dbContext()->findChildren<RoutingModel *>(QString(), Qt::FindDirectChildrenOnly);
    // With several routing models under one context, the one whose devicesModel() is the object's
    // own model wins over the manager's default.
    for (RoutingModel *model : models) {
        if (model->devicesModel() == object->model())
            return model;
    }
    // Reached when no routing model lies over the object's model, so the result may route other
    // devices than this object's.
    return routingModelOf(object->dbContext());
}

QPixmap centredIconPixmap(const QIcon &icon)
{
    const QSize size(18, 18);
    QPixmap pixmap(size);
    // A new QPixmap has undefined content; without the fill the margin around a smaller icon would
    // show garbage.
    pixmap.fill(Qt::transparent);
    const QPixmap drawn = icon.pixmap(size);
    QPainter painter(&pixmap);
    // QIcon may give a smaller pixmap than asked for: one of 12 x 16 is drawn at (3, 1).
    painter.drawPixmap((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2, drawn);
    return pixmap;
}

} // namespace Tebil
