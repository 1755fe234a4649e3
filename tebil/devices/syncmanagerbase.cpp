/*
 * Keeps one device's live connection and the cached facts about it in step with what the manager
 * publishes. Signals from the device and its pulser drive it: pulser states become the Connection
 * state, Monitoring is derived from that, and device changes refresh the caches, which signal only
 * real differences. A change of link state may arm a single-shot timer that resyncs categories,
 * and resyncCategory() passes the work for each one to the family's overrides. The pulser belongs
 * to the device, so both are watched through guarded pointers that turn null when the device is
 * destroyed.
 */
#include "tebil/devices/syncmanagerbase.h"

#include "tebik/device/connectionpulser.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebil/devconfig/devicetexts.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace Tebil {

SyncManagerBase::SyncManagerBase(Tebik::Device *device, QObject *parent)
    : AbstractSyncManager(parent)
    , mDevice(device)
    , mDeviceAlive(device)
    , mPulser(new Tebik::ConnectionPulser(device))
    , mRetryTimer(new QTimer(this))
{
    // The pulser is a child of the device and can outlive this manager; naming this as the context
    // ends the connection with the manager.
    connect(mPulser, &Tebik::ConnectionPulser::connectionStateChanged, this,
            [this](Tebik::ConnectionPulser::ConnectionState state) { onConnectionStateChanged(state); });
    // The base slots are not virtual, so these run even when a family declares methods of the same
    // names. They are connected first and so run before slots that a family's constructor connects
    // directly to the same signals.
    connect(mDevice, &Tebik::Device::onlineStateChanged, this, &SyncManagerBase::onOnlineStateChanged);
    connect(mDevice, &Tebik::Device::deviceDataChanged, this, &SyncManagerBase::onDeviceDataChanged);
    mRetryTimer->setSingleShot(true);
    mRetryTimer->setInterval(RetryIntervalMs);
    connect(mRetryTimer, &QTimer::timeout, this, [this] {
        if (mDeviceAlive && mDeviceAlive->allComponentsOnline()) {
            // The flag holds only while resyncCategories() is on the stack and is restored on
            // every way out, so work that finishes later no longer counts as a retry.
            const QScopedValueRollback<bool> retrying(mRetrying, true);
            resyncCategories(false);
        }
    });
    connect(this, &AbstractSyncManager::linkStateChanged, this, &SyncManagerBase::scheduleRetry);
    if (Tebik::PresetListSyncer *syncer = presetListSyncer())
        connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this, &SyncManagerBase::refreshDiagnosticMsgs);

    // Fills the caches once, so that the getters have values before the device sends its first
    // change signal.
    refreshDeviceSpec();
    refreshDeviceData();
    refreshConnectionInfo();
    refreshDiagnosticMsgs();
}

SyncManagerBase::~SyncManagerBase() = default;

void SyncManagerBase::setPulseTiming(std::chrono::milliseconds period, std::chrono::milliseconds connectionModeTimeout)
{
    mPulsePeriod = period;
    mConnectionModeTimeout = connectionModeTimeout;
}

bool SyncManagerBase::supportsOwnDeviceType() const
{
    return supportsDeviceType(int(Tebik::rawDeviceTypeId(mDevice)));
}

Tebik::PresetListSyncer *SyncManagerBase::presetListSyncer() const
{
    return mDevice->presetListSyncer();
}

Tebik::ConnectionPulser *SyncManagerBase::pulser() const
{
    return mPulser.data();
}

bool SyncManagerBase::canTakeOver() const
{
    // The pulser test comes first: it fails once the device is gone, which keeps
    // supportsOwnDeviceType() from following the raw mDevice pointer.
    return mPulser && supportsOwnDeviceType() && mPulser->mayTakeOver();
}

void SyncManagerBase::stopPulsing()
{
    if (mPulser)
        mPulser->stopPulsing();
}

QVariantMap SyncManagerBase::deviceSpecMini() const
{
    return mDeviceSpec.toVariantMap();
}

Tebik::AbstractRequest *SyncManagerBase::takeOver()
{
    // Null without a pulser, so callers must check the result. The last argument is what sets a
    // take-over apart from the plain start in startPulsingIfIdle().
    return mPulser ? mPulser->startPulsing(mPulsePeriod, mConnectionModeTimeout, true) : nullptr;
}

void SyncManagerBase::takeOverAndResync()
{
    Tebik::AbstractRequest *pulse = takeOver();
    if (!pulse)
        return;
    connect(pulse, &Tebik::AbstractRequest::finished, this, [this] { resyncCategories(true); });
}

int SyncManagerBase::monitoringInterval() const
{
    return isHeld(SyncCategory::Monitoring) ? HeldMonitoringInterval : 0;
}

void SyncManagerBase::refreshState()
{
    // A hold can be released after the device, and with it the pulser and the syncers, is gone.
    if (!mDeviceAlive || !mPulser)
        return;
    mPulser->setMonitoringInterval(monitoringInterval());
    holdsChanged();
    updateMonitoringState();
}

void SyncManagerBase::resyncCategory(int category)
{
    switch (category) {
    case SyncCategory::Connection:
        startPulsingIfIdle();
        break;
    case SyncCategory::PresetList:
        resyncPresetList();
        break;
    case SyncCategory::DeviceData:
        resyncDeviceData();
        break;
    case SyncCategory::XoverPresetList:
        resyncXoverPresetList();
        break;
    case SyncCategory::Preset:
        // Nobody waits for the result here, so both callbacks do nothing.
        resyncPreset([] {}, [] {}, false);
        break;
    case SyncCategory::PowerAmpPresetList:
        resyncPowerAmpPresetList();
        break;
    case SyncCategory::CusConList:
        // The list is read by whoever holds it (the custom-control manager) when the device announces that its
        // list may have changed; after a take-over it may well have. Failed reads the holder retries on its own
        // schedule, so this manager's retries leave the list alone.
        if (mDeviceAlive && !mRetrying)
            Q_EMIT mDeviceAlive->cusConListChangePossible();
        break;
    // Monitoring also ends up here: there is nothing to read for it, as updateMonitoringState()
    // derives its state.
    default:
        break;
    }
}

void SyncManagerBase::holdsChanged() {}

void SyncManagerBase::resyncXoverPresetList() {}

void SyncManagerBase::resyncPowerAmpPresetList() {}

void SyncManagerBase::startPulsingIfIdle()
{
    // As in canTakeOver(), the pulser test must stay ahead of the use of mDevice.
    if (mPulser && mDevice->allComponentsOnline() && !mPulser->isConnected() && supportsOwnDeviceType())
        mPulser->startPulsing(mPulsePeriod, mConnectionModeTimeout, false);
}

void SyncManagerBase::onConnectionStateChanged(int state)
{
    switch (state) {
    case Tebik::ConnectionPulser::NotConnected:
        clearStates();
        break;
    case Tebik::ConnectionPulser::Connecting:
        setItemState(SyncCategory::Connection, Syncing);
        break;
    default:
        setItemState(SyncCategory::Connection, InSync);
        break;
    }
    // Has to follow the switch, because Monitoring copies the Connection state that was just set.
    updateMonitoringState();
}

void SyncManagerBase::scheduleRetry()
{
    // A running timer is not restarted, so a burst of changes cannot put the retry off: with
    // failures at 0 ms and 2000 ms it fires at 3000 ms, not at 5000 ms.
    if (!mDeviceAlive || mRetryTimer->isActive() || !mDeviceAlive->allComponentsOnline())
        return;
    for (int category : syncCategories()) {
        // One match is enough, since the one timer serves all categories.
        if (isHeld(category) && linkState(category) == OutOfSync) {
            mRetryTimer->start();
            return;
        }
    }
}

void SyncManagerBase::updateMonitoringState()
{
    // While held, Monitoring mirrors Connection, for example Syncing during connecting. Otherwise
    // it is OutOfSync, which arms no retry because scheduleRetry() skips categories that are not
    // held.
    setItemState(SyncCategory::Monitoring,
                 isHeld(SyncCategory::Monitoring) ? linkState(SyncCategory::Connection) : OutOfSync);
}

void SyncManagerBase::onOnlineStateChanged()
{
    startPulsingIfIdle();
    refreshConnectionInfo();
    Q_EMIT isOnlineChanged();
}

void SyncManagerBase::onDeviceDataChanged()
{
    refreshDeviceData();
    refreshConnectionInfo();
    refreshDeviceSpec();
    refreshDiagnosticMsgs();
}

void SyncManagerBase::refreshDeviceData()
{
    const Tebik::DeviceData data = mDevice->deviceData();
    if (data == mDeviceData)
        return;
    // The cache is updated before the signal, so a slot that calls deviceData() gets the new
    // value. The other refresh methods keep the same order.
    mDeviceData = data;
    Q_EMIT deviceDataChanged();
}

void SyncManagerBase::refreshDeviceSpec()
{
    const Tebik::DeviceSpecMini spec = Tebik::deviceTypeIdOf(mDevice);
    if (spec == mDeviceSpec)
        return;
    mDeviceSpec = spec;
    Q_EMIT deviceSpecMiniChanged();
}

void SyncManagerBase::refreshConnectionInfo()
{
    const QString text = deviceAddressText(mDevice);
    if (text == mConnectionInfo)
        return;
    mConnectionInfo = text;
    Q_EMIT connectionInfoChanged();
}

void SyncManagerBase::refreshDiagnosticMsgs()
{
    // Recomputed after a preset list was retrieved as well as on device data changes, so an
    // unchanged list of messages is common and stays silent.
    const QStringList messages = presetLibraryProblems(mDevice);
    if (messages == mDiagnosticMsgs)
        return;
    mDiagnosticMsgs = messages;
    Q_EMIT diagnosticMsgsChanged();
}

} // namespace Tebil
