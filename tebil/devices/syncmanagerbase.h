#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebil/devices/abstractsyncmanager.h"

#include <QPointer>
#include <QStringList>

#include <chrono>

class QTimer;

namespace Tebik {
class ConnectionPulser;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

/*!
 * The common base of the device-family sync managers. It binds the manager
 * to one device, keeps the device's live-mode connection through a pulser
 * (which belongs to the device), caches the device facts the manager
 * publishes, turns the pulser's state into the Connection and Monitoring
 * states and hands category resynchronisation to the family.
 */
class SyncManagerBase : public AbstractSyncManager
{
    Q_OBJECT
    Q_PROPERTY(QStringList diagnosticMsgs READ diagnosticMsgs NOTIFY diagnosticMsgsChanged)

public:
    static constexpr std::chrono::milliseconds DefaultPulsePeriod{3000};
    static constexpr std::chrono::milliseconds DefaultConnectionModeTimeout{7000};
    //! Monitoring data every 100 ms, in units of 10 ms.
    static constexpr int HeldMonitoringInterval = 10;
    //! A held category left OutOfSync (a lost connection, a failed read) is tried again after this.
    static constexpr int RetryIntervalMs = 3000;

    SyncManagerBase(Tebik::Device *device, QObject *parent);
    ~SyncManagerBase() override;

    Tebik::Device *device() const override { return mDevice; }
    bool canTakeOver() const override;
    void stopPulsing() override;
    Tebik::DeviceData deviceData() const override { return mDeviceData; }
    QString connectionInfo() const override { return mConnectionInfo; }
    //! Keys "vendorId", "deviceTypeId" and "modelIds".
    QVariantMap deviceSpecMini() const override;
    void refreshState() override;
    Tebik::AbstractRequest *takeOver() override;
    void resyncCategory(int category) override;
    virtual void holdsChanged();
    virtual void resyncPresetList() = 0;
    virtual void resyncDeviceData() = 0;
    virtual void resyncXoverPresetList();
    virtual void resyncPowerAmpPresetList();

    bool supportsOwnDeviceType() const;
    Tebik::PresetListSyncer *presetListSyncer() const;
    //! Takes the device over and, once the take-over pulse finished, resyncs every held category.
    void takeOverAndResync();
    //! Units of 10 ms: HeldMonitoringInterval while Monitoring is held, else 0.
    int monitoringInterval() const;
    //! The device's preset-library problems.
    QStringList diagnosticMsgs() const { return mDiagnosticMsgs; }

    //! The pulse period and connection-mode time-out of pulsing started from now on.
    void setPulseTiming(std::chrono::milliseconds period, std::chrono::milliseconds connectionModeTimeout);
    Tebik::ConnectionPulser *pulser() const;

Q_SIGNALS:
    void diagnosticMsgsChanged();

private:
    void onConnectionStateChanged(int state);
    //! Arms the retry while a held category is OutOfSync and the device online.
    void scheduleRetry();
    void onOnlineStateChanged();
    void onDeviceDataChanged();
    void updateMonitoringState();
    //! Starts pulsing unless connected, when the device is wholly online and of a supported type.
    void startPulsingIfIdle();
    void refreshDeviceData();
    void refreshDeviceSpec();
    void refreshConnectionInfo();
    void refreshDiagnosticMsgs();

    Tebik::Device *mDevice;
    // Devices can go before their sync manager (a manager tearing down); the retry must not reach them then.
    QPointer<Tebik::Device> mDeviceAlive;
    //! A child of the device: gone when the device is.
    QPointer<Tebik::ConnectionPulser> mPulser;
    QTimer *mRetryTimer;
    //! True while this manager's own retry timer is resyncing; a resync another manager starts meanwhile still tells its device.
    bool mRetrying = false;
    QString mConnectionInfo;
    Tebik::DeviceData mDeviceData;
    Tebik::DeviceSpecMini mDeviceSpec;
    QStringList mDiagnosticMsgs;
    std::chrono::milliseconds mPulsePeriod = DefaultPulsePeriod;
    std::chrono::milliseconds mConnectionModeTimeout = DefaultConnectionModeTimeout;
};

} // namespace Tebil
