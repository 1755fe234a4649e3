/*
 * Holds the device and channel pairs of one control as table rows and judges them afresh whenever
 * a view asks. data() puts each pair through deviceState(), connectionProblem() and freeEqs(),
 * which look up the device, its sync manager and a preset helper by unique id and cache no result.
 * Signals from those objects therefore only have to reach an Entry, which emits dataChanged for
 * its row so that views ask again. Edits and additions end in actualDataChanged, while removals
 * are announced by the row removal signals alone. A unique id of 0 marks a row without a device.
 */
#include "tebil/cus/connectionmodel.h"

#include "tebil/cus/cusconeq.h"
#include "tebil/cus/cuscontexts.h"
#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebil/cus/manager.h"
#include "tebil/cus/presethelper.h"

#include "tebik/device/device.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/tableroles.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanagerbase.h"

#include <QAction>
#include <QDebug>

#include <algorithm>

namespace Tebil {
namespace Cus {

namespace {

// Column widths in characters, indexed by Column: 32 for the device, 26 for the address, 3 for the
// free EQs and 7 for the remove button. The order must follow the enum, because data() uses the
// column number as the index.
const int SizeHintChars[ConnectionModel::ColumnCount] = {32, 26, 3, 7};


} // namespace

// --- Entry

ConnectionModel::Entry::Entry(ConnectionModel *model, const Tebik::CusConConnection &connection)
    : mModel(model)
    , mUniqueId(connection.deviceUniqueId)
    , mAddress(connection.address)
    , mRemoveAction(std::make_unique<QAction>(nullptr))
{
    // The model is the receiver, but the handle need not be kept: the sender is the entry's own
    // action, so the connection ends with the entry.
    QObject::connect(mRemoveAction.get(), &QAction::triggered, model, [model, this] { model->removeEntry(this); });
    rewatch();
}

// The watch connections have the model as their context, and the model outlives a removed row.
// Without this call their lambdas would still hold a pointer to the destroyed entry.
ConnectionModel::Entry::~Entry()
{
    disconnectAll();
}

// May run before anything was connected or twice in a row, since disconnecting an empty or already
// dropped handle does nothing.
void ConnectionModel::Entry::disconnectAll()
{
    for (const QMetaObject::Connection &c : std::as_const(mWatchConnections))
        QObject::disconnect(c);
    mWatchConnections.clear();
    QObject::disconnect(mOnlineConnection);
    QObject::disconnect(mLinkConnection);
}

void ConnectionModel::Entry::refresh()
{
    // The row is looked up at each signal because removing an earlier row shifts the later ones.
    // It is -1 while the entry is still being constructed and not yet in the list, and then there
    // is no row to announce.
    const int row = mModel->rowOf(this);
    if (row < 0)
        return;
    Q_EMIT mModel->dataChanged(mModel->index(row, DeviceColumn), mModel->index(row, RemoveColumn));
}

// Drops the old connections first, so calling it again never doubles a refresh. It runs on
// construction, on a change of device and when the selection reports the device as found.
void ConnectionModel::Entry::rewatch()
{
    disconnectAll();
    Tebik::Device *device = mModel->mDevices->deviceByUniqueId(mUniqueId);
    SyncManagerBase *sm = mModel->syncManagerOf(mUniqueId);
    // A sync manager is returned only for a known device, so this one check also covers a null
    // device. The entry then stays unwatched until onDeviceFound() calls again.
    if (!sm)
        return;
    mOnlineConnection = QObject::connect(device, &Tebik::Device::onlineStateChanged, mModel, [this] { refresh(); });
    mLinkConnection = QObject::connect(sm, &AbstractSyncManager::linkStateChanged, mModel, [this] { refresh(); });
    // The helper is needed only to set up the watches and is gone after this statement; the
    // returned handles are what keeps them removable.
    if (const std::unique_ptr<PresetHelper> helper = makePresetHelper(sm))
        mWatchConnections = helper->watchChannels(mModel, [this] { refresh(); });
}

// Emits nothing itself: setData() and replaceDevice() announce the change, including the address
// that may have moved with it.
void ConnectionModel::Entry::setDevice(quint32 uniqueId)
{
    if (uniqueId == mUniqueId)
        return;
    mUniqueId = uniqueId;
    rewatch();
    const QList<Tebik::TIAddr> candidates =
        channelAddresses(mModel->mDevices->deviceByUniqueId(uniqueId), mModel->mType);
    // The address is kept if the new device offers it too, or if there are no candidates to choose
    // from. With candidates A, B and C, a row on B stays on B, while a row on D moves to A.
    if (!candidates.isEmpty() && !candidates.contains(mAddress))
        mAddress = candidates.first();
}

// --- ConnectionModel

ConnectionModel::ConnectionModel(const Tebik::CusConCtlDefinition &control, DeviceSelectionModel *devices,
                                 Manager *manager, const QByteArray &cusConId, QObject *parent)
    : QAbstractTableModel(parent)
    , mType(control.type)
    , mCusConId(cusConId)
    , mNBands(control.defaultValueEq.nBands())
    , mDevices(devices)
    , mManager(manager)
{
    // Each Entry looks up its device through mDevices while it is constructed, so this loop
    // depends on the initializer list having set the selection already.
    for (const Tebik::CusConConnection &connection : control.connections)
        mEntries.push_back(std::make_unique<Entry>(this, connection));
    connect(devices, &DeviceSelectionModel::deviceFound, this, &ConnectionModel::onDeviceFound);
}

ConnectionModel::~ConnectionModel() = default;

// Null for an unknown device as well as for one without a sync manager; callers have to handle
// both alike.
SyncManagerBase *ConnectionModel::syncManagerOf(quint32 uniqueId) const
{
    Tebik::Device *device = mDevices->deviceByUniqueId(uniqueId);
    return device ? mDevices->deviceManager()->syncManagerFor(device) : nullptr;
}

// Compares addresses only and never reads through the pointer. The entries are held by unique_ptr,
// so their addresses stay the same when the vector grows or closes a gap.
int ConnectionModel::rowOf(const Entry *entry) const
{
    const auto it = std::find_if(mEntries.begin(), mEntries.end(),
                                 [entry](const std::unique_ptr<Entry> &e) { return e.get() == entry; });
    return it == mEntries.end() ? -1 : int(it - mEntries.begin());
}

void ConnectionModel::removeEntry(const Entry *entry)
{
    const int row = rowOf(entry);
    if (row < 0)
        return;
    // Deleting the action inside its own triggered() is safe: QAction guards itself while it emits.
    beginRemoveRows(QModelIndex(), row, row);
    // Destroys the entry together with its action and watches, so the parameter must not be used
    // from here on.
    mEntries.erase(mEntries.begin() + row);
    endRemoveRows();
}

void ConnectionModel::onDeviceFound(Tebik::Device *device)
{
    // Several rows may be connected to the same device, so the search does not stop at the first
    // match. Rows that were built before the device was known get their watches here.
    for (const std::unique_ptr<Entry> &entry : mEntries) {
        if (entry->uniqueId() == device->uniqueId())
            entry->rewatch();
    }
}

void ConnectionModel::addConnection(const Tebik::CusConConnection &connection)
{
    addConnections({connection});
}

void ConnectionModel::addConnections(const QList<Tebik::CusConConnection> &connections)
{
    // An empty list would give a last row before the first, which beginInsertRows() does not
    // accept.
    if (connections.isEmpty())
        return;
    const int first = int(mEntries.size());
    // The range is inclusive: two connections added to three rows become rows 3 and 4.
    const int last = first + int(connections.size()) - 1;
    beginInsertRows(QModelIndex(), first, last);
    for (const Tebik::CusConConnection &connection : connections)
        mEntries.push_back(std::make_unique<Entry>(this, connection));
    endInsertRows();
    Q_EMIT dataChanged(index(first, DeviceColumn), index(last, RemoveColumn), {Qt::SizeHintRole});
    Q_EMIT actualDataChanged();
}

void ConnectionModel::addEmptyConnection()
{
    // Id 0 makes deviceState() answer NoDevice and the device cell ask for a selection.
    addConnection({0, Tebik::deviceInputAddr(0)});
}

std::vector<Tebik::CusConConnection> ConnectionModel::connections() const
{
    std::vector<Tebik::CusConConnection> result;
    result.reserve(mEntries.size());
    for (const std::unique_ptr<Entry> &entry : mEntries)
        result.push_back(entry->connection());
    return result;
}

bool ConnectionModel::containsConnection(const Tebik::CusConConnection &connection) const
{
    return std::any_of(mEntries.begin(), mEntries.end(),
                       [&](const std::unique_ptr<Entry> &e) { return e->connection() == connection; });
}

QSet<quint32> ConnectionModel::deviceUniqueIds() const
{
    QSet<quint32> ids;
    for (const std::unique_ptr<Entry> &entry : mEntries)
        ids.insert(entry->uniqueId());
    return ids;
}

bool ConnectionModel::isComplete() const
{
    return incompleteness().isEmpty();
}

QString ConnectionModel::incompleteness() const
{
    if (mEntries.empty())
        return tr("No channel is connected to this Control yet");
    // Works on a sorted copy so that equal connections become neighbours and one pass finds them;
    // the rows keep their order. Of several shortcomings just one is reported, and a duplicate
    // comes before an unknown device.
    std::vector<Tebik::CusConConnection> sorted = connections();
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return tr("A channel is connected more than once within this Control");
    const auto unknown = std::find_if(sorted.begin(), sorted.end(), [this](const Tebik::CusConConnection &c) {
        return mDevices->deviceByUniqueId(c.deviceUniqueId) == nullptr;
    });
    if (unknown == sorted.end())
        return QString();
    // Tells a row that was never given a device from one whose device cannot be found, since the
    // user has to act differently on each.
    return unknown->deviceUniqueId == 0 ? tr("A connection of this Control has no device selected yet")
                                        : tr("A device this Control is connected to is not on the network");
}

// Checks from the outside in: no device chosen, then not reachable, then the link state of the
// preset. The sync state is not consulted unless all components of the device are online.
ConnectionModel::DeviceState ConnectionModel::deviceState(const Tebik::CusConConnection &connection) const
{
    if (connection.deviceUniqueId == 0)
        return NoDevice;
    Tebik::Device *device = mDevices->deviceByUniqueId(connection.deviceUniqueId);
    SyncManagerBase *sm = syncManagerOf(connection.deviceUniqueId);
    if (!device || !sm || !device->allComponentsOnline())
        return Offline;
    switch (sm->linkState(SyncCategory::Preset)) {
    case AbstractSyncManager::InSync:
        return InSync;
    case AbstractSyncManager::Syncing:
        return Syncing;
    case AbstractSyncManager::OutOfSync:
    // A preset that cannot be read is shown to the user as out of sync.
    case AbstractSyncManager::Unreadable:
        break;
    }
    return OutOfSync;
}

// Returns the first problem found, in the order duplicate, inactive channel, missing bands. A
// channel connected twice is thus reported as a duplicate even if it is inactive too.
ConnectionModel::ConnectionProblem ConnectionModel::connectionProblem(const Tebik::CusConConnection &connection) const
{
    const auto twice = std::count_if(mEntries.begin(), mEntries.end(),
                                     [&](const std::unique_ptr<Entry> &e) { return e->connection() == connection; });
    // A connection taken from a row finds itself once, so only a count of two or more means a
    // duplicate.
    if (twice > 1)
        return DuplicateConnection;
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(syncManagerOf(connection.deviceUniqueId));
    if (!helper || connection.address.isEmpty() || !helper->isChannelUsable(connection.address))
        return ChannelInactive;
    if (mType == Tebik::CusConCtlType::EqParametric) {
        const std::optional<int> free = freeEqs(connection, true);
        // Own bands are already subtracted, so 0 means the channel is used up exactly and still
        // fits; -1 is the first value that does not.
        return free && *free < 0 ? NotEnoughEqs : NoProblem;
    }
    return NoProblem;
}

std::optional<int> ConnectionModel::freeEqs(const Tebik::CusConConnection &connection, bool includeOwnBands) const
{
    if (mType != Tebik::CusConCtlType::EqParametric)
        return std::nullopt;
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(syncManagerOf(connection.deviceUniqueId));
    if (!helper || connection.address.isEmpty() || !helper->isChannelUsable(connection.address))
        return std::nullopt;
    const Tebik::Device *device = mDevices->deviceByUniqueId(connection.deviceUniqueId);
    // Example for a controller not yet installed: 10 bands available, 4 used, 2 taken by preceding
    // controls and 5 of its own leave -1, or 4 without its own. Once the manager lists the
    // controller, the result is 10 less the used bands and includeOwnBands makes no difference.
    int free = helper->availableEqBands(connection.address) - usedEqBands(mManager, device, connection.address);
    // Until the controller is installed its own bands are not among the devices' bookings.
    if (!mManager || !mManager->allCusConIds().contains(mCusConId)) {
        free -= eqBandsInControls(mPrecedingControls, device, connection.address);
        if (includeOwnBands)
            free -= mNBands;
    }
    return free;
}

void ConnectionModel::removeAllConnections()
{
    // With no rows the last index below would be -1, which is no valid range to remove.
    if (mEntries.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(mEntries.size()) - 1);
    mEntries.clear();
    endRemoveRows();
}

void ConnectionModel::emitRowsChanged(int firstColumn, int lastColumn)
{
    // An empty model has no last row to build an index from, so nothing is emitted.
    if (!mEntries.empty())
        Q_EMIT dataChanged(index(0, firstColumn), index(int(mEntries.size()) - 1, lastColumn));
}

void ConnectionModel::replaceDevice(quint32 oldUniqueId, quint32 newUniqueId)
{
    for (const std::unique_ptr<Entry> &entry : mEntries) {
        if (entry->uniqueId() == oldUniqueId)
            entry->setDevice(newUniqueId);
    }
    emitRowsChanged(DeviceColumn, AddressColumn);
    Q_EMIT actualDataChanged();
}

void ConnectionModel::setNBands(int nBands)
{
    if (nBands == mNBands)
        return;
    mNBands = nBands;
    // Both columns depend on the band count: the address cell through its colour and tool tip, the
    // free EQs cell through its number as well.
    emitRowsChanged(AddressColumn, FreeEqsColumn);
    Q_EMIT actualDataChanged();
}

void ConnectionModel::setPrecedingControls(const std::vector<Tebik::CusConCtlDefinition> &controls)
{
    mPrecedingControls = controls;
    // Other control types get no band count from freeEqs(), so their cells cannot change here. The
    // connections themselves are untouched, hence no actualDataChanged.
    if (mType == Tebik::CusConCtlType::EqParametric)
        emitRowsChanged(AddressColumn, FreeEqsColumn);
}

// Both lists have the same length and order: name i belongs to address i. data() hands them out
// separately under Items and ItemValues, and an editor relies on that pairing. Without a helper
// the plain address text stands in for the name.
std::pair<QList<Tebik::TIAddr>, QStringList> ConnectionModel::candidates(quint32 uniqueId) const
{
    const QList<Tebik::TIAddr> addresses = channelAddresses(mDevices->deviceByUniqueId(uniqueId), mType);
    const std::unique_ptr<PresetHelper> helper = makePresetHelper(syncManagerOf(uniqueId));
    QStringList names;
    for (const Tebik::TIAddr &address : addresses)
        names.append(helper ? helper->channelName(address) : addressText(address));
    return {addresses, names};
}

int ConnectionModel::rowCount(const QModelIndex &parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(mEntries.size());
}

int ConnectionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ConnectionModel::columnHeading(int column)
{
    switch (column) {
    case DeviceColumn:
        return tr("Device");
    case AddressColumn:
        return tr("Address");
    case FreeEqsColumn:
        return tr("Free EQs");
    case RemoveColumn:
        return tr("Remove");
    default:
        return QString();
    }
}

QVariant ConnectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const QString heading = columnHeading(section);
    return heading.isEmpty() ? QVariant() : QVariant(heading);
}

Qt::ItemFlags ConnectionModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant ConnectionModel::data(const QModelIndex &index, int role) const
{
    // Guards the access to mEntries and SizeHintChars below, both of which are indexed straight
    // from the model index.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Entry &row = *mEntries.at(size_t(index.row()));
    const Tebik::CusConConnection connection = row.connection();
    const int column = index.column();
    // A lambda rather than a value, so that roles which need no channel name do not build a helper
    // for each cell.
    const auto helper = [&] { return makePresetHelper(syncManagerOf(row.uniqueId())); };
    const auto problemText = [&]() -> QVariant {
        switch (connectionProblem(connection)) {
        case ChannelInactive:
            return tr("Channel is Inactive");
        case DuplicateConnection:
            return tr("Channel is connected more than once within this Control");
        case NotEnoughEqs:
            return tr("Not Enough EQs Available on this Channel");
        case NoProblem:
            break;
        }
        return QVariant();
    };

    const auto channelText = [&] {
        const std::unique_ptr<PresetHelper> ph = helper();
        return ph ? ph->channelName(row.address()) : addressText(row.address());
    };

    switch (role) {
    case Qt::DisplayRole:
        if (column == DeviceColumn) {
            if (row.uniqueId() == 0)
                return tr("Click to Select Device...");
            const SyncManagerBase *sm = syncManagerOf(row.uniqueId());
            return deviceText(sm ? sm->device() : nullptr, row.uniqueId());
        }
        if (column == AddressColumn)
            return channelText();
        if (column == FreeEqsColumn) {
            const std::optional<int> free = freeEqs(connection, true);
            // A dash marks a count that does not apply, as opposed to 0, which means that no band
            // is left.
            return free ? QString::number(*free) : QStringLiteral("-");
        }
        return QVariant();
    case Qt::EditRole:
        if (column == DeviceColumn)
            return uint(row.uniqueId());
        if (column == AddressColumn)
            return QVariant::fromValue(row.address());
        return QVariant();
    case Qt::DecorationRole:
        if (column != RemoveColumn)
            return QVariant();
        // Loaded on the first request and then shared by all rows; the member is mutable because
        // data() is const.
        if (mRemoveIcon.isNull())
            mRemoveIcon = themedIcon("circle-remove");
        return mRemoveIcon;
    case Qt::ToolTipRole:
        if (column == DeviceColumn) {
            // A device's name may be longer than its column gives room for: the tip shows it whole above its
            // state, if that is wrong.
            QString name;
            if (row.uniqueId() != 0) {
                const SyncManagerBase *sm = syncManagerOf(row.uniqueId());
                name = deviceText(sm ? sm->device() : nullptr, row.uniqueId());
            }
            QString state;
            switch (deviceState(connection)) {
            case OutOfSync:
                state = tr("Device is Out of Sync");
                break;
            case Offline:
                state = tr("Device is Offline");
                break;
            default:
                break;
            }
            if (name.isEmpty() && state.isEmpty())
                return QVariant();
            // If either part is empty, joining them gives just the other one, without a stray line
            // break.
            return name.isEmpty() || state.isEmpty() ? name + state : name + QLatin1Char('\n') + state;
        }
        if (column == AddressColumn) {
            // The column cannot always be wide enough for a channel's name (large fonts): the cell is cut
            // then, and its tool tip shows the whole address above the problem, if any.
            const QVariant problem = problemText();
            return problem.isValid() ? channelText() + QLatin1Char('\n') + problem.toString() : channelText();
        }
        if (column == FreeEqsColumn)
            return problemText();
        return QVariant();
    case Qt::ForegroundRole:
        if (column == DeviceColumn) {
            switch (deviceState(connection)) {
            case NoDevice:
                return foregroundOf(TextTone::Weak);
            case OutOfSync:
                return foregroundOf(TextTone::SemiAlert);
            case Offline:
                return foregroundOf(TextTone::Alert);
            default:
                return QVariant();
            }
        }
        if (column == AddressColumn || column == FreeEqsColumn) {
            switch (connectionProblem(connection)) {
            case ChannelInactive:
                return foregroundOf(TextTone::Weak);
            case DuplicateConnection:
            case NotEnoughEqs:
                return foregroundOf(TextTone::Alert);
            case NoProblem:
                break;
            }
        }
        return QVariant();
    case Qt::SizeHintRole:
        return itemViewTextSize(SizeHintChars[column]);
    case SyncingRole:
        return deviceState(connection) == Syncing;
    case UniqueIdRole:
        return uint(row.uniqueId());
    case Tebik::CellKind:
        return column == RemoveColumn ? QVariant(QStringLiteral("button")) : QVariant();
    case Tebik::Items:
        // The device column offers the selection model itself, whereas the address column offers a
        // list of names.
        if (column == DeviceColumn)
            return QVariant::fromValue(mDevices);
        if (column == AddressColumn)
            return candidates(row.uniqueId()).second;
        return QVariant();
    case Tebik::ItemValues:
        if (column == AddressColumn) {
            QVariantList values;
            const QList<Tebik::TIAddr> addresses = candidates(row.uniqueId()).first;
            for (const Tebik::TIAddr &address : addresses)
                values.append(QVariant::fromValue(address));
            return values;
        }
        return QVariant();
    case Tebik::Action:
        return column == RemoveColumn ? QVariant::fromValue(row.removeAction()) : QVariant();
    default:
        return QVariant();
    }
}

bool ConnectionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || role != Qt::EditRole)
        return false;
    Entry &row = *mEntries.at(size_t(index.row()));
    if (index.column() == DeviceColumn) {
        row.setDevice(value.toUInt());
        // Spans up to the address column because setDevice() may have picked another channel as
        // well.
        Q_EMIT dataChanged(index, this->index(index.row(), AddressColumn));
    } else if (index.column() == AddressColumn) {
        Tebik::TIAddr address;
        // Accepts an address as handed out under ItemValues or its text form. Text that does not
        // parse is logged and refused before the row is changed or a signal sent.
        if (value.userType() == qMetaTypeId<Tebik::TIAddr>()) {
            address = value.value<Tebik::TIAddr>();
        } else {
            try {
                address = Tebik::TIAddr::fromString(value.toString());
            } catch (const Tebik::Exception &e) {
                qWarning() << "setData: not an address:" << value << e.what();
                return false;
            }
        }
        row.setAddress(address);
        Q_EMIT dataChanged(index, index);
    } else {
        return false;
    }
    // Reached only after a device or address was taken; refused values and other columns have
    // returned false before.
    Q_EMIT actualDataChanged();
    return true;
}

} // namespace Cus
} // namespace Tebil
