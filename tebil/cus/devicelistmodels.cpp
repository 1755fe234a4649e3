/*
 * Three list models present the devices behind custom controllers, each ordered by ascending
 * unique id. The selection model takes devices from the device manager and announces the ones it
 * lists; the model for a definition being created resolves its ids through that selection and
 * fills in a device when its announcement comes later. The third model follows one installed
 * controller's DeviceSyncer and adds a closing row for devices still missing. Later changes to the
 * row count sit between the begin and end calls, so that attached views keep their indexes right.
 * The models hold device pointers without owning them.
 */
#include "tebil/cus/devicelistmodels.h"

#include "tebil/cus/cuscontexts.h"
#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicesyncer.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebil/devices/devicemanager.h"

#include <algorithm>

namespace Tebil {
namespace Cus {

namespace {

//! The position after the last device whose unique id is not greater, so equal ids keep their order of arrival.
int upperBoundRow(const std::vector<Tebik::Device *> &devices, quint32 uniqueId)
{
    // With listed ids 3, 5, 5, 9 a new 5 gets row 3, behind its equals. The vector must already be
    // sorted by id, which holds because rows are inserted only at the position found here.
    const auto it = std::upper_bound(devices.begin(), devices.end(), uniqueId,
                                     [](quint32 id, const Tebik::Device *d) { return id < d->uniqueId(); });
    return int(it - devices.begin());
}

bool validRow(const QModelIndex &index, int rows)
{
    // An index can be older than the last change of the list, so the row is checked against the
    // current count before it is used to reach into a container.
    return index.isValid() && !index.parent().isValid() && index.column() == 0 && index.row() >= 0
           && index.row() < rows;
}

} // namespace

// --- DeviceSelectionModel

DeviceSelectionModel::DeviceSelectionModel(DeviceManager *deviceManager, QObject *parent)
    : QAbstractListModel(parent)
    , mDeviceManager(deviceManager)
{
    // Connected before the known devices are taken over; a device that arrives by both ways is
    // listed once, because addDevice drops duplicates.
    connect(deviceManager, &DeviceManager::deviceFound, this, &DeviceSelectionModel::addDevice);
    // The manager's set has no order; taking the devices by id makes the announcements repeatable.
    QList<Tebik::Device *> known = deviceManager->devices().values();
    std::sort(known.begin(), known.end(),
              [](const Tebik::Device *a, const Tebik::Device *b) { return a->uniqueId() < b->uniqueId(); });
    for (Tebik::Device *device : known) {
        // A known device without a sync manager is passed over here and can still be listed by a
        // later deviceFound.
        if (deviceManager->syncManagerFor(device))
            addDevice(device);
    }
}

void DeviceSelectionModel::addDevice(Tebik::Device *device)
{
    if (!device)
        return;
    // An unsupported device never becomes a row. It is remembered so that a repeated announcement
    // raises its signal only once.
    if (!Tebil::supportsCusCon(device->deviceData())) {
        if (std::find(mUnsupported.begin(), mUnsupported.end(), device) != mUnsupported.end())
            return;
        mUnsupported.push_back(device);
        Q_EMIT unsupportedDeviceFound(device);
        return;
    }
    if (std::find(mDevices.begin(), mDevices.end(), device) != mDevices.end())
        return;
    const int row = upperBoundRow(mDevices, device->uniqueId());
    beginInsertRows(QModelIndex(), row, row);
    mDevices.insert(mDevices.begin() + row, device);
    endInsertRows();
    Q_EMIT deviceFound(device);
}

Tebik::Device *DeviceSelectionModel::deviceByUniqueId(quint32 uniqueId) const
{
    const auto it = std::find_if(mDevices.begin(), mDevices.end(),
                                 [uniqueId](const Tebik::Device *d) { return d->uniqueId() == uniqueId; });
    return it == mDevices.end() ? nullptr : *it;
}

int DeviceSelectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mDevices.size());
}

QVariant DeviceSelectionModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(index, rowCount()))
        return QVariant();
    const Tebik::Device *device = mDevices.at(size_t(index.row()));
    if (role == Qt::DisplayRole)
        return device->name();
    if (role == UniqueIdRole)
        return uint(device->uniqueId());
    return QVariant();
}

// --- DevicesContainedInDescModel

DevicesContainedInDescModel::DevicesContainedInDescModel(DeviceSelectionModel *selection, QObject *parent)
    : QAbstractListModel(parent)
    , mSelection(selection)
{
    connect(selection, &DeviceSelectionModel::deviceFound, this, &DevicesContainedInDescModel::onDeviceFound);
}

int DevicesContainedInDescModel::rowOf(quint32 uniqueId) const
{
    // Serves both directions: for a listed id this is its row, for an unlisted one the row it
    // would take. With keys 2, 5, 9 the id 5 gives 1 and the id 7 gives 2.
    return int(std::distance(mDevices.constBegin(), mDevices.lowerBound(uniqueId)));
}

void DevicesContainedInDescModel::watch(Tebik::Device *device)
{
    // Signal is chained to signal, and the device argument is dropped. The unique connection keeps
    // a device that is watched twice from being reported twice per change.
    connect(device, &Tebik::Device::onlineStateChanged, this,
            &DevicesContainedInDescModel::controlledDevOnlineStateChanged, Qt::UniqueConnection);
}

void DevicesContainedInDescModel::setDeviceIds(const QSet<quint32> &ids)
{
    // The differences are collected first, because the map must not change while it is iterated.
    // Listed 2, 5, 9 and wanted 5, 7 gives removed 2, 9 and added 7: row 0 goes, then 9 at its new
    // row 1, then 7 comes in at row 1. Rows are looked up anew at each step since earlier steps
    // shift them.
    QList<quint32> removed;
    for (auto it = mDevices.constBegin(); it != mDevices.constEnd(); ++it) {
        if (!ids.contains(it.key()))
            removed.append(it.key());
    }
    QList<quint32> added;
    for (quint32 id : ids) {
        if (!mDevices.contains(id))
            added.append(id);
    }
    std::sort(added.begin(), added.end());
    for (quint32 id : removed) {
        const int row = rowOf(id);
        if (Tebik::Device *device = mDevices.value(id)) {
            // Another key may name the same device only if two devices share an id; then it stays watched.
            bool stillListed = false;
            for (auto it = mDevices.constBegin(); it != mDevices.constEnd(); ++it)
                stillListed = stillListed || (it.key() != id && it.value() == device);
            if (!stillListed)
                disconnect(device, nullptr, this, nullptr);
        }
        beginRemoveRows(QModelIndex(), row, row);
        mDevices.remove(id);
        endRemoveRows();
    }
    for (quint32 id : added) {
        const int row = rowOf(id);
        Tebik::Device *device = mSelection->deviceByUniqueId(id);
        // An unknown id is stored with a null device, which keeps its row until onDeviceFound
        // fills it in.
        if (device)
            watch(device);
        beginInsertRows(QModelIndex(), row, row);
        mDevices.insert(id, device);
        endInsertRows();
    }
}

std::vector<Tebik::Device *> DevicesContainedInDescModel::devices() const
{
    std::vector<Tebik::Device *> result;
    for (Tebik::Device *device : mDevices) {
        if (device)
            result.push_back(device);
    }
    return result;
}

int DevicesContainedInDescModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mDevices.size());
}

QVariant DevicesContainedInDescModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(index, rowCount()))
        return QVariant();
    const auto it = std::next(mDevices.constBegin(), index.row());
    if (role == Qt::DisplayRole)
        return deviceText(it.value(), it.key());
    if (role == UniqueIdRole)
        return uint(it.key());
    return QVariant();
}

void DevicesContainedInDescModel::onDeviceFound(Tebik::Device *device)
{
    const quint32 id = device->uniqueId();
    // The selection announces each device it lists, so ids the definition does not use are ignored
    // here.
    if (!mDevices.contains(id))
        return;
    watch(device);
    mDevices[id] = device;
    const QModelIndex changed = index(rowOf(id));
    Q_EMIT dataChanged(changed, changed);
    Q_EMIT controlledDevOnlineStateChanged();
}

// --- DevicesContainedModel

DevicesContainedModel::DevicesContainedModel(DeviceSyncer *cusCon, QObject *parent)
    : QAbstractListModel(parent)
    , mCusCon(cusCon)
{
    const QSet<Tebik::Device *> devices = cusCon->devices();
    mDevices.assign(devices.begin(), devices.end());
    // Devices that have reported count against the number the definition names: 5 involved and 3
    // reported leaves 2. A result of zero or less gives no closing row, since rowCount asks for a
    // positive value.
    mMissing = cusCon->definition().nDevicesInvolved - int(mDevices.size());
    std::stable_sort(mDevices.begin(), mDevices.end(),
                     [](const Tebik::Device *a, const Tebik::Device *b) { return a->uniqueId() < b->uniqueId(); });
    for (Tebik::Device *device : mDevices)
        watch(device);
    connect(cusCon, &DeviceSyncer::deviceDiscovered, this, &DevicesContainedModel::onDeviceDiscovered);
}

int DevicesContainedModel::insertionRow(quint32 uniqueId) const
{
    return upperBoundRow(mDevices, uniqueId);
}

void DevicesContainedModel::watch(Tebik::Device *device)
{
    connect(
        device, &Tebik::Device::onlineStateChanged, this,
        [this](Tebik::Device *changed) {
            // The row is searched when the signal arrives, not captured with the connection,
            // because devices discovered later shift the rows.
            const auto it = std::find(mDevices.begin(), mDevices.end(), changed);
            if (it == mDevices.end())
                return;
            const QModelIndex row = index(int(it - mDevices.begin()));
            Q_EMIT dataChanged(row, row);
        });
}

void DevicesContainedModel::onDeviceDiscovered(Tebik::Device *device)
{
    if (std::find(mDevices.begin(), mDevices.end(), device) != mDevices.end())
        return;
    const int row = insertionRow(device->uniqueId());
    beginInsertRows(QModelIndex(), row, row);
    mDevices.insert(mDevices.begin() + row, device);
    endInsertRows();
    // Later devices follow their online state like the first ones.
    watch(device);
    // The last missing device has come, so the closing row goes as well. With 2 devices and 1
    // missing there are 3 rows; the insertion makes 4, and removing row 3, the index just behind
    // the 3 devices, brings it back to 3. mMissing changes between the begin and end calls because
    // rowCount depends on it.
    if (mMissing == 1) {
        const int extra = int(mDevices.size());
        beginRemoveRows(QModelIndex(), extra, extra);
        mMissing = 0;
        endRemoveRows();
        return;
    }
    --mMissing;
    if (mMissing > 0) {
        const QModelIndex extra = index(int(mDevices.size()));
        Q_EMIT dataChanged(extra, extra);
    }
}

int DevicesContainedModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(mDevices.size()) + (mMissing > 0 ? 1 : 0);
}

QVariant DevicesContainedModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(index, rowCount()))
        return QVariant();
    // The row just behind the devices is the closing one. It must be handled before the vector is
    // accessed, which has no element at that position.
    if (index.row() == int(mDevices.size())) {
        if (role == Qt::DisplayRole)
            return tr("%n device(s) missing", nullptr, mMissing);
        if (role == Qt::ForegroundRole)
            return foregroundOf(TextTone::Alert);
        return QVariant();
    }
    const Tebik::Device *device = mDevices.at(size_t(index.row()));
    if (role == Qt::DisplayRole)
        return device->name();
    if (role == Qt::ForegroundRole && !device->allComponentsOnline())
        return foregroundOf(TextTone::Alert);
    return QVariant();
}

} // namespace Cus
} // namespace Tebil
