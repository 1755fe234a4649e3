/*
 * Keeps the devices in a vector whose index is the model row, so appending is the one change that
 * views have to be told about.
 */
#include "tebil/mock/mockdevicelistmodel.h"

#include "tebik/device/device.h"

namespace Tebil {

MockDeviceListModel::MockDeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

MockDeviceListModel::~MockDeviceListModel() = default;

void MockDeviceListModel::addDevice(std::unique_ptr<Tebik::Device> device)
{
    const int row = int(mDevices.size());
    // The row is counted before the push: with two devices held, the new one is announced as row
    // 2.
    beginInsertRows(QModelIndex(), row, row);
    mDevices.push_back(std::move(device));
    endInsertRows();
}

Tebik::Device *MockDeviceListModel::deviceAt(int row) const
{
    return mDevices.at(size_t(row)).get();
}

int MockDeviceListModel::rowCount(const QModelIndex &) const
{
    return int(mDevices.size());
}

QVariant MockDeviceListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || size_t(index.row()) >= mDevices.size())
        return QVariant();
    return mDevices[size_t(index.row())]->name();
}

} // namespace Tebil
