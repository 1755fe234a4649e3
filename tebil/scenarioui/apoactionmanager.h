#pragma once

#include "tebil/scenario/objectactions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace Tebil {

class AbstractPersistentObject;

/*!
 * The actions of one persistent object. Checkable actions follow a boolean
 * column: toggling one writes the column, and a change of the column from
 * anywhere else re-checks the action without writing it back.
 */
class APOActionManager : public QObject, public ObjectActions
{
    Q_OBJECT

public:
    //! Becomes a Qt child of the object.
    explicit APOActionManager(AbstractPersistentObject *object);
    ~APOActionManager() override;

    void addCheckableAction(const QString &key, const QString &text) override;
    void addAction(QAction *action) override;
    void addTriggeredAction(const QString &text, const std::function<void()> &onTriggered) override;
    QList<QAction *> actions() const override { return mActions; }

    //! Makes the factory of the scenario logic create managers of this class.
    static void registerFactory();

private:
    void syncAction(const QString &column);

    AbstractPersistentObject *const mObject;
    QHash<QString, QAction *> mActionsByKey;
    bool mUpdating = false;
    QList<QAction *> mActions;
};

} // namespace Tebil
