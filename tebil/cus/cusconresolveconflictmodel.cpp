/*
 * Presents the devices of one syncer as a table in which the user picks one to settle conflicting
 * values. Its columns are the device name, one per conflicting position, and the choice. Rows and
 * positions are collected at construction, while the cell texts are fetched from the syncer on
 * each call of data(). The choice made through setData() is read back by selectedDevice().
 */
#include "tebil/cus/cusconresolveconflictmodel.h"

#include "tebil/cus/cuscontexts.h"
#include "tebil/cus/devicesyncer.h"

#include "tebik/device/device.h"

#include <algorithm>

CusConResolveConflictModel::CusConResolveConflictModel(Tebil::Cus::DeviceSyncer *syncer, QObject *parent)
    : QAbstractTableModel(parent)
    , mSyncer(syncer)
{
    // Without a syncer the lists stay empty: no rows, and just the two fixed columns.
    if (!syncer)
        return;
    const QSet<Tebik::Device *> devices = syncer->devices();
    QList<Tebik::Device *> sorted(devices.begin(), devices.end());
    // QSet has no fixed order; sorting by unique id gives the same rows each time the model is
    // built.
    std::sort(sorted.begin(), sorted.end(),
              [](const Tebik::Device *a, const Tebik::Device *b) { return a->uniqueId() < b->uniqueId(); });
    for (Tebik::Device *device : sorted)
        mDevices.append(device);
    const QSet<int> positions = syncer->conflictPositions();
    mPositions = QList<int>(positions.begin(), positions.end());
    std::sort(mPositions.begin(), mPositions.end());
}

int CusConResolveConflictModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(mDevices.size());
}

int CusConResolveConflictModel::columnCount(const QModelIndex &parent) const
{
    // Device name and selection add two: three conflicting positions make five columns.
    return parent.isValid() ? 0 : int(mPositions.size()) + 2;
}

QVariant CusConResolveConflictModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mDevices.size() || index.column() >= columnCount())
        return QVariant();
    const int column = index.column();
    if (column == selectionColumn())
        return role == Qt::DisplayRole ? QVariant(index.row() == mSelectedRow) : QVariant();
    const Tebik::Device *device = mDevices.at(index.row());
    if (column == 0)
        return role == Qt::DisplayRole && device ? QVariant(device->name()) : QVariant();
    // Other roles leave before the values are fetched, which would otherwise happen for each role
    // a view asks about.
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)
        return QVariant();
    const int pos = positionOf(column);
    const Tebik::CusConValues values =
        mSyncer && device ? mSyncer->valuesOnDevice(device) : Tebik::CusConValues();
    // A device's list can be too short for a position: with three values, position 3 gives an
    // empty cell. Positions can also be markers such as BypassPos, which are handled below.
    const bool holdsValue = pos >= 0 && pos < values.ctlValues.size();
    if (role == Qt::TextAlignmentRole) {
        const bool isEq = holdsValue && values.ctlValues.at(pos).type == Tebik::CusConCtlType::EqParametric;
        return QVariant(int((isEq ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
    }
    if (pos == Tebil::Cus::AbstractCusCon::BypassPos)
        return values.isBypass ? tr("On") : tr("Off");
    if (pos == Tebil::Cus::AbstractCusCon::ValueListSizePos)
        return tr("%n control(s)", nullptr, int(values.ctlValues.size()));
    return holdsValue ? Tebil::Cus::valueText(values.ctlValues.at(pos)) : QVariant();
}

QVariant CusConResolveConflictModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    if (section == 0)
        return tr("Device");
    if (section == selectionColumn())
        return tr("Select");
    return mSyncer ? mSyncer->controlName(positionOf(section)) : QString();
}

Qt::ItemFlags CusConResolveConflictModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return index.column() == selectionColumn() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled;
}

bool CusConResolveConflictModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // False is refused, so the choice can move to another row but not be cleared here.
    if (!index.isValid() || index.row() >= mDevices.size() || index.column() != selectionColumn()
        || role != Qt::EditRole || !value.toBool())
        return false;
    const int previous = mSelectedRow;
    mSelectedRow = index.row();
    if (previous != mSelectedRow) {
        // mSelectedRow has already moved, so views that reread on these signals see the new state.
        // Going from row 0 to row 2 announces just those two cells.
        const QModelIndex before = this->index(previous, selectionColumn());
        Q_EMIT dataChanged(before, before);
        Q_EMIT dataChanged(index, index);
    }
    return true;
}

Tebik::Device *CusConResolveConflictModel::selectedDevice() const
{
    // Callers must expect null: it is the answer without a syncer and while no existing row is
    // selected.
    if (!mSyncer || mSelectedRow < 0 || mSelectedRow >= mDevices.size())
        return nullptr;
    return mDevices.at(mSelectedRow);
}
