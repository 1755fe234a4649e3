#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/autoeq/eqbandreservations.h"

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/cuscon/cusconctldefinition.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <memory>

namespace Tebik {
class CusConDefinition;
} // namespace Tebik

namespace Tebil {

class DabCusConCtlModel;
class DabCusConModel;
class DabCusConObject;
class ScenarioDbManager;

//! A control's connection to an input channel of a scenario device.
struct DabCusConConn
{
    //! Reads null once the device object is gone.
    QPointer<DeviceObject> device;
    int chanNo = 0;

    bool operator==(const DabCusConConn &other) const
    {
        return device.data() == other.device.data() && chanNo == other.chanNo;
    }
    bool operator!=(const DabCusConConn &other) const { return !(*this == other); }
};

//! One control of a custom controller stored in the scenario: a row of "cuscon_ctl_dab".
class DabCusConCtlObject : public AbstractPersistentObject
{
    Q_OBJECT
    Q_PROPERTY(QPoint dabCoord READ dabCoord WRITE setDabCoord NOTIFY dabCoordChanged)
    Q_PROPERTY(Tebik::CusConCtlType type READ type CONSTANT)
    Q_PROPERTY(QVariant value READ ctlValue WRITE setCtlValue NOTIFY valueChanged)
    Q_PROPERTY(bool isBypass READ isBypass WRITE setIsBypass NOTIFY isBypassChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QList<Tebil::DabCusConConn> connections READ connections NOTIFY connectionsChanged)
    Q_PROPERTY(QVariantMap dabUiData READ dabUiData WRITE setDabUiData NOTIFY dabUiDataChanged)
    Q_PROPERTY(bool overbooksConnection READ overbooksConnection NOTIFY overbooksConnectionChanged)

public:
    //! Whether the connection list is read and whether it holds edits not yet written.
    enum ConnectionState { NotLoaded = 0, Loaded = 1, Changed = 2 };

    DabCusConCtlObject(DabCusConCtlModel *model, const QSqlRecord &record);

    QPoint dabCoord();
    void setDabCoord(const QPoint &coord);
    Tebik::CusConCtlType type();
    //! The stored value; invalid (and logged) when its text is no value of the kind.
    QVariant ctlValue();
    void setCtlValue(const QVariant &value);
    bool isBypass();
    void setIsBypass(bool isBypass);
    QString name();
    void setName(const QString &name);
    QList<DabCusConConn> connections();
    QVariantMap dabUiData();
    void setDabUiData(const QVariantMap &data);
    bool overbooksConnection();

    Q_INVOKABLE void resetValueToDefault();
    //! Gives the default value that many default bands; the current value stays.
    Q_INVOKABLE void setNBands(int nBands);
    Q_INVOKABLE void addConnection(Tebil::DeviceObject *dev, int chanNo);
    Q_INVOKABLE void removeConnection(Tebil::DeviceObject *dev, int chanNo);

    int cusConRowId();
    //! The owning controller; null when the controller model has none with the control's cuscon_id.
    DabCusConObject *cusCon();
    QVariant defaultValue();
    //! The band count of the default EQ; 0 for any other kind.
    int defaultBandCount();
    //! Both the value and the default value read as value JSON of the control's kind.
    bool validate();
    //! Reads the connections again; unwritten edits of them are dropped.
    void loadConnections();
    int connectionState() const { return mConnectionState; }
    //! A loaded list is read again at its next use; edits not yet written stay.
    void forgetLoadedConnections()
    {
        if (mConnectionState == Loaded)
            mConnectionState = NotLoaded;
    }

    //! The control as physical devices know it: connections by the unique ids mapped to the scenario devices.
    Tebik::CusConCtlDefinition ctlDefinition();
    Tebik::CusConValue cusConValue();

    //! The columns whose change alters the controller's values but not its definition.
    static bool isValueColumn(const QString &column);

Q_SIGNALS:
    void dabCoordChanged();
    void valueChanged();
    void isBypassChanged();
    void nameChanged();
    void connectionsChanged();
    void dabUiDataChanged();
    void overbooksConnectionChanged();

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;

private:
    void ensureConnectionsLoaded();
    void clearCusConId();
    void onDeviceChanged(int row, const QString &field);
    void updateOverbooking();
    //! The value JSON in the column read for the control's kind; invalid and logged when unreadable.
    QVariant readJsonColumn(int index, const char *failure);

    DabCusConCtlModel *const mCtlModel;
    QList<DabCusConConn> mConnections;
    int mConnectionState = NotLoaded;
    bool mOverbooks = false;
};

//! A custom controller stored in the scenario: a row of "cuscon_dab".
class DabCusConObject : public AbstractPersistentObject
{
    Q_OBJECT
    Q_PROPERTY(QByteArray cusConId READ cusConId NOTIFY cusConIdChanged)

public:
    DabCusConObject(DabCusConModel *model, const QSqlRecord &record);

    //! The identifier it is installed under on devices; empty while none is assigned.
    QByteArray cusConId();
    //! Sets the identifier to NULL; an empty one stays as it is.
    void clearCusConId();

    //! A control of the kind's default value; the controller gets a new identifier at its next definition.
    Q_INVOKABLE Tebil::DabCusConCtlObject *addCtl(Tebik::CusConCtlType type, const QString &name,
                                                  const QPoint &dabCoord);
    //! Its controls, in row order.
    Q_INVOKABLE QList<Tebil::DabCusConCtlObject *> ctls() const;

    //! The definition to install; assigns and stores a new identifier while none is stored.
    std::shared_ptr<const Tebik::CusConDefinition> definition();
    //! The same for every device of the controller.
    Tebik::CusConValues values();
    //! The scenario devices its controls are connected to.
    QSet<DeviceObject *> devices();

Q_SIGNALS:
    void cusConIdChanged();
    void somethingChangedOnCtl(int pos, const QString &field);

protected:
    void deleteFromDb() override;
    void writeToDb() override;
    QSqlRecord loadRecord(const QString &prefix) override;
    QStringList dependentColumns(const QString &column) override;
    void aboutToSetValue(const QString &column, const QVariant &value) override;

private:
    DabCusConModel *const mCusConModel;
};

/*!
 * The controls of the scenario's custom controllers. It answers the EQ bands
 * they book on amplifier inputs, which amplifiers subtract from their free
 * bands.
 */
class DabCusConCtlModel : public AbstractPersistentObjectsModel, public EqBandReservations
{
    Q_OBJECT

public:
    explicit DabCusConCtlModel(ScenarioDbManager *manager);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QString tableName() const override;
    QStringList columnList() const override;

    ScenarioDbManager *manager() const { return mManager; }
    //! The controller model, once it exists.
    DabCusConModel *cusConModel() const { return mCusConModel; }
    void setCusConModel(DabCusConModel *model) { mCusConModel = model; }

    QList<DabCusConCtlObject *> controls() const;
    QList<DabCusConCtlObject *> controlsOf(int cusConRowId) const;
    DabCusConCtlObject *controlAt(int row) const;
    //! Inserts a control with the default value of its kind; the new row id. Throws Tebik::DbTransactionFailed.
    int addControl(int cusConRowId, const QString &name, Tebik::CusConCtlType type, const QPoint &dabCoord);
    //! The bands of the parametric EQ controls connected to the channel, each control once.
    int usedEqBands(DeviceObject *device, int chanNo) const;
    int reservedEqBands(const DeviceObject *amplifier, int chanNo) const override;
    //! True when every control validates; stops at the first that does not.
    bool validateAll() const;
    //! The device's row is gone: controls connected to it read their connections again.
    void dropDevice(DeviceObject *device);

Q_SIGNALS:
    void connectionsChanged(int row);
    void valueChanged(int row);

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    ScenarioDbManager *const mManager;
    DabCusConModel *mCusConModel = nullptr;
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
    //! Every controller, in row order.
    QList<DabCusConObject *> cusCons() const;
    //! The identifiers of the controllers connected to the device (empty for those without one).
    QSet<QByteArray> cusConIdsUsingDevice(DeviceObject *device) const;

Q_SIGNALS:
    void cusConIdChanged(int row);
    void somethingChangedOnCtl(int row, int ctlPos, const QString &col);

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override;

private:
    DabCusConCtlModel *const mCtlModel;
};

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::DabCusConConn)
