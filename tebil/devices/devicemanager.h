#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/protocol/connectioninfo.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/syncfail.h"
#include "tebil/devpresets/lists/presetfinder.h"

#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QSerialPortInfo>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace Tebik {
class BinaryConverter;
class Device;
class DeviceConfigRepo;
class DirectlyConnectedDevice;
class IpDataExchanger;
class PresetListSyncer;
class RetrieveDeviceDataRequest;
class SlipDataExchanger;
class V2DeviceCommandFactory;
} // namespace Tebik

namespace Tebil {

class DeviceResourceState;
class DeviceUserPresetModel;
class SyncManagerBase;

/*!
 * Turns what the transports see (a unique id answering from an IP address, a
 * device on a serial port) into initialised devices, each with the sync
 * manager of its family, and announces them with deviceFound. Devices are
 * never dropped: offline ones stay known and come back online when their
 * address speaks again. A device that is destroyed, by whatever road (deleted
 * from outside, with its parent, at the manager's end), leaves every list and
 * lookup as it goes, so that its unique id is found anew.
 */
class DeviceManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultRetryIntervalMs = 3000;

    /*!
     * Makes the user-preset model of a device. The model is a widget-side
     * class, so its library installs the maker (setUserPresetModelMaker) and
     * the device layer only asks for it.
     */
    using UserPresetModelMaker = std::function<DeviceUserPresetModel *(
        SyncManagerBase *manager, const Tebik::DeviceConfigRepo *configRepo, PresetFinderFactory *finderFactory,
        QObject *parent)>;
    static void setUserPresetModelMaker(UserPresetModelMaker maker);

    //! The repository is not owned and must outlive the manager.
    DeviceManager(const Tebik::DeviceConfigRepo *configRepo, const QHostAddress &bindAddress,
                  QObject *parent = nullptr);
    //! The finder factory is handed to every user-preset model the manager makes.
    DeviceManager(const Tebik::DeviceConfigRepo *configRepo, const QHostAddress &bindAddress,
                  std::unique_ptr<PresetFinderFactory> presetFinderFactory, QObject *parent = nullptr);
    ~DeviceManager() override;

    //! Connects the UDP exchanger's reports and starts its discovery polling.
    void initIpPolling();
    //! Starts the initial device-data read on a serial port; no retry on this road.
    Tebik::AbstractRequest *initSerialDevice(const QSerialPortInfo &port);
    //! The same for a port named by its system location, which the system need not list (a pseudo-terminal).
    Tebik::AbstractRequest *initSerialDevice(const QString &systemLocation);
    //! Registers a device that needs no initialisation (demo and mock devices).
    void addDevice(Tebik::Device *device);

    QSet<Tebik::Device *> devices() const;
    //! Null for a device without a sync manager.
    SyncManagerBase *syncManagerFor(Tebik::Device *device) const;
    DeviceResourceState *resourceStateFor(Tebik::Device *device) const;
    /*!
     * The one user-preset model of a device, made on the first request so
     * that every view of the device shares it; null for a device without a
     * sync manager or when no maker is installed.
     */
    DeviceUserPresetModel *userPresetModel(Tebik::Device *device);
    bool canReach(const Tebik::ConnectionInfo &info) const;

    //! The exchangers, for their settings (device port, interfaces, discovery targets, time-outs).
    Tebik::IpDataExchanger *ipExchanger() const { return mIpExchanger; }
    Tebik::SlipDataExchanger *slipExchanger() const { return mSlipExchanger; }
    //! Delay between a failed initial read and the next one.
    void setRetryIntervalMs(int ms) { mRetryIntervalMs = ms; }

public Q_SLOTS:
    void onlineStateChanged(QHostAddress ip, quint32 uniqueId, int pv, bool isOnline);
    void registerNewProtocol(QHostAddress ip, quint32 uniqueId, int pv);
    //! Ends live mode on every device before the event loop ends.
    void onAboutToQuit();

Q_SIGNALS:
    void deviceFound(Tebik::Device *device);
    void syncFailed(Tebik::Device *device, Tebil::SyncFail errorCode, Tebik::AbstractRequest::FailureReason reason);
    void activeSerialPortsChanged();
    void portBusyStateChanged(QSerialPortInfo info);
    void deviceInitFailed(QSerialPortInfo info);

private:
    void prepareDevice(const QHostAddress &ip, quint32 uniqueId);
    void queryDeviceData(Tebik::DirectlyConnectedDevice *device);
    void onDeviceInitFailed(Tebik::RetrieveDeviceDataRequest *request);
    void initializeDevice(Tebik::RetrieveDeviceDataRequest *request);
    Tebik::AbstractRequest *startSerialRead(const Tebik::ConnectionInfo &connection, const QSerialPortInfo &port);
    void onSerialDeviceData(Tebik::RetrieveDeviceDataRequest *request, const Tebik::ConnectionInfo &connection,
                            const QSerialPortInfo &port);
    void handleMoved(const QHostAddress &ip, quint32 uniqueId);
    void registerDevice(Tebik::Device *device);
    //! Has the device forgotten once it is destroyed.
    void watchDevice(Tebik::Device *device);
    //! The object is being destroyed: its address only finds its entries.
    void forgetDevice(QObject *device);
    //! Preset list syncer, notification processor and init, shared by both roads.
    void initDevice(Tebik::DirectlyConnectedDevice *device, const Tebik::RetrieveDeviceDataRequest *request,
                    int componentCount);

    const Tebik::DeviceConfigRepo *mConfigRepo;
    std::unique_ptr<Tebik::BinaryConverter> mBinaryConverter;
    std::unique_ptr<Tebik::V2DeviceCommandFactory> mProtoFactory;
    std::unique_ptr<PresetFinderFactory> mPresetFinderFactory;
    Tebik::SlipDataExchanger *mSlipExchanger;
    Tebik::IpDataExchanger *mIpExchanger;
    /*!
     * A device of the lookups by unique id, with its QObject taken while the
     * device was whole: that alone finds the entry while the device is
     * destroyed, when only its QObject part is left and its own pointer must
     * not be converted.
     */
    struct HeldDevice
    {
        Tebik::DirectlyConnectedDevice *device = nullptr;
        const QObject *object = nullptr;
    };

    // The lookups by device are keyed on its QObject for the same reason.
    QMap<const QObject *, QTimer *> mRetryTimers;
    QMap<quint32, HeldDevice> mUninitialisedDevices;
    QMap<quint32, HeldDevice> mInitialisedDevices;
    QHash<const QObject *, Tebik::Device *> mDevices;
    QHash<const QObject *, SyncManagerBase *> mSyncManagers;
    QHash<const QObject *, DeviceResourceState *> mResourceStates;
    QHash<const QObject *, DeviceUserPresetModel *> mUserPresetModels;
    std::vector<SyncCategoryHold> mCategoryHolds;
    QMap<const QObject *, QSerialPortInfo> mSerialPorts;
    QMap<const QObject *, QHostAddress> mLastAddresses;
    int mRetryIntervalMs = DefaultRetryIntervalMs;
};

} // namespace Tebil
