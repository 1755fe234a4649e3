#include "devicefirmwareoverviewmodel.h"

#include "firmwareplatform.h"

#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/device/firmware/firmwareuploader.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/tables/tableroles.h"
#include "zuv/devicetable/deviceoverviewmodel.h"

#include <QDebug>

namespace Zuv::Sui {

using Uploader = Tebik::FirmwareUploader;

struct DeviceFirmwareOverviewModel::Entry
{
    std::unique_ptr<Uploader> uploader;
    double progress = 0.0;
    QString log;
};

DeviceFirmwareOverviewModel::DeviceFirmwareOverviewModel(Man::DeviceOverviewModel *source,
                                                         Tebil::FirmwareRepositoryUniversal *repository,
                                                         int offersSelection, QObject *parent)
    : QAbstractProxyModel(parent)
    , mSource(source)
    , mRepository(repository)
    , mOffersSelection(offersSelection)
{
    setSourceModel(source);
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                Q_EMIT dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), ColumnCount - 1), roles);
            });
}

DeviceFirmwareOverviewModel::~DeviceFirmwareOverviewModel() = default;

QModelIndex DeviceFirmwareOverviewModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex DeviceFirmwareOverviewModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int DeviceFirmwareOverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !mSource ? 0 : mSource->rowCount();
}

int DeviceFirmwareOverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex DeviceFirmwareOverviewModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.column() > TypeColumn)
        return QModelIndex();
    return mSource->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex DeviceFirmwareOverviewModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.column() > TypeColumn)
        return QModelIndex();
    return index(sourceIndex.row(), sourceIndex.column());
}

Tebik::Device *DeviceFirmwareOverviewModel::deviceAt(int row) const
{
    return mSource ? mSource->deviceAt(row) : nullptr;
}

const DeviceFirmwareOverviewModel::Entry *DeviceFirmwareOverviewModel::entryAt(int row) const
{
    const Tebik::Device *device = deviceAt(row);
    const auto it = device ? mEntries.constFind(device) : mEntries.constEnd();
    return it == mEntries.constEnd() ? nullptr : it->get();
}

Uploader *DeviceFirmwareOverviewModel::uploaderFor(const Tebik::Device *device) const
{
    const auto it = mEntries.constFind(device);
    return it == mEntries.constEnd() ? nullptr : (*it)->uploader.get();
}

DeviceFirmwareOverviewModel::UpdateStatus DeviceFirmwareOverviewModel::updateStatus(int row) const
{
    const Entry *entry = entryAt(row);
    if (!entry)
        return NoUpdate;
    if (entry->uploader->phase() != Uploader::Idle)
        return UpdateRunning;
    return entry->uploader->status() == Uploader::Done ? UpdateSucceeded : UpdateFailed;
}

Tebik::FirmwareVersionNumber DeviceFirmwareOverviewModel::latestFirmwareVersion(int row) const
{
    const Tebik::Device *device = deviceAt(row);
    if (!device || !mRepository)
        return {};
    const Tebik::DeviceData data = device->deviceData();
    if (expectedFirmwarePlatform(device) == Uploader::HmxPlatform
        && data.firmwareVersion() < Tebik::FirmwareVersionNumber(1, 0, 2, 0))
        return {};
    return mRepository->latestFirmwareVersion(data);
}

bool DeviceFirmwareOverviewModel::isUpdateRunning() const
{
    for (const auto &entry : mEntries) {
        if (entry->uploader->phase() != Uploader::Idle)
            return true;
    }
    return false;
}

QString DeviceFirmwareOverviewModel::phaseTitle(const Uploader *uploader)
{
    switch (uploader->phase()) {
    case Uploader::BackingUp: return tr("Backing up presets...");
    case Uploader::Uploading: return tr("Uploading...");
    case Uploader::Finishing: return tr("Waiting for device...");
    default: break;
    }
    switch (uploader->status()) {
    case Uploader::Done: return tr("Done");
    case Uploader::Incomplete: return tr("Device Missing");
    default: return tr("Failed");
    }
}

namespace {

quint32 packedVersion(const Tebik::FirmwareVersionNumber &v)
{
    return (quint32(v.major) << 24) + (quint32(v.minor) << 16) + (quint32(v.patch) << 8) + quint32(v.build);
}

} // namespace

QVariant DeviceFirmwareOverviewModel::versionData(int row, int column, int role) const
{
    const Tebik::Device *device = deviceAt(row);
    const Tebik::FirmwareVersionNumber installed = device ? Tebik::firmwareVersionOf(device)
                                                          : Tebik::FirmwareVersionNumber();
    const Tebik::FirmwareVersionNumber latest = latestFirmwareVersion(row);
    const Tebik::FirmwareVersionNumber shown = column == DeviceFirmwareColumn ? installed : latest;
    // The invalid version counts as older than any valid one, which its parts of -1 already give.
    switch (role) {
    case Qt::DisplayRole: return shown.toString();
    case FirmwareVersionRole: return QVariant::fromValue(shown);
    case SortKeyRole: return packedVersion(shown);
    case Qt::ToolTipRole:
        if (!latest.isValid())
            return tr("Firmware unknown");
        if (latest < installed)
            return mOffersSelection ? tr("The firmware provided by this software package is older than the one "
                                         "found on the device. Select to downgrade.")
                                    : tr("Firmware on device is newer than the one provided with this software");
        if (latest == installed)
            return mOffersSelection ? tr("The device has already installed the same firmware as delivered with "
                                         "this software. Select to reinstall it.")
                                    : tr("Firmware on device is up-to-date");
        return mOffersSelection ? tr("The device can be upgraded to firmware version %1").arg(latest.toString())
                                : tr("Firmware on device is out-of-date");
    case Qt::ForegroundRole: {
        const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style)
            return {};
        if (latest < installed)
            return style->alertFontColor();
        if (latest == installed)
            return style->tableFontColourWeak();
        return {};
    }
    case Qt::SizeHintRole: return Tebik::itemViewTextSize(15);
    default: return {};
    }
}

QVariant DeviceFirmwareOverviewModel::statusData(int row, int role) const
{
    const Tebik::Device *device = deviceAt(row);
    const Entry *entry = entryAt(row);
    switch (role) {
    case Qt::DisplayRole:
        if (!device)
            return {};
        if (entry)
            return phaseTitle(entry->uploader.get());
        return device->allComponentsOnline() ? tr("Ready") : tr("Offline");
    case Qt::ToolTipRole: return entry ? QVariant(entry->log) : QVariant();
    case Qt::ForegroundRole: {
        const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        const UpdateStatus status = updateStatus(row);
        if (style && status == UpdateFailed)
            return style->alertFontColor();
        if (style && status == UpdateRunning)
            return style->semiAlertFontColor();
        return {};
    }
    case Qt::SizeHintRole: return Tebik::itemViewTextSize(20);
    case SortKeyRole: return statusData(row, Qt::DisplayRole);
    default: return {};
    }
}

QVariant DeviceFirmwareOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == DeviceRole)
        return QVariant::fromValue(qobject_cast<Tebik::DirectlyConnectedDevice *>(deviceAt(row)));
    if (role == UpdateStatusRole)
        return int(updateStatus(row));
    if (role == Tebik::Progress) {
        if (column < DeviceFirmwareColumn)
            return {};
        const Entry *entry = entryAt(row);
        return entry && entry->uploader->phase() != Uploader::Idle ? entry->progress : -1.0;
    }
    if (column <= TypeColumn)
        return mSource->index(row, column).data(role == SortKeyRole ? int(Qt::DisplayRole) : role);
    if (column == StatusColumn)
        return statusData(row, role);
    return versionData(row, column, role);
}

bool DeviceFirmwareOverviewModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid())
        return false;
    auto *device = qobject_cast<Tebik::DirectlyConnectedDevice *>(deviceAt(index.row()));
    // A second start would destroy a running uploader; a device updates once per model.
    if (!device || mEntries.contains(device))
        return false;
    QString path = value.toString();
    if (path.isEmpty() && mRepository)
        path = mRepository->firmwarePath(device->deviceData());
    qDebug().noquote() << "Starting FWU on" << device->identityString();

    auto entry = std::make_shared<Entry>();
    entry->uploader = std::make_unique<Uploader>(QStringLiteral("batch_tftp_tmp"), mRepository);
    Uploader *uploader = entry->uploader.get();
    uploader->setTimeout(mDeviceWaitMs);
    uploader->setFile(path);
    Entry *raw = entry.get();
    const QString name = device->name();
    connect(uploader, &Uploader::finished, this, [this, name, device](Uploader::Status status) {
        qDebug().noquote() << "Finished FWU on" << name << ":" << int(status);
        refreshStatus(device);
        Q_EMIT fwUpdateFinished();
    });
    connect(uploader, &Uploader::logOutputAvailable, this, [this, raw, device](const QString &text) {
        raw->log = text;
        refreshStatus(device);
    });
    connect(uploader, &Uploader::transferProgressed, this, [this, raw, device](double progress) {
        raw->progress = progress;
        refreshStatus(device);
    });
    mEntries.insert(device, entry);
    uploader->start(device, nullptr, true);
    refreshStatus(device);
    return true;
}

void DeviceFirmwareOverviewModel::refreshStatus(const Tebik::Device *device)
{
    const int row = mSource->rowOf(device);
    if (row < 0)
        return;
    const QModelIndex cell = index(row, StatusColumn);
    Q_EMIT dataChanged(index(row, DeviceFirmwareColumn), cell);
}

QVariant DeviceFirmwareOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    static const char *const titles[] = {QT_TR_NOOP("Name"), QT_TR_NOOP("Type"), QT_TR_NOOP("Device Firmware"),
                                         QT_TR_NOOP("Latest Firmware"), QT_TR_NOOP("Status")};
    static const char *const tips[] = {QT_TR_NOOP("Name of device"), QT_TR_NOOP("Type or model of device"),
                                       QT_TR_NOOP("Firmware currently installed on device"),
                                       QT_TR_NOOP("Latest firmware delivered with this software package"),
                                       QT_TR_NOOP("Current update status")};
    if (section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return tr(titles[section]);
    if (role == Qt::ToolTipRole)
        return tr(tips[section]);
    return {};
}

Qt::ItemFlags DeviceFirmwareOverviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Tebik::Device *device = deviceAt(index.row());
    if (device && device->allComponentsOnline())
        return mEntries.isEmpty() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
    return index.column() == StatusColumn ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace Zuv::Sui
