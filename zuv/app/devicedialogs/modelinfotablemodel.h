#pragma once

#include "tebik/preset/device/modelidententry.h"

#include <QAbstractTableModel>
#include <QMap>

namespace Tebik {
class Device;
} // namespace Tebik

namespace Zuv::Man {

/*!
 * The model ident entries of a device's components, one row each: model id,
 * model name and vendor serial. Edits collect as pending entries per
 * component and go to the device only when the dialog sends them.
 */
class ModelInfoTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! The device is not owned and must outlive the model.
    explicit ModelInfoTableModel(Tebik::Device *device, QObject *parent = nullptr);
    ~ModelInfoTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    bool hasPendingChanges() const { return !mPending.isEmpty(); }
    //! The edited entries by component index, in component order.
    const QMap<int, Tebik::ModelIdentEntry> &pendingChanges() const { return mPending; }

private:
    Tebik::ModelIdentEntry entryOf(int row) const;

    Tebik::Device *mDevice;
    QMap<int, Tebik::ModelIdentEntry> mPending;
};

} // namespace Zuv::Man
