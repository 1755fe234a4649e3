#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include "tebik/device/device.h"


namespace Tebil {
namespace Cus {
class DeviceSyncer;
}
} // namespace Tebil

/*!
 * The values of a controller whose devices disagree, one row per device by
 * ascending unique id and one column per differing position (-2 the length
 * of the value list, -1 the controller's bypass, then the controls), with a
 * last column that selects the device whose values win. Rows and columns are
 * fixed when the model is made; the cells read the syncer each time.
 */
class CusConResolveConflictModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! The syncer is not owned.
    explicit CusConResolveConflictModel(Tebil::Cus::DeviceSyncer *syncer, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! Only true written into the selection column with the edit role moves the selection.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    int selectionColumn() const { return columnCount() - 1; }
    int selectedRow() const { return mSelectedRow; }
    //! The device of the selected row; null without devices or once the syncer is gone.
    Tebik::Device *selectedDevice() const;
    const QList<int> &conflictingPositions() const { return mPositions; }

private:
    //! The position a column between the device and the selection shows.
    int positionOf(int column) const { return mPositions.at(column - 1); }

    QPointer<Tebil::Cus::DeviceSyncer> mSyncer;
    //! Guarded: a device may go while the dialog is open.
    QList<QPointer<Tebik::Device>> mDevices;
    QList<int> mPositions;
    int mSelectedRow = 0;
};
