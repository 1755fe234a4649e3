#pragma once

#include "tebil/db/abstractpersistentobject.h"
#include "tebil/db/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/scenariosimulation.h"

#include <QPointer>

namespace Tebil {

class AutoEqsModel;
class ScenarioDbManager;

/*!
 * An automatic EQ: a row of "auto_eq" with its bands in "auto_eq_biquad",
 * joining the loudspeaker systems whose auto_eq_id names it to one listener
 * object.
 */
class AutoEqObject : public AbstractPersistentObject
{
    Q_OBJECT

public:
    AutoEqObject(AutoEqsModel *model, const QSqlRecord &record);

    //! The columns a file of the version holds, in field order.
    static QStringList columnsForFileVersion(int fileVersion);
    //! The listener object's id; -1 without one.
    int listenerObjectId();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
};

//! The automatic EQs of a scenario, in id order; row k owns output k of the virtual-matrix preset.
class AutoEqsModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    explicit AutoEqsModel(ScenarioDbManager *manager);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    AutoEqObject *autoEqAt(int row) const;
    void setSimulation(ScenarioSimulation *simulation);
    ScenarioSimulation *simulation() const { return mSimulation; }
    //! Every automatic EQ without a listener object takes this one.
    void assignListenerObject(AbstractPersistentObject *listenerObject);
    //! Re-reads the rows when an automatic EQ still names the removed listener object.
    void listenerObjectRemoved(int listenerObjectId);

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    QPointer<ScenarioSimulation> mSimulation;
};

} // namespace Tebil
