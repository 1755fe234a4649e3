/*
 * Ties the actions of one persistent object to its columns in both directions. A toggle writes the
 * column through setValue(), and the object's somethingChanged signal brings the matching action
 * back in line with the stored value. Actions are listed in the order they were added, and only
 * checkable ones can also be found by column.
 */
#include "tebil/scenarioui/apoactionmanager.h"

#include "tebil/db/persistence/abstractpersistentobject.h"

#include <QAction>

namespace Tebil {

APOActionManager::APOActionManager(AbstractPersistentObject *object)
    : QObject(object)
    , mObject(object)
{
    connect(object, &AbstractPersistentObject::somethingChanged, this, &APOActionManager::syncAction);
}

APOActionManager::~APOActionManager() = default;

void APOActionManager::addCheckableAction(const QString &key, const QString &text)
{
    auto *action = new QAction(text, this);
    action->setCheckable(true);
    // Done before the connection below, so taking over the column's present value writes nothing
    // back.
    action->setChecked(mObject->value(key).toBool());
    connect(action, &QAction::toggled, this, [this, key](bool checked) {
        // A check that follows the column must not write the column again.
        if (!mUpdating)
            mObject->setValue(key, checked);
    });
    // One action per key: a second one under the same key would take this entry, and the first
    // would no longer follow the column.
    mActionsByKey.insert(key, action);
    mActions.append(action);
}

void APOActionManager::addAction(QAction *action)
{
    // The action keeps its parent, and the list holds a bare pointer, so its owner must keep it
    // alive while the list is in use.
    mActions.append(action);
}

void APOActionManager::addTriggeredAction(const QString &text, const std::function<void()> &onTriggered)
{
    auto *action = new QAction(text, this);
    connect(action, &QAction::triggered, this, [onTriggered] {
        if (onTriggered)
            onTriggered();
    });
    mActions.append(action);
}

void APOActionManager::syncAction(const QString &column)
{
    QAction *action = mActionsByKey.value(column);
    // Columns without a checkable action end here.
    if (!action)
        return;
    // setChecked() emits toggled before it returns when the state differs, so the flag must be up
    // around this call.
    mUpdating = true;
    action->setChecked(mObject->value(column).toBool());
    mUpdating = false;
}

void APOActionManager::registerFactory()
{
    setObjectActionsFactory([](AbstractPersistentObject *object) -> ObjectActions * {
        // No leak: the constructor makes the manager a child of the object, which deletes it.
        return new APOActionManager(object);
    });
}

} // namespace Tebil
