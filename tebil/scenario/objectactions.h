#pragma once

#include <QList>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
class QObject;
QT_END_NAMESPACE

namespace Tebil {

class AbstractPersistentObject;

/*!
 * The actions a persistent object offers in context menus and tool buttons.
 * Actions are widget classes under Qt 5, so the scenario logic only holds
 * this interface; the scenario GUI library registers the factory that makes
 * the real thing. Without a registered factory objects have no actions.
 */
class ObjectActions
{
public:
    virtual ~ObjectActions();
    //! A checkable action that mirrors the boolean value of key, in both directions.
    virtual void addCheckableAction(const QString &key, const QString &text) = 0;
    //! An action that is not bound to a key.
    virtual void addAction(QAction *action) = 0;
    //! A plain action made here, for owners that cannot make widget classes; triggering it calls onTriggered.
    virtual void addTriggeredAction(const QString &text, const std::function<void()> &onTriggered) = 0;
    //! Every action, in the order added.
    virtual QList<QAction *> actions() const = 0;
};

//! Makes the actions of an object as a Qt child of it, so they die with the object.
using ObjectActionsFactory = std::function<ObjectActions *(AbstractPersistentObject *object)>;

//! Replaces the factory; an empty function removes it.
void setObjectActionsFactory(ObjectActionsFactory factory);
//! The actions of a new owner, or null when no factory is registered or the object is null.
ObjectActions *createObjectActions(AbstractPersistentObject *object);

} // namespace Tebil
