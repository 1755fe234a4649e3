#pragma once

#include "tebil/scenario/audience/listeneraverage.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QMetaObject>
#include <QPointer>
#include <QSortFilterProxyModel>

namespace Tebil {
class ListenerObjectsModel;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The listener objects that may still join an averaging group: positions and
 * areas that are not yet members, never a group. Follows every change of the
 * group's membership.
 */
class ListenerAverageMemberSelectionModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ListenerAverageMemberSelectionModel(QObject *parent = nullptr);
    ~ListenerAverageMemberSelectionModel() override;

    void setAverage(Tebil::ListenerAverage *group);
    void setObjectsModel(QAbstractItemModel *model);

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QPointer<Tebil::ListenerAverage> mGroup;
    QMetaObject::Connection mGroupConnection;
};

/*!
 * The members of an averaging group with their weights, one row each in the
 * stored order: the object (chosen among the candidates), the weight from 0
 * to 1, and a remove cell that the last member does not offer.
 */
class ListenerAverageMemberModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ListenerAverageMemberModel(QObject *parent = nullptr);
    ~ListenerAverageMemberModel() override;

    void setAverage(Tebil::ListenerAverage *group);
    Tebil::ListenerAverage *average() const { return mGroup; }
    ListenerAverageMemberSelectionModel *selectionModel() const { return mSelection; }

    //! Adds the first candidate at weight 1.
    void appendMember();
    bool isAppendAllowed() const;
    //! Replaces the members by every audience area, weighted by its surface.
    void weightAreasByArea();
    //! Replaces the members by every listener position, equally weighted.
    void weightPositionsEqually();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    //! Appends one member whatever the arguments.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

Q_SIGNALS:
    void appendAllowedChanged();

private:
    Tebil::ListenerObjectsModel *objectsModel() const;
    void removeAllMembers();

    QPointer<Tebil::ListenerAverage> mGroup;
    ListenerAverageMemberSelectionModel *mSelection;
    mutable QIcon mRemoveIcon;
};

} // namespace Zuv::Dad
