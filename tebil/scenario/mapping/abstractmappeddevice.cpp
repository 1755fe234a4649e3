#include "tebil/scenario/mapping/abstractmappeddevice.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/devices/deviceobject.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QMetaEnum>

namespace Tebil {

namespace {

const QString UniqueIdColumn = QStringLiteral("dsp.unique_id");

const char *stateName(Dad::SyncState state)
{
    return QMetaEnum::fromType<Dad::SyncState>().valueToKey(state);
}

} // namespace

AbstractMappedDevice::AbstractMappedDevice(DeviceObject *dbDevice, DeviceMapper *mapper)
    : QObject(mapper)
    , mMapper(mapper)
    , mDbDevice(dbDevice)
{
    if (!dbDevice)
        return;
    if (dbDevice->uniqueId().has_value())
        setState(Dad::Offline);
    connect(dbDevice, &AbstractPersistentObject::somethingChanged, this, &AbstractMappedDevice::onDbDevChanged);
    connect(dbDevice, &QObject::destroyed, this, &AbstractMappedDevice::dbDevDestroyed);
}

AbstractMappedDevice::~AbstractMappedDevice() = default;

bool AbstractMappedDevice::isLive() const
{
    return false;
}

void AbstractMappedDevice::setState(Dad::SyncState state)
{
    qDebug().noquote() << "setState on" << displayName() << ":" << stateName(mState) << "->" << stateName(state);
    if (state == mState)
        return;
    mState = state;
    Q_EMIT stateChanged(state);
}

QString AbstractMappedDevice::displayName() const
{
    if (!mDbDevice)
        return QString();
    const QString name = mDbDevice->name();
    if (mPhysicalDevice)
        return name + QLatin1Char('(') + mPhysicalDevice->name() + QLatin1Char(')');
    return name + QStringLiteral(" (Offline)");
}

void AbstractMappedDevice::attachPhysicalDevice(Tebik::Device *device)
{
    if (!device)
        return;
    mPhysicalDevice = device;
    mLinkConnections << connect(device, &Tebik::Device::onlineStateChanged, this,
                                [this] { evaluateConnection(); });
    mLinkConnections << connect(device, &Tebik::Device::deviceDataChanged, this,
                                [this] { onPhDevDataChanged(); });
    // A device without preset-list syncer (a plain simulated one) still links; it reports no preset state.
    if (Tebik::PresetListSyncer *syncer = device->presetListSyncer()) {
        mLinkConnections << connect(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged, this, [this] {
            phDevActivePresetChanged();
            Q_EMIT phDevPresetStateChanged();
        });
        mLinkConnections << connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this,
                                    &AbstractMappedDevice::phDevPresetStateChanged);
    }
    evaluateConnection();
    Q_EMIT deviceMappingChanged();
}

void AbstractMappedDevice::disconnectLink()
{
    for (const QMetaObject::Connection &connection : qAsConst(mLinkConnections))
        disconnect(connection);
    mLinkConnections.clear();
}

void AbstractMappedDevice::dropLink()
{
    disconnectLink();
    mPhysicalDevice = nullptr;
    mSyncManager = nullptr;
    disableSync();
    setState(Dad::Unmapped);
    Q_EMIT deviceMappingChanged();
}

void AbstractMappedDevice::onDbDevDestroyed()
{
    dropLink();
}

void AbstractMappedDevice::onDbDevChanged(const QString &column)
{
    if (column != UniqueIdColumn) {
        if (mState == Dad::Syncing || mState == Dad::InSync)
            onDbDevColumnChanged(column);
        return;
    }
    if (mState != Dad::Unmapped) {
        // The new value is deliberately not looked up: a direct change of id ends Unmapped.
        dropLink();
        return;
    }
    setState(Dad::Offline);
    if (Tebik::Device *device = mMapper->deviceForUniqueId(mDbDevice.data()))
        attachPhysicalDevice(device);
}

bool AbstractMappedDevice::isPhysicalDeviceCompatible() const
{
    return DeviceMapper::isCompatible(mPhysicalDevice, mDbDevice.data(), mMapper->speakerLibrary());
}

void AbstractMappedDevice::evaluateConnection()
{
    if (!mPhysicalDevice)
        return;
    if (mState != Dad::Offline && mState != Dad::Inconsistent) {
        if (!mPhysicalDevice->allComponentsOnline())
            setState(Dad::Offline);
        return;
    }
    if (!mPhysicalDevice->allComponentsOnline())
        return;
    if (!isPhysicalDeviceCompatible()) {
        setState(Dad::Inconsistent);
        return;
    }
    if (!mSyncManager) {
        SyncManagerBase *manager = mMapper->syncManagerFor(mPhysicalDevice);
        if (!manager || !enableSync(manager)) {
            qCritical().noquote() << "Failed to obtain syncer for" << displayName();
            setState(Dad::Inconsistent);
            return;
        }
        mSyncManager = manager;
        mLinkConnections << connect(manager, &AbstractSyncManager::linkStateChanged, this, [this] {
            if (!AbstractPersistentObject::isAlive(mDbDevice.data()))
                return;
            onLinkStateChanged();
            Q_EMIT linkStateChanged();
        });
        mLinkConnections << connect(manager, &AbstractSyncManager::syncProgressed, this,
                                    &AbstractMappedDevice::syncProgressed);
    }
    setState(Dad::Communicating);
    if (mSyncManager->overallLinkState() != AbstractSyncManager::InSync)
        mSyncManager->resyncCategories(false);
    else
        evaluateSync();
}

void AbstractMappedDevice::onPhDevDataChanged()
{
    if (isPhysicalDeviceCompatible()) {
        if (mState == Dad::Inconsistent)
            evaluateConnection();
    } else {
        setState(Dad::Inconsistent);
    }
    onPhDevData();
    Q_EMIT phDevDataChanged();
}

void AbstractMappedDevice::syncPresetUp()
{
    if (mState != Dad::InSync)
        syncUp();
}

void AbstractMappedDevice::detach()
{
    if (mDbDevice)
        mDbDevice->setValue(UniqueIdColumn, QVariant());
}

bool AbstractMappedDevice::reconnect(const ConfirmTakeOver &confirm)
{
    setState(Dad::Communicating);
    if (!mSyncManager)
        return true;
    const AbstractSyncManager::LinkState link = mSyncManager->overallLinkState();
    if (link == AbstractSyncManager::OutOfSync && mSyncManager->canTakeOver()) {
        if (confirm && confirm(mPhysicalDevice)) {
            mSyncManager->takeOverAndResync();
            return true;
        }
        setState(Dad::SyncLost);
        return false;
    }
    if (link != AbstractSyncManager::InSync)
        mSyncManager->resyncCategories(false);
    else
        evaluateSync();
    return true;
}

bool AbstractMappedDevice::allSyncItemsInSync() const
{
    for (int i = 0; i < syncItemCount(); ++i) {
        if (!isSyncItemInSync(i))
            return false;
    }
    return true;
}

QBitArray AbstractMappedDevice::syncItemBits() const
{
    QBitArray bits(syncItemCount());
    for (int i = 0; i < bits.size(); ++i)
        bits.setBit(i, isSyncItemInSync(i));
    return bits;
}

Tebik::DPreset *AbstractMappedDevice::databasePreset() const
{
    return mDbDevice ? mDbDevice->dspPreset() : nullptr;
}

Tebik::PresetListSyncer *AbstractMappedDevice::physicalPresetListSyncer() const
{
    return mPhysicalDevice ? mPhysicalDevice->presetListSyncer() : nullptr;
}

bool AbstractMappedDevice::hasConsistentPresetList() const
{
    const Tebik::PresetListSyncer *syncer = physicalPresetListSyncer();
    return syncer && !syncer->presetInfoList().entries().isEmpty() && syncer->presetInfoList().isConsistent();
}

DeviceUserPresetModel *AbstractMappedDevice::userPresetModel() const
{
    if (!mPhysicalDevice || !mMapper->deviceManager())
        return nullptr;
    return mMapper->deviceManager()->userPresetModel(mPhysicalDevice);
}

QList<quint8> AbstractMappedDevice::dspCapabilities() const
{
    if (mPhysicalDevice)
        return deviceInputList(mPhysicalDevice->deviceData());
    if (mDbDevice) {
        if (DbManager *definition = mDbDevice->dspDescription(); definition && definition->demoDevices())
            return definition->demoDevices()->inputList();
    }
    return {1};
}

} // namespace Tebil
