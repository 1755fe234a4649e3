#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {
class DeviceMapper;
class DeviceObject;
class DevicesModel;
class ScenarioDbManager;
class SystemConnectedDevicesModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

//! A DSP channel of a scenario device: the device and the channel's address in its DSP preset.
struct DspChannelEntry
{
    QPointer<Tebil::DeviceObject> device;
    Tebik::TIAddr channel;

    //! Equal only while the device still exists.
    bool operator==(const DspChannelEntry &o) const
    {
        return device && device == o.device && channel == o.channel;
    }
};

/*!
 * Whether the channel's device type lets the channel carry an input FIR: the
 * user-preset description of the type describes the channel's tag and allows
 * it a "fir" child.
 */
bool channelHasInputFir(const Tebik::DeviceConfigRepo *repository, Tebil::DeviceObject *device,
                        const Tebik::TIAddr &channel);

/*!
 * Every DSP channel of the scenario that carries parametric EQs (inputs,
 * then outputs, device by device), shown as "device: channel" with the sync
 * state of the device's mapped device. It is rebuilt on refresh() only; the
 * rows of a mapped amplifier follow its sync state live.
 */
class DspChannelOverviewModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int DeviceRole = Qt::UserRole;
    static constexpr int ChannelRole = Qt::UserRole + 1;
    static constexpr int SyncStateRole = Qt::UserRole + 2;

    DspChannelOverviewModel(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connected,
                            QObject *parent = nullptr);
    //! Over the devices model and the mapper directly; a null mapper maps nothing.
    DspChannelOverviewModel(Tebil::DevicesModel *devices, Tebil::DeviceMapper *mapper, QObject *parent = nullptr);
    ~DspChannelOverviewModel() override;

    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    Tebik::TIAddr channelAddressAt(int row) const;
    //! Null for a row out of range or whose device is gone.
    Tebil::DeviceObject *deviceAt(int row) const;
    DspChannelEntry entryAt(int row) const;

private:
    void onSyncStateChanged(int first, int end);
    void disconnectAll();

    QPointer<Tebil::DevicesModel> mDevices;
    QPointer<Tebil::DeviceMapper> mMapper;
    QList<QMetaObject::Connection> mConnections;
    QList<DspChannelEntry> mEntries;
};

} // namespace Dad
} // namespace Zuv
