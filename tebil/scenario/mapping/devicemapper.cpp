/*
 * Keeps a mapped device for the scenario amplifiers and beam loudspeaker systems that have a dsp
 * row, and pairs it with the physical device whose unique id it carries. Either side can appear
 * first: addMapped looks for the id among the devices already announced, while onDeviceFound looks
 * for it among the entries already mapped. Three maps keyed by scenario object hold the entries,
 * and the templates serve them alike. Model insertions and resets feed the maps, and the add
 * functions rely on that path to have built and linked the mapped device before they look it up.
 */
#include "tebil/scenario/mapping/devicemapper.h"

#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/mapping/mappedamplifiers.h"
#include "tebil/scenario/mapping/mappedspeaker.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"

#include <QDebug>
#include <QPointer>

#include <type_traits>

namespace Tebil {

namespace {

const QString UniqueIdColumn = QStringLiteral("dsp.unique_id");

} // namespace

void DeviceMapper::LaterDeleter::operator()(QObject *object) const
{
    if (object)
        object->deleteLater();
}

DeviceMapper::DeviceMapper(DeviceManager *deviceManager, Cus::Manager *cusConManager, ScenarioDbManager *dbManager,
                           ScenarioConfiguration *configuration, QObject *parent)
    : QObject(parent)
    , mDeviceManager(deviceManager)
    , mCusConManager(cusConManager)
    , mDbManager(dbManager)
    , mDevicesModel(dbManager ? dbManager->devicesModel() : nullptr)
    , mCusConModel(dbManager ? dbManager->cusConModel() : nullptr)
    , mConfiguration(configuration)
{
    qRegisterMetaType<Dad::SyncState>("Tebil::Dad::SyncState");
    if (mDeviceManager)
        connect(mDeviceManager, &DeviceManager::deviceFound, this, &DeviceMapper::onDeviceFound);
    if (mDevicesModel) {
        connect(mDevicesModel, &QAbstractItemModel::rowsInserted, this, &DeviceMapper::onRowsInserted);
        connect(mDevicesModel, &QAbstractItemModel::modelReset, this, &DeviceMapper::rebuild);
    }
    // This first pass links nothing, since mAvailableDevices is still empty; the loop below then
    // attaches the held devices to the entries created here.
    rebuild();
    if (mDeviceManager) {
        // Devices the manager already holds go through the same slot as newly announced ones. The
        // slot drops a device it already knows, so one that arrives both ways is linked once.
        const QSet<Tebik::Device *> held = mDeviceManager->devices();
        for (Tebik::Device *device : held)
            onDeviceFound(device);
    }
}

DeviceMapper::~DeviceMapper()
{
    // The mapped devices are children of this mapper. Left to QObject's
    // destructor they would go once this is no DeviceMapper any more, while
    // what their teardown releases (a sync hold) makes the managers report to
    // the others, which ask this mapper. So they go now, while it is whole,
    // and out of the maps first, so that such a question finds none mapped;
    // those an erase left to deleteLater go with them.
    const auto takeOut = [](auto &map) {
        // The swap empties the member in one step, and release() then gives up ownership without
        // running LaterDeleter, so no entry is queued for a later deletion; the objects stay
        // reachable as children of this mapper.
        std::remove_reference_t<decltype(map)> gone;
        gone.swap(map);
        for (auto &entry : gone)
            static_cast<void>(entry.second.release());
    };
    takeOut(mAmplifiers);
    takeOut(mAmplifiers2);
    takeOut(mSpeakers);
    // Deleting one mapped device may bring down another, so the list holds QPointers: an entry
    // that has gone meanwhile reads as null, and deleting null does nothing.
    QList<QPointer<AbstractMappedDevice>> mapped;
    for (AbstractMappedDevice *device : findChildren<AbstractMappedDevice *>(QString(), Qt::FindDirectChildrenOnly))
        mapped.append(device);
    for (const QPointer<AbstractMappedDevice> &device : qAsConst(mapped))
        delete device.data();
}

const SpeakerLibrary *DeviceMapper::speakerLibrary() const
{
    return mConfiguration ? mConfiguration->speakerLibrary() : nullptr;
}

bool DeviceMapper::isCompatible(Tebik::Device *device, DeviceObject *dbDevice, const SpeakerLibrary *library)
{
    if (!device || !dbDevice || !library)
        return false;
    const Tebik::DeviceSpecMini physical = Tebik::deviceTypeIdOf(device);
    const DeviceIdentity identity = dbDevice->deviceIdentity();
    return isMappingCompatible(&physical, &identity, *library);
}

// The object's own type picks the map. qobject_cast yields null for a null pointer, so null falls
// through to the last return just like an object of another type; syncStateOf depends on this and
// reports Unmapped for it.
AbstractMappedDevice *DeviceMapper::findMappedDevice(QObject *dbDevice) const
{
    if (auto *amplifier = qobject_cast<AmplifierObject *>(dbDevice)) {
        const auto it = mAmplifiers.find(amplifier);
        return it == mAmplifiers.end() ? nullptr : it->second.get();
    }
    if (auto *amplifier = qobject_cast<Amplifier2Object *>(dbDevice)) {
        const auto it = mAmplifiers2.find(amplifier);
        return it == mAmplifiers2.end() ? nullptr : it->second.get();
    }
    if (auto *speaker = qobject_cast<BeamLoudspeakerSystemObject *>(dbDevice)) {
        const auto it = mSpeakers.find(speaker);
        return it == mSpeakers.end() ? nullptr : it->second.get();
    }
    return nullptr;
}

MappedAmplifier *DeviceMapper::mappedAmplifierFor(QObject *dbDevice) const
{
    auto *amplifier = qobject_cast<AmplifierObject *>(dbDevice);
    const auto it = mAmplifiers.find(amplifier);
    return amplifier && it != mAmplifiers.end() ? it->second.get() : nullptr;
}

Tebik::Device *DeviceMapper::mappedPhysicalDevice(QObject *dbDevice) const
{
    AbstractMappedDevice *mapped = dbDevice ? findMappedDevice(dbDevice) : nullptr;
    return mapped ? mapped->physicalDevice() : nullptr;
}

Dad::SyncState DeviceMapper::syncStateOf(QObject *dbDevice) const
{
    AbstractMappedDevice *mapped = findMappedDevice(dbDevice);
    return mapped ? mapped->syncState() : Dad::Unmapped;
}

SyncManagerBase *DeviceMapper::syncManagerFor(Tebik::Device *device) const
{
    return device && mDeviceManager ? mDeviceManager->syncManagerFor(device) : nullptr;
}

SyncManagerBase *DeviceMapper::syncManagerOf(QObject *dbDevice) const
{
    return syncManagerFor(mappedPhysicalDevice(dbDevice));
}

template<class Db, class Mapped>
QObject *DeviceMapper::dbDeviceLinkedTo(const Map<Db, Mapped> &map, Tebik::Device *device)
{
    for (const auto &entry : map) {
        if (entry.second->physicalDevice() == device)
            return entry.second->databaseDevice();
    }
    return nullptr;
}

QObject *DeviceMapper::databaseDeviceFor(Tebik::Device *device) const
{
    if (!device)
        return nullptr;
    // A linked entry whose scenario object is already gone lets the next map decide.
    if (QObject *found = dbDeviceLinkedTo(mAmplifiers2, device))
        return found;
    if (QObject *found = dbDeviceLinkedTo(mAmplifiers, device))
        return found;
    return dbDeviceLinkedTo(mSpeakers, device);
}

// Searches the announced devices in the order they came, and the first with the id wins. A
// scenario device without a unique id, or an object that is no DeviceObject, gets null rather than
// a match on some default number.
Tebik::Device *DeviceMapper::deviceForUniqueId(QObject *dbDevice) const
{
    auto *object = qobject_cast<DeviceObject *>(dbDevice);
    const std::optional<quint32> uniqueId = object ? object->uniqueId() : std::nullopt;
    if (!uniqueId)
        return nullptr;
    for (Tebik::Device *device : mAvailableDevices) {
        if (device->uniqueId() == *uniqueId)
            return device;
    }
    return nullptr;
}

bool DeviceMapper::hasCompatibleDevice(QObject *dbDevice) const
{
    auto *object = qobject_cast<DeviceObject *>(dbDevice);
    return std::any_of(mAvailableDevices.begin(), mAvailableDevices.end(),
                       [&](Tebik::Device *device) { return isCompatible(device, object, speakerLibrary()); });
}

void DeviceMapper::assignDevice(Tebik::Device *device, QObject *dbDevice)
{
    auto *object = qobject_cast<DeviceObject *>(dbDevice);
    if (device && object)
        object->setValue(UniqueIdColumn, qint64(device->uniqueId()));
}

// Attaches the device to the first entry in map order that carries its id and leaves further
// carriers of that id in the same map alone. An entry whose scenario object is gone or has no id
// is passed over.
template<class Db, class Mapped>
void DeviceMapper::linkFirstCarrier(Map<Db, Mapped> &map, Tebik::Device *device)
{
    for (auto &entry : map) {
        DeviceObject *dbDevice = entry.second->databaseDevice();
        const std::optional<quint32> uniqueId = dbDevice ? dbDevice->uniqueId() : std::nullopt;
        if (uniqueId && *uniqueId == device->uniqueId()) {
            entry.second->attachPhysicalDevice(device);
            return;
        }
    }
}

void DeviceMapper::onDeviceFound(Tebik::Device *device)
{
    if (!device || mAvailableDevices.contains(device))
        return;
    // Linking comes before the signal at the end, so listeners that query the mapper on
    // availableDevicesChanged already find the new link. The search runs in all three maps, so one
    // device can be attached to an entry in each of them.
    linkFirstCarrier(mAmplifiers, device);
    linkFirstCarrier(mAmplifiers2, device);
    linkFirstCarrier(mSpeakers, device);
    mAvailableDevices.append(device);
    connect(device, &Tebik::Device::deviceDataChanged, this, &DeviceMapper::availableDevicesChanged);
    Q_EMIT availableDevicesChanged();
}

template<class Db, class Mapped>
void DeviceMapper::addMapped(Map<Db, Mapped> &map, Db *dbDevice, Owned<Mapped> mapped, bool forwardMapping)
{
    Mapped *raw = mapped.get();
    // Connected ahead of the attach below, so that a state change caused by attaching is passed on
    // as well.
    connect(raw, &AbstractMappedDevice::stateChanged, this,
            [this, raw] { Q_EMIT mappedDeviceSyncStateChanged(raw); });
    if (forwardMapping)
        connect(raw, &AbstractMappedDevice::deviceMappingChanged, this, &DeviceMapper::availableDevicesChanged);
    if (Tebik::Device *device = deviceForUniqueId(dbDevice))
        raw->attachPhysicalDevice(device);
    // An existing entry stays; the newcomer goes with its owner at the end of this scope.
    if (!map.emplace(dbDevice, std::move(mapped)).second)
        return;
    // With raw as context, this connection ends when the mapped device is deleted. After a rebuild
    // a discarded one may still await deletion and its connection may fire too, so the entry is
    // looked up afresh: whichever call comes first removes the current entry and the other finds
    // nothing. The pointer serves as a key only, since the scenario object is already being
    // destroyed.
    connect(dbDevice, &QObject::destroyed, raw, [&map, dbDevice] {
        const auto it = map.find(dbDevice);
        if (it == map.end())
            return;
        // Erasing schedules the deletion, so the mapped device can still unlink itself.
        Mapped *going = it->second.get();
        map.erase(it);
        going->onDbDevDestroyed();
    });
    Q_EMIT availableDevicesChanged();
}

void DeviceMapper::addMappedAmplifier(AmplifierObject *dbDevice)
{
    if (!dbDevice || dbDevice->dspId() < 0)
        return;
    addMapped(mAmplifiers, dbDevice, Owned<MappedAmplifier>(new MappedAmplifier(dbDevice, this)), true);
}

void DeviceMapper::addMappedAmplifier2(Amplifier2Object *dbDevice)
{
    if (!dbDevice || dbDevice->dspId() < 0)
        return;
    addMapped(mAmplifiers2, dbDevice,
              Owned<MappedAmplifier2>(
                  new MappedAmplifier2(dbDevice, this, mConfiguration, mCusConModel, mCusConManager)),
              true);
}

void DeviceMapper::addMappedSpeaker(BeamLoudspeakerSystemObject *dbDevice)
{
    if (!dbDevice || dbDevice->dspId() < 0)
        return;
    addMapped(mSpeakers, dbDevice, Owned<MappedSpeaker>(new MappedSpeaker(dbDevice, this)), false);
}

// Both bounds count, so first 3 and last 5 cover three rows. takeOverNewRow needs this slot to
// have run by the time the model's add call returns, so the connection must not become a queued
// one.
void DeviceMapper::onRowsInserted(const QModelIndex &, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        DeviceObject *object = mDevicesModel->deviceObjectAt(row);
        if (auto *amplifier = qobject_cast<AmplifierObject *>(object))
            addMappedAmplifier(amplifier);
        else if (auto *amplifier2 = qobject_cast<Amplifier2Object *>(object))
            addMappedAmplifier2(amplifier2);
        else if (auto *speaker = qobject_cast<BeamLoudspeakerSystemObject *>(object))
            addMappedSpeaker(speaker);
    }
}

void DeviceMapper::rebuild()
{
    // Clearing only queues the old mapped devices for deletion, so for a while they exist beside
    // their successors for the same scenario objects. Links are not carried over; addMapped finds
    // them again through the unique ids and mAvailableDevices, which stays as it is.
    mAmplifiers.clear();
    mAmplifiers2.clear();
    mSpeakers.clear();
    if (mDevicesModel) {
        for (AmplifierObject *amplifier : mDevicesModel->amplifierObjects())
            addMappedAmplifier(amplifier);
        for (Amplifier2Object *amplifier : mDevicesModel->amplifier2Objects())
            addMappedAmplifier2(amplifier);
        for (BeamLoudspeakerSystemObject *speaker : mDevicesModel->beamLoudspeakerSystems())
            addMappedSpeaker(speaker);
    }
    Q_EMIT availableDevicesChanged();
}

template<class Mapped>
Mapped *DeviceMapper::takeOverNewRow(int deviceId)
{
    if (deviceId < 0 || !mDevicesModel)
        return nullptr;
    const int row = mDevicesModel->rowOfId(deviceId);
    auto *mapped = qobject_cast<Mapped *>(findMappedDevice(row < 0 ? nullptr : mDevicesModel->deviceObjectAt(row)));
    // For an amplifier, ReadyToSync means the live preset fits its base but some item differs, so
    // device values can be taken over. Other states are left alone: InSync has nothing to copy,
    // and Inconsistent has a live preset that does not fit its base.
    if (mapped && mapped->syncState() == Dad::ReadyToSync)
        mapped->syncItems(true, true);
    return mapped;
}

AbstractMappedDevice *DeviceMapper::addAmplifierFromDevice(Tebik::Device *device)
{
    if (!device || !mDevicesModel)
        return nullptr;
    const Tebik::DeviceSpecMini typeId = Tebik::deviceTypeIdOf(device);
    Tebik::PresetInfoList::Index active(255, false, 0);
    if (const Tebik::PresetListSyncer *syncer = device->presetListSyncer(); syncer && syncer->activeIndex())
        active = *syncer->activeIndex();
    const int uniqueId = int(device->uniqueId());
    const int deviceType = int(typeId.deviceTypeId);
    if (isBuiltInDeviceModel(typeId)) {
        // The unique id handed in here makes the link: inserting the row reaches
        // addMappedAmplifier2, where addMapped finds the announced device by that id and attaches
        // it. takeOverNewRow then only has to fetch the result. Its template argument must match
        // the kind of row added, or the cast gives null and the add counts as failed.
        const int id = mDevicesModel->addAmplifier2(deviceType, uniqueId, typeId.firstModelId(), typeId.vendorId,
                                                    device->name(), active);
        if (MappedAmplifier2 *mapped = takeOverNewRow<MappedAmplifier2>(id))
            return mapped;
        qWarning().noquote() << "Failed adding amp2" << typeId.toString() << device->identityString();
        return nullptr;
    }
    const int id = mDevicesModel->addAmplifier(deviceType, uniqueId, typeId.firstModelId(), typeId.vendorId,
                                               device->name(), active);
    if (MappedAmplifier *mapped = takeOverNewRow<MappedAmplifier>(id))
        return mapped;
    qWarning().noquote() << "Failed adding amp" << typeId.toString() << device->identityString();
    return nullptr;
}

AbstractMappedDevice *DeviceMapper::addSpeakerFromDevice(Tebik::Device *device, const DeviceIdentity &identity)
{
    if (!device || !mDevicesModel)
        return nullptr;
    // The system type and cluster setup come from the caller's identity; the device supplies only
    // the name and the unique id that links the new row.
    const int id = mDevicesModel->addSpeakerSystem(identity.systemType, identity.clusterSetup, device->name(),
                                                   int(device->uniqueId()));
    if (MappedSpeaker *mapped = takeOverNewRow<MappedSpeaker>(id))
        return mapped;
    qWarning().noquote() << "Failed adding speaker" << QStringLiteral("DsdId(%1)").arg(identity.systemType)
                         << QStringLiteral("DsdId(%1)").arg(identity.clusterSetup) << device->identityString();
    return nullptr;
}

} // namespace Tebil
