/*
 * Filters the connected devices down to those compatible with one scenario device and rewords
 * their status. The filter decides which rows exist, flags() which of them can be picked, and
 * data() what the status column says. The latter two find the device through deviceAt() and ask
 * the source model for its status on each call, so nothing is cached here.
 */
#include "zuv/dad/sync/filterfmiproxymodel.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"

#include "tebik/device/device.h"

#include <QCoreApplication>

namespace Zuv::Dad {

namespace {

using Status = Tebil::SystemConnectedDevicesModel::IdentificationStatus;

// The dialog that shows them owns the texts.
QString identifyText(const char *text)
{
    // The context and the source text together form the lookup key; a text not found under this
    // context is shown untranslated.
    return QCoreApplication::translate("Zuv::Dad::IdentifyDeviceDialog", text);
}

// These are the same two statuses that data() words as ready. Keep both places in step, or a row
// could read "Ready" and still be greyed out.
bool isIdentifiable(Status status)
{
    return status == Tebil::SystemConnectedDevicesModel::ReadyToAdd
           || status == Tebil::SystemConnectedDevicesModel::ConfigurableSystem;
}

} // namespace

FilterFmiProxyModel::FilterFmiProxyModel(Tebil::SystemConnectedDevicesModel *source, Tebil::DeviceObject *dbDevice,
                                         QObject *parent)
    : QSortFilterProxyModel(parent)
    , mSource(source)
    , mDbDevice(dbDevice)
{
    // Attached last, because filterAcceptsRow() rejects rows while the two members are unset.
    setSourceModel(source);
}

Tebik::Device *FilterFmiProxyModel::deviceAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // The device pointer hangs on column 0, so an index of any column works. Asking for
    // Qt::UserRole also keeps data() from calling itself, as that role goes straight to the base
    // class.
    return index.sibling(index.row(), 0).data(Qt::UserRole).value<Tebik::Device *>();
}

bool FilterFmiProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    Tebil::DeviceObject *dbDevice = mDbDevice.data();
    if (!dbDevice || !mSource)
        return false;
    // The row is in source coordinates here, so deviceAt(), which takes proxy indexes, cannot be
    // used.
    auto *device = mSource->index(sourceRow, 0, sourceParent).data(Qt::UserRole).value<Tebik::Device *>();
    return Tebil::DeviceMapper::isCompatible(device, dbDevice, mSource->deviceMapper()->speakerLibrary());
}

Qt::ItemFlags FilterFmiProxyModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Built from nothing rather than from the source's flags, so a row the source enables can
    // still be disabled here.
    Qt::ItemFlags result = Qt::ItemIsSelectable;
    Tebik::Device *device = deviceAt(index);
    if (device && mSource && isIdentifiable(mSource->identificationStatus(device)))
        result |= Qt::ItemIsEnabled;
    return result;
}

QVariant FilterFmiProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != Tebil::SystemConnectedDevicesModel::StatusColumn
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QSortFilterProxyModel::data(index, role);
    Tebik::Device *device = deviceAt(index);
    // A row without a device, or a proxy without a source, becomes -1 and is shown as "?", like
    // statuses that have no case below.
    const int status = device && mSource ? int(mSource->identificationStatus(device)) : -1;
    const bool tip = role == Qt::ToolTipRole;
    switch (status) {
    case Tebil::SystemConnectedDevicesModel::ReadyToAdd:
    case Tebil::SystemConnectedDevicesModel::ConfigurableSystem:
        return tip ? identifyText("Device is ready to be identified") : identifyText("Ready");
    case Tebil::SystemConnectedDevicesModel::FirmwareTooOld:
        return tip ? identifyText("The device needs a firmware update") : identifyText("FW Too Old");
    case Tebil::SystemConnectedDevicesModel::Installed:
        return tip ? identifyText("Device is already part of this scenario") : identifyText("Installed");
    default:
        return QStringLiteral("?");
    }
}

} // namespace Zuv::Dad
