#pragma once

#include "tebil/speakerdefs/systems/dadenums.h"

#include <QBitArray>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Tebik {
class Device;
class DPreset;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

class DeviceMapper;
class DeviceObject;
class DeviceUserPresetModel;
class SyncManagerBase;

/*!
 * The link of one scenario device to the physical device whose unique id its
 * "dsp.unique_id" holds, and to that device's sync manager. It follows the
 * column, the device's online state and data and the manager's link state and
 * keeps the pair's synchronisation state; the variants compare and move the
 * items of their family. Once attached, the sync manager stays attached while
 * the device goes offline and comes back; only dropping the link releases it.
 */
class AbstractMappedDevice : public QObject
{
    Q_OBJECT
    // Bindable in later Qt versions; here a plain property with its change signal.
    Q_PROPERTY(Tebil::Dad::SyncState syncState READ syncState NOTIFY stateChanged)

public:
    //! Asked before a device that fell out of sync is taken over; true takes it over.
    using ConfirmTakeOver = std::function<bool(Tebik::Device *device)>;

    //! Offline at once when the scenario device carries a unique id, else Unmapped.
    AbstractMappedDevice(DeviceObject *dbDevice, DeviceMapper *mapper);
    ~AbstractMappedDevice() override;

    Dad::SyncState syncState() const { return mState; }

    // The operations of the variants, in this order.
    virtual bool isLive() const;
    //! Pushes the scenario side to the device.
    virtual void syncUp() = 0;
    virtual void onPhDevData() = 0;
    virtual void phDevActivePresetChanged() = 0;
    virtual void onLinkStateChanged() = 0;
    //! Only while Syncing or InSync.
    virtual void onDbDevColumnChanged(const QString &column) = 0;
    //! Releases the sync manager and its category hold.
    virtual void disableSync() = 0;
    virtual int syncItemCount() const = 0;
    virtual bool isSyncItemInSync(int item) const = 0;
    //! False when the manager is not of the variant's class.
    virtual bool enableSync(QObject *manager) = 0;
    //! Decides the state once the link is in sync.
    virtual void evaluateSync() = 0;

    //! The scenario name, then "(<device name>)" when linked or " (Offline)"; empty once the scenario device is gone.
    QString displayName() const;
    void attachPhysicalDevice(Tebik::Device *device);
    //! Unlinks while the mapped device still exists, then Unmapped.
    void onDbDevDestroyed();
    //! Recovery from SyncLost; a missing confirmation counts as declined.
    bool reconnect(const ConfirmTakeOver &confirm);

    bool allSyncItemsInSync() const;
    QBitArray syncItemBits() const;

    DeviceObject *databaseDevice() const { return mDbDevice.data(); }
    //! Null once the scenario device is gone or when it holds no preset.
    Tebik::DPreset *databasePreset() const;
    Tebik::Device *physicalDevice() const { return mPhysicalDevice; }
    SyncManagerBase *syncManager() const { return mSyncManager; }
    DeviceMapper *mapper() const { return mMapper; }
    Tebik::PresetListSyncer *physicalPresetListSyncer() const;
    bool hasConsistentPresetList() const;
    DeviceUserPresetModel *userPresetModel() const;
    //! Input codes: from the device when linked, else from the scenario device's DSP definition.
    QList<quint8> dspCapabilities() const;
    //! The linked device fits the scenario device (type id text and model ids).
    bool isPhysicalDeviceCompatible() const;

public Q_SLOTS:
    void syncPresetUp();
    //! Clears "dsp.unique_id"; the unlinking follows from the column change.
    void detach();

Q_SIGNALS:
    void stateChanged(Tebil::Dad::SyncState state);
    void deviceMappingChanged();
    void syncProgressed(double progress);
    void phDevPresetStateChanged();
    void phDevDataChanged();
    void dbDevDestroyed();
    void linkStateChanged();

protected:
    void setState(Dad::SyncState state);
    //! Cuts every connection from the device and the manager; variants call it first when they go.
    void disconnectLink();
    //! What every variant keeps of the attached manager: the base stores it once enableSync accepted it.
    void evaluateConnection();

private:
    void onDbDevChanged(const QString &column);
    void onPhDevDataChanged();
    //! Cuts every connection from the device and the manager, clears both and releases the sync.
    void dropLink();

    Dad::SyncState mState = Dad::Unmapped;
    DeviceMapper *const mMapper;
    QPointer<DeviceObject> mDbDevice;
    Tebik::Device *mPhysicalDevice = nullptr;
    SyncManagerBase *mSyncManager = nullptr;
    QList<QMetaObject::Connection> mLinkConnections;
};

/*!
 * Sets a busy flag for its lifetime and clears it on every way out,
 * exceptions included: the variants ignore their own change notifications
 * while a transfer runs.
 */
class BusyScope
{
public:
    explicit BusyScope(bool &flag)
        : mFlag(flag)
    {
        mFlag = true;
    }
    ~BusyScope() { mFlag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &mFlag;
};

} // namespace Tebil
