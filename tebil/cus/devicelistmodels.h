#pragma once

#include <QAbstractListModel>
#include <QMap>
#include <QSet>

#include <vector>

namespace Tebik {
class Device;
}

namespace Tebil {

class DeviceManager;

namespace Cus {

class DeviceSyncer;

/*!
 * The devices of the device manager that can carry custom controllers, by
 * ascending unique id (equal ids in order of arrival). A device stays listed
 * when it leaves the network; the other models show its state.
 */
class DeviceSelectionModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int UniqueIdRole = Qt::UserRole;

    //! The device manager is not owned; the devices it has announced already are listed at once.
    explicit DeviceSelectionModel(DeviceManager *deviceManager, QObject *parent = nullptr);

    DeviceManager *deviceManager() const { return mDeviceManager; }
    //! Lists a supporting device not listed yet and announces it.
    void addDevice(Tebik::Device *device);
    //! The first listed device with that unique id, or null.
    Tebik::Device *deviceByUniqueId(quint32 uniqueId) const;
    const std::vector<Tebik::Device *> &devices() const { return mDevices; }
    //! The devices announced whose type has no custom controls, in the order they came, so that a list can say why they are missing.
    const std::vector<Tebik::Device *> &unsupportedDevices() const { return mUnsupported; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void deviceFound(Tebik::Device *device);
    void unsupportedDeviceFound(Tebik::Device *device);

private:
    DeviceManager *mDeviceManager;
    std::vector<Tebik::Device *> mDevices;
    std::vector<Tebik::Device *> mUnsupported;
};

/*!
 * The devices the controls of a definition being created are connected to,
 * one row per unique id; an id the selection does not know yet is listed as
 * not found until a device with it turns up.
 */
class DevicesContainedInDescModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int UniqueIdRole = Qt::UserRole;

    //! The selection is not owned.
    explicit DevicesContainedInDescModel(DeviceSelectionModel *selection, QObject *parent = nullptr);

    //! Removes and inserts rows until the listed ids are the set; emits no signal of its own.
    void setDeviceIds(const QSet<quint32> &ids);
    //! The devices found, by ascending unique id.
    std::vector<Tebik::Device *> devices() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    //! A listed device went on- or offline, or a listed id got its device.
    void controlledDevOnlineStateChanged();

private:
    void onDeviceFound(Tebik::Device *device);
    int rowOf(quint32 uniqueId) const;
    void watch(Tebik::Device *device);

    DeviceSelectionModel *mSelection;
    QMap<quint32, Tebik::Device *> mDevices;
};

/*!
 * The devices that carry an installed controller, by ascending unique id,
 * and a last row counting the devices its definition names that have not
 * reported it yet.
 */
class DevicesContainedModel : public QAbstractListModel
{
    Q_OBJECT

public:
    //! The controller is not owned.
    explicit DevicesContainedModel(DeviceSyncer *cusCon, QObject *parent = nullptr);

    int missing() const { return mMissing; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void onDeviceDiscovered(Tebik::Device *device);
    void watch(Tebik::Device *device);
    //! The row after the last device whose unique id is not greater.
    int insertionRow(quint32 uniqueId) const;

    DeviceSyncer *mCusCon;
    std::vector<Tebik::Device *> mDevices;
    int mMissing = 0;
};

} // namespace Cus
} // namespace Tebil
