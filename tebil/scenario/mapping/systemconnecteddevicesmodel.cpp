/*
 * Lists the physical devices the device manager has found and adds a chosen one to the scenario
 * through the device mapper. Rows come in through addDevice(), both for devices already held and
 * for those found later, and are not removed again. identificationStatus() is the single source
 * for the status text, the tooltips and whether a row is enabled, so these agree with each other.
 * Device signals refresh one row, while a change in the mapper refreshes the status of all rows.
 */
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"

#include "tebil/cus/cusstyle.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/identitystrings.h"

#include <QDebug>

namespace Tebil {

namespace {

//! A loudspeaker device: its device type starts where the amplifiers' end.
constexpr unsigned FirstSpeakerDeviceType = 256;

// Type 255 still counts as an amplifier, type 256 is the first loudspeaker.
bool isSpeakerDevice(const Tebik::DeviceSpecMini &typeId)
{
    return unsigned(typeId.deviceTypeId) >= FirstSpeakerDeviceType;
}

} // namespace

// The mapper gets this model as its QObject parent and is deleted with it.
SystemConnectedDevicesModel::SystemConnectedDevicesModel(DeviceManager *deviceManager, Cus::Manager *cusConManager,
                                                         ScenarioDbManager *dbManager,
                                                         ScenarioConfiguration *configuration, QObject *parent)
    : AbstractConnectedDevicesModel(parent)
    , mMapper(new DeviceMapper(deviceManager, cusConManager, dbManager, configuration, this))
    , mDeviceManager(deviceManager)
{
    // Without a configuration both libraries stay null. Loudspeakers not yet in the scenario then
    // read as ConfigurableSystem, and other models as NoDefinition unless they are built in.
    if (configuration) {
        mDspLibrary = configuration->dspLibrary();
        mSpeakerLibrary = configuration->speakerLibrary();
    }
    if (mDeviceManager)
        connect(mDeviceManager, &DeviceManager::deviceFound, this, &SystemConnectedDevicesModel::addDevice);
    connect(mMapper, &DeviceMapper::availableDevicesChanged, this,
            &SystemConnectedDevicesModel::onAvailableDevicesChanged);
    // Devices found before this model existed send no new signal and are fetched here. One that
    // arrives by both ways is still listed once, because addDevice() drops duplicates.
    if (mDeviceManager) {
        const QSet<Tebik::Device *> held = mDeviceManager->devices();
        for (Tebik::Device *device : held)
            addDevice(device);
    }
}

SystemConnectedDevicesModel::~SystemConnectedDevicesModel() = default;

void SystemConnectedDevicesModel::addDevice(Tebik::Device *device)
{
    // Dropping duplicates here also keeps a device's signals from being connected twice.
    if (!device || mDevices.contains(device))
        return;
    // The new row's index is the old size: with three devices listed, the fourth gets row 3. Qt
    // requires the insertion to be announced before the list changes.
    const int row = mDevices.size();
    beginInsertRows(QModelIndex(), row, row);
    mDevices.append(device);
    endInsertRows();
    connect(device, &Tebik::Device::onlineStateChanged, this, &SystemConnectedDevicesModel::onOnlineStateChanged);
    connect(device, &Tebik::Device::deviceDataChanged, this, &SystemConnectedDevicesModel::onDeviceDataChanged);
    refreshRow(row);
}

// The checks run from the strongest answer down. A device already in the scenario is Installed
// whatever its type, so it is not offered a second time.
SystemConnectedDevicesModel::IdentificationStatus
SystemConnectedDevicesModel::identificationStatus(Tebik::Device *device) const
{
    if (mMapper->databaseDeviceFor(device))
        return Installed;
    const Tebik::DeviceSpecMini typeId = Tebik::deviceTypeIdOf(device);
    if (isSpeakerDevice(typeId)) {
        const int fitting = mSpeakerLibrary ? mSpeakerLibrary->deviceIdentitiesFor(typeId).size() : 0;
        // Only a single fitting identity can be chosen without the user. None or several, say two,
        // both give ConfigurableSystem.
        return fitting == 1 ? ReadyToAdd : ConfigurableSystem;
    }
    // Built-in models need no library entry, so they are accepted before the library is asked; the
    // firmware check below does not apply to them.
    if (isBuiltInDeviceModel(typeId))
        return ReadyToAdd;
    // A negative row means that the library does not know this model.
    if (!mDspLibrary || mDspLibrary->rowOf(typeId.toString()) < 0)
        return NoDefinition;
    return hasLegacyHmxFirmware(device->deviceData()) ? FirmwareTooOld : ReadyToAdd;
}

// The status is not checked here. For a ReadyToAdd loudspeaker the list holds exactly one
// identity, so taking the first is unambiguous; with several it would simply take the first.
void SystemConnectedDevicesModel::addToScenario(int row)
{
    Tebik::Device *device = deviceAt(row);
    if (!device)
        return;
    qDebug().noquote() << "Adding" << device->name()
                       << QStringLiteral("(0x%1)").arg(device->uniqueId(), 0, 16);
    const Tebik::DeviceSpecMini typeId = Tebik::deviceTypeIdOf(device);
    if (isSpeakerDevice(typeId)) {
        const QList<DeviceIdentity> fitting =
            mSpeakerLibrary ? mSpeakerLibrary->deviceIdentitiesFor(typeId) : QList<DeviceIdentity>();
        // first() must not be called on an empty list.
        if (!fitting.isEmpty())
            mMapper->addSpeakerFromDevice(device, fitting.first());
        // Returns even when nothing fitted, so a loudspeaker is never added as an amplifier.
        return;
    }
    mMapper->addAmplifierFromDevice(device);
}

int SystemConnectedDevicesModel::rowCount(const QModelIndex &) const
{
    return mDevices.size();
}

int SystemConnectedDevicesModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant SystemConnectedDevicesModel::data(const QModelIndex &index, int role) const
{
    Tebik::Device *device = deviceAt(index.row());
    // deviceAt() gives null for a row out of range, including the -1 of an invalid index.
    if (!index.isValid() || !device)
        return QVariant();
    // This role and the next ignore the column, so a caller may ask through any cell of the row.
    if (role == DeviceRole)
        return QVariant::fromValue(device);
    // The cast fixes the type stored in the variant: readers must ask for an AbstractSyncManager
    // pointer, not for the derived type.
    if (role == SyncManagerRole)
        return QVariant::fromValue(static_cast<AbstractSyncManager *>(mMapper->syncManagerFor(device)));
    // A greyed row cannot be chosen: wherever the pointer rests on it, it says why.
    if (role == Qt::ToolTipRole && index.column() != TypeColumn) {
        const IdentificationStatus status = identificationStatus(device);
        // On a ReadyToAdd row only the status cell explains itself here; the type cell is left to
        // the switch below, which shows the long type text.
        if (status != ReadyToAdd || index.column() == StatusColumn)
            return statusToolTip(status);
        return QVariant();
    }
    switch (index.column()) {
    case NameColumn:
        return role == Qt::DisplayRole ? QVariant(device->name()) : QVariant();
    case TypeColumn:
        if (role == Qt::DisplayRole)
            return Dad::describeDeviceType(device, mSpeakerLibrary, false);
        if (role == Qt::ToolTipRole) {
            const QString type = Dad::describeDeviceType(device, mSpeakerLibrary, true);
            const IdentificationStatus status = identificationStatus(device);
            // The type cell keeps its type text on a greyed row and puts the reason on a second
            // line.
            return status == ReadyToAdd ? type : type + QLatin1Char('\n') + statusToolTip(status);
        }
        if (role == Qt::SizeHintRole)
            return Cus::itemViewTextSize(14);
        return QVariant();
    case ConnectionColumn:
        if (role == Qt::DisplayRole)
            return deviceAddressText(device);
        if (role == Qt::SizeHintRole)
            return Cus::itemViewTextSize(14);
        return QVariant();
    case StatusColumn:
        if (role == Qt::DisplayRole)
            return statusText(identificationStatus(device));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant SystemConnectedDevicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case NameColumn:
            return tr("Name");
        case TypeColumn:
            return tr("Type");
        case ConnectionColumn:
            return tr("Connection");
        case StatusColumn:
            return tr("Status");
        default:
            break;
        }
    }
    return AbstractConnectedDevicesModel::headerData(section, orientation, role);
}

// Only the enabled flag is taken away; the base class decides the others. Rows that are not
// ReadyToAdd thus appear greyed and cannot be chosen.
Qt::ItemFlags SystemConnectedDevicesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = AbstractConnectedDevicesModel::flags(index);
    Tebik::Device *device = deviceAt(index.row());
    if (!device || identificationStatus(device) != ReadyToAdd)
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

// Gives -1 for an unknown device, which refreshRow() ignores.
int SystemConnectedDevicesModel::rowOf(Tebik::Device *device) const
{
    return mDevices.indexOf(device);
}

Tebik::Device *SystemConnectedDevicesModel::deviceAt(int row) const
{
    return row >= 0 && row < mDevices.size() ? mDevices.at(row) : nullptr;
}

// Announces all four columns, since a change in the device can affect name, type, connection and
// status alike.
void SystemConnectedDevicesModel::refreshRow(int row)
{
    if (row >= 0 && row < mDevices.size())
        Q_EMIT dataChanged(index(row, NameColumn), index(row, StatusColumn));
}

void SystemConnectedDevicesModel::onAvailableDevicesChanged()
{
    // The mapper does not say which device changed, so the status of all rows is announced. With
    // an empty list the last row would be -1, hence the test.
    if (!mDevices.isEmpty())
        Q_EMIT dataChanged(index(0, StatusColumn), index(mDevices.size() - 1, StatusColumn));
}

void SystemConnectedDevicesModel::onDeviceDataChanged(Tebik::Device *device)
{
    if (device)
        qDebug().noquote() << "Received device data for" << device->identityString();
    // A null device is not in the list, so it ends as row -1 and refreshes nothing.
    refreshRow(rowOf(device));
}

void SystemConnectedDevicesModel::onOnlineStateChanged(Tebik::Device *device)
{
    if (device)
        refreshRow(rowOf(device));
}

QString SystemConnectedDevicesModel::statusText(IdentificationStatus status)
{
    switch (status) {
    case ReadyToAdd:
        return tr("Ready");
    case NoDefinition:
        return tr("No %1").arg(Tebik::dspDefinitionSuffix.toUpper());
    case ConfigurableSystem:
        return tr("Special Device");
    case FirmwareTooOld:
        return tr("FW Too Old");
    case Installed:
        return tr("Installed");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new status lacks its text.
    return QString();
}

QString SystemConnectedDevicesModel::statusToolTip(IdentificationStatus status)
{
    switch (status) {
    case ReadyToAdd:
        return tr("Device is ready to be added to this scenario");
    case NoDefinition:
        // The menus offer no entry that installs a DSP definition: the row names none to look for.
        return tr("No DSP definition is installed for this model: it cannot be added to this scenario.");
    case ConfigurableSystem:
        return tr("This type of device cannot be added automatically.\nManually add it to the project, then use "
                  "\"Identify\".");
    case FirmwareTooOld:
        return tr("The device needs a firmware update");
    case Installed:
        return tr("Device is already part of this scenario");
    }
    return QString();
}

} // namespace Tebil
