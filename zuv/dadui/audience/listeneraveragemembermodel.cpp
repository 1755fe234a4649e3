/*
 * Presents an averaging group as a table model and keeps a second, filtered model of the objects
 * that may still be added. The group itself holds the members and weights; the table model reads
 * from it on each request and wraps its own changes in the matching row or reset signals. The
 * candidate model sits on the scenario's objects model and filters again whenever the group
 * reports a change, so an added object leaves the candidates and a removed one returns. Its row
 * changes are passed on as appendAllowedChanged, which tells a view whether adding is still
 * possible.
 */
#include "zuv/dadui/audience/listeneraveragemembermodel.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include "tebik/preset/util/tableroles.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QDebug>
#include <QLocale>

namespace Zuv::Dad {

namespace {

// The role under which the objects model hands out the object behind a row as a QObject pointer.
// It has to agree with the role used there, or the casts below give null and no candidate is
// found.
constexpr int kMemberObjectRole = Qt::UserRole + 2;

} // namespace

// ---- candidates ----

ListenerAverageMemberSelectionModel::ListenerAverageMemberSelectionModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

ListenerAverageMemberSelectionModel::~ListenerAverageMemberSelectionModel() = default;

void ListenerAverageMemberSelectionModel::setAverage(Tebil::ListenerAverage *group)
{
    if (group == mGroup)
        return;
    // The old group is disconnected first, so that only the current group triggers a new filter
    // run. Filtering also runs for null, which empties the list.
    disconnect(mGroupConnection);
    mGroup = group;
    invalidateFilter();
    if (group)
        mGroupConnection = connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                   [this] { invalidateFilter(); });
}

void ListenerAverageMemberSelectionModel::setObjectsModel(QAbstractItemModel *model)
{
    // Setting a source model resets the proxy, so this is skipped when groups of the same scenario
    // follow one another.
    if (model != sourceModel())
        setSourceModel(model);
}

// Only source column 2 passes, so the proxy has a single column: its column 0 is column 2 of the
// objects model, the same one that the member table shows for an object.
bool ListenerAverageMemberSelectionModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == 2;
}

// A row passes if its object is a listener object, is not itself a group and is not yet a member.
// Without a group nothing passes, which also makes appending impossible.
bool ListenerAverageMemberSelectionModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    auto *object = qobject_cast<Tebil::ListenerObject *>(
        sourceModel()->index(sourceRow, 0, sourceParent).data(kMemberObjectRole).value<QObject *>());
    if (!object || qobject_cast<Tebil::ListenerAverage *>(object) || !mGroup)
        return false;
    return !mGroup->memberIds().contains(object->id());
}

// ---- members ----

ListenerAverageMemberModel::ListenerAverageMemberModel(QObject *parent)
    : QAbstractTableModel(parent)
    , mSelection(new ListenerAverageMemberSelectionModel(this))
{
    // Each way in which the candidate list can change is relayed, because a single row more or
    // less may decide whether appending is allowed.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(mSelection, signal, this, &ListenerAverageMemberModel::appendAllowedChanged);
    connect(mSelection, &QAbstractItemModel::modelReset, this, &ListenerAverageMemberModel::appendAllowedChanged);
    connect(mSelection, &QAbstractItemModel::layoutChanged, this, &ListenerAverageMemberModel::appendAllowedChanged);
}

ListenerAverageMemberModel::~ListenerAverageMemberModel() = default;

// The candidate model keeps its source after the group is gone, so the group is checked first;
// callers can take a non-null result as proof that there is a group.
Tebil::ListenerObjectsModel *ListenerAverageMemberModel::objectsModel() const
{
    return mGroup ? qobject_cast<Tebil::ListenerObjectsModel *>(mSelection->sourceModel()) : nullptr;
}

// The candidates get their source before the group, so the filter run for the new group already
// works on the right objects. A null group leaves the source in place.
void ListenerAverageMemberModel::setAverage(Tebil::ListenerAverage *group)
{
    beginResetModel();
    mGroup = group;
    if (group)
        mSelection->setObjectsModel(group->model());
    mSelection->setAverage(group);
    endResetModel();
    // Sent in any case, since two groups may have the same candidates and the proxy then reports
    // no change.
    Q_EMIT appendAllowedChanged();
}

bool ListenerAverageMemberModel::isAppendAllowed() const
{
    return mSelection->rowCount() > 0;
}

void ListenerAverageMemberModel::appendMember()
{
    if (!mGroup || !isAppendAllowed())
        return;
    // The candidate is fetched before the group changes: once it is a member, the filter drops it
    // and row 0 stands for another object.
    auto *candidate =
        qobject_cast<Tebil::ListenerObject *>(mSelection->index(0, 0).data(kMemberObjectRole).value<QObject *>());
    if (!candidate)
        return;
    const int row = mGroup->memberCount();
    beginInsertRows(QModelIndex(), row, row);
    mGroup->addMember(candidate, 1.0);
    endInsertRows();
}

// Needs a group and sends no row signals, so the caller has to check the one and enclose the call
// in a model reset.
void ListenerAverageMemberModel::removeAllMembers()
{
    while (mGroup->memberCount() > 0)
        mGroup->removeMember(0);
}

// Each weight is the area's share of the total surface: 30 and 10 square metres give 0.75 and
// 0.25. The surfaces are gathered in a first pass because the total must be known before the first
// weight. Without any area the loops do nothing and the group ends up empty.
void ListenerAverageMemberModel::weightAreasByArea()
{
    Tebil::ListenerObjectsModel *objects = objectsModel();
    if (!objects)
        return;
    beginResetModel();
    removeAllMembers();
    const QList<Tebil::ListenerAreaObject *> areas = objects->listenerAreas();
    QList<double> surfaces;
    double total = 0.0;
    for (Tebil::ListenerAreaObject *area : areas) {
        surfaces << area->surfaceArea();
        total += surfaces.last();
    }
    for (int i = 0; i < areas.size(); ++i) {
        qDebug() << areas.at(i)->value(QStringLiteral("name")).toString() << "surface area=" << surfaces.at(i);
        // Areas without surface would divide by zero: they share the weight equally instead.
        const double weight = total > 0.0 ? surfaces.at(i) / total : 1.0 / areas.size();
        mGroup->addMember(areas.at(i), weight);
    }
    endResetModel();
}

void ListenerAverageMemberModel::weightPositionsEqually()
{
    Tebil::ListenerObjectsModel *objects = objectsModel();
    if (!objects)
        return;
    beginResetModel();
    removeAllMembers();
    const auto positions = objects->listenerPositions();
    // Four positions get 0.25 each. The division stands inside the loop, so it is not reached when
    // there are no positions.
    for (auto *position : positions)
        mGroup->addMember(position, 1.0 / positions.size());
    endResetModel();
}

int ListenerAverageMemberModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !mGroup ? 0 : mGroup->memberCount();
}

int ListenerAverageMemberModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ListenerAverageMemberModel::data(const QModelIndex &index, int role) const
{
    if (!mGroup || !index.isValid() || index.row() >= mGroup->memberCount())
        return QVariant();
    const QPair<Tebil::ListenerObject *, double> member = mGroup->memberAt(index.row());
    switch (index.column()) {
    case 0: {
        // The kind of editor and its candidate list are answered before the object is looked up,
        // so a cell whose member has no object can still be given one.
        if (role == Tebik::CellKind)
            return QStringLiteral("listmodel");
        if (role == Tebik::Items)
            return QVariant::fromValue<QAbstractItemModel *>(mSelection);
        Tebil::ListenerObjectsModel *objects = objectsModel();
        if (!objects || !member.first)
            return QVariant();
        // All other roles are forwarded to the objects model, so name and decoration look the same
        // here as in its own column 2.
        return objects->index(objects->rowOfId(member.first->id()), 2).data(role);
    }
    case 1:
        switch (role) {
        case Qt::DisplayRole:
            // The text is rounded to two decimals but the edit role gives the stored value: a
            // third is shown as 0.33 and edited from 0.3333.
            return QLocale().toString(member.second, 'f', 2);
        case Qt::EditRole:
            return member.second;
        case Tebik::CellKind:
            return QStringLiteral("scalar");
        case Tebik::Minimum:
            return 0.0;
        case Tebik::Maximum:
            return 1.0;
        case Tebik::Resolution:
            return 0.01;
        default:
            return QVariant();
        }
    case 2:
        switch (role) {
        case Qt::DecorationRole:
            // Loaded on first use and then kept, as views ask for the decoration at each repaint;
            // the member is mutable because data is const.
            if (mRemoveIcon.isNull())
                mRemoveIcon = Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("circle-remove"), 1);
            return mRemoveIcon;
        case Qt::SizeHintRole:
            return Tebik::itemViewTextSize(5);
        case Tebik::CellKind:
            return QStringLiteral("button");
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

QVariant ListenerAverageMemberModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Object");
    case 1:
        return tr("Weight");
    case 2:
        return QString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ListenerAverageMemberModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The last member cannot be removed: a group is never left empty from the table.
    if (index.column() == 2 && mGroup && mGroup->memberCount() == 1)
        return Qt::NoItemFlags;
    // The remove cell is editable too, since removal goes through setData like an edit.
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool ListenerAverageMemberModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !mGroup)
        return false;
    switch (index.column()) {
    case 0: {
        Tebil::ListenerObjectsModel *objects = objectsModel();
        // The edited value is the id of the chosen object, not its row. It is turned into a row
        // and then into the object, and an id that leads to no object leaves the member unchanged.
        Tebil::ListenerObject *object =
            objects ? objects->listenerObjectAt(objects->rowOfId(value.toInt())) : nullptr;
        if (!object)
            return false;
        mGroup->setMemberObject(index.row(), object);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    case 1:
        mGroup->setMemberWeight(index.row(), value.toDouble());
        Q_EMIT dataChanged(index, index);
        return true;
    case 2:
        // Whatever value is written to the remove cell, the write itself removes the row.
        return removeRows(index.row(), 1);
    default:
        return false;
    }
}

bool ListenerAverageMemberModel::insertRows(int, int, const QModelIndex &)
{
    appendMember();
    return true;
}

bool ListenerAverageMemberModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The range is checked before beginRemoveRows, because views rely on the announced rows. With
    // 4 members, row 3 and count 2 are refused, since 3 + 2 exceeds 4.
    if (!mGroup || parent.isValid() || count < 1 || row < 0 || row + count > mGroup->memberCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The index stays the same because the later members move up after each removal: taking out
    // rows 1 and 2 means removing member 1 twice.
    for (int i = 0; i < count; ++i)
        mGroup->removeMember(row);
    endRemoveRows();
    return true;
}

} // namespace Zuv::Dad
