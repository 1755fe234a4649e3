/*
 * Keeps a scenario device and its physical device agreed on name and live preset, leaving the
 * family-specific sending to virtual methods. enableSync() takes a hold on the manager's preset
 * category, and most later work needs that hold. Link reports, device data and scenario edits
 * arrive through the handlers, which move the sync state or pass a name on. While mBusy is set the
 * handlers return at once, so changes made by a sync do not trigger them again.
 */
#include "tebil/scenario/mapping/namepresetmappeddevice.h"

#include "tebil/devices/synccategory.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/presets/presetaddresssets.h"

#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"

#include <QDebug>
#include <QMetaEnum>

namespace Tebil {

NamePresetMappedDevice::NamePresetMappedDevice(DeviceObject *dbDevice, DeviceMapper *mapper)
    : AbstractMappedDevice(dbDevice, mapper)
{
    connectDbPreset();
}

NamePresetMappedDevice::~NamePresetMappedDevice()
{
    // Releasing the hold can make the manager report; nothing may reach this half-destroyed object.
    disconnectLink();
    disconnect(mPresetValueConnection);
    disconnect(mPresetChangeConnection);
    mHold = SyncCategoryHold();
}

// Both connections are kept so that the destructor can cut them before it releases the hold.
void NamePresetMappedDevice::connectDbPreset()
{
    Tebik::DPreset *preset = databasePreset();
    if (!preset)
        return;
    mPresetValueConnection =
        connect(preset, &Tebik::DPreset::valueChanged, this, &NamePresetMappedDevice::onDbPresetChanged);
    mPresetChangeConnection =
        connect(preset, &Tebik::DPreset::presetChanged, this, &NamePresetMappedDevice::onDbPresetChanged);
}

bool NamePresetMappedDevice::isSyncItemInSync(int item) const
{
    DeviceObject *dbDevice = databaseDevice();
    AbstractSyncManager *manager = heldManager();
    if (!dbDevice || !physicalDevice())
        return false;
    switch (item) {
    case NameItem:
        return physicalDevice()->name() == dbDevice->name();
    case PresetItem: {
        const Tebik::DPreset *scenario = databasePreset();
        const Tebik::DPreset *live = livePreset();
        // Matching content is not enough: while the preset link is still syncing, lost or
        // unreadable, the item counts as not in sync.
        return manager && scenario && live && manager->linkState(SyncCategory::Preset) == AbstractSyncManager::InSync
            && Dad::presetCompatibility(*scenario, *live);
    }
    default:
        return false;
    }
}

void NamePresetMappedDevice::applyItemsState()
{
    setState(allSyncItemsInSync() ? Dad::InSync : Dad::ReadyToSync);
}

void NamePresetMappedDevice::evaluateSync()
{
    applyItemsState();
}

// A manager of the wrong family is refused before the hold is touched, so an earlier hold survives
// the refusal.
bool NamePresetMappedDevice::enableSync(QObject *manager)
{
    AbstractSyncManager *accepted = acceptManager(manager);
    if (!accepted)
        return false;
    mHold = SyncCategoryHold({SyncCategory::Preset}, accepted);
    return true;
}

void NamePresetMappedDevice::disableSync()
{
    qDebug() << "disableSync...";
    if (mHold.manager())
        mHold = SyncCategoryHold();
}

// Pushes only the scenario's preset; the name is left alone. The live preset must be filled first,
// because submitLivePreset() sends what it holds.
void NamePresetMappedDevice::syncUp()
{
    Tebik::DPreset *live = livePreset();
    Tebik::DPreset *scenario = databasePreset();
    if (!heldManager() || !live || !scenario)
        return;
    BusyScope busy(mBusy);
    live->assign(*scenario, false);
    submitLivePreset();
}

void NamePresetMappedDevice::onLinkStateChanged()
{
    AbstractSyncManager *manager = heldManager();
    // Offline is not left through a link report.
    if (mBusy || !databaseDevice() || syncState() == Dad::Offline || !manager)
        return;
    if (!isPhysicalDeviceCompatible()) {
        // A link state says nothing about items of a device that does not fit.
        setState(Dad::Inconsistent);
        return;
    }
    const AbstractSyncManager::LinkState link = manager->overallLinkState();
    qDebug().noquote() << syncerLabel() << "state changed to"
                       << QMetaEnum::fromType<AbstractSyncManager::LinkState>().valueToKey(link)
                       << "while we're in state" << QMetaEnum::fromType<Dad::SyncState>().valueToKey(syncState());
    switch (link) {
    case AbstractSyncManager::InSync:
        applyItemsState();
        break;
    case AbstractSyncManager::Syncing:
        // A sync already under way keeps its Syncing state; otherwise link traffic is shown as
        // Communicating.
        if (syncState() != Dad::Syncing)
            setState(Dad::Communicating);
        break;
    case AbstractSyncManager::OutOfSync:
        setState(Dad::SyncLost);
        break;
    case AbstractSyncManager::Unreadable:
        // Without a readable preset the items cannot all agree, so InSync is out of reach here.
        setState(Dad::ReadyToSync);
        break;
    }
}

void NamePresetMappedDevice::phDevActivePresetChanged()
{
    if (mBusy)
        return;
    qDebug().noquote() << "phDevActivePresetChanged:" << displayName();
    // Only InSync is re-examined; any other state is left for its own handler to resolve.
    if (syncState() == Dad::InSync)
        applyItemsState();
}

void NamePresetMappedDevice::onPhDevData()
{
    // The device's name wins only while syncing or in sync. In ReadyToSync both names stay as they
    // are until syncItems() is told which to take.
    if (mBusy || (syncState() != Dad::Syncing && syncState() != Dad::InSync))
        return;
    DeviceObject *dbDevice = databaseDevice();
    if (dbDevice && physicalDevice() && dbDevice->name() != physicalDevice()->name())
        dbDevice->setName(physicalDevice()->name());
}

void NamePresetMappedDevice::onDbDevColumnChanged(const QString &column)
{
    if (mBusy || column != QLatin1String("name") || !heldManager())
        return;
    DeviceObject *dbDevice = databaseDevice();
    // Comparing the names stops an echo: a name just taken from the device equals the device's own
    // and is not sent back.
    if (dbDevice && physicalDevice() && dbDevice->name() != physicalDevice()->name())
        submitName(dbDevice->name());
}

// A scenario edit ends InSync without comparing the presets, so an edit that restores the old
// value also leads to ReadyToSync.
void NamePresetMappedDevice::onDbPresetChanged()
{
    if (!mBusy && syncState() == Dad::InSync)
        setState(Dad::ReadyToSync);
}

void NamePresetMappedDevice::syncItems(bool name, bool preset)
{
    DeviceObject *dbDevice = databaseDevice();
    if (!dbDevice || !physicalDevice())
        return;
    BusyScope busy(mBusy);
    // A snapshot from before any change; below, only items taken from the device are marked as
    // done.
    QBitArray bits = syncItemBits();
    setState(Dad::Syncing);
    if (!bits.testBit(NameItem)) {
        if (name) {
            dbDevice->setName(physicalDevice()->name());
            bits.setBit(NameItem);
        } else if (heldManager()) {
            submitName(dbDevice->name());
        }
    }
    Tebik::DPreset *live = livePreset();
    Tebik::DPreset *scenario = databasePreset();
    if (!bits.testBit(PresetItem) && live && scenario) {
        if (preset) {
            scenario->assign(*live, true);
            afterPresetPulled();
            bits.setBit(PresetItem);
        } else {
            live->assign(*scenario, false);
            submitLivePreset();
        }
    }
    // Pushed items stay unmarked, as the device has yet to confirm them. If both differ,
    // syncItems(true, false) marks the name but not the preset: one of two bits is set, so the
    // state stays Syncing until a link report settles it.
    if (bits.count(true) == bits.size())
        setState(Dad::InSync);
}

} // namespace Tebil
