#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebil/devices/abstractsyncmanager.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <vector>

class QTimer;

namespace Tebik {
class Device;
class DeviceConfigRepo;
class RetrieveCusconListRequest;
} // namespace Tebik

namespace Tebil {

class DeviceManager;

namespace Cus {

class DeviceSyncer;

/*!
 * Finds out which custom controllers the devices carry and owns one device
 * synchroniser per identifier. Everything is learnt from the devices' lists:
 * a supporting device is asked when it is found, when it comes online, when
 * it says its list may have changed, after submissions and on a rescan.
 * There is no periodic poll; only list requests that timed out or were
 * answered BUSY are repeated, on a timer, while the device is online.
 */
class Manager : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultRetryIntervalMs = 5000;
    //! Retryable failures in a row after which a device is left alone.
    static constexpr int MaxFailuresInARow = 10;

    //! Neither manager nor repository is owned; both must outlive this one.
    Manager(DeviceManager *deviceManager, const Tebik::DeviceConfigRepo *configRepo, QObject *parent = nullptr);
    ~Manager() override;

    //! Null for an identifier no device lists.
    DeviceSyncer *syncer(const QByteArray &cusConId) const;
    //! The identifiers of the device's last consistent list, in its order, duplicates kept.
    QList<QByteArray> cusConIdsOf(const Tebik::Device *device) const;
    //! The identifiers of all devices' lists, in byte order, each once.
    QList<QByteArray> allCusConIds() const;
    //! The display names of all synchronisers' definitions.
    QStringList cusConNames() const;
    //! The device configuration repository the controllers' devices are described by.
    const Tebik::DeviceConfigRepo *configRepo() const { return mConfigRepo; }

    //! Sends one list request to the device.
    void requestList(Tebik::Device *device);
    //! A list request to every device of the set, whatever its state.
    void requestLists(const QSet<Tebik::Device *> &devices);

    //! Retryable failures in a row of the device's list requests; 0 when it is not being retried.
    int retryCount(const Tebik::Device *device) const;
    //! The interval of the retry timer from now on.
    void setRetryInterval(int milliseconds);
    int retryInterval() const;

public Q_SLOTS:
    //! Asks every supporting device of the device manager that is wholly online for its list; returns those asked.
    QSet<Tebik::Device *> rescan();

Q_SIGNALS:
    //! The synchroniser exists already; no device has been added to it yet.
    void cusConFound(QByteArray cusConId);
    //! The synchroniser is gone and the identifier out of every table.
    void cusConRemoved(QByteArray cusConId);
    //! A consistent list of the device has been merged completely.
    void receivedListFromDevice(Tebik::Device *device);
    //! A list request to the device failed or its answer was inconsistent: nothing was merged.
    void listRequestFailed(Tebik::Device *device);

private:
    static bool supportsCusCon(const Tebik::Device *device);
    void onDeviceFound(Tebik::Device *device);
    void followLifetime(Tebik::Device *device);
    void retryFailedLists();
    void onListReceived(Tebik::RetrieveCusconListRequest *request, Tebik::Device *device);
    void onListRequestFailed(Tebik::RetrieveCusconListRequest *request, Tebik::Device *device,
                             Tebik::AbstractRequest::FailureReason reason);
    void onSyncerDestroyed(const QByteArray &cusConId);
    DeviceSyncer *createSyncer(const QByteArray &cusConId, const QByteArray &listEntry);

    DeviceManager *mDeviceManager;
    const Tebik::DeviceConfigRepo *mConfigRepo;
    QHash<Tebik::Device *, int> mRetryCounts;
    QHash<QByteArray, DeviceSyncer *> mSyncers;
    QHash<const Tebik::Device *, QList<QByteArray>> mIdsByDevice;
    //! Devices registered through deviceFound: a second announcement must not double holds and requests.
    QSet<Tebik::Device *> mRegisteredDevices;
    //! Devices asked for their list, whose destruction clears their entries.
    QSet<Tebik::Device *> mLivingDevices;
    QTimer *mRetryTimer;
    std::vector<SyncCategoryHold> mCategoryHolds;
};

} // namespace Cus
} // namespace Tebil
