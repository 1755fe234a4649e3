#pragma once

#include "tebik/device/cuscon/cusconvalueaddress.h"

#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Tebil {
namespace Cus {

class ChannelOverview;
class ConnectionModel;

/*!
 * The channels a control can still take: the overview's rows without those
 * the control is connected to and, unless asked for, without the channels
 * inactive in their device's preset; by device name, then by address.
 */
class CusConChannelSortFilterModel : public QSortFilterProxyModel
{
public:
    //! The overview is the source model and is not owned.
    CusConChannelSortFilterModel(ChannelOverview *overview, QObject *parent = nullptr);

    //! The connections whose channels are hidden; null hides every channel.
    void setConnectionModel(ConnectionModel *model);
    void setShowInactive(bool showInactive);
    bool showInactive() const { return mShowInactive; }

    //! The channel of every shown row, in the order shown.
    QList<Tebik::CusConConnection> visibleChannels() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    Tebik::CusConConnection channelAt(int sourceRow) const;

    ChannelOverview *mOverview;
    QPointer<ConnectionModel> mConnectionModel;
    QList<QMetaObject::Connection> mModelConnections;
    bool mShowInactive = false;
};

} // namespace Cus
} // namespace Tebil
