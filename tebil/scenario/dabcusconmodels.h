#pragma once

#include "tebil/db/abstractpersistentobject.h"
#include "tebil/db/abstractpersistentobjectsmodel.h"

#include "tebik/binpreset/cuscon/cusconctltype.h"

#include <QByteArray>
#include <QList>

namespace Tebil {

class DabCusConCtlModel;
class DabCusConModel;
class ScenarioDbManager;

//! One control of a custom controller stored in the scenario: a row of "cuscon_ctl_dab".
class DabCusConCtlObject : public AbstractPersistentObject
{
    Q_OBJECT
    Q_PROPERTY(Tebik::CusConCtlType type READ type CONSTANT)

public:
    DabCusConCtlObject(DabCusConCtlModel *model, const QSqlRecord &record);

    Tebik::CusConCtlType type();
    int cusConRowId();
    //! Both the value and the default value read as value JSON of the control's kind.
    bool validate();
    //! The columns whose change alters the controller's values but not its definition.
    static bool isValueColumn(const QString &column);
    //! The ids of the scenario devices the control has connections on, each once, ascending, as last read.
    const QList<int> &connectedDeviceIds() const { return mConnectedDeviceIds; }
    //! Reads the connections again; false when they cannot be read (the last ones stay).
    bool rereadConnections();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;

private:
    QList<int> mConnectedDeviceIds;
};

//! A custom controller stored in the scenario: a row of "cuscon_dab".
class DabCusConObject : public AbstractPersistentObject
{
    Q_OBJECT

public:
    DabCusConObject(DabCusConModel *model, const QSqlRecord &record);

    //! The identifier it is installed under on devices; empty while none is assigned.
    QByteArray cusConId();
    //! Its controls, in row order.
    QList<DabCusConCtlObject *> ctls() const;

Q_SIGNALS:
    void cusConIdChanged();
    void somethingChangedOnCtl(int pos, const QString &field);

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;

private:
    DabCusConModel *const mCusConModel;
};

//! The controls of the scenario's custom controllers.
class DabCusConCtlModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    explicit DabCusConCtlModel(ScenarioDbManager *manager);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    QList<DabCusConCtlObject *> controls() const;
    QList<DabCusConCtlObject *> controlsOf(int cusConRowId) const;
    DabCusConCtlObject *controlAt(int row) const;
    //! True when every control passes its own check; a scenario with a control that does not is invalid.
    bool allConsistent() const;
    static bool isValueColumn(const QString &column) { return DabCusConCtlObject::isValueColumn(column); }
    //! Every control connected to the device reads its connections again and announces them.
    void deviceAboutToBeRemoved(const AbstractPersistentObject *device);

Q_SIGNALS:
    void connectionsChanged(int row);
    void valueChanged(int row);

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;
};

//! The scenario's custom controllers.
class DabCusConModel : public AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    DabCusConModel(ScenarioDbManager *manager, DabCusConCtlModel *ctlModel);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    DabCusConCtlModel *ctlModel() const { return mCtlModel; }
    DabCusConObject *cusConAt(int row) const;
    DabCusConObject *objectAt(int row) const { return cusConAt(row); }
    //! Every controller, in row order.
    QList<DabCusConObject *> objects() const;

Q_SIGNALS:
    void cusConIdChanged(int row);
    void somethingChangedOnCtl(int row, int ctlPos, const QString &col);

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    DabCusConCtlModel *const mCtlModel;
};

} // namespace Tebil
