#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;

namespace Tebik {
class Device;
}

namespace Tebil {

class SyncManagerAmp2;

namespace Cus {

class ConnectionModel;
class DeviceSelectionModel;

/*!
 * The input channels of the second-generation amplifiers of the device
 * selection that the edited control can be connected to, each with its
 * name, the EQ bands left on it and a button asking to connect it. The
 * window filters and sorts the rows.
 */
class ChannelOverview : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DeviceColumn = 0, AddressColumn, FreeEqsColumn, AddColumn, ColumnCount };

    //! A control takes at most this many connections through this table.
    static constexpr int MaxConnections = 250;

    struct Entry
    {
        Tebik::Device *device = nullptr;
        Tebik::TIAddr address;
        std::unique_ptr<QAction> addAction;
    };

    //! The selection is not owned.
    explicit ChannelOverview(DeviceSelectionModel *devices, QObject *parent = nullptr);
    ~ChannelOverview() override;

    //! The connections of the control being edited; null disables every cell.
    void setConnectionModel(ConnectionModel *model);
    ConnectionModel *connectionModel() const { return mConnectionModel; }

    //! Null outside the rows.
    Tebik::Device *deviceAt(int row) const;
    //! Empty outside the rows.
    Tebik::TIAddr addressAt(int row) const;
    bool isChannelActive(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public Q_SLOTS:
    void rebuild();

Q_SIGNALS:
    void addChannelRequested(Tebik::Device *device, Tebik::TIAddr addr);

private:
    void onDeviceFound(Tebik::Device *device);
    //! Appends the device's inputs and follows the changes that renumber or rename them.
    void addChannels(Tebik::Device *device, SyncManagerAmp2 *sm);
    SyncManagerAmp2 *amp2SyncManager(Tebik::Device *device) const;
    void emitColumnChanged(int column);

    DeviceSelectionModel *mDevices;
    QPointer<ConnectionModel> mConnectionModel;
    QList<QMetaObject::Connection> mPresetConnections;
    QList<QMetaObject::Connection> mModelConnections;
    std::vector<Entry> mEntries;
    mutable QIcon mAddIcon;
};

} // namespace Cus
} // namespace Tebil
