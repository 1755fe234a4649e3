/*
 * Links a second-generation scenario amplifier to its device and keeps both sides comparable or,
 * in live mode, equal. enableSync wires the live preset, the device and the watcher to this
 * object, and signals from either side then end in updateState, which turns the link state into a
 * sync state, or in live mode in a transfer. Scenario edits are copied into the live preset at
 * once, while device edits are queued and applied only when the preset link is in sync. Three
 * flags, mBusy, mPushingScenarioChange and mApplyingDeviceChanges, mark which side is writing, so
 * that the change signals of a transfer do not start the opposite one.
 */
#include "tebil/scenario/mapping/mappedamplifier2.h"

#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/devicewatcher.h"
#include "tebil/cus/manager.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/presetlibuploadrequest.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/cuscon/dabcusconmodels.h"
#include "tebil/scenario/mapping/mappedamplifier.h"
#include "tebil/scenario/presets/presetaddresssets.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/dpreset.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaEnum>

#include <exception>

namespace Tebil {

namespace {

template<class E>
const char *enumName(E value)
{
    // QMetaEnum::fromType compiles only for enums registered with Qt's meta-object system, and
    // valueToKey gives a null pointer for a value that has no enumerator.
    return QMetaEnum::fromType<E>().valueToKey(int(value));
}

} // namespace

MappedAmplifier2::MappedAmplifier2(Amplifier2Object *dbDevice, DeviceMapper *mapper,
                                   ScenarioConfiguration *configuration, DabCusConModel *cusConModel,
                                   Cus::Manager *cusConManager)
    : AbstractMappedDevice(dbDevice, mapper)
    , mDbAmp(dbDevice)
    , mConfiguration(configuration)
    , mCusConModel(cusConModel)
    , mCusConManager(cusConManager)
{
    if (Tebik::DPreset *preset = databasePreset()) {
        connect(preset, &Tebik::DPreset::valueChanged, this, &MappedAmplifier2::onDbPresetValueChanged);
        connect(preset, &Tebik::DPreset::presetChanged, this, &MappedAmplifier2::onDbPresetChanged);
    }
    if (cusConModel) {
        // The queued connection runs the handler only once control is back in the event loop,
        // after the model has finished its change. The row may be outdated by then, so
        // onCusConControlChanged looks the controller up again and accepts finding none.
        connect(cusConModel, &DabCusConModel::somethingChangedOnCtl, this, &MappedAmplifier2::onCusConControlChanged,
                Qt::QueuedConnection);
        connect(cusConModel, &DabCusConModel::cusConIdChanged, this, &MappedAmplifier2::updateState);
    }
    updatePresetLibState();
}

MappedAmplifier2::~MappedAmplifier2()
{
    // Releasing the hold can make the manager report; nothing may reach this half-destroyed object.
    disconnectLink();
    // The manager connections go before the hold is released, so a signal sent during the release
    // no longer finds a slot here.
    for (const QMetaObject::Connection &connection : qAsConst(mManagerConnections))
        disconnect(connection);
    mManagerConnections.clear();
    mHold = SyncCategoryHold();
    mWatcher.reset();
}

Amplifier2Object *MappedAmplifier2::databaseAmp() const
{
    return mDbAmp.data();
}

SyncManagerAmp2 *MappedAmplifier2::physicalAmp() const
{
    return mManager.data();
}

PresetLibUploadRequest *MappedAmplifier2::presetLibUpload() const
{
    return mPresetLibUpload.data();
}

DabCusConModel *MappedAmplifier2::cusConModel() const
{
    return mCusConModel.data();
}

Cus::Manager *MappedAmplifier2::cusConManager() const
{
    return mCusConManager.data();
}

void MappedAmplifier2::setIsLive(bool live)
{
    if (live == mLive)
        return;
    mLive = live;
    // Changes queued in an earlier live phase would otherwise be applied over later scenario edits
    // when live mode returns. They are dropped before the signal, so its receivers see an empty
    // queue.
    clearPendingDeviceChanges();
    Q_EMIT isLiveChanged();
}

void MappedAmplifier2::clearPendingDeviceChanges()
{
    mPendingDeviceChanges.clear();
    mPendingWholePreset = false;
}

bool MappedAmplifier2::isSyncingOrInSync() const
{
    return syncState() == Dad::Syncing || syncState() == Dad::InSync;
}

bool MappedAmplifier2::isPresetLibUploadRunning() const
{
    // The QPointer turns null when the request is deleted, so a deleted upload counts as not
    // running, just like a finished one.
    return mPresetLibUpload && !mPresetLibUpload->isFinished();
}

void MappedAmplifier2::setPhysicalAmp(SyncManagerAmp2 *manager)
{
    if (mManager.data() == manager)
        return;
    mManager = manager;
    Q_EMIT physicalAmpChanged();
    // The message list starts with the manager's own messages, so a change of manager changes it
    // too.
    Q_EMIT diagnosticMsgsChanged();
}

Tebik::DPreset *MappedAmplifier2::physicalPreset() const
{
    return mManager ? mManager->preset() : nullptr;
}

// --- state

bool MappedAmplifier2::isSyncItemInSync(int item) const
{
    DeviceObject *dbDevice = databaseDevice();
    switch (item) {
    case NameItem:
        // A missing scenario device or physical device counts as a difference, not as agreement.
        return dbDevice && physicalDevice() && physicalDevice()->name() == dbDevice->name();
    case PresetItem: {
        const Tebik::DPreset *scenario = databasePreset();
        const Tebik::DPreset *live = physicalPreset();
        return scenario && live && Dad::presetCompatibility(*scenario, *live);
    }
    case PresetLibItem:
        // Only the two states that startPresetLibUpload can act on count as a difference.
        // NewerThanApp, for example, leaves this item in sync, because no upload from here would
        // follow.
        return mPresetLibState != Dad::UpdateAvailable && mPresetLibState != Dad::NoLibInstalled;
    case CusConDefinitionsItem:
        return cusConDefinitionsInSync();
    case CusConValuesItem:
        return cusConValuesInSync();
    default:
        return false;
    }
}

void MappedAmplifier2::evaluateSync()
{
    setState(allSyncItemsInSync() ? Dad::InSync : Dad::ReadyToSync);
}

// Derives the state anew from what is known now, so it can be called after any event. The checks
// run from the strongest obstacle down: an offline device hides incompatibility, and
// incompatibility hides the link state. Without a manager the state stays as it was.
void MappedAmplifier2::updateState()
{
    // During syncItems or syncUp the two sides differ for a moment; deciding then would report a
    // half-done transfer as a difference.
    if (mBusy || !mDbAmp)
        return;
    // A running upload or submission keeps the current state. The upload's finished and failed
    // signals are connected to this method, so the decision is made up for when it ends.
    if (isPresetLibUploadRunning() || isCusConSubmissionRunning() || !mManager)
        return;
    const AbstractSyncManager::LinkState link = mManager->overallLinkState();
    qDebug() << "updateState: syncer is" << enumName(link) << "while we're" << enumName(syncState());
    if (!physicalDevice() || !physicalDevice()->allComponentsOnline()) {
        setState(Dad::Offline);
        return;
    }
    if (!isPhysicalDeviceCompatible()) {
        // No link state makes the items of a device that does not fit comparable.
        setState(Dad::Inconsistent);
        return;
    }
    switch (link) {
    case AbstractSyncManager::InSync:
        evaluateSync();
        break;
    case AbstractSyncManager::Syncing:
        // Syncing, set by syncItems or a live edit, is kept while the link is still transferring;
        // from another state, such as Offline, the same link state gives Communicating.
        // isSyncingOrInSync relies on this, since live edits are forwarded in Syncing but not in
        // Communicating.
        if (syncState() != Dad::Syncing)
            setState(Dad::Communicating);
        break;
    case AbstractSyncManager::OutOfSync:
        setState(Dad::SyncLost);
        break;
    case AbstractSyncManager::Unreadable:
        setState(Dad::Inconsistent);
        break;
    }
}

void MappedAmplifier2::onLinkStateChanged()
{
    // Queued device edits are taken over first, so that updateState compares the scenario as it is
    // after them.
    if (mLive)
        applyPendingDeviceChanges();
    updateState();
}

void MappedAmplifier2::onPhDevData()
{
    if (mBusy)
        return;
    // The device's name wins only while the pair is linked up; in other states a differing name is
    // left for updateState to judge.
    if (mLive && isSyncingOrInSync())
        pullName();
    else
        updateState();
}

void MappedAmplifier2::onDbDevColumnChanged(const QString &column)
{
    // When pullName has just written the device's name into the scenario, pushName finds both
    // names equal and sends nothing, which ends the round trip.
    if (!mBusy && mLive && column == QLatin1String("name"))
        pushName();
}

void MappedAmplifier2::onCusConControlChanged(int row, int ctlPos, const QString &column)
{
    DabCusConModel *model = mCusConModel.data();
    DabCusConObject *cusCon = model ? model->cusConAt(row) : nullptr;
    if (!cusCon || !mDbAmp || !DabCusConCtlObject::isValueColumn(column))
        return;
    const QList<DabCusConCtlObject *> controls = cusCon->ctls();
    bool connected = false;
    // A valid position checks only that control's connections. Any other position, such as -1, or
    // 3 with three controls, is taken as a change to the whole controller, and then one control
    // connected to this amplifier is enough.
    if (ctlPos >= 0 && ctlPos < controls.size()) {
        for (const DabCusConConn &connection : controls.at(ctlPos)->connections())
            connected = connected || connection.device.data() == mDbAmp.data();
    } else {
        connected = cusCon->devices().contains(mDbAmp.data());
    }
    if (connected)
        updateState();
}

// --- sync manager

bool MappedAmplifier2::enableSync(QObject *manager)
{
    updatePresetLibState();
    auto *amp2 = qobject_cast<SyncManagerAmp2 *>(manager);
    if (amp2) {
        // Connections from an earlier call are removed first; otherwise each signal would reach
        // its slot twice.
        for (const QMetaObject::Connection &connection : qAsConst(mManagerConnections))
            disconnect(connection);
        mManagerConnections.clear();
        if (Tebik::DPreset *live = amp2->preset()) {
            mManagerConnections << connect(live, &Tebik::DPreset::valueChanged, this,
                                           &MappedAmplifier2::onDevicePresetValueChanged);
            // A replaced preset and a changed structure cannot be described by single addresses,
            // so both lead to taking over the whole preset.
            mManagerConnections << connect(live, &Tebik::DPreset::presetChanged, this,
                                           &MappedAmplifier2::onDevicePresetChanged);
            mManagerConnections << connect(live, &Tebik::DPreset::structureChanged, this,
                                           &MappedAmplifier2::onDevicePresetChanged);
        }
        if (Tebik::Device *device = amp2->device()) {
            mManagerConnections << connect(device, &Tebik::Device::receivedMonitoringData, this,
                                           [this](Tebik::Device *, Tebik::MonitoringData data, int componentId) {
                                               Q_EMIT receivedMonitoringData(data, componentId);
                                           });
            // The library state depends on what the device reports, so it is worked out again
            // whenever the preset list has been read.
            if (Tebik::PresetListSyncer *syncer = device->presetListSyncer()) {
                mManagerConnections << connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this,
                                               &MappedAmplifier2::updatePresetLibState);
            }
        }
        mManagerConnections << connect(amp2, &SyncManagerBase::diagnosticMsgsChanged, this,
                                       &MappedAmplifier2::diagnosticMsgsChanged);
        mHold = SyncCategoryHold({SyncCategory::Preset, SyncCategory::CusConDefinitions, SyncCategory::CusConValues},
                                 amp2);
    }
    if (mCusConManager) {
        // Assigning the new watcher destroys the previous one, and its connections to this object
        // go with it.
        mWatcher = std::make_unique<Cus::DeviceWatcher>(mCusConManager.data(), amp2 ? amp2->device() : nullptr);
        connect(mWatcher.get(), &Cus::DeviceWatcher::cusConValueStateChanged, this, &MappedAmplifier2::updateState);
        connect(mWatcher.get(), &Cus::DeviceWatcher::cusConDefinitionsChanged, this, &MappedAmplifier2::updateState);
    }
    // Set last, so that receivers of physicalAmpChanged find the connections, the hold and the
    // watcher already in place.
    setPhysicalAmp(amp2);
    return amp2 != nullptr;
}

void MappedAmplifier2::disableSync()
{
    if (mManager) {
        for (const QMetaObject::Connection &connection : qAsConst(mManagerConnections))
            disconnect(connection);
        mManagerConnections.clear();
        // Assigning an empty hold releases the categories taken in enableSync. The connections are
        // gone by then, and mManager is still set.
        mHold = SyncCategoryHold();
        setPhysicalAmp(nullptr);
    }
    // Outside the condition because enableSync can create a watcher without having a manager.
    mWatcher.reset();
}

// --- preset library

QString MappedAmplifier2::presetLibStateText(Dad::PresetLibState state)
{
    switch (state) {
    case Dad::UpdateAvailable:
        return QCoreApplication::translate("Tebil::MappedAmplifier2", "Preset lib needs an update");
    case Dad::NewerThanApp:
        return QCoreApplication::translate("Tebil::MappedAmplifier2",
                                           "Preset lib on device seems to be newer than this application version");
    case Dad::AppHasNoLib:
        return QCoreApplication::translate("Tebil::MappedAmplifier2", "Application has no preset lib for this device");
    default:
        return QString();
    }
}

QStringList MappedAmplifier2::diagnosticMsgs() const
{
    QStringList messages = mManager ? mManager->diagnosticMsgs() : QStringList();
    const QString libText = presetLibStateText(mPresetLibState);
    if (!libText.isEmpty())
        messages << libText;
    return messages;
}

void MappedAmplifier2::updatePresetLibState()
{
    // The namespace must be written out: inside the class, the plain name would find the member
    // getter presetLibState, which hides the free function.
    const Dad::PresetLibState state =
        Tebil::presetLibState(physicalDevice(), mConfiguration ? mConfiguration->dsdPresetLibFacade().get() : nullptr,
                       mConfiguration ? mConfiguration->firmwareRepository() : nullptr);
    // Emitting only on a real change keeps repeated preset-list reads from refreshing the views.
    // The diagnostic signal follows because the state's text is part of that list.
    if (state == mPresetLibState)
        return;
    mPresetLibState = state;
    Q_EMIT presetLibStateChanged();
    Q_EMIT diagnosticMsgsChanged();
}

// Returns true only when a request was created and handed to the manager for tracking. The upload
// then runs on asynchronously, and updateState stays passive until it is over.
bool MappedAmplifier2::startPresetLibUpload()
{
    if (mPresetLibState != Dad::UpdateAvailable && mPresetLibState != Dad::NoLibInstalled)
        return false;
    DsdPresetLibFacade *facade = mConfiguration ? mConfiguration->dsdPresetLibFacade().get() : nullptr;
    if (!facade || !mManager)
        return false;
    PresetLibUploadRequest *request = nullptr;
    try {
        request = facade->createUploadRequest(*mManager);
    } catch (const std::exception &error) {
        // A library that cannot be built for the device leaves it as it is; the item stays open.
        qWarning().noquote() << "Preset lib upload to" << displayName() << "not started:" << error.what();
        return false;
    }
    if (!request)
        return false;
    mPresetLibUpload = request;
    mManager->trackRequest(request, PresetLibUploadWeight);
    connect(request, &Tebik::AbstractRequest::finished, this, &MappedAmplifier2::updateState);
    connect(request, &Tebik::AbstractRequest::failed, this, &MappedAmplifier2::updateState);
    return true;
}

QString MappedAmplifier2::appPresetLibVersionText() const
{
    DsdPresetLibFacade *facade = mConfiguration ? mConfiguration->dsdPresetLibFacade().get() : nullptr;
    const std::optional<int> version = facade ? facade->dsdInfo() : std::nullopt;
    // Only 0 to 255 fits the uchar cast below; 256 would wrap to 0 and show a wrong version, so
    // values outside the range are shown as no version.
    if (!version || *version < 0 || *version > 255)
        return presetLibraryVersionText(std::nullopt);
    return presetLibraryVersionText(uchar(*version));
}

QString MappedAmplifier2::devicePresetLibVersionText() const
{
    const Tebik::PresetListSyncer *syncer = physicalPresetListSyncer();
    return presetLibraryVersionText(syncer ? syncer->presetLibVersion() : std::nullopt);
}

int MappedAmplifier2::speakerPresetRefState() const
{
    const Tebik::DPreset *live = physicalPreset();
    // References are read from the live preset only when its category is in sync, since before
    // that its contents need not be the device's.
    if (!mManager || !live || mManager->linkState(SyncCategory::Preset) != AbstractSyncManager::InSync)
        return 1;
    const SpeakerLibrary *library = mConfiguration ? mConfiguration->speakerLibrary() : nullptr;
    if (!library)
        return 2;
    // One reference that the speaker library cannot resolve is enough for 2, the same answer as
    // having no library at all.
    return SpeakerLibPresetFinder(library).containsAll(speakerPresetRefs(*live)) ? 0 : 2;
}

QVariantMap MappedAmplifier2::miniSpecQML() const
{
    return mDbAmp ? mDbAmp->typeId().toVariantMap() : QVariantMap();
}

// --- custom controls

QList<DabCusConObject *> MappedAmplifier2::connectedCusCons() const
{
    QList<DabCusConObject *> connected;
    if (!mCusConModel || !mDbAmp)
        return connected;
    for (DabCusConObject *cusCon : mCusConModel->cusCons()) {
        // A controller with several controls on this amplifier is listed once, because the test is
        // on the controller's device list.
        if (cusCon && cusCon->devices().contains(mDbAmp.data()))
            connected << cusCon;
    }
    return connected;
}

bool MappedAmplifier2::cusConDefinitionsInSync() const
{
    if (!mCusConManager)
        return false;
    QSet<QByteArray> assigned;
    for (DabCusConObject *cusCon : connectedCusCons())
        assigned.insert(cusCon->cusConId());
    // A scenario without custom controls for the amplifier leaves the device's own to it: no sync
    // of the array designer installs or erases them, so they are no difference a sync could mend.
    if (assigned.isEmpty())
        return true;
    const QList<QByteArray> onDevice = mCusConManager->cusConIdsOf(physicalDevice());
    // Comparing sets ignores order and repeats: A and B assigned matches B and A on the device. An
    // additional C on the device is a difference, as is a missing B.
    return QSet<QByteArray>(onDevice.cbegin(), onDevice.cend()) == assigned;
}

// --- transfers

void MappedAmplifier2::pullName()
{
    DeviceObject *dbDevice = databaseDevice();
    // Writing only a differing name avoids a needless change notice in the scenario.
    if (dbDevice && physicalDevice() && dbDevice->name() != physicalDevice()->name())
        dbDevice->setName(physicalDevice()->name());
}

void MappedAmplifier2::pushName()
{
    DeviceObject *dbDevice = databaseDevice();
    if (dbDevice && physicalDevice() && mManager && dbDevice->name() != physicalDevice()->name())
        mManager->submitName(dbDevice->name());
}

void MappedAmplifier2::pullPreset()
{
    Tebik::DPreset *scenario = databasePreset();
    const Tebik::DPreset *live = physicalPreset();
    if (!scenario || !live)
        return;
    scenario->assign(*live, true);
    // The scenario preset now holds the device's values as a whole, so its preset reference is
    // cleared. Taking over single addresses in applyPendingDeviceChanges does not make this call.
    if (mDbAmp)
        mDbAmp->clearPresetRef();
}

void MappedAmplifier2::pushPreset()
{
    const Tebik::DPreset *scenario = databasePreset();
    Tebik::DPreset *live = physicalPreset();
    if (!scenario || !live)
        return;
    if (mConfiguration) {
        // The crossover presets the user presets refer to go first; the upload runs on by itself.
        ProjectDeviceUploader::PresetProvider provider =
            ProjectDeviceUploader::presetProvider(SpeakerLibPresetFinderFactory(mConfiguration).makeFinder());
        const SpeakerLibrary *library = mConfiguration->speakerLibrary();
        ProjectDeviceUploader::uploadUserPresets(speakerPresetRefs(*scenario), provider, mManager.data(),
                                                 library ? library->brandMap() : QMap<QString, QString>(), this);
    }
    // The live preset is filled first and then submitted, so the submission carries the scenario's
    // values. mManager needs no check of its own here, because physicalPreset returns null without
    // a manager.
    live->assign(*scenario, false);
    mManager->presetSubmit(1);
}

void MappedAmplifier2::syncUp()
{
    if (!mManager)
        return;
    // Filling the live preset makes it emit change signals; with mBusy set, the device-side
    // handlers ignore them instead of queueing the scenario's own values as device edits.
    BusyScope busy(mBusy);
    pushPreset();
}

void MappedAmplifier2::syncItems(bool name, bool preset)
{
    BusyScope busy(mBusy);
    // Set before any transfer, so that a link state of Syncing reported afterwards leaves the
    // state at Syncing instead of turning it into Communicating.
    setState(Dad::Syncing);
    startPresetLibUpload();
    name ? pullName() : pushName();
    preset ? pullPreset() : pushPreset();
    // Covers the case where nothing had to be sent, such as two pulls: the link is still in sync
    // and no further link change need come. Otherwise a later link change or the end of the upload
    // decides the state through updateState.
    if (mManager && mManager->overallLinkState() == AbstractSyncManager::InSync && !mPresetLibUpload)
        setState(Dad::InSync);
}

// --- live propagation

void MappedAmplifier2::onDbPresetValueChanged(const Tebik::TIAddr &address)
{
    // Both flags mean that the value was just taken from the device, so sending it back would only
    // echo it.
    if (mBusy || mApplyingDeviceChanges)
        return;
    if (!mLive) {
        updateState();
        return;
    }
    Tebik::DPreset *live = physicalPreset();
    const Tebik::DPreset *scenario = databasePreset();
    // In live mode an edit made while the pair is neither Syncing nor InSync is not forwarded and
    // not queued.
    if (!isSyncingOrInSync() || !live || !scenario)
        return;
    // The copy makes the live preset emit valueChanged for the same address; this flag stops
    // onDevicePresetValueChanged from queueing it as an edit made on the device.
    BusyScope pushing(mPushingScenarioChange);
    setState(Dad::Syncing);
    copyValuesUnderAddress(*scenario, *live, address, displayName()); // the live syncer sends what changed
}

void MappedAmplifier2::onDbPresetChanged()
{
    if (mBusy || mApplyingDeviceChanges)
        return;
    if (!mLive) {
        updateState();
        return;
    }
    // The scenario preset has been replaced, so older queued device edits must go first; left in
    // the queue, they would overwrite parts of the new preset at the next link change.
    clearPendingDeviceChanges();
    syncUp();
}

void MappedAmplifier2::onDevicePresetValueChanged(const Tebik::TIAddr &address)
{
    if (mBusy || mPushingScenarioChange)
        return;
    if (!mLive) {
        updateState();
        return;
    }
    // The set holds addresses, not values. Three changes to one address while the preset is being
    // read leave one entry, and the copy later takes the value that is current then.
    mPendingDeviceChanges.insert(address);
    applyPendingDeviceChanges();
}

void MappedAmplifier2::onDevicePresetChanged()
{
    if (mBusy || mPushingScenarioChange)
        return;
    if (!mLive) {
        updateState();
        return;
    }
    // Noted as a flag instead of pulled at once, because the preset may still be in the middle of
    // being read.
    mPendingWholePreset = true;
    applyPendingDeviceChanges();
}

// Moves the queued device edits into the scenario. It is called after each new entry and again on
// every link change in live mode, so an early call that cannot proceed loses nothing.
void MappedAmplifier2::applyPendingDeviceChanges()
{
    const Tebik::DPreset *live = physicalPreset();
    Tebik::DPreset *scenario = databasePreset();
    // Returning here keeps the queue untouched for the next attempt. Only the preset category
    // matters; other categories may still be syncing.
    if (!mManager || mManager->linkState(SyncCategory::Preset) != AbstractSyncManager::InSync || !live || !scenario)
        return;
    if (mPendingDeviceChanges.isEmpty() && !mPendingWholePreset)
        return;
    // The scenario preset emits change signals while it is written; the flag keeps the
    // scenario-side handlers from pushing these values back to the device.
    BusyScope applying(mApplyingDeviceChanges);
    // A whole-preset pull already covers every queued address, so the single copies are skipped
    // and both records are cleared together.
    if (mPendingWholePreset) {
        pullPreset();
    } else {
        for (const Tebik::TIAddr &address : qAsConst(mPendingDeviceChanges))
            copyValuesUnderAddress(*live, *scenario, address, displayName());
    }
    clearPendingDeviceChanges();
}

} // namespace Tebil
