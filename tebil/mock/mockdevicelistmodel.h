#pragma once

#include <QAbstractListModel>

#include <memory>
#include <vector>

namespace Tebik {
class Device;
}

namespace Tebil {

/*!
 * The simulated devices of the virtual-device manager, one row per device in
 * the order they were added. The model owns them; rows are only appended.
 * A row shows its device's current name, so a renamed device shows the new
 * name the next time the view asks.
 */
class MockDeviceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MockDeviceListModel(QObject *parent = nullptr);
    ~MockDeviceListModel() override;

    //! Appends the device as the new last row and takes it over.
    void addDevice(std::unique_ptr<Tebik::Device> device);
    //! Still owned by the model; throws std::out_of_range for a row outside the list.
    Tebik::Device *deviceAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! The device name for the display role; nothing for any other role.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::unique_ptr<Tebik::Device>> mDevices;
};

} // namespace Tebil
