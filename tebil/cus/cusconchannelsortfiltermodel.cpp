/*
 * Narrows the channel overview to the channels that can still be added to the edited control and
 * orders them by device name, then address. Each source row is turned into a device and address
 * pair by channelAt(), which the filter compares with the control's connections. Changes in the
 * connection model refilter the rows, and without such a model none is shown.
 */
#include "tebil/cus/cusconchannelsortfiltermodel.h"

#include "tebil/cus/channeloverview.h"
#include "tebil/cus/connectionmodel.h"

#include "tebik/device/device.h"

namespace Tebil {
namespace Cus {

CusConChannelSortFilterModel::CusConChannelSortFilterModel(ChannelOverview *overview, QObject *parent)
    : QSortFilterProxyModel(parent)
    , mOverview(overview)
{
    setSourceModel(overview);
    sort(ChannelOverview::DeviceColumn, Qt::AscendingOrder);
    // A renamed device or renumbered channel moves its rows.
    connect(overview, &QAbstractItemModel::dataChanged, this,
            [this] { sort(ChannelOverview::DeviceColumn, Qt::AscendingOrder); });
}

void CusConChannelSortFilterModel::setConnectionModel(ConnectionModel *model)
{
    // Ends the link to the previous model, so that its later changes no longer refilter this
    // table.
    for (const QMetaObject::Connection &c : qAsConst(mModelConnections))
        disconnect(c);
    mModelConnections.clear();
    mConnectionModel = model;
    // Comes before the null check, so that clearing the model empties the table too.
    invalidateFilter();
    if (!model)
        return;
    // Connecting or removing a channel moves it between the tables at once.
    mModelConnections << connect(model, &ConnectionModel::actualDataChanged, this,
                                 &CusConChannelSortFilterModel::invalidateFilter)
                      << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                 &CusConChannelSortFilterModel::invalidateFilter)
                      << connect(model, &QObject::destroyed, this, &CusConChannelSortFilterModel::invalidateFilter);
}

void CusConChannelSortFilterModel::setShowInactive(bool showInactive)
{
    mShowInactive = showInactive;
    invalidateFilter();
}

QList<Tebik::CusConConnection> CusConChannelSortFilterModel::visibleChannels() const
{
    QList<Tebik::CusConConnection> result;
    // Follows the displayed order and leaves out filtered rows. The overview knows source rows
    // only, so each proxy row has to be mapped first.
    for (int row = 0; row < rowCount(); ++row)
        result.append(channelAt(mapToSource(index(row, 0)).row()));
    return result;
}

Tebik::CusConConnection CusConChannelSortFilterModel::channelAt(int sourceRow) const
{
    const Tebik::Device *device = mOverview->deviceAt(sourceRow);
    // A row without device gives id 0, the same value a connection without device carries.
    return {device ? device->uniqueId() : 0u, mOverview->addressAt(sourceRow)};
}

bool CusConChannelSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!mConnectionModel)
        return false;
    // Connected channels stay hidden even when inactive ones are shown; mShowInactive matters only
    // for the rest.
    if (mConnectionModel->containsConnection(channelAt(sourceRow)))
        return false;
    return mShowInactive || mOverview->isChannelActive(sourceRow);
}

bool CusConChannelSortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const Tebik::Device *a = mOverview->deviceAt(left.row());
    const Tebik::Device *b = mOverview->deviceAt(right.row());
    // Case counts, so "B" sorts before "a". A missing device compares as an empty name and comes
    // first.
    const int byName = QString::compare(a ? a->name() : QString(), b ? b->name() : QString(), Qt::CaseSensitive);
    if (byName != 0)
        return byName < 0;
    return mOverview->addressAt(left.row()) < mOverview->addressAt(right.row());
}

} // namespace Cus
} // namespace Tebil
