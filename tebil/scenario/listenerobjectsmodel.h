#pragma once

#include "tebil/db/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/listenerobject.h"

#include <QList>

namespace Tebil {

class ScenarioDbManager;

/*!
 * The listener objects of a scenario, one per row of "listener_object", of
 * the class their object_type names. A row of an unknown type fails the load.
 */
class ListenerObjectsModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    //! The role that gives a row's object as a ListenerObject pointer.
    static constexpr int ListenerObjectRole = Qt::UserRole + 2;

    explicit ListenerObjectsModel(ScenarioDbManager *manager);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    ListenerObject *listenerObjectAt(int row) const;
    QList<ListenerAreaObject *> listenerAreas() const;
    QList<ListenerPosition *> listenerPositions() const;
    bool hasListenerAreas() const;
    int listenerAreaCount() const;
    //! True when every area has its geometry rows; true without areas.
    bool allAreasComplete() const;

protected:
    //! Throws Tebil::ScenarioDataInconsistency "Unknown ListenerObject type %1".
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;
};

} // namespace Tebil
