/*
 * Keeps a scenario amplifier and its physical amplifier in step over name, preset, user input and
 * master gain. Once enableSync has bound a sync manager, checkConsistency compares the two sides
 * and sets the state. A pass by syncItems or syncUp then brings them together, and while the state
 * is Syncing or InSync the change slots carry later edits across in both directions. mBusy mutes
 * several of those slots during a pass, and mApplyingDeviceChange stops a device change from being
 * sent back. A preset push that finds the link out of sync is left in mPresetPushPending, and
 * onLinkStateChanged completes it.
 */
#include "tebil/scenario/mapping/mappedamplifier.h"

#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/presets/presetaddresssets.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>

#include <cmath>

namespace Tebil {

namespace {

const QString NameColumn = QStringLiteral("name");
const QString UserInputColumn = QStringLiteral("dsp.user_input");
const QString MasterGainColumn = QStringLiteral("dsp.master_gain");

// A difference of exactly the tolerance already counts; smaller ones are taken as equal, so
// rounding on either side does not cause a write.
bool gainsDiffer(double a, double b)
{
    return std::abs(a - b) >= MappedAmplifier::MasterGainTolerance;
}

} // namespace

void copyValuesUnderAddress(const Tebik::DPreset &source, Tebik::DPreset &target, const Tebik::TIAddr &address,
                            const QString &who)
{
    try {
        Tebik::copyPresetValuesUnder(source, target, Tebik::TIBAList().append(Tebik::TIBA(address)));
    } catch (const Tebik::Exception &error) {
        qWarning().noquote() << "Could not copy" << address.toString() << "for" << who << ":"
                             << QString::fromUtf8(error.what());
    }
}

MappedAmplifier::MappedAmplifier(AmplifierObject *dbDevice, DeviceMapper *mapper)
    : AbstractMappedDevice(dbDevice, mapper)
    , mDbAmp(dbDevice)
{
    if (Tebik::DPreset *preset = databasePreset()) {
        connect(preset, &Tebik::DPreset::valueChanged, this, &MappedAmplifier::onDbPresetValueChanged);
        connect(preset, &Tebik::DPreset::presetChanged, this, &MappedAmplifier::onDbPresetChanged);
    }
}

MappedAmplifier::~MappedAmplifier()
{
    // Releasing the hold can make the manager report; nothing may reach this half-destroyed object.
    disconnectLink();
    disconnect(mLivePresetConnection);
    mHold = SyncCategoryHold();
}

AmplifierObject *MappedAmplifier::databaseAmp() const
{
    return mDbAmp.data();
}

SyncManagerAmp *MappedAmplifier::ampSyncManager() const
{
    return mManager.data();
}

Tebik::TIAddr MappedAmplifier::basePresetIndexAddr()
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("base"), QStringLiteral("preset-idx")};
}

bool MappedAmplifier::isSyncingOrInSync() const
{
    return syncState() == Dad::Syncing || syncState() == Dad::InSync;
}

bool MappedAmplifier::isLinkInSync() const
{
    return mManager && mManager->overallLinkState() == AbstractSyncManager::InSync;
}

// Without a value the master gain item counts as not in sync, and neither pull nor push does
// anything.
std::optional<double> MappedAmplifier::deviceMasterGain() const
{
    const Tebik::DPreset *scenario = databasePreset();
    if (!physicalDevice() || !scenario)
        return std::nullopt;
    return masterGainExtension(physicalDevice(), scenario->description()).gain;
}

bool MappedAmplifier::isSyncItemInSync(int item) const
{
    DeviceObject *dbDevice = databaseDevice();
    if (!dbDevice || !physicalDevice())
        return false;
    switch (item) {
    case NameItem:
        return physicalDevice()->name() == dbDevice->name();
    case PresetItem: {
        const Tebik::DPreset *scenario = databasePreset();
        const Tebik::DPreset *live = mManager ? mManager->preset() : nullptr;
        return scenario && live && Dad::presetCompatibility(*scenario, *live);
    }
    case UserInputItem:
        return inputSelectionByte(physicalDevice()) == dbDevice->userInput();
    case MasterGainItem: {
        const std::optional<double> gain = deviceMasterGain();
        return gain && !gainsDiffer(*gain, dbDevice->masterGain());
    }
    default:
        return false;
    }
}

bool MappedAmplifier::enableSync(QObject *manager)
{
    mManager = qobject_cast<SyncManagerAmp *>(manager);
    if (!mManager)
        return false;
    // Dropping the previous connection first keeps a repeated call from handling one live change
    // twice, or from still listening to another preset.
    disconnect(mLivePresetConnection);
    if (Tebik::DPreset *live = mManager->preset()) {
        mLivePresetConnection =
            connect(live, &Tebik::DPreset::valueChanged, this, &MappedAmplifier::onDevicePresetValueChanged);
    }
    mHold = SyncCategoryHold({SyncCategory::Preset}, mManager.data());
    return true;
}

void MappedAmplifier::disableSync()
{
    if (!mManager)
        return;
    mHold = SyncCategoryHold();
    disconnect(mLivePresetConnection);
    mManager = nullptr;
}

void MappedAmplifier::evaluateSync()
{
    checkConsistency();
}

void MappedAmplifier::checkConsistency()
{
    AmplifierObject *amp = mDbAmp.data();
    const Tebik::DPreset *live = mManager ? mManager->preset() : nullptr;
    if (!amp || !live)
        return;
    // The base comes from the live preset's own reference, not the scenario's: the first question
    // is whether the live preset fits the base it names, since comparing the items makes sense
    // only then.
    const Tebik::PresetInfoList::Index baseIndex = Pup::basePresetRef(*live);
    const std::unique_ptr<Tebik::DPreset> base = amp->makeBaseForIndex(baseIndex);
    // A live preset on a base the scenario's definition does not hold cannot be compared either.
    const QString difference = base ? Pup::verifyStructure(*live, *base)
                                    : QStringLiteral("no base preset at position %1").arg(baseIndex.position);
    if (!difference.isEmpty()) {
        qWarning().noquote() << "Live preset of" << displayName() << "does not fit its base:" << difference;
        setState(Dad::Inconsistent);
        return;
    }
    setState(allSyncItemsInSync() ? Dad::InSync : Dad::ReadyToSync);
}

void MappedAmplifier::recallBasePreset()
{
    const Tebik::DPreset *scenario = databasePreset();
    Tebik::PresetListSyncer *syncer = physicalPresetListSyncer();
    if (!mManager || !scenario || !syncer)
        return;
    const Tebik::PresetInfoList::Index baseIndex = Pup::basePresetRef(*scenario);
    // The base index identifies a preset, while the manager recalls by place in the device's list,
    // so it is translated here. If indexOf gives 2 while 0 is active, position 2 is recalled; if 2
    // is already active, nothing is sent.
    const int position = syncer->presetInfoList().indexOf(baseIndex);
    if (position < 0) {
        // Recalling position -1 would address no preset; the state keeps following the link.
        qWarning().noquote() << "Base preset" << baseIndex.position << "of" << displayName()
                             << "is not in the device's preset list; nothing recalled";
        return;
    }
    if (position != syncer->activePresetPosition())
        mManager->recallPresetByPos(position);
}

void MappedAmplifier::submitPresetIfChanged()
{
    const Tebik::DPreset *scenario = databasePreset();
    Tebik::DPreset *live = mManager ? mManager->preset() : nullptr;
    if (scenario && live && Dad::mergeIntoDevicePreset(*scenario, *live))
        mManager->submitLivePreset();
    // The flag is cleared even if nothing was submitted, or onLinkStateChanged would merge again
    // at the next InSync report. The state is set only if the link is in sync after the submit and
    // no pass is running; a pass sets it itself at its end, after its remaining items.
    mPresetPushPending = false;
    if (isLinkInSync() && !mBusy)
        setState(Dad::InSync);
}

void MappedAmplifier::syncUp()
{
    if (!mManager)
        return;
    BusyScope busy(mBusy);
    setState(Dad::Syncing);
    recallBasePreset();
    // The recall may have taken the link out of sync. The merge then waits: the state stays
    // Syncing, and when the link reports InSync, onLinkStateChanged calls submitPresetIfChanged.
    if (!isLinkInSync())
        mPresetPushPending = true;
    else
        submitPresetIfChanged();
    if (isLinkInSync() && !mPresetPushPending)
        setState(Dad::InSync);
}

void MappedAmplifier::onLinkStateChanged()
{
    // During a pass the link can move because of the pass itself; syncItems and syncUp read its
    // state at their end instead.
    if (mBusy || !databaseDevice() || !mManager)
        return;
    const AbstractSyncManager::LinkState link = mManager->overallLinkState();
    qDebug() << "Syncer state changed to" << int(link) << "while we're" << int(syncState());
    switch (syncState()) {
    case Dad::Offline:
        return;
    case Dad::Syncing:
    case Dad::InSync:
        if (link == AbstractSyncManager::InSync) {
            if (mPresetPushPending)
                submitPresetIfChanged();
            else
                setState(Dad::InSync);
        } else if (link == AbstractSyncManager::Syncing) {
            setState(Dad::Syncing);
        } else {
            setState(Dad::SyncLost);
        }
        return;
    default:
        // From the remaining states a settled link proves nothing about the contents, so they are
        // compared. An InSync amplifier whose link drops goes to SyncLost; when the link returns,
        // this branch yields InSync only if all items match, otherwise ReadyToSync or
        // Inconsistent.
        if (link == AbstractSyncManager::InSync)
            checkConsistency();
        else if (link == AbstractSyncManager::Syncing)
            setState(Dad::Communicating);
        else
            setState(Dad::SyncLost);
        return;
    }
}

void MappedAmplifier::onDbPresetValueChanged(const Tebik::TIAddr &address)
{
    // mApplyingDeviceChange is set while onDevicePresetValueChanged writes to the scenario;
    // without this test a device change would be copied straight back.
    if (mBusy || mApplyingDeviceChange || !isSyncingOrInSync() || !mManager)
        return;
    // A new base index means another preset on the device, so it is recalled instead of being
    // written as a value into the live one.
    if (address == basePresetIndexAddr()) {
        recallBasePreset();
        return;
    }
    const Tebik::DPreset *scenario = databasePreset();
    Tebik::DPreset *live = mManager->preset();
    if (scenario && live && Dad::isSyncedAddress(scenario->configTypeId(), address))
        copyValuesUnderAddress(*scenario, *live, address, displayName()); // the live syncer sends what changed
}

void MappedAmplifier::onDevicePresetValueChanged(const Tebik::TIAddr &address)
{
    if (!isSyncingOrInSync() || !mManager)
        return;
    // Only values under "device" are taken. A changed preset index is not copied here, because
    // phDevActivePresetChanged has the scenario switch its base instead. The empty test comes
    // first since last() needs an element.
    if (address.isEmpty() || !address.startsWith(Tebik::TIAddr{QStringLiteral("device")})
        || address.last().tag == QLatin1String("preset-idx"))
        return;
    Tebik::DPreset *scenario = databasePreset();
    const Tebik::DPreset *live = mManager->preset();
    if (!scenario || !live)
        return;
    BusyScope applying(mApplyingDeviceChange);
    copyValuesUnderAddress(*live, *scenario, address, displayName());
}

void MappedAmplifier::onDbPresetChanged()
{
    // A replaced scenario preset is not sent by itself: the state falls back to ReadyToSync until
    // a pass chooses a direction. Replacements made by a pass are ignored through mBusy.
    if (!mBusy && syncState() == Dad::InSync)
        setState(Dad::ReadyToSync);
}

void MappedAmplifier::phDevActivePresetChanged()
{
    if (!isSyncingOrInSync() || !physicalDevice())
        return;
    const Tebik::PresetListSyncer *syncer = physicalPresetListSyncer();
    const std::optional<Tebik::PresetInfoList::Index> baseIndex = syncer ? syncer->baseIndex() : std::nullopt;
    if (!baseIndex) {
        qCritical().noquote() << physicalDevice()->name() << "has no active BPI";
        return;
    }
    if (AmplifierObject *amp = mDbAmp.data())
        amp->changeActiveBasePreset(*baseIndex);
}

void MappedAmplifier::onPhDevData()
{
    if (mBusy || !isSyncingOrInSync())
        return;
    // Each pull writes only on a difference, which also ends the echo: a new device name set here
    // comes back as a "name" column change, and pushName then finds both names equal and sends
    // nothing.
    pullName();
    pullUserInput();
    pullMasterGain();
}

void MappedAmplifier::onDbDevColumnChanged(const QString &column)
{
    if (mBusy || !isSyncingOrInSync())
        return;
    if (column == NameColumn)
        pushName();
    else if (column == UserInputColumn)
        pushUserInput();
    else if (column == MasterGainColumn)
        pushMasterGain();
}

void MappedAmplifier::pullName()
{
    DeviceObject *dbDevice = databaseDevice();
    if (dbDevice && physicalDevice() && dbDevice->name() != physicalDevice()->name())
        dbDevice->setName(physicalDevice()->name());
}

void MappedAmplifier::pushName()
{
    DeviceObject *dbDevice = databaseDevice();
    if (!dbDevice || !physicalDevice() || !mManager || dbDevice->name() == physicalDevice()->name())
        return;
    try {
        mManager->setDeviceName(dbDevice->name());
    } catch (const Tebik::Exception &error) {
        // The device keeps its name; the item stays open for the user to see.
        qWarning().noquote() << "Name not sent to" << displayName() << ":" << QString::fromUtf8(error.what());
    }
}

void MappedAmplifier::pullUserInput()
{
    DeviceObject *dbDevice = databaseDevice();
    if (!dbDevice || !physicalDevice())
        return;
    const uchar input = inputSelectionByte(physicalDevice());
    if (input != dbDevice->userInput())
        dbDevice->setValue(UserInputColumn, int(input));
}

void MappedAmplifier::pushUserInput()
{
    DeviceObject *dbDevice = databaseDevice();
    if (!dbDevice || !physicalDevice() || !mManager)
        return;
    if (inputSelectionByte(physicalDevice()) != dbDevice->userInput())
        mManager->setInputSelection(Tebik::UserInputType(dbDevice->userInput()));
}

void MappedAmplifier::pullMasterGain()
{
    DeviceObject *dbDevice = databaseDevice();
    const std::optional<double> gain = deviceMasterGain();
    if (dbDevice && gain && gainsDiffer(*gain, dbDevice->masterGain()))
        dbDevice->setValue(MasterGainColumn, *gain);
}

void MappedAmplifier::pushMasterGain()
{
    DeviceObject *dbDevice = databaseDevice();
    const std::optional<double> gain = deviceMasterGain();
    // The manager takes gain and mute together, so its current mute is passed along to stay
    // unchanged.
    if (dbDevice && gain && mManager && gainsDiffer(*gain, dbDevice->masterGain()))
        mManager->setMasterGain(dbDevice->masterGain(), mManager->mute());
}

// Each flag picks a direction: true copies from the device into the scenario, false from the
// scenario to the device. For example, name true with preset false takes the device's name but
// sends the scenario's preset.
void MappedAmplifier::syncItems(bool name, bool preset, bool userInput, bool masterGain)
{
    if (!databaseDevice() || !physicalDevice())
        return;
    BusyScope busy(mBusy);
    setState(Dad::Syncing);
    name ? pullName() : pushName();
    Tebik::DPreset *scenario = databasePreset();
    const Tebik::DPreset *live = mManager ? mManager->preset() : nullptr;
    if (preset) {
        // The whole live preset is taken over only when the two are not compatible already; mBusy
        // keeps the scenario's change signals from sending it back.
        if (scenario && live && !Dad::presetCompatibility(*scenario, *live))
            scenario->assign(*live, true);
    } else {
        recallBasePreset();
        if (!isLinkInSync())
            mPresetPushPending = true;
        else
            submitPresetIfChanged();
    }
    userInput ? pullUserInput() : pushUserInput();
    masterGain ? pullMasterGain() : pushMasterGain();
    // With the link still settling or a preset push pending, the state stays Syncing and
    // onLinkStateChanged finishes the pass.
    if (isLinkInSync() && !mPresetPushPending)
        setState(Dad::InSync);
}

} // namespace Tebil
