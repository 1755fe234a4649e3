#include "tebil/devices/devicemanager.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/devicefamily.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/retrievedevicedatarequest.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebik/protocol/transport/slipdataexchanger.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebil/devconfig/deviceresourcestate.h"
#include "tebil/devices/devicenotificationprocuniversal.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerspeaker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QDebug>
#include <QTimer>

namespace Tebil {

namespace {

// Device objects speak protocol 2, which the transports number 1.
constexpr int SupportedPv = 1;
// Keeps the prototype factory's sequence numbers apart from those of the device objects.
constexpr qint32 ProtoFactoryFirstSeq = 5000;

DeviceManager::UserPresetModelMaker &userPresetModelMaker()
{
    static DeviceManager::UserPresetModelMaker maker;
    return maker;
}

} // namespace

void DeviceManager::setUserPresetModelMaker(UserPresetModelMaker maker)
{
    userPresetModelMaker() = std::move(maker);
}

DeviceManager::DeviceManager(const Tebik::DeviceConfigRepo *configRepo, const QHostAddress &bindAddress,
                             QObject *parent)
    : DeviceManager(configRepo, bindAddress, nullptr, parent)
{
}

DeviceManager::DeviceManager(const Tebik::DeviceConfigRepo *configRepo, const QHostAddress &bindAddress,
                             std::unique_ptr<PresetFinderFactory> presetFinderFactory, QObject *parent)
    : QObject(parent)
    , mConfigRepo(configRepo)
    , mBinaryConverter(Tebik::makeBinaryConverter(configRepo))
    , mProtoFactory(std::make_unique<Tebik::V2DeviceCommandFactory>(Tebik::ConnectionInfo(), 1, ProtoFactoryFirstSeq))
    , mPresetFinderFactory(std::move(presetFinderFactory))
    , mSlipExchanger(new Tebik::SlipDataExchanger(this))
    , mIpExchanger(new Tebik::IpDataExchanger(bindAddress, 1, this))
{
}

DeviceManager::~DeviceManager()
{
    // The holds go while their sync managers still exist.
    mCategoryHolds.clear();
    // The exchangers go last: requests still waiting on one fail as it goes,
    // and their devices and pulsers must not call back into it half destroyed.
    QList<QPointer<QObject>> others;
    for (QObject *child : children()) {
        if (child != mSlipExchanger && child != mIpExchanger)
            others.append(child);
    }
    for (const QPointer<QObject> &child : qAsConst(others))
        delete child.data();
}

void DeviceManager::initIpPolling()
{
    qDebug() << "Init IP polling...";
    connect(mIpExchanger, &Tebik::IpDataExchanger::onlineStateChanged, this,
            [this](QHostAddress ip, uint uniqueId, int version, bool isOnline) {
                onlineStateChanged(ip, uniqueId, version, isOnline);
            });
    connect(mIpExchanger, &Tebik::IpDataExchanger::newProtocolStarted, this,
            [this](QHostAddress ip, uint uniqueId, int version) { registerNewProtocol(ip, uniqueId, version); });
    mIpExchanger->startPolling();
}

void DeviceManager::onlineStateChanged(QHostAddress ip, quint32 uniqueId, int pv, bool isOnline)
{
    if (pv != SupportedPv) {
        qWarning() << "onlineStateChanged: Ignoring unsupported pv#" << pv;
        return;
    }
    if (Tebik::DirectlyConnectedDevice *device = mInitialisedDevices.value(uniqueId).device) {
        if (device->connectionInfo().ipAddress == ip) {
            device->setOnline(isOnline);
            if (isOnline)
                device->requestDeviceData();
        } else if (isOnline) {
            handleMoved(ip, uniqueId);
        } else {
            qDebug() << "Device " << uniqueId << "has been reported to go offline from IP" << ip
                     << ", but it is also found under" << device->connectionInfo().toString();
            if (mLastAddresses.contains(device) && mLastAddresses.value(device) == ip)
                mLastAddresses.remove(device);
        }
        return;
    }
    if (isOnline) {
        prepareDevice(ip, uniqueId);
        return;
    }
    qDebug() << "onlineStateChange to offline for uninitialized device" << uniqueId << "," << ip;
    if (Tebik::DirectlyConnectedDevice *device = mUninitialisedDevices.value(uniqueId).device) {
        mLastAddresses.remove(device);
        device->setOnline(false);
    } else {
        qCritical() << "onlineStateChange to offline for uninitialized device" << uniqueId << "," << ip
                    << "not found in uninitialized list.";
    }
}

void DeviceManager::registerNewProtocol(QHostAddress ip, quint32 uniqueId, int pv)
{
    if (pv != SupportedPv) {
        qWarning() << "registerNewProtocol: Ignoring unsupported pv#" << pv;
        return;
    }
    if (mInitialisedDevices.contains(uniqueId))
        handleMoved(ip, uniqueId);
    else
        prepareDevice(ip, uniqueId);
}

void DeviceManager::prepareDevice(const QHostAddress &ip, quint32 uniqueId)
{
    Tebik::DirectlyConnectedDevice *device = mUninitialisedDevices.value(uniqueId).device;
    if (!device) {
        qDebug() << "Preparing device: uniqueId" << uniqueId << ", IP" << ip;
        device = new Tebik::DirectlyConnectedDevice(mIpExchanger, Tebik::ConnectionInfo(ip), uniqueId, SupportedPv,
                                                    this);
        watchDevice(device);
        mUninitialisedDevices.insert(uniqueId, {device, device});
    } else {
        qDebug() << "Moving uninitialized device: uniqueId" << uniqueId << ", IP" << ip;
        // Reading again through an address the device has left would never reach it.
        if (device->connectionInfo().ipAddress != ip)
            device->setConnection(Tebik::ConnectionInfo(ip), SupportedPv);
        device->setOnline(true);
    }
    mLastAddresses.insert(device, ip);
    queryDeviceData(device);
}

void DeviceManager::queryDeviceData(Tebik::DirectlyConnectedDevice *device)
{
    if (!device->allComponentsOnline()) {
        qWarning() << "Wanted queryDeviceData, but device (last seen under" << device->connectionInfo().toString()
                   << ") isn't found online.";
        return;
    }
    auto *request = new Tebik::RetrieveDeviceDataRequest(device);
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request] { initializeDevice(request); });
    connect(request, &Tebik::AbstractRequest::failed, this, [this, request] { onDeviceInitFailed(request); });
    request->start();
}

void DeviceManager::onDeviceInitFailed(Tebik::RetrieveDeviceDataRequest *request)
{
    qDebug() << "Failed to initialize device on" << request->address() << ". Retry in" << mRetryIntervalMs / 1000
             << "seconds.";
    const quint32 uniqueId = request->expectedUniqueId();
    Tebik::DirectlyConnectedDevice *device = mUninitialisedDevices.value(uniqueId).device;
    if (!device) {
        qWarning() << "Failed request for unknown uniqueId" << QString::number(uniqueId, 16);
        return;
    }
    if (QTimer *timer = mRetryTimers.value(device)) {
        timer->start(mRetryIntervalMs);
        return;
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, device, timer] {
        if (!device->connectionInfo().ipAddress.isNull())
            queryDeviceData(device);
        mRetryTimers.remove(device);
        timer->deleteLater();
    });
    mRetryTimers.insert(device, timer);
    timer->start(mRetryIntervalMs);
}

void DeviceManager::initDevice(Tebik::DirectlyConnectedDevice *device,
                               const Tebik::RetrieveDeviceDataRequest *request, int componentCount)
{
    const Tebik::DeviceData &data = request->deviceData();
    const int typeId = data.isEmpty() ? 0 : int(data.deviceTypeId());
    Tebik::PresetListSyncer *syncer = nullptr;
    if (Tebil::userPresetKind(data) == 2)
        syncer = new Tebik::PresetListSyncerAmp2(device, Tebil::isDeviceType177(typeId));
    else
        syncer = new Tebik::PresetListSyncerUserBase(device);
    device->init(data, mBinaryConverter.get(), mConfigRepo->presetPreprocessor(typeId), componentCount,
                 request->descriptionEntries(), syncer);
    device->setNotificationProcessor(std::make_unique<DeviceNotificationProcUniversal>());
}

void DeviceManager::initializeDevice(Tebik::RetrieveDeviceDataRequest *request)
{
    const quint32 uniqueId = request->expectedUniqueId();
    Tebik::DirectlyConnectedDevice *device = mUninitialisedDevices.take(uniqueId).device;
    if (!device) {
        qWarning() << "Unique ID confusion? Received" << uniqueId;
        return;
    }
    if (Tebik::DirectlyConnectedDevice *known = mInitialisedDevices.value(uniqueId).device) {
        qWarning() << "Device" << uniqueId << "is already initialized:" << device << known;
        return;
    }
    int count = mConfigRepo->componentCount(request->deviceData());
    if (count <= 0) {
        qCritical() << "Device" << uniqueId << "claims to have" << count
                    << "components! Assuming 1 and trying to continue...";
        count = 1;
    }
    mInitialisedDevices.insert(uniqueId, {device, device});
    initDevice(device, request, count);
    registerDevice(device);
}

Tebik::AbstractRequest *DeviceManager::initSerialDevice(const QSerialPortInfo &port)
{
    return startSerialRead(Tebik::ConnectionInfo(port), port);
}

Tebik::AbstractRequest *DeviceManager::initSerialDevice(const QString &systemLocation)
{
    return startSerialRead(Tebik::ConnectionInfo::fromSerialLocation(systemLocation), QSerialPortInfo(systemLocation));
}

Tebik::AbstractRequest *DeviceManager::startSerialRead(const Tebik::ConnectionInfo &connection,
                                                       const QSerialPortInfo &port)
{
    mProtoFactory->setConnectionInfo(connection);
    auto *request = new Tebik::RetrieveDeviceDataRequest(mProtoFactory.get(), mSlipExchanger);
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this, request, connection, port] { onSerialDeviceData(request, connection, port); });
    connect(request, &Tebik::AbstractRequest::failed, this, [this, port] { Q_EMIT deviceInitFailed(port); });
    request->start();
    return request;
}

void DeviceManager::onSerialDeviceData(Tebik::RetrieveDeviceDataRequest *request,
                                       const Tebik::ConnectionInfo &connection, const QSerialPortInfo &port)
{
    const quint32 uniqueId = request->expectedUniqueId();
    int count = mConfigRepo->componentCount(request->deviceData());
    if (count <= 0) {
        qCritical() << "Device" << uniqueId << "claims to have" << count
                    << "components! Assuming 1 and trying to continue...";
        count = 1;
    }
    Tebik::DirectlyConnectedDevice *device = mInitialisedDevices.value(uniqueId).device;
    if (device) {
        device->setCommunicator(mSlipExchanger);
        device->setConnection(connection, SupportedPv);
        device->setOnline(true);
        device->updateDeviceData(request->deviceData(), request->descriptionEntries(), count);
    } else {
        device = new Tebik::DirectlyConnectedDevice(mSlipExchanger, connection, uniqueId, SupportedPv, this);
        watchDevice(device);
        mInitialisedDevices.insert(uniqueId, {device, device});
        initDevice(device, request, count);
        registerDevice(device);
    }
    mSerialPorts.insert(device, port);
}

void DeviceManager::handleMoved(const QHostAddress &ip, quint32 uniqueId)
{
    Tebik::DirectlyConnectedDevice *device = mInitialisedDevices.value(uniqueId).device;
    if (!device)
        return;
    mLastAddresses.insert(device, ip);
    const Tebik::ConnectionInfo current = device->connectionInfo();
    if (device->allComponentsOnline() && current.isSerial()) {
        qDebug() << "Device" << uniqueId << "connected to" << current.toString() << "now also found under" << ip;
        return;
    }
    qDebug() << "Device" << uniqueId << "moved:" << current.toString() << "->" << ip;
    device->setCommunicator(mIpExchanger);
    device->setConnection(Tebik::ConnectionInfo(ip), SupportedPv);
    device->setOnline(true);
    device->requestDeviceData();
}

void DeviceManager::addDevice(Tebik::Device *device)
{
    registerDevice(device);
}

void DeviceManager::registerDevice(Tebik::Device *device)
{
    watchDevice(device);
    mDevices.insert(device, device);
    if (!mSyncManagers.contains(device)) {
        const int typeId = int(Tebik::rawDeviceTypeId(device));
        const int configType = Tebil::configTypeForDeviceType(typeId);
        SyncManagerBase *manager = nullptr;
        if (configType == 6500) {
            auto *amp = new SyncManagerAmp(mConfigRepo->createPreset(6501, this), device, this);
            // A failure reported as its device goes names no device any more.
            connect(amp, &SyncManagerAmp::syncFailed, this,
                    [this, device = QPointer<Tebik::Device>(device)](Tebil::SyncFail errorCode,
                                                                      Tebik::AbstractRequest::FailureReason reason) {
                        if (device)
                            Q_EMIT syncFailed(device, errorCode, reason);
                    });
            manager = amp;
        } else if (configType == 251 || configType == 252) {
            manager = new SyncManagerSpeaker(mConfigRepo->createPreset(configType, this), device, this);
        } else if (Tebil::isDaDeviceType(typeId)) {
            manager = new SyncManagerAmp2(mConfigRepo->createPreset(4001, this), device,
                                          mConfigRepo->hardwareConfig(), this);
        }
        if (manager) {
            mSyncManagers.insert(device, manager);
            mCategoryHolds.emplace_back(
                QSet<int>{SyncCategory::Connection, SyncCategory::PresetList, SyncCategory::DeviceData}, manager);
        }
    }
    if (!mResourceStates.contains(device) && Tebil::supportsCusCon(device->deviceData()))
        mResourceStates.insert(device, new DeviceResourceState(device, this));
    Q_EMIT deviceFound(device);
}

void DeviceManager::watchDevice(Tebik::Device *device)
{
    connect(device, &QObject::destroyed, this, &DeviceManager::forgetDevice, Qt::UniqueConnection);
}

namespace {

//! Drops the entries held for the device that goes; only their QObject is compared.
template <class Container>
void eraseHeldBy(Container &container, const QObject *gone)
{
    for (auto it = container.begin(); it != container.end();) {
        if (it.value().object == gone)
            it = container.erase(it);
        else
            ++it;
    }
}

} // namespace

void DeviceManager::forgetDevice(QObject *device)
{
    // A retry still waiting would read through the gone device.
    if (QTimer *timer = mRetryTimers.take(device)) {
        timer->stop();
        timer->deleteLater();
    }
    eraseHeldBy(mUninitialisedDevices, device);
    eraseHeldBy(mInitialisedDevices, device);
    mDevices.remove(device);
    // Its sync manager, resource state and user-preset model stay the manager's children until it ends, as
    // before; only nothing finds them through the gone device, nor takes them for a device at its address.
    mSyncManagers.remove(device);
    mResourceStates.remove(device);
    mUserPresetModels.remove(device);
    mSerialPorts.remove(device);
    mLastAddresses.remove(device);
}

void DeviceManager::onAboutToQuit()
{
    for (SyncManagerBase *manager : qAsConst(mSyncManagers))
        manager->stopPulsing();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QSet<Tebik::Device *> DeviceManager::devices() const
{
    const QList<Tebik::Device *> known = mDevices.values();
    return QSet<Tebik::Device *>(known.cbegin(), known.cend());
}

SyncManagerBase *DeviceManager::syncManagerFor(Tebik::Device *device) const
{
    return mSyncManagers.value(device);
}

DeviceUserPresetModel *DeviceManager::userPresetModel(Tebik::Device *device)
{
    if (DeviceUserPresetModel *model = mUserPresetModels.value(device))
        return model;
    SyncManagerBase *manager = mSyncManagers.value(device);
    if (!manager)
        return nullptr;
    if (!userPresetModelMaker()) {
        qWarning() << "No user preset model maker installed";
        return nullptr;
    }
    DeviceUserPresetModel *model = userPresetModelMaker()(manager, mConfigRepo, mPresetFinderFactory.get(), this);
    if (model)
        mUserPresetModels.insert(device, model);
    return model;
}

DeviceResourceState *DeviceManager::resourceStateFor(Tebik::Device *device) const
{
    return mResourceStates.value(device);
}

bool DeviceManager::canReach(const Tebik::ConnectionInfo &info) const
{
    if (info.isSerial())
        return !mSlipExchanger->isPortBusy(info.serialPort);
    if (info.ipAddress.isNull())
        return false;
    return mIpExchanger->canReach(info.ipAddress);
}

} // namespace Tebil
