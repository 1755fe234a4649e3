/*
 * Keeps one table row per found device and turns device state into cell values, flags, drop
 * targets and menu actions. DeviceManager::deviceFound appends a row; after that, signals of the
 * device, its sync manager and its preset syncer lead to updateDeviceActions(), refreshRow() or
 * both. data() reads visibility and enabled state back from the row's actions, so these are
 * updated before the row is refreshed. In the other direction setData() and dropMimeData() emit
 * requests for others to carry out, except that an input selection goes straight to the sync
 * manager.
 */
#include "zuv/devicetable/deviceoverviewmodel.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/device/connectionpulser.h"
#include "tebik/device/device.h"
#include "tebik/device/requests/devicerequest.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/protocol/transport/ipdataexchanger.h"
#include "tebik/protocol/transport/slipdataexchanger.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devpresets/lists/poweramppresetmimedata.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/deviceinconsistency.h"
#include "zuv/devicetable/devicetoolprompts.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QMenu>

#include <algorithm>
#include <optional>

namespace Zuv::Man {

namespace {

// An all-zero version counts as unknown: updateDeviceActions() then treats the hardware as
// incompatible and hides or blocks the uploads.
const Tebik::FirmwareVersionNumber firmwareZero(0, 0, 0, 0);
const Tebik::FirmwareVersionNumber firmwarePinCapable(0, 104, 3, 10);

// False without a sync manager or a pulser, so such a device counts as free. The answer separates
// a takeover from a plain retry and holds back the automatic resync.
bool isHeldElsewhere(const Tebil::SyncManagerBase *sync)
{
    return sync && sync->pulser() && sync->pulser()->mayTakeOver();
}

// Applied to the repository's answer before it is compared: a version such as 1.-1.0.0 must not
// pass for newer than the device's own.
bool hasNoNegativePart(const Tebik::FirmwareVersionNumber &v)
{
    return v.major >= 0 && v.minor >= 0 && v.patch >= 0 && v.build >= 0;
}

// Names the translation context explicitly, so that the texts stay together wherever the call is
// made. With another string here the lookups would miss the translations filed under this one.
QString trModel(const char *text)
{
    return QCoreApplication::translate("Zuv::Man::DeviceOverviewModel", text);
}

// QAction::font() returns a copy, so the changed font has to be set again; its other properties
// are kept.
void setBold(QAction *action, bool bold)
{
    QFont font = action->font();
    font.setBold(bold);
    action->setFont(font);
}

} // namespace

// qobject_cast gives null for a null pointer as well, so a device without a sync manager yields
// false.
bool hasPresetLibWindows(const Tebil::SyncManagerBase *syncManager)
{
    return qobject_cast<const Tebil::SyncManagerAmp2 *>(syncManager) != nullptr;
}

// deviceManager must not be null: it is connected at once and asked for sync managers throughout.
// The repositories may be null. Without configRepo the firmware update and the project uploads
// stay hidden; without firmwareRepo no update is marked in bold.
DeviceOverviewModel::DeviceOverviewModel(Tebil::DeviceManager *deviceManager, const Tebik::DeviceConfigRepo *configRepo,
                                         const Tebil::FirmwareRepositoryUniversal *firmwareRepo, bool developerMode,
                                         QWidget *parent)
    : Tebil::AbstractDeviceOverviewModel(parent)
    , mDeviceManager(deviceManager)
    , mConfigRepo(configRepo)
    , mFirmwareRepo(firmwareRepo)
    , mParentWidget(parent)
    , mDeveloperMode(developerMode)
{
    // Without a style instance the icons stay null, and cells and actions show none.
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance()) {
        mRefreshIcon = style->icon(QStringLiteral("refresh"), 1);
        mLockIcon = style->icon(QStringLiteral("lock"), 1);
        mUnlockIcon = style->icon(QStringLiteral("unlock"), 1);
    }
    connect(mDeviceManager, &Tebil::DeviceManager::deviceFound, this, &DeviceOverviewModel::onDeviceFound);
    connect(mDeviceManager, &Tebil::DeviceManager::portBusyStateChanged, this,
            &DeviceOverviewModel::onPortBusyStateChanged);
}

// Defined here, where ManagerDeviceEntry is a complete type, because destroying mEntries deletes
// the entries.
DeviceOverviewModel::~DeviceOverviewModel() = default;

int DeviceOverviewModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children, or views would recurse into them.
    return parent.isValid() ? 0 : int(mEntries.size());
}

int DeviceOverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

// Null for a row outside the table, -1 included, so the row of an invalid index may be passed in.
Tebik::Device *DeviceOverviewModel::deviceAt(int row) const
{
    return row >= 0 && row < rowCount() ? mEntries.at(size_t(row))->device() : nullptr;
}

Tebil::SyncManagerBase *DeviceOverviewModel::syncManagerAt(int row) const
{
    Tebik::Device *device = deviceAt(row);
    return device ? syncManagerFor(device) : nullptr;
}

// A linear search by pointer. Rows are looked up anew at each signal and not stored in the
// connections. -1 means that the device has no row, as with an unsupported device outside
// developer mode.
int DeviceOverviewModel::rowOf(const Tebik::Device *device) const
{
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i]->device() == device)
            return int(i);
    }
    return -1;
}

// Null for a device that no sync manager serves. In developer mode such devices have rows too, so
// callers must test the result.
Tebil::SyncManagerBase *DeviceOverviewModel::syncManagerFor(Tebik::Device *device) const
{
    return mDeviceManager->syncManagerFor(device);
}

const ManagerDeviceEntry *DeviceOverviewModel::entryAt(int row) const
{
    return row >= 0 && row < rowCount() ? mEntries.at(size_t(row)).get() : nullptr;
}

const ManagerDeviceEntry *DeviceOverviewModel::entryFor(const Tebik::Device *device) const
{
    return mutableEntryFor(device);
}

// The method is const although the entry can be changed: a const model protects the pointers in
// mEntries, not the entries they point to.
ManagerDeviceEntry *DeviceOverviewModel::mutableEntryFor(const Tebik::Device *device) const
{
    const int row = rowOf(device);
    return row < 0 ? nullptr : mEntries.at(size_t(row)).get();
}

// index is one of the action constants of ManagerDeviceEntry. The result is null when the device
// has no row.
QAction *DeviceOverviewModel::entryAction(const Tebik::Device *device, int index) const
{
    const ManagerDeviceEntry *entry = entryFor(device);
    return entry ? entry->action(index) : nullptr;
}

// The factory decides which devices have a controller window, so the actions of each entry are
// worked out again. With a null factory isControllerSupported() is false for every device.
void DeviceOverviewModel::setControllerWindowFactory(Sui::AbstractConWindowFactory *factory)
{
    mFactory = factory;
    for (const auto &entry : mEntries)
        updateDeviceActions(entry.get());
}

void DeviceOverviewModel::setDeviceTypeExpert(const Tebil::DeviceTypeExpert *expert)
{
    mTypeExpert = expert;
    // Only the type column depends on the expert. With no rows the range would run from row 0 to
    // row -1, hence the test.
    if (!mEntries.empty())
        Q_EMIT dataChanged(index(0, TypeColumn), index(rowCount() - 1, TypeColumn));
}

// The source decides whether the preset library entries are shown and whether an update is marked
// in bold. A null source hides them.
void DeviceOverviewModel::setPresetLibSource(const PresetLibSource *source)
{
    mPresetLibSource = source;
    for (const auto &entry : mEntries)
        updateDeviceActions(entry.get());
}

// 0 means that there is no project yet. The type decides whether UploadDesignerProject is enabled
// and how it is worded, so a new project changes the actions of devices that did not change
// themselves.
void DeviceOverviewModel::setProjectDeviceType(int deviceTypeId)
{
    mProjectDeviceType = deviceTypeId;
    for (const auto &entry : mEntries)
        updateDeviceActions(entry.get());
}

// Adds a row when a device is seen for the first time. A later report of the same device only
// refreshes its row, so the connections below are made once. Without a sync manager the device
// gets a row in developer mode only; otherwise the method returns before it adds a row or emits a
// signal.
void DeviceOverviewModel::onDeviceFound(Tebik::Device *device)
{
    int row = rowOf(device);
    if (row >= 0) {
        updateDeviceActions(mEntries.at(size_t(row)).get());
    } else {
        if (Tebil::SyncManagerBase *sync = syncManagerFor(device)) {
            sync->resyncCategories(true);
            // The lambdas capture the device and not its row; refreshRow() finds the row when the
            // signal comes. Having the model as context object ends the connections when the model
            // is destroyed.
            connect(sync, &Tebil::AbstractSyncManager::linkStateChanged, this,
                    [this, device] { refreshRow(device, 0, ColumnCount - 1); });
            // Progress touches one role of one cell, and the role list tells the views that
            // nothing else has changed.
            connect(sync, &Tebil::AbstractSyncManager::syncProgressed, this,
                    [this, device] { refreshRow(device, ConnectionColumn, ConnectionColumn, {SyncProgressRole}); });
            connect(sync, &Tebil::AbstractSyncManager::deviceSpecMiniChanged, this,
                    [this, device] { Q_EMIT deviceSpecMiniChangedForRow(device); });
            Q_EMIT deviceSpecMiniChangedForRow(device);
        } else {
            qDebug() << "Detected unsupported device " << device->name() << "(" << Tebik::deviceTypeIdText(device)
                     << ")"
                     << ", enlisting:" << mDeveloperMode;
            if (!mDeveloperMode)
                return;
        }
        // The count before the append is the new row's number. The actions are set up before
        // endInsertRows(), because from then on views may call data(), which reads the state of
        // these actions.
        row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        mEntries.push_back(std::make_unique<ManagerDeviceEntry>(device, this));
        updateDeviceActions(mEntries.back().get());
        endInsertRows();

        connect(device, &Tebik::Device::onlineStateChanged, this, &DeviceOverviewModel::onOnlineStateChanged);
        connect(device, &Tebik::Device::deviceDataChanged, this, &DeviceOverviewModel::onDeviceDataChanged);
        if (Tebik::PresetListSyncer *syncer = device->presetListSyncer()) {
            // A new list can change whether the components agree, and with it
            // RestoreDeviceConsistency, so the actions are updated before the cell. A change of
            // the active preset below affects the cell alone.
            connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this, [this, device] {
                if (ManagerDeviceEntry *entry = mutableEntryFor(device))
                    updateDeviceActions(entry);
                updatePresetSelector(device);
            });
            connect(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged, this,
                    [this, device] { updatePresetSelector(device); });
        }
    }
    refreshRow(device, 0, ColumnCount - 1);
    Q_EMIT deviceOnlineStateChanged(device);
}

// Runs when the device goes online or offline. The actions come first, since the refreshed cells
// read them. The resync waits until all components are online and is skipped while another control
// unit holds the connection; syncAvailable() can then report MayTakeOver, which leaves the step to
// the user.
void DeviceOverviewModel::onOnlineStateChanged(Tebik::Device *device)
{
    if (ManagerDeviceEntry *entry = mutableEntryFor(device))
        updateDeviceActions(entry);
    Tebil::SyncManagerBase *sync = syncManagerFor(device);
    if (sync && device->allComponentsOnline() && !isHeldElsewhere(sync))
        sync->resyncCategories(false);
    refreshRow(device, 0, ColumnCount - 1);
    Q_EMIT deviceOnlineStateChanged(device);
}

void DeviceOverviewModel::onDeviceDataChanged(Tebik::Device *device)
{
    qDebug() << "Received device data for" << device->identityString();
    if (ManagerDeviceEntry *entry = mutableEntryFor(device))
        updateDeviceActions(entry);
    refreshRow(device, 0, ColumnCount - 1);
}

void DeviceOverviewModel::onPortBusyStateChanged(const QSerialPortInfo &port)
{
    // Network devices are passed over, and the first serial device on the port ends the search, so
    // at most one row is refreshed.
    for (const auto &entry : mEntries) {
        const Tebik::ConnectionInfo info = entry->device()->connectionInfo();
        if (info.isSerial() && info.serialPort == port.systemLocation()) {
            refreshRow(entry->device(), 0, ConnectionColumn);
            return;
        }
    }
}

// By Qt's convention an empty role list means that any role may have changed. A device without a
// row is ignored, so signal handlers can call this without a test of their own.
void DeviceOverviewModel::refreshRow(const Tebik::Device *device, int firstColumn, int lastColumn,
                                     const QVector<int> &roles)
{
    const int row = rowOf(device);
    if (row < 0)
        return;
    Q_EMIT dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}

void DeviceOverviewModel::updatePresetSelector(const Tebik::Device *device)
{
    qDebug() << "Updating preset selector for" << device->identityString();
    refreshRow(device, PresetColumn, PresetColumn);
}

// Gives \"-\" when there is no list, no active preset or no name for it. Disagreement among the
// components is tested before the active index, since one index cannot stand for differing lists.
// With markDirty a modified preset named Live reads Live*; the edit role leaves the star out and
// gets the bare name.
QString DeviceOverviewModel::activePresetName(const Tebik::Device *device, bool markDirty) const
{
    const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    if (!syncer || syncer->presetInfoList().componentCount() == 0) {
        qDebug() << "activePresetName: invalid preset list";
        return QStringLiteral("-");
    }
    const Tebik::PresetInfoList &list = syncer->presetInfoList();
    if (!list.isConsistent())
        return QStringLiteral("inconsistent");
    const std::optional<Tebik::PresetInfoList::Index> active = syncer->activeIndex();
    if (!active)
        return QStringLiteral("-");
    const QString name = list.name(*active);
    if (name.isEmpty()) {
        const QString index = active->toString();
        // Views ask for this text again and again, so the message is logged once per device and
        // index. It comes again only when the index changes or a name was found in between.
        if (mUnnamedActiveReported.value(device) != index) {
            mUnnamedActiveReported.insert(device, index);
            qDebug() << "Couldn't find name for active preset idx:" << index;
        }
        return QStringLiteral("-");
    }
    mUnnamedActiveReported.remove(device);
    return markDirty && syncer->activeDirty() ? name + QLatin1Char('*') : name;
}

// Tells whether a click can bring the device back in sync. No covers devices that are offline, not
// out of sync, or without a sync manager that supports their type. Of the rest, those held by
// another control unit give MayTakeOver and the others MayRetry.
DeviceOverviewModel::SyncAvailable DeviceOverviewModel::syncAvailable(const Tebik::Device *device) const
{
    if (!device->allComponentsOnline())
        return No;
    Tebil::SyncManagerBase *sync = syncManagerFor(const_cast<Tebik::Device *>(device));
    if (!sync || sync->overallLinkState() != Tebil::AbstractSyncManager::OutOfSync || !sync->supportsOwnDeviceType())
        return No;
    return isHeldElsewhere(sync) ? MayTakeOver : MayRetry;
}

// Busy is a state of the connection, not of the device: two devices on one serial port are busy
// together. A network device without an address counts as idle, as there is nothing to look up.
bool DeviceOverviewModel::isBusy(const Tebik::Device *device) const
{
    if (!device->allComponentsOnline())
        return false;
    const Tebik::ConnectionInfo info = device->connectionInfo();
    if (info.isSerial())
        return mDeviceManager->slipExchanger()->isPortBusy(info.serialPort);
    if (info.ipAddress.isNull())
        return false;
    return mDeviceManager->ipExchanger()->isBusy(info.ipAddress);
}

// Reads the enabled state of the action and does not repeat its conditions, so
// updateDeviceActions() must set ToggleController before it asks for this text.
QString DeviceOverviewModel::controllerToolTip(const ManagerDeviceEntry *entry) const
{
    const Tebik::Device *device = entry->device();
    if (!isControllerSupported(device))
        return trModel("No controller window is available for this device");
    if (!entry->action(ManagerDeviceEntry::ToggleController)->isEnabled())
        return trModel("The controller of \"%1\" opens once the device is online and ready").arg(device->name());
    return trModel("Show or hide the controller of \"%1\"").arg(device->name());
}

// Also decides about the input column: where input is configured through a button, both
// isCellEnabled() and the ConfigureInput action need a device the factory supports.
bool DeviceOverviewModel::isControllerSupported(const Tebik::Device *device) const
{
    return mFactory && mFactory->isSupportedDevice(device->deviceData(), device->descriptionEntries());
}

// The expert's name comes first, then the name looked up by the raw type, then the bare id text.
// Without an expert, detailed appends the id in parentheses, which serves the tool tip of the type
// column.
QString DeviceOverviewModel::typeText(const Tebik::Device *device, bool detailed) const
{
    if (mTypeExpert)
        return mTypeExpert->deviceTypeName(device, detailed);
    // Without the installed definitions the type's own name stands in.
    const unsigned int type = Tebik::rawDeviceTypeId(device);
    QString text = Tebil::deviceTypeNameLookup(int(type));
    if (text.isEmpty())
        text = Tebik::deviceTypeIdText(device);
    if (detailed)
        text += QStringLiteral(" (%1)").arg(Tebik::deviceTypeIdText(device));
    return text;
}

// flags() clears ItemIsEnabled wherever this is false. With any component offline the whole row is
// disabled; otherwise columns without a case of their own are enabled.
bool DeviceOverviewModel::isCellEnabled(const Tebik::Device *device, int column) const
{
    if (!device->allComponentsOnline())
        return false;
    switch (column) {
    case PresetColumn: {
        const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
        if (!syncer)
            return false;
        const Tebik::PresetInfoList &list = syncer->presetInfoList();
        // An inconsistent list stays enabled, because an edit of that cell asks for the repair in
        // setData(); unknown firmware rules this out. A consistent list must have entries, and
        // looking at component 0 is enough since all components agree.
        const bool inconsistent = list.componentCount() > 0 && !list.isConsistent();
        if (inconsistent)
            return Tebik::firmwareVersionOf(device) != firmwareZero;
        return list.componentCount() > 0 && !list.componentList(0).isEmpty();
    }
    case InputColumn: {
        // A button opens the factory's input configuration; a list chooses among the inputs.
        const Tebik::DeviceData data = device->deviceData();
        if (Tebil::inputSelectionStyle(data) != 0)
            return isControllerSupported(device);
        return !Tebil::inputChoiceValues(data).isEmpty();
    }
    case ControllerColumn:
        return Tebik::firmwareVersionOf(device) != firmwareZero && isControllerSupported(device);
    default:
        return true;
    }
}

QVariant DeviceOverviewModel::data(const QModelIndex &index, int role) const
{
    // cellData() goes straight to mEntries.at(), which throws on a bad row, so the range is
    // checked here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return QVariant();
    return cellData(index.row(), index.column(), role);
}

// Answers one role of one cell whose position data() has already checked. States that several
// roles need are worked out first, so that font, colour, tool tip and cell kind agree on whether
// the preset list is inconsistent.
QVariant DeviceOverviewModel::cellData(int row, int column, int role) const
{
    const ManagerDeviceEntry *entry = mEntries.at(size_t(row)).get();
    Tebik::Device *device = entry->device();
    const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    // A list without components counts as missing, not as inconsistent; activePresetName() shows
    // \"-\" for it.
    const bool inconsistent = syncer && syncer->presetInfoList().componentCount() > 0
        && !syncer->presetInfoList().isConsistent();
    const Tebik::DeviceData deviceData = device->deviceData();
    const int inputKind = Tebil::inputSelectionStyle(deviceData);
    Tebil::SyncManagerBase *sync = syncManagerFor(device);
    const QString name = device->name();

    const auto addressText = [device] {
        const Tebik::ConnectionInfo info = device->connectionInfo();
        return info.isSerial() ? info.serialPortName() : Tebil::deviceAddressText(device);
    };
    // A sync manager that no longer supports the type of its device outranks a preset library
    // problem, as the device cannot be used before a restart. Without a sync manager the library
    // text is given.
    const auto warningText = [device, sync] {
        if (!sync || sync->supportsOwnDeviceType())
            return Tebil::presetLibraryProblemText(device);
        return trModel("<b>Device category changed unexpectedly. Application restart required.</b>");
    };

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case NameColumn: return name;
        case TypeColumn: return typeText(device, false);
        case ConnectionColumn: return addressText();
        case PresetColumn: return activePresetName(device, role == Qt::DisplayRole);
        case InputColumn: return Tebil::inputModeText(device);
        default: return QVariant();
        }
    case Qt::DecorationRole:
        if (column == NameColumn && syncAvailable(device) != No)
            return mRefreshIcon;
        return QVariant();
    case Qt::FontRole:
        if (column == PresetColumn && inconsistent) {
            QFont font = QApplication::font();
            font.setItalic(true);
            return font;
        }
        return QVariant();
    case Qt::SizeHintRole:
        switch (column) {
        case TypeColumn: return Tebik::itemViewTextSize(16);
        case ConnectionColumn: return Tebik::itemViewTextSize(14);
        case PresetColumn: return Tebik::itemViewTextSize(15);
        case InputColumn: return Tebik::itemViewTextSize(9);
        default: return QVariant();
        }
    case Qt::ToolTipRole: {
        // Tested before the column, so a device that can be resynced shows this hint in its whole
        // row. The columns have tool tips of their own only when the answer is No.
        switch (syncAvailable(device)) {
        case MayRetry: return trModel("\"%1\" is out of sync - click to resync").arg(name);
        case MayTakeOver:
            return trModel("\"%1\" is engaged by another control unit - click to take over connection").arg(name);
        case No: break;
        }
        switch (column) {
        // The name is the user's text; escaped so that it cannot restyle the tooltip. The heading wraps in the
        // tooltip's narrow width: its last word does not stand alone on a line.
        case NameColumn:
            return QStringLiteral("<h3>") + Tebik::lastWordsKeptTogether(name).toHtmlEscaped() + QStringLiteral("</h3>")
                   + warningText();
        case TypeColumn: return typeText(device, true);
        case ConnectionColumn: return addressText();
        case PresetColumn:
            if (inconsistent)
                return trModel("The preset list on \"%1\" is inconsistent. Click to repair.").arg(name);
            return activePresetName(device, true);
        case ControllerColumn:
            return controllerToolTip(entry);
        default: return QVariant();
        }
    }
    case Qt::ForegroundRole: {
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style)
            return QVariant();
        // The alert colour marks single cells and outranks the milder colour below, which tints
        // the whole row while a resync is possible.
        if ((column == NameColumn && sync && !sync->supportsOwnDeviceType()) || (column == PresetColumn && inconsistent))
            return style->alertFontColor();
        if (syncAvailable(device) != No)
            return style->semiAlertFontColor();
        return QVariant();
    }
    case ConnectionInfoRole: return QVariant::fromValue(device->connectionInfo());
    // The kind has to match what the other roles and setData() do. \"pseudobutton\" marks an
    // inconsistent preset list, where an edit asks for the repair and recalls nothing. \"button\"
    // in the input column goes with an action under ChoicesRole, \"valuelist\" with a list of
    // names.
    case CellKindRole:
        switch (column) {
        case NameColumn: return QStringLiteral("warning");
        case ConnectionColumn: return QStringLiteral("connection");
        case PresetColumn: return inconsistent ? QStringLiteral("pseudobutton") : QStringLiteral("valuelist");
        case InputColumn: return inputKind == 0 ? QStringLiteral("valuelist") : QStringLiteral("button");
        case ControllerColumn: return QStringLiteral("button");
        case MenuColumn: return QStringLiteral("menu");
        default: return QString();
        }
    // The type in the variant depends on the column: names for a list, one QAction for a button,
    // several for the menu. The pointers refer to the entry's own actions, so a change made by
    // updateDeviceActions() reaches whoever shows them.
    case ChoicesRole:
        switch (column) {
        case PresetColumn: return Sui::recallablePresetNames(device);
        case InputColumn:
            if (inputKind == 0)
                return Tebil::inputChoiceNames(deviceData);
            return QVariant::fromValue(entry->action(ManagerDeviceEntry::ConfigureInput));
        case ControllerColumn: return QVariant::fromValue(entry->action(ManagerDeviceEntry::ToggleController));
        case MenuColumn: return QVariant::fromValue(entry->menuActions());
        default: return QStringList();
        }
    // setData() expects this kind of value back: a PresetInfoList::Index in the preset column, an
    // integer in the input column.
    case ChoiceValuesRole:
        if (column == PresetColumn)
            return QVariant::fromValue(Sui::recallablePresetIndexes(device));
        if (column == InputColumn)
            return QVariant::fromValue(Tebil::inputChoiceValues(deviceData));
        return QVariant();
    case BusyRole: return isBusy(device);
    case SyncAvailableRole: return int(syncAvailable(device));
    case SyncManagerRole: return QVariant::fromValue(sync);
    case WarningTextRole: return warningText();
    case CustomFirmwareUploadVisibleRole:
        return entry->action(ManagerDeviceEntry::UploadCustomFirmware)->isVisible();
    case FirmwareUpdateVisibleRole: return entry->action(ManagerDeviceEntry::UpdateFirmware)->isVisible();
    // -1 tells the absence of a sync from a sync that has just begun at 0.
    case SyncProgressRole:
        if (sync && sync->overallLinkState() == Tebil::AbstractSyncManager::Syncing)
            return sync->syncProgress();
        return -1;
    // Gives the same answer in each cell, as it looks through all devices and not only this row's.
    case AnyBusyRole:
        for (const auto &e : mEntries) {
            if (isBusy(e->device()))
                return true;
        }
        return false;
    default: return QVariant();
    }
}

QVariant DeviceOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount) {
        switch (section) {
        case NameColumn: return trModel("Name");
        case TypeColumn: return trModel("Type");
        case ConnectionColumn: return trModel("Connection");
        case PresetColumn: return trModel("Current Preset");
        case InputColumn: return trModel("Input");
        // Looked up in another translation context than its neighbours, so trModel() cannot simply
        // replace the call.
        case ControllerColumn: return QCoreApplication::translate("Config", "Controller");
        case MenuColumn: return trModel("Menu");
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Columns with a choice list or a menu are editable, which lets the view open an editor on them. A
// cell that isCellEnabled() refuses loses ItemIsEnabled and with it the editor. A drop concerns
// the device and not the column, so all cells of an online device take one.
Qt::ItemFlags DeviceOverviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const Tebik::Device *device = deviceAt(index.row());
    if (!device)
        return result;
    const int column = index.column();
    if (column == PresetColumn || column == InputColumn || column == MenuColumn)
        result |= Qt::ItemIsEditable;
    if (!isCellEnabled(device, column))
        result &= ~Qt::ItemIsEnabled;
    if (device->allComponentsOnline())
        result |= Qt::ItemIsDropEnabled;
    return result;
}

// Passes the edit on and stores nothing: the cell changes when the device reports its new state.
// True therefore means that the edit was handled, not that the device has carried it out.
bool DeviceOverviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    ManagerDeviceEntry *entry = mEntries.at(size_t(index.row())).get();
    Tebik::Device *device = entry->device();
    if (index.column() == PresetColumn) {
        const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
        // The same test that gives the cell its \"pseudobutton\" kind. The edit is then a mere
        // click, and its value is ignored.
        if (syncer && syncer->presetInfoList().componentCount() > 0 && !syncer->presetInfoList().isConsistent()) {
            Q_EMIT deviceDoctorRequested(entry);
            return true;
        }
        Tebik::PresetInfoList::Index presetIndex;
        if (value.canConvert<Tebik::PresetInfoList::Index>())
            presetIndex = value.value<Tebik::PresetInfoList::Index>();
        Q_EMIT presetRecallRequested(device, presetIndex);
        return true;
    }
    if (index.column() == InputColumn) {
        Tebil::SyncManagerBase *sync = syncManagerFor(device);
        if (!sync) {
            qCritical() << "Input Select fail: No syncer for" << device->identityString();
            return false;
        }
        const int input = value.toInt();
        qDebug() << "Setting input" << Tebil::inputName(uchar(input), {}) << "...";
        Tebik::AbstractRequest *request = sync->setInputSelection(Tebik::UserInputType(quint8(input)));
        // A failure arrives later through setInputFailed. A request that is not a DeviceRequest is
        // reported with a null pointer, so receivers must be ready for null.
        if (auto *deviceRequest = qobject_cast<Tebik::DeviceRequest *>(request)) {
            connect(deviceRequest, &Tebik::AbstractRequest::failed, this,
                    [this, deviceRequest](Tebik::AbstractRequest::FailureReason reason) {
                        Q_EMIT setInputFailed(deviceRequest, reason);
                    });
        } else if (request) {
            connect(request, &Tebik::AbstractRequest::failed, this,
                    [this](Tebik::AbstractRequest::FailureReason reason) { Q_EMIT setInputFailed(nullptr, reason); });
        }
        return true;
    }
    return false;
}

Qt::DropActions DeviceOverviewModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

// The row has to be that of the cell under the pointer, as DeviceManagerTableView passes it; over
// empty space it is -1 and the drop is refused. The range check also guards deviceAt(), whose
// result is used without a null test.
bool DeviceOverviewModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                          const QModelIndex &) const
{
    if (row < 0 || row >= rowCount() || action != Qt::CopyAction)
        return false;
    const Tebik::Device *device = deviceAt(row);
    if (!device->allComponentsOnline())
        return false;
    if (const auto *xover = qobject_cast<const Tebil::XoverPresetMimeData *>(data))
        return Tebil::canDropXoverPresets(xover, device);
    if (const auto *powerAmp = qobject_cast<const Tebil::PowerAmpPresetMimeData *>(data))
        return Tebil::canDropPowerAmpPresets(powerAmp, device);
    return false;
}

// Only announces the upload; the receivers of the signals carry it out. The mime data belongs to
// the drag, so a receiver must not keep the pointer for later.
bool DeviceOverviewModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &)
{
    if (row < 0 || row >= rowCount()) {
        qWarning() << "Trying to drop mimeData at unknown row" << row;
        return false;
    }
    const ManagerDeviceEntry *entry = mEntries.at(size_t(row)).get();
    if (const auto *xover = qobject_cast<const Tebil::XoverPresetMimeData *>(data)) {
        Q_EMIT uploadSelectionRequested(entry, xover);
        return true;
    }
    if (const auto *powerAmp = qobject_cast<const Tebil::PowerAmpPresetMimeData *>(data)) {
        Q_EMIT uploadSelectionPARequested(entry, powerAmp);
        return true;
    }
    qWarning() << "Trying to drop unknown mimeData" << data;
    return false;
}

// Works out the actions of one entry afresh from the present state of the device, so it can be
// called as often as needed. The order of the steps counts: first the facts, then the needs made
// from them, then the set() calls, then the hiding of entries nobody handles, and after that the
// Reset submenu, which depends on what is still visible.
void DeviceOverviewModel::updateDeviceActions(ManagerDeviceEntry *entry)
{
    using E = ManagerDeviceEntry;
    Tebik::Device *device = entry->device();
    Tebil::SyncManagerBase *sync = syncManagerFor(device);
    const Tebik::DeviceData data = device->deviceData();
    const int type = int(Tebik::rawDeviceTypeId(device));
    const Tebik::FirmwareVersionNumber firmware = Tebik::firmwareVersionOf(device);
    const Tebik::DeviceSpecMini typeId = Tebik::deviceTypeIdOf(device);
    // Invalid data gives no flags, so no PIN counts as set and the screen counts as unlocked.
    const quint16 optionFlags = data.isValid() ? data.optionFlags() : 0;

    const bool online = device->allComponentsOnline();
    const bool heldElsewhere = isHeldElsewhere(sync);
    const bool supported = sync && sync->supportsOwnDeviceType();
    // Bit 0x20 marks emergency mode: a byte of 0x30 has it, 0x10 has not. Emergency blocks the
    // actions that use readyNeeds and is what makes RebootDevice visible.
    const bool emergency = data.isValid() && (data.byte3() & 0x20) != 0;
    const bool firmwareKnown = firmware != firmwareZero;
    const bool direct = qobject_cast<Tebik::DirectlyConnectedDevice *>(device) != nullptr;
    const bool serial = device->connectionInfo().isSerial();
    // Type 0 means that there is no configuration type. 251 and 252 are kept from project uploads
    // even when the repository describes them, but still count as known for the firmware update.
    const int configType = Tebil::configTypeForDeviceType(type);
    const bool descriptionKnown = configType != 0 && mConfigRepo && mConfigRepo->presetDescription(configType);
    const bool projectUploadable = descriptionKnown && configType != 251 && configType != 252 && supported;
    const bool userPresets =
        Tebil::userPresetKindForDeviceType(type) != 3 && !Tebil::hasLegacyHmxFirmware(data) && supported;
    const bool monitorable = (type == 257 || type == 273 || type == 1025) && supported;
    const bool identifiable = Tebil::isDeviceType154Or176Or273(data);
    const bool controller = isControllerSupported(device) && supported;
    const bool flashResettable = type == 273 || type == 257 || type == 1025 || Tebil::isDaDeviceType(type);
    const bool audioResettable = Tebil::isRecentDaDevice(data);
    // The source is tested for null before it is asked, and the update check below it runs only
    // for a device that has a preset library.
    const bool presetLibDevice = mPresetLibSource && mPresetLibSource->hasPresetLib() && Tebil::hasPresetLibrary(data);
    const bool presetLibUpdate = presetLibDevice && mPresetLibSource->isPresetLibUpdateAvailable(device);
    bool firmwareUpdate = false;
    if (mFirmwareRepo && data.isValid()) {
        const Tebik::FirmwareVersionNumber latest = mFirmwareRepo->latestFirmwareVersion(data);
        // A strict comparison, so firmware equal to the latest is no update. The result only sets
        // the bold font; UpdateFirmware is offered without a newer version too.
        firmwareUpdate = hasNoNegativePart(latest) && latest > firmware;
    }
    const bool pinCapable = type == 176 && firmware >= firmwarePinCapable;
    const bool pinSet = pinCapable && (optionFlags & 0x2) != 0;
    const bool uiLocked = pinCapable && (optionFlags & 0x4) != 0;
    // Type 135 and the HMX module types take each other's projects, in both directions. Otherwise
    // the types must be equal, so a project for one module type does not fit a device of a
    // different module type.
    const bool projectTypeMatches = type == mProjectDeviceType
        || (type == 135 && Tebil::isHmxModuleDeviceType(mProjectDeviceType))
        || (mProjectDeviceType == 135 && Tebil::isHmxModuleDeviceType(type));
    const bool dddAllowed = !Tebil::isKnownTypeWithFirmwareBelow(typeId, firmware);
    // isEmpty() has to come before first(), which must not be called on an empty list. The first
    // model id must lie between 1 and 3, both included.
    const bool encoderReturn = typeId.vendorId == 29 && quint32(typeId.deviceTypeId) == 273
        && !typeId.modelIds.isEmpty() && typeId.modelIds.first() >= 1 && typeId.modelIds.first() <= 3;
    const bool needsRepair = Sui::isRepairNeeded(device);
    const bool bsaDemo = qobject_cast<Tebil::BsaMockDevice *>(device) != nullptr;
    const bool developer = mDeveloperMode;

    // An entry that cannot act says why in its tool tip: the first of its needs that is not met.
    struct Need
    {
        // Whether the condition holds at this moment. The reason beside it is used only when it
        // does not.
        bool met;
        QString reason;
    };
    using Needs = QList<Need>;
    const Need isOnline{online, trModel("The device is offline")};
    const Need notHeld{!heldElsewhere, trModel("Another control unit holds the connection to the device")};
    const Need notEmergency{!emergency, trModel("The device is in emergency mode")};
    // One flag has two causes: with a sync manager the device no longer fits it, and without one
    // the type is not supported at all.
    const Need isSupported{supported, sync ? trModel("The device changed its category: restart the application to use it")
                                           : trModel("This device type is not supported")};
    const Need isDirect{direct, trModel("A simulated device takes no firmware")};
    const Need knownFirmware{firmwareKnown, trModel("Device hardware is incompatible with this software version.")};
    const Need isPresetLibDevice{presetLibDevice, trModel("The device keeps no preset library")};
    // Tests the same cast as crossoverList, but gives a reason of its own for the tool tip.
    const Need presetLibWindows{hasPresetLibWindows(sync),
                                trModel("The preset library windows of this version serve the DA amplifiers only")};
    // The speaker presets go into the crossover preset list, which only the DA amplifiers keep.
    const Need crossoverList{qobject_cast<const Tebil::SyncManagerAmp2 *>(sync) != nullptr,
                             trModel("The device keeps no crossover preset list: speaker presets go to the DA "
                                     "amplifiers only")};
    // The reason can stay empty, because SwitchToFirmwareUpdateMode, which has this need, is
    // hidden whenever the need is not met.
    const Need isDeveloper{developer, QString()};
    const Need onSerialPort{serial, trModel("Only a device on a serial port can be switched")};
    const Need dddFits{dddAllowed, trModel("The device's firmware is too old for this upload")};
    // Until the Designer is first opened its working project has no device type: nothing to compare.
    const bool projectHasType = mProjectDeviceType != 0;
    const QString projectTypes = projectHasType
        ? trModel("device: %1, project: %2")
              .arg(Tebil::deviceTypeNameLookup(type), Tebil::deviceTypeNameLookup(mProjectDeviceType))
        : trModel("There is no Designer project yet: open the Designer to make one.");
    const Need projectFits{projectTypeMatches,
                           projectHasType
                               ? trModel("The Designer project is for another device type (%1)").arg(projectTypes)
                               : projectTypes};
    const Need inputConfigurable{isControllerSupported(device),
                                 trModel("No input configuration is available for this device")};
    // The order within a list decides the tool tip, as set() reports the first need that is not
    // met. A device that is both offline and held elsewhere says that it is offline.
    const Needs usableNeeds{isOnline, notHeld};
    const Needs readyNeeds{isOnline, notHeld, notEmergency, isSupported};
    // An empty list has no unmet need, so it enables the action. UploadCustomFirmware and
    // ForceResync use it on a serial port, where they stay enabled even for an offline device.
    const Needs always;

    // nullopt leaves that side of the action as it was, unlike an empty list of needs, which
    // enables it. Enabled state and tool tip are written together, so an old reason goes away once
    // the needs are met.
    const auto set = [entry](int index, std::optional<bool> visible, const std::optional<Needs> &needs) {
        QAction *action = entry->action(index);
        if (visible)
            action->setVisible(*visible);
        if (!needs)
            return;
        const auto unmet = std::find_if(needs->cbegin(), needs->cend(), [](const Need &n) { return !n.met; });
        action->setEnabled(unmet == needs->cend());
        action->setToolTip(unmet == needs->cend() ? QString() : unmet->reason);
    };
    const std::nullopt_t keep = std::nullopt;

    set(E::Separator1, true, keep);
    set(E::Separator2, true, keep);
    set(E::DeviceNetworkSettings, keep, always);
    set(E::UpdateFirmware, firmwareKnown && descriptionKnown, readyNeeds + Needs{isDirect});
    // The font is set apart from the needs, so direct is tested again: a simulated device must not
    // highlight an entry that it can never use.
    setBold(entry->action(E::UpdateFirmware), direct && firmwareUpdate);
    set(E::UploadCustomFirmware, firmwareKnown, serial ? always : readyNeeds + Needs{isDirect});
    set(E::SwitchToFirmwareUpdateMode, developer, Needs{isDeveloper, onSerialPort});
    set(E::UpdatePresetLibrary, firmwareKnown && presetLibDevice,
        readyNeeds + Needs{knownFirmware, isPresetLibDevice, presetLibWindows});
    // Without the windows the entry stays disabled and is not highlighted. The passing needs are
    // left out, so a device that is offline still shows that an update exists.
    setBold(entry->action(E::UpdatePresetLibrary), presetLibUpdate && presetLibWindows.met);
    set(E::UploadCustomPresetLib, presetLibDevice, readyNeeds + Needs{isPresetLibDevice, presetLibWindows});
    set(E::InstallSpeakerPresets, data.vendorId() != 4, readyNeeds + Needs{crossoverList});
    set(E::UploadDdd, firmwareKnown && projectUploadable, readyNeeds + Needs{dddFits});
    set(E::UploadDesignerProject, projectUploadable, readyNeeds + Needs{knownFirmware, projectFits});
    set(E::ForceResync, keep, serial ? always : Needs{isOnline});
    set(E::ChangeVendorId, true, readyNeeds);
    set(E::SendVendorData, developer && online, keep);
    set(E::EditModelInfo, developer, usableNeeds);
    set(E::ToggleController, firmwareKnown && controller, readyNeeds);
    // The column's button shows this tip; the cell beneath it is covered.
    entry->action(E::ToggleController)->setToolTip(controllerToolTip(entry));
    set(E::EraseFlash, true, usableNeeds);
    set(E::ResetFlash, firmwareKnown && flashResettable, usableNeeds);
    set(E::ResetAudioState, firmwareKnown && audioResettable, usableNeeds);
    set(E::EraseAllCustomControllers, firmwareKnown && audioResettable, usableNeeds);
    set(E::ResetDeviceToGeneric, Tebil::isHmxModuleDeviceType(type), usableNeeds);
    set(E::RebootDevice, emergency, Needs{knownFirmware, isOnline});
    set(E::ManageUserPresets, firmwareKnown && userPresets, readyNeeds);
    set(E::IdentifyDevice, identifiable, Needs{isOnline});
    set(E::MonitorDevice, firmwareKnown && monitorable, Needs{isOnline});
    set(E::ReturnToEncoderSetting, firmwareKnown && encoderReturn, readyNeeds);
    set(E::EncoderSettingDemo, developer && bsaDemo, keep);
    set(E::RestoreDeviceConsistency, firmwareKnown && needsRepair, Needs{isOnline});
    // Follows the visibility and not the enabled state, so an offline device in need of repair
    // stands out too.
    setBold(entry->action(E::RestoreDeviceConsistency), firmwareKnown && needsRepair);
    // Shown wherever the input column offers it, once someone handles it (below). As a button it opens the
    // factory's input configuration, which exists only for the devices that have a controller window.
    const int inputStyle = Tebil::inputSelectionStyle(data);
    set(E::ConfigureInput, true, inputStyle == 0 ? std::optional<Needs>() : Needs{isOnline, inputConfigurable});
    set(E::SetDevicePin, firmwareKnown && pinCapable, usableNeeds);
    set(E::RemovePinProtection, firmwareKnown && pinSet, usableNeeds);
    set(E::LockDeviceScreen, firmwareKnown && pinCapable, usableNeeds);
    // Nothing would happen on an action nobody handles: it is not offered.
    for (int i = 0; i < E::ActionCount; ++i) {
        // Has to follow the set() calls, which would show the entries again. An entry without a
        // valid signal keeps its visibility. Connections are read at each run, so a handler
        // connected later brings its entry back at the next update.
        const QMetaMethod signal = E::requestSignal(i);
        if (signal.isValid() && !isSignalConnected(signal))
            entry->action(i)->setVisible(false);
    }
    // After its entries: the submenu is empty when none of them is visible.
    set(E::Reset, !entry->resetMenu()->isEmpty(), keep);

    // In style 1 the button itself shows the current input mode. In the other styles the text is
    // left alone.
    if (inputStyle == 1)
        entry->action(E::ConfigureInput)->setText(Tebil::inputModeText(device));

    entry->action(E::SetDevicePin)->setText(pinSet ? trModel("Change Device PIN...") : trModel("Set Device PIN..."));
    // One action serves both directions; its text and icon follow the lock state that the device
    // reports.
    QAction *lock = entry->action(E::LockDeviceScreen);
    lock->setText(uiLocked ? trModel("Unlock Device UI") : trModel("Lock Device UI"));
    lock->setIcon(uiLocked ? mUnlockIcon : mLockIcon);

    const QString ddd = QStringLiteral("ddd").toUpper();
    QAction *uploadDdd = entry->action(E::UploadDdd);
    QAction *uploadProject = entry->action(E::UploadDesignerProject);
    // Unknown firmware is tested first and outranks a project of the wrong type. The branches
    // write text and status tip each time, because the actions are reused and would otherwise keep
    // the wording of an earlier state.
    if (!firmwareKnown) {
        const QString tip = trModel("Device hardware is incompatible with this software version.");
        uploadDdd->setText(trModel("Upload %1 Blocked (HW incompatible)").arg(ddd));
        uploadDdd->setStatusTip(tip);
        uploadProject->setText(trModel("Upload Project Blocked (HW incompatible)"));
        uploadProject->setStatusTip(tip);
    } else {
        uploadDdd->setText(trModel("Upload %1...").arg(ddd));
        uploadDdd->setStatusTip(QString());
        // The entry can stay visible while it is blocked, so its text names the cause: another
        // device type, or no project at all when mProjectDeviceType is 0. With a device of type
        // 176 and a project of type 273 the status tip names both types.
        if (projectTypeMatches) {
            uploadProject->setText(trModel("Upload Designer Project"));
            uploadProject->setStatusTip(QString());
        } else {
            uploadProject->setText(projectHasType ? trModel("Upload Project Blocked (type incompatible)")
                                                  : trModel("Upload Project Blocked (no Designer project)"));
            uploadProject->setStatusTip(projectTypes);
        }
    }
}

} // namespace Zuv::Man
