#include "zuv/dad/autoeq/dspchanneloverviewmodel.h"

#include "tebil/devpresets/outputlayout.h"
#include "tebil/scenario/devices/amplifiergenericobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"

#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/devicefamily.h"
#include "tebik/preset/tree/addresspatterns.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"

namespace Zuv {
namespace Dad {

bool channelHasInputFir(const Tebik::DeviceConfigRepo *repository, Tebil::DeviceObject *device,
                        const Tebik::TIAddr &channel)
{
    if (!device || channel.isEmpty())
        return false;
    const Tebik::PresetDescription *description =
        Tebil::userPresetDescriptionForDeviceType(repository, device->deviceTypeId());
    const Tebik::TreeItemDescription *item = description ? description->itemDescription(channel.last().tag) : nullptr;
    return item && item->allowsChild(QStringLiteral("fir"));
}

DspChannelOverviewModel::DspChannelOverviewModel(Tebil::ScenarioDbManager *manager,
                                                 Tebil::SystemConnectedDevicesModel *connected, QObject *parent)
    : DspChannelOverviewModel(manager ? manager->devicesModel() : nullptr,
                              connected ? connected->deviceMapper() : nullptr, parent)
{
}

DspChannelOverviewModel::DspChannelOverviewModel(Tebil::DevicesModel *devices, Tebil::DeviceMapper *mapper,
                                                 QObject *parent)
    : QAbstractListModel(parent)
    , mDevices(devices)
    , mMapper(mapper)
{
    refresh();
}

DspChannelOverviewModel::~DspChannelOverviewModel()
{
    disconnectAll();
}

void DspChannelOverviewModel::disconnectAll()
{
    for (const QMetaObject::Connection &connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
}

void DspChannelOverviewModel::refresh()
{
    disconnectAll();
    beginResetModel();
    mEntries.clear();
    const QList<Tebil::DeviceObject *> devices = mDevices ? mDevices->devicesWithDsp() : QList<Tebil::DeviceObject *>();
    for (Tebil::DeviceObject *device : devices) {
        Tebik::DPreset *preset = device->dspPreset();
        if (!preset)
            continue;
        const int first = mEntries.size();
        const QList<Tebik::TIAddr> channels = preset->addresses(Tebik::userPresetChannelPatterns);
        for (const Tebik::TIAddr &channel : channels) {
            if (preset->contains(channel.child(QStringLiteral("eq"), 0)))
                mEntries.append(DspChannelEntry{device, channel});
        }
        const int end = mEntries.size();
        if (end == first || !mMapper || !qobject_cast<Tebil::AmplifierGenericObject *>(device))
            continue;
        if (Tebil::AbstractMappedDevice *mapped = mMapper->findMappedDevice(device)) {
            mConnections.append(connect(mapped, &Tebil::AbstractMappedDevice::stateChanged, this,
                                        [this, first, end] { onSyncStateChanged(first, end); }));
        }
    }
    endResetModel();
}

void DspChannelOverviewModel::onSyncStateChanged(int first, int end)
{
    Q_EMIT dataChanged(index(first, 0), index(end - 1, 0), {SyncStateRole});
}

int DspChannelOverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mEntries.size();
}

QVariant DspChannelOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mEntries.size())
        return {};
    const DspChannelEntry &entry = mEntries.at(index.row());
    Tebil::DeviceObject *device = entry.device.data();
    if (!device)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        Tebik::DPreset *preset = device->dspPreset();
        return device->name() + QStringLiteral(": ")
            + (preset ? Tebil::channelName(*preset, entry.channel) : entry.channel.toString());
    }
    case DeviceRole:
        return QVariant::fromValue(device);
    case ChannelRole:
        return QVariant::fromValue(entry.channel);
    case SyncStateRole: {
        Tebil::AbstractMappedDevice *mapped = mMapper ? mMapper->findMappedDevice(device) : nullptr;
        return mapped ? QVariant(int(mapped->syncState())) : QVariant();
    }
    default:
        return {};
    }
}

Tebik::TIAddr DspChannelOverviewModel::channelAddressAt(int row) const
{
    return row >= 0 && row < mEntries.size() ? mEntries.at(row).channel : Tebik::TIAddr();
}

Tebil::DeviceObject *DspChannelOverviewModel::deviceAt(int row) const
{
    return row >= 0 && row < mEntries.size() ? mEntries.at(row).device.data() : nullptr;
}

DspChannelEntry DspChannelOverviewModel::entryAt(int row) const
{
    return row >= 0 && row < mEntries.size() ? mEntries.at(row) : DspChannelEntry();
}

} // namespace Dad
} // namespace Zuv
