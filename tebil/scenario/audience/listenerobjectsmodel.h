#pragma once

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"

#include <QList>

QT_BEGIN_NAMESPACE
class QSqlQuery;
QT_END_NAMESPACE

namespace Tebil {

class ScenarioDbManager;
class ScenarioSimulation;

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
    //! Column 2 also gives the object's icon and its type word as tooltip.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    /*!
     * Adds an object of the type (a ListenerObject::Type) named by its type,
     * with the next colour of the cycle; automatic EQs without a listener
     * object take it. Returns the new id, -1 on failure.
     */
    int createObject(int type);
    //! The same as createObject.
    int addListenerObject(int type) { return createObject(type); }
    //! Adds a copy named "Clone of "name"" with its geometry and members; the new id, -1 on failure.
    int cloneObject(ListenerObject *source);
    //! The insert step of createObject; throws Tebik::DbTransactionFailed.
    int insertListenerObjectRows(QSqlQuery &query, int type, const QString &name);
    //! The insert step of cloneObject; throws Tebik::DbTransactionFailed.
    int insertCloneRows(ListenerObject *source);

    ListenerObject *listenerObjectAt(int row) const;
    QList<ListenerAreaObject *> listenerAreas() const;
    QList<ListenerPosition *> listenerPositions() const;
    bool hasListenerAreas() const;
    int listenerAreaCount() const;
    //! True when every area has its geometry rows; true without areas.
    bool allAreasHaveGeometry() const;
    //! The same as allAreasHaveGeometry.
    bool allAreasComplete() const { return allAreasHaveGeometry(); }
    //! The scenario's simulation; null when the scenario has none.
    ScenarioSimulation *simulation() const;

    //! The translated default name of a new object of the type.
    static QString defaultName(int type);
    //! The translated word for the type; "-- unknown --" for others.
    static QString typeWord(int type);

Q_SIGNALS:
    void distributionExportRequestedFor(Tebil::ListenerAreaObject *obj);

protected:
    //! Throws Tebil::ScenarioDataInconsistency "Unknown ListenerObject type %1".
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;
    //! The file version's whole row, which every object reads.
    QStringList objectColumns() const override;

private:
    ScenarioDbManager *const mManager;
};

} // namespace Tebil
