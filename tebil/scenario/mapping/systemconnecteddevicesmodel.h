#pragma once

#include "tebil/scenario/mapping/abstractconnecteddevicesmodel.h"

#include <QList>

namespace Tebil {

class DeviceManager;
class DeviceMapper;
class DspLibrary;
class ProperSpeakerLibrary;
class ScenarioConfiguration;
class ScenarioDbManager;

namespace Cus {
class Manager;
} // namespace Cus

/*!
 * The physical devices found on the network and on serial ports, each with
 * whether and how it can be added to the current scenario. Rows only
 * accumulate: a device that goes offline stays and shows "Offline". The
 * status is computed on every request, so it follows installed definitions
 * and additions as soon as a refresh reaches the view. The model owns the
 * scenario's device mapper.
 */
class SystemConnectedDevicesModel : public AbstractConnectedDevicesModel
{
    Q_OBJECT

public:
    enum IdentificationStatus {
        ReadyToAdd = 0,
        NoDefinition = 1,
        ConfigurableSystem = 2,
        FirmwareTooOld = 4,
        Installed = 5,
    };
    Q_ENUM(IdentificationStatus)

    enum Column { NameColumn = 0, TypeColumn = 1, ConnectionColumn = 2, StatusColumn = 3, ColumnCount = 4 };
    static constexpr int DeviceRole = Qt::UserRole;
    static constexpr int SyncManagerRole = Qt::UserRole + 1;

    SystemConnectedDevicesModel(DeviceManager *deviceManager, Cus::Manager *cusConManager,
                                ScenarioDbManager *dbManager, ScenarioConfiguration *configuration,
                                QObject *parent = nullptr);
    ~SystemConnectedDevicesModel() override;

    IdentificationStatus identificationStatus(Tebik::Device *device) const;
    //! Meant for rows whose status is ReadyToAdd.
    void addToScenario(int row);
    DeviceMapper *deviceMapper() const { return mMapper; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int rowOf(Tebik::Device *device) const override;
    Tebik::Device *deviceAt(int row) const override;
    //! Why a row of \a status can or cannot be added, and what the user can do about it.
    static QString statusToolTip(IdentificationStatus status);

public Q_SLOTS:
    void addDevice(Tebik::Device *device);

private:
    void onAvailableDevicesChanged();
    void onDeviceDataChanged(Tebik::Device *device);
    void onOnlineStateChanged(Tebik::Device *device);
    void refreshRow(int row);
    static QString statusText(IdentificationStatus status);

    DeviceMapper *mMapper;
    DeviceManager *mDeviceManager;
    DspLibrary *mDspLibrary = nullptr;
    ProperSpeakerLibrary *mSpeakerLibrary = nullptr;
    QList<Tebik::Device *> mDevices;
};

} // namespace Tebil
