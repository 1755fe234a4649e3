#pragma once

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/device/cuscon/cusconctldefinition.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class QAction;

namespace Tebik {
class Device;
}

namespace Tebil {

class SyncManagerBase;

namespace Cus {

class DeviceSelectionModel;
class Manager;

/*!
 * The editable connections of one control: a device and a channel of its
 * live preset per row, each checked against the preset (usable, connected
 * twice, enough EQ bands free) and offering the device's candidate channels.
 * Nothing here talks to a device.
 */
class ConnectionModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DeviceColumn = 0, AddressColumn, FreeEqsColumn, RemoveColumn, ColumnCount };

    enum DeviceState { NoDevice = 0, InSync = 1, Syncing = 2, OutOfSync = 3, Offline = 4 };
    enum ConnectionProblem { NoProblem = 0, ChannelInactive = 1, DuplicateConnection = 2, NotEnoughEqs = 3 };

    static constexpr int SyncingRole = Qt::UserRole;
    static constexpr int UniqueIdRole = Qt::UserRole + 1;

    //! The heading of a column, also for a table that shows no control's connections yet.
    static QString columnHeading(int column);

    //! One row; it owns its remove action and the connections that refresh it.
    class Entry
    {
    public:
        Entry(ConnectionModel *model, const Tebik::CusConConnection &connection);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;

        quint32 uniqueId() const { return mUniqueId; }
        const Tebik::TIAddr &address() const { return mAddress; }
        void setAddress(const Tebik::TIAddr &address) { mAddress = address; }
        QAction *removeAction() const { return mRemoveAction.get(); }
        Tebik::CusConConnection connection() const { return {mUniqueId, mAddress}; }

        //! Takes the device and moves to one of its candidate channels unless the current one is.
        void setDevice(quint32 uniqueId);
        //! Renews the connections to the device, its sync manager and its preset.
        void rewatch();

    private:
        void disconnectAll();
        void refresh();

        ConnectionModel *mModel;
        quint32 mUniqueId;
        Tebik::TIAddr mAddress;
        std::unique_ptr<QAction> mRemoveAction;
        QList<QMetaObject::Connection> mWatchConnections;
        QMetaObject::Connection mOnlineConnection;
        QMetaObject::Connection mLinkConnection;
    };

    //! Neither the selection nor the manager is owned; cusConId is empty for a controller being created.
    ConnectionModel(const Tebik::CusConCtlDefinition &control, DeviceSelectionModel *devices, Manager *manager,
                    const QByteArray &cusConId, QObject *parent = nullptr);
    ~ConnectionModel() override;

    void addConnection(const Tebik::CusConConnection &connection);
    void addConnections(const QList<Tebik::CusConConnection> &connections);
    //! A row without device on the first input.
    void addEmptyConnection();
    std::vector<Tebik::CusConConnection> connections() const;
    bool containsConnection(const Tebik::CusConConnection &connection) const;
    //! 0 included for rows without device.
    QSet<quint32> deviceUniqueIds() const;
    //! Rows exist, none twice, every device known.
    bool isComplete() const;
    //! What keeps the connections from being complete, for the user; empty once they are.
    QString incompleteness() const;
    DeviceState deviceState(const Tebik::CusConConnection &connection) const;
    ConnectionProblem connectionProblem(const Tebik::CusConConnection &connection) const;
    //! The bands left on the channel, possibly negative; empty for other control types or unusable channels.
    std::optional<int> freeEqs(const Tebik::CusConConnection &connection, bool includeOwnBands) const;
    void removeAllConnections();
    //! Moves every row of the old device to the new one.
    void replaceDevice(quint32 oldUniqueId, quint32 newUniqueId);
    void setNBands(int nBands);
    //! The controls before this one in its definition, whose bands count on shared channels.
    void setPrecedingControls(const std::vector<Tebik::CusConCtlDefinition> &controls);

    Tebik::CusConCtlType controlType() const { return mType; }
    int nBands() const { return mNBands; }
    DeviceSelectionModel *deviceSelection() const { return mDevices; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    //! Rows were added, a device or address was set, a device replaced or the band count changed.
    void actualDataChanged();

private:
    friend class Entry;

    void removeEntry(const Entry *entry);
    int rowOf(const Entry *entry) const;
    void onDeviceFound(Tebik::Device *device);
    SyncManagerBase *syncManagerOf(quint32 uniqueId) const;
    //! The candidate channels of the device and their display names.
    std::pair<QList<Tebik::TIAddr>, QStringList> candidates(quint32 uniqueId) const;
    void emitRowsChanged(int firstColumn, int lastColumn);

    Tebik::CusConCtlType mType;
    QByteArray mCusConId;
    int mNBands;
    std::vector<Tebik::CusConCtlDefinition> mPrecedingControls;
    DeviceSelectionModel *mDevices;
    Manager *mManager;
    std::vector<std::unique_ptr<Entry>> mEntries;
    mutable QIcon mRemoveIcon;
};

} // namespace Cus
} // namespace Tebil
