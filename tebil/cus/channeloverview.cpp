/*
 * Lists the input channels of devices that have a SyncManagerAmp2 as table rows with device,
 * channel, free EQs and an add action. rebuild() refills the table from the device list, while a
 * newly found device is appended. For each device addChannels() also subscribes to its preset, so
 * that changes to channels lead back to rebuild(). The connection model is set separately and may
 * be null; it supplies the EQ counts and decides whether cells are enabled.
 */
#include "tebil/cus/channeloverview.h"

#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cuscontexts.h"
#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebil/cus/presethelper.h"

#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/tableroles.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QAction>

namespace Tebil {
namespace Cus {

namespace {

const QString InputTag = QStringLiteral("input");

Tebik::TIAddr deviceAddr()
{
    return Tebik::TIAddr{QStringLiteral("device")};
}

} // namespace

ChannelOverview::ChannelOverview(DeviceSelectionModel *devices, QObject *parent)
    : QAbstractTableModel(parent)
    , mDevices(devices)
{
    rebuild();
    connect(devices, &DeviceSelectionModel::deviceFound, this, &ChannelOverview::onDeviceFound);
}

ChannelOverview::~ChannelOverview()
{
    // Done while the members still exist: QObject cuts connections itself only after mEntries is
    // gone, and the connected lambdas use it.
    for (const QMetaObject::Connection &c : std::as_const(mPresetConnections))
        disconnect(c);
}

SyncManagerAmp2 *ChannelOverview::amp2SyncManager(Tebik::Device *device) const
{
    // Null for a device with another kind of sync manager; the callers then leave the device out.
    return qobject_cast<SyncManagerAmp2 *>(mDevices->deviceManager()->syncManagerFor(device));
}

void ChannelOverview::rebuild()
{
    // addChannels() connects again for each device, so without this step one preset change would
    // trigger several rebuilds.
    for (const QMetaObject::Connection &c : std::as_const(mPresetConnections))
        disconnect(c);
    mPresetConnections.clear();
    beginResetModel();
    // Destroys the rows' actions too. An action pointer handed out by data() is therefore valid
    // only until the next rebuild.
    mEntries.clear();
    for (Tebik::Device *device : mDevices->devices()) {
        if (SyncManagerAmp2 *sm = amp2SyncManager(device))
            addChannels(device, sm);
    }
    endResetModel();
}

void ChannelOverview::onDeviceFound(Tebik::Device *device)
{
    SyncManagerAmp2 *sm = amp2SyncManager(device);
    if (!sm)
        return;
    beginResetModel();
    addChannels(device, sm);
    endResetModel();
}

void ChannelOverview::addChannels(Tebik::Device *device, SyncManagerAmp2 *sm)
{
    Tebik::DPreset *preset = sm->preset();
    if (!preset)
        return;
    // A preset without a device node gives no rows, but the subscriptions below are still made, so
    // the channels appear once the preset is filled.
    const int n = preset->contains(deviceAddr()) ? preset->childCount(deviceAddr(), InputTag) : 0;
    const auto later = [this] { rebuild(); };
    mPresetConnections.append(connect(preset, &Tebik::DPreset::presetChanged, this, later));
    mPresetConnections.append(connect(preset, &Tebik::DPreset::structureChanged, this,
                                      [later](const Tebik::TIAddr &parent) {
                                          if (parent == deviceAddr())
                                              later();
                                      }));
    mPresetConnections.append(connect(preset, &Tebik::DPreset::valueChanged, this, [later](const Tebik::TIAddr &addr) {
        if (addr.isEmpty())
            return;
        // Matches a name directly below an input, such as /device/input[0]/name, but not
        // /device/name. The size test comes first because at(size() - 2) needs two elements.
        const bool renamed = addr.last().tag == QLatin1String("name") && addr.size() >= 2
                             && addr.at(addr.size() - 2).tag == InputTag;
        if (renamed || addr.last().tag == QLatin1String("input-ref"))
            later();
    }));
    // A change of device data leaves the rows as they are, so repainting one column is enough and
    // a reset is avoided.
    mPresetConnections.append(connect(device, &Tebik::Device::deviceDataChanged, this,
                                      [this] { emitColumnChanged(DeviceColumn); }));
    for (int i = 0; i < n; ++i) {
        Entry entry;
        entry.device = device;
        entry.address = Tebik::deviceInputAddr(i);
        // Created without a parent, so the entry is the sole owner.
        entry.addAction = std::make_unique<QAction>(nullptr);
        // The lambda needs its own copy, as entry is local and is moved into the list right after.
        const Tebik::TIAddr address = entry.address;
        connect(entry.addAction.get(), &QAction::triggered, this,
                [this, device, address] { Q_EMIT addChannelRequested(device, address); });
        mEntries.push_back(std::move(entry));
    }
}

// Passing null detaches the current model: the free EQs then show "-" and flags() disables the
// cells.
void ChannelOverview::setConnectionModel(ConnectionModel *model)
{
    for (const QMetaObject::Connection &c : std::as_const(mModelConnections))
        disconnect(c);
    mModelConnections.clear();
    mConnectionModel = model;
    emitColumnChanged(FreeEqsColumn);
    if (!model)
        return;
    // flags() depends on the number of connections and has no change signal of its own. Reporting
    // the add column as changed makes views ask again when connections come or go.
    const auto enabledChanged = [this] { emitColumnChanged(AddColumn); };
    mModelConnections = {connect(model, &QAbstractItemModel::rowsRemoved, this, enabledChanged),
                         connect(model, &QAbstractItemModel::rowsInserted, this, enabledChanged),
                         connect(model, &QAbstractItemModel::modelReset, this, enabledChanged)};
}

void ChannelOverview::emitColumnChanged(int column)
{
    // With no rows the last index would be row -1. With four rows the range runs from 0 to 3.
    if (!mEntries.empty())
        Q_EMIT dataChanged(index(0, column), index(int(mEntries.size()) - 1, column));
}

Tebik::Device *ChannelOverview::deviceAt(int row) const
{
    // A row outside the table gives null here and an empty address in addressAt(), so a caller may
    // pass -1 for no selection.
    return row >= 0 && row < int(mEntries.size()) ? mEntries.at(size_t(row)).device : nullptr;
}

Tebik::TIAddr ChannelOverview::addressAt(int row) const
{
    return row >= 0 && row < int(mEntries.size()) ? mEntries.at(size_t(row)).address : Tebik::TIAddr();
}

bool ChannelOverview::isChannelActive(int row) const
{
    Tebik::Device *device = deviceAt(row);
    if (!device)
        return false;
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(mDevices->deviceManager()->syncManagerFor(device));
    // Without a preset helper for the device the channel counts as inactive.
    return helper && helper->isChannelActive(addressAt(row));
}

int ChannelOverview::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(mEntries.size());
}

int ChannelOverview::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChannelOverview::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case DeviceColumn:
        return tr("Device");
    case AddressColumn:
        return tr("Address");
    case FreeEqsColumn:
        return tr("Free EQs");
    case AddColumn:
        return tr("Add");
    default:
        return QVariant();
    }
}

Qt::ItemFlags ChannelOverview::flags(const QModelIndex &index) const
{
    // Once MaxConnections is reached the cells of all columns are disabled, not just those of the
    // add column.
    if (!index.isValid() || !mConnectionModel || mConnectionModel->rowCount() >= MaxConnections)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

QVariant ChannelOverview::data(const QModelIndex &index, int role) const
{
    // Guards the unchecked cast and the access to mEntries below against indexes that are out of
    // range or belong to another model.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Entry &row = mEntries.at(size_t(index.row()));
    const int column = index.column();
    // A lambda, so that a helper is created just for the requests that show the channel. Without a
    // helper the plain address text stands in for the name.
    const auto channelText = [&] {
        const std::unique_ptr<PresetHelper> helper =
            makePresetHelper(mDevices->deviceManager()->syncManagerFor(row.device));
        return helper ? helper->channelName(row.address) : addressText(row.address);
    };
    // The column cannot always be wide enough for a channel's name (large fonts): the cell is cut then,
    // and its tool tip shows the whole address.
    if (role == Qt::ToolTipRole && column == AddressColumn)
        return channelText();
    // A device's name may be longer than its column gives room for.
    if (role == Qt::ToolTipRole && column == DeviceColumn)
        return row.device->name();
    if (role == Qt::DisplayRole) {
        if (column == DeviceColumn)
            return row.device->name();
        if (column == AddressColumn)
            return channelText();
        if (column == FreeEqsColumn) {
            if (!mConnectionModel)
                return QStringLiteral("-");
            // An absent count shows as "-", whereas a count of 0 is a real answer and shows as
            // "0".
            const std::optional<int> free = mConnectionModel->freeEqs({row.device->uniqueId(), row.address}, false);
            return free ? QString::number(*free) : QStringLiteral("-");
        }
        return QVariant();
    }
    if (column != AddColumn)
        return QVariant();
    switch (role) {
    case Qt::DecorationRole:
        // Loaded at the first request and then shared by all rows.
        if (mAddIcon.isNull())
            mAddIcon = themedIcon("circle-add");
        return mAddIcon;
    case Tebik::CellKind:
        return QStringLiteral("button");
    case Tebik::Action:
        return QVariant::fromValue(row.addAction.get());
    default:
        return QVariant();
    }
}

} // namespace Cus
} // namespace Tebil
