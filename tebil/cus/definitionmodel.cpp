/*
 * Holds the controls of a controller definition being edited, one row per control, and builds a
 * finished definition from them. Each row owns a connection model and a remove action, whose
 * signals are wired back to this model when the row is made. Changes to the connections flow
 * through updateControlledDevices into the list of devices in use, from which modelState judges
 * whether the definition can be used. While a definition is loaded these reactions are held back
 * and made up for once at the end.
 */
#include "tebil/cus/definitionmodel.h"

#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cusconeq.h"
#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicelistmodels.h"

#include "tebik/config/uniquename.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/latin1field.h"
#include "tebik/preset/util/tableroles.h"

#include <QAction>
#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>

namespace Tebil {
namespace Cus {

// NOTSET, like a number outside the enumeration, gives an empty name.
QString ctlTypeName(Tebik::CusConCtlType type)
{
    switch (type) {
    case Tebik::CusConCtlType::Gain:
        return QCoreApplication::translate("Tebil::Cus::DefinitionModel", "Gain");
    case Tebik::CusConCtlType::Delay:
        return QCoreApplication::translate("Tebil::Cus::DefinitionModel", "Delay");
    case Tebik::CusConCtlType::Mute:
        return QCoreApplication::translate("Tebil::Cus::DefinitionModel", "Mute");
    case Tebik::CusConCtlType::LevelMeter:
        return QCoreApplication::translate("Tebil::Cus::DefinitionModel", "Level Meter");
    case Tebik::CusConCtlType::EqParametric:
        return QCoreApplication::translate("Tebil::Cus::DefinitionModel", "Parametric EQ");
    case Tebik::CusConCtlType::NOTSET:
        break;
    }
    return QString();
}

// The special members are defined here, where ConnectionModel and QAction are complete types, as
// deleting them through a unique_ptr requires. An entry can be moved but not copied, since it is
// the sole owner of both.
DefinitionModel::Entry::Entry() = default;
DefinitionModel::Entry::Entry(Entry &&) noexcept = default;
DefinitionModel::Entry &DefinitionModel::Entry::operator=(Entry &&) noexcept = default;
DefinitionModel::Entry::~Entry() = default;

// The list of devices in the description is built on the device selection, so the selection has to
// be initialised first.
DefinitionModel::DefinitionModel(DeviceManager *deviceManager, Manager *manager, QObject *parent)
    : QAbstractTableModel(parent)
    , mDeviceSelection(new DeviceSelectionModel(deviceManager, this))
    , mDevicesInDescription(new DevicesContainedInDescModel(mDeviceSelection, this))
    , mManager(manager)
{
    // A device going on- or offline can change the result of modelState without any edit, so the
    // signal is passed on.
    connect(mDevicesInDescription, &DevicesContainedInDescModel::controlledDevOnlineStateChanged, this,
            &DefinitionModel::modelStateChanged);
}

// Members go before the Qt children, so the connection models never outlive the selection they watch.
DefinitionModel::~DefinitionModel() = default;

// Makes a row complete with its wiring before it is stored. The lambdas capture the addresses of
// the connection model and the action, not a row number: both objects stay where they are when the
// entry is moved, whereas rows shift when an earlier one is removed.
DefinitionModel::Entry DefinitionModel::makeEntry(const Tebik::CusConCtlDefinition &control)
{
    Entry entry;
    entry.connections = std::make_unique<ConnectionModel>(control, mDeviceSelection, mManager, QByteArray());
    ConnectionModel *connections = entry.connections.get();
    connect(connections, &QAbstractItemModel::rowsRemoved, this, &DefinitionModel::updateControlledDevices);
    connect(connections, &QAbstractItemModel::rowsInserted, this, &DefinitionModel::updateControlledDevices);
    connect(connections, &QAbstractItemModel::dataChanged, this, &DefinitionModel::updateControlledDevices);
    connect(connections, &ConnectionModel::actualDataChanged, this, &DefinitionModel::definitionActuallyChanged);
    // Whether the connections are complete decides the name's colour and tip: the name cell is told whenever they
    // change, or it stayed red after the control got its first channel until the pointer passed over it.
    const auto nameChanged = [this, connections] { emitNameChanged(connections); };
    // These two signals have the same type and can share a list; dataChanged and modelReset have
    // other signatures and are connected one by one.
    for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(connections, change, this, nameChanged);
    connect(connections, &QAbstractItemModel::dataChanged, this, nameChanged);
    connect(connections, &QAbstractItemModel::modelReset, this, nameChanged);
    // Made without a parent, so the entry's unique_ptr is its only owner and a parent cannot
    // delete it a second time.
    entry.removeAction = std::make_unique<QAction>(nullptr);
    QAction *action = entry.removeAction.get();
    connect(action, &QAction::triggered, this, [this, action] { removeEntry(action); });
    entry.control = control;
    return entry;
}

// Finds the row by the address of its connection model. A model whose entry is not stored yet, or
// no longer, has no row and is passed over.
void DefinitionModel::emitNameChanged(const ConnectionModel *connections)
{
    // A reset tells the views of every cell once it ends.
    if (mLoading)
        return;
    const auto it = std::find_if(mEntries.begin(), mEntries.end(),
                                 [connections](const Entry &e) { return e.connections.get() == connections; });
    if (it == mEntries.end())
        return;
    const QModelIndex name = index(int(it - mEntries.begin()), NameColumn);
    // Just the roles that depend on the completeness of the connections; the name itself has not
    // changed.
    Q_EMIT dataChanged(name, name, {Qt::ForegroundRole, Qt::ToolTipRole, Tebik::AlertWhenSelected});
}

// The device list is brought up to date before the signals go out, so that a listener calling
// modelState or controlledDevices gets the new result.
void DefinitionModel::updateControlledDevices()
{
    if (mLoading)
        return;
    mDevicesInDescription->setDeviceIds(connectedDeviceIds());
    Q_EMIT modelStateChanged();
    Q_EMIT controlledDevicesChanged();
}

int DefinitionModel::addControl(const Tebik::CusConCtlDefinition &control)
{
    const int row = int(mEntries.size());
    beginInsertRows(QModelIndex(), row, row);
    mEntries.push_back(makeEntry(control));
    endInsertRows();
    updateControlledDevices();
    Q_EMIT definitionActuallyChanged();
    return row;
}

// The action identifies the row, because its number may have changed since the action was made:
// after row 0 is removed, the action made for row 2 removes row 1.
void DefinitionModel::removeEntry(const QAction *action)
{
    const auto it = std::find_if(mEntries.begin(), mEntries.end(),
                                 [action](const Entry &e) { return e.removeAction.get() == action; });
    if (it == mEntries.end())
        return;
    const int row = int(it - mEntries.begin());
    // Deleting the action inside its own triggered() is safe: QAction guards itself while it emits.
    beginRemoveRows(QModelIndex(), row, row);
    mEntries.erase(it);
    endRemoveRows();
    updateControlledDevices();
    Q_EMIT definitionActuallyChanged();
}

// Replaces all rows within a model reset. It reports the new state and devices but does not emit
// definitionActuallyChanged, which the editing methods do.
void DefinitionModel::setDefinition(const Tebik::CusConDefinition &definition)
{
    struct LoadingGuard
    {
        bool &flag;
        explicit LoadingGuard(bool &f) : flag(f) { flag = true; }
        ~LoadingGuard() { flag = false; }
    };
    {
        // The guard clears the flag even if making an entry throws. Its block must end before
        // updateControlledDevices is called, which would otherwise return at once and leave the
        // device list as it was.
        LoadingGuard loading(mLoading);
        beginResetModel();
        // Only ever shrinks the list. Going from 3 controls to 2 drops the last row and overwrites
        // two; going from 2 to 4 overwrites two and appends two.
        mEntries.resize(std::min(mEntries.size(), definition.controls.size()));
        mEntries.reserve(definition.controls.size());
        for (std::size_t i = 0; i < definition.controls.size(); ++i) {
            Entry entry = makeEntry(definition.controls[i]);
            if (i < mEntries.size())
                mEntries[i] = std::move(entry);
            else
                mEntries.push_back(std::move(entry));
        }
        endResetModel();
    }
    updateControlledDevices();
}

// The control kept in the entry supplies name, type and default value, but its connections date
// from when the row was made. The current ones live in the connection model and are put into the
// copy.
Tebik::CusConCtlDefinition DefinitionModel::currentControl(int row) const
{
    const Entry &e = mEntries.at(std::size_t(row));
    Tebik::CusConCtlDefinition control = e.control;
    control.connections = e.connections->connections();
    return control;
}

// Works on copies and leaves the model unchanged; the caller owns the result. The controls keep
// their row order. Nothing here consults modelState, so an incomplete definition is built as well.
std::unique_ptr<Tebik::CusConDefinition> DefinitionModel::buildDefinition(const QString &name,
                                                                          const QColor &colour) const
{
    auto definition = std::make_unique<Tebik::CusConDefinition>(name, colour, QByteArray());
    for (int row = 0; row < rowCount(); ++row)
        definition->addControl(currentControl(row));
    return definition;
}

const DefinitionModel::Entry &DefinitionModel::entry(int row) const
{
    if (row < 0 || row >= int(mEntries.size()))
        throw std::out_of_range("DefinitionModel::entry: no such row");
    return mEntries[std::size_t(row)];
}

// Hands the model the controls above its row as they are at this moment: for row 2 those of rows 0
// and 1, for row 0 an empty list. The list is gathered on each call, so fetch the model here again
// after earlier rows have changed. The entry keeps ownership, and the pointer ends with its row.
ConnectionModel *DefinitionModel::connectionModel(int row)
{
    const Entry &e = entry(row);
    std::vector<Tebik::CusConCtlDefinition> preceding;
    preceding.reserve(std::size_t(row));
    for (int i = 0; i < row; ++i)
        preceding.push_back(currentControl(i));
    e.connections->setPrecedingControls(preceding);
    return e.connections.get();
}

QStringList DefinitionModel::controlNames() const
{
    QStringList names;
    for (const Entry &e : mEntries)
        names.append(e.control.nameAsQString());
    return names;
}

QStringList DefinitionModel::controlNamesOfType(Tebik::CusConCtlType type) const
{
    QStringList names;
    for (const Entry &e : mEntries) {
        if (e.control.type == type)
            names.append(e.control.nameAsQString());
    }
    return names;
}

// Being a set, it holds a device once however many controls use it.
QSet<quint32> DefinitionModel::connectedDeviceIds() const
{
    QSet<quint32> ids;
    for (const Entry &e : mEntries)
        ids.unite(e.connections->deviceUniqueIds());
    return ids;
}

std::vector<Tebik::Device *> DefinitionModel::controlledDevices() const
{
    return mDevicesInDescription->devices();
}

// Reports the first obstacle found, so the order of the tests is the order of precedence: with a
// device offline and a control incomplete the answer is DevicesOffline.
DefinitionModel::ModelState DefinitionModel::modelState() const
{
    if (mDevicesInDescription->rowCount() > MaxDevices)
        return TooManyDevices;
    const std::vector<Tebik::Device *> devices = controlledDevices();
    // Needs its own test, since all_of over an empty list is true and would let a definition
    // without devices pass the online check.
    if (devices.empty())
        return NoDevices;
    if (!std::all_of(devices.begin(), devices.end(), [](const Tebik::Device *d) { return d->allComponentsOnline(); }))
        return DevicesOffline;
    if (!std::all_of(mEntries.begin(), mEntries.end(), [](const Entry &e) { return e.connections->isComplete(); }))
        return ControlsIncomplete;
    return Valid;
}

void DefinitionModel::replaceDevice(quint32 oldUniqueId, quint32 newUniqueId)
{
    for (const Entry &e : mEntries)
        e.connections->replaceDevice(oldUniqueId, newUniqueId);
}

int DefinitionModel::rowCount(const QModelIndex &parent) const
{
    // A table has no tree below its cells, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(mEntries.size());
}

int DefinitionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DefinitionModel::data(const QModelIndex &index, int role) const
{
    // Also turns down indexes of another model and rows that no longer exist, which makes the
    // unchecked access below possible.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Entry &e = mEntries[std::size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == NameColumn)
            return e.control.nameAsQString();
        if (column == TypeColumn)
            return ctlTypeName(e.control.type);
        return QVariant();
    case Qt::ToolTipRole:
        if (column == NameColumn) {
            // The name is drawn in the alert colour while its connections are incomplete: the tip says why.
            const QString problem = e.connections->incompleteness();
            // An empty QVariant means no tip at all for a control with complete connections.
            return problem.isEmpty() ? QVariant() : QVariant(problem);
        }
        return column == TypeColumn ? QVariant(ctlTypeName(e.control.type)) : QVariant();
    case Qt::DecorationRole:
        if (column != RemoveColumn)
            return QVariant();
        // The icon is fetched at first use and then kept. If none was available it is still null,
        // and the next query tries again.
        if (mRemoveIcon.isNull())
            mRemoveIcon = themedIcon("circle-remove");
        return mRemoveIcon;
    case Qt::ForegroundRole:
        if (column == NameColumn)
            return foregroundOf(e.connections->isComplete() ? TextTone::Plain : TextTone::Alert);
        if (column == TypeColumn)
            return foregroundOf(TextTone::Weak);
        return QVariant();
    // Answered for every column, whereas setData accepts this role in the name column only.
    case NBandsRole:
        return uint(e.control.defaultValueEq.nBands());
    case Tebik::CellKind:
        return column == RemoveColumn ? QVariant(QStringLiteral("button")) : QVariant();
    case Tebik::Action:
        // The view gets a plain pointer to an action that the entry owns; it is gone once the row
        // is removed.
        return column == RemoveColumn ? QVariant::fromValue(e.removeAction.get()) : QVariant();
    case Tebik::AlertWhenSelected:
        return column == NameColumn ? QVariant(!e.connections->isComplete()) : QVariant();
    default:
        return QVariant();
    }
}

bool DefinitionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || index.column() != NameColumn)
        return false;
    if (role == Qt::EditRole)
        return setName(index, value.toString());
    if (role == NBandsRole)
        return setNBands(index, value.toInt());
    return false;
}

// Stores a name that is unique among the controls of the same type; a gain and a delay may share
// one. A clash is settled by changing the new name, so the call succeeds but the stored text can
// differ from what was typed.
bool DefinitionModel::setName(const QModelIndex &index, const QString &text)
{
    Entry &e = mEntries[std::size_t(index.row())];
    // Characters outside Latin-1 become "?" before the names are compared,
    // so that the stored name is the one that must be unique.
    QString name = Tebik::fixupName(text, MaxControlNameLength + 1);
    if (name.isEmpty())
        name = QStringLiteral("?");
    QStringList others;
    for (int row = 0; row < rowCount(); ++row) {
        const Entry &other = mEntries[std::size_t(row)];
        // The row itself is left out, or confirming an unchanged name would clash with itself.
        if (row != index.row() && other.control.type == e.control.type)
            others.append(other.control.nameAsQString());
    }
    if (others.contains(name))
        name = uniqueName(name, others, MaxControlNameLength);
    e.control.name = name.toLatin1().toStdString();
    // Without a list of roles every role counts as changed, so the view reads back the name as it
    // was stored.
    Q_EMIT dataChanged(index, index);
    Q_EMIT definitionActuallyChanged();
    return true;
}

// The default EQ value is replaced as a whole, so nothing of the earlier one is carried over to
// the new number of bands. The connection model is told before the signal, so that listeners find
// both in step.
bool DefinitionModel::setNBands(const QModelIndex &index, int nBands)
{
    Entry &e = mEntries[std::size_t(index.row())];
    e.control.defaultValueEq = defaultEqValue(nBands);
    e.connections->setNBands(nBands);
    Q_EMIT nEqsChanged(index);
    return true;
}

Qt::ItemFlags DefinitionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The remove column needs no edit flag, as it works through the action given for its role.
    if (index.column() == NameColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DefinitionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == NameColumn)
        return tr("Control Name");
    if (section == TypeColumn)
        return tr("Type");
    // The remove column has no title.
    return QVariant();
}

} // namespace Cus
} // namespace Tebil
