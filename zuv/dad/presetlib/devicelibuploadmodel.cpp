/*
 * Shows the connected devices as a table and runs a preset library upload for each device on
 * request. Rows come from the devices model, whose change signals are passed on, while the upload
 * state is read from the requests kept per device in mJobs. startUpload() sends the erase, its
 * finished signal leads to submitPresets(), and the end of the last preset request leads to
 * sendMapping(). setLibrary() has to come first, since these steps read the list and description
 * it stores. The filter model and the grouping function at the end read the outcome back by row.
 */
#include "zuv/dad/presetlib/devicelibuploadmodel.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/scenario/presets/presetobject.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace Zuv::Dad {

namespace {

const int UploadColumnCount = 4;
// Work units of one upload: the erase, each preset, the mapping.
const int UploadEraseUnits = 20;
const int UploadPresetUnits = 5;

// Size hint for a text of about that many average characters, with 10 % spare width and half a
// line of spare height: 10 characters of 8 pixels in a 16 pixel high font give 88 x 24.
QSize uploadTextSize(int characters)
{
    const QFontMetrics metrics(QGuiApplication::font());
    return QSize(static_cast<int>(std::lround(characters * metrics.averageCharWidth() * 1.1)),
                 static_cast<int>(std::lround(metrics.height() * 1.5)));
}

// A null pointer stands for a request not yet created as well as for one that has already deleted
// itself; neither counts as running.
bool uploadRunning(const QPointer<Tebik::AbstractRequest> &request)
{
    return request && !request->isFinished();
}

} // namespace

DeviceLibUploadModel::DeviceLibUploadModel(Tebil::SystemConnectedDevicesModel *devices, QObject *parent)
    : QAbstractTableModel(parent)
    , mDevices(devices)
{
    qRegisterMetaType<UploadStatus>();
    // rowCount() asks the devices model directly, so the begin and end calls must bracket its own
    // change. Row numbers are the same in both models and are passed on unmapped.
    connect(devices, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(devices, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(devices, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(devices, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(devices, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(devices, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(devices, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                // Widened to all columns, because the version and status columns also depend on
                // the device but do not exist in the devices model.
                Q_EMIT dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), UploadColumnCount - 1), roles);
            });
}

int DeviceLibUploadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mDevices->rowCount();
}

int DeviceLibUploadModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : UploadColumnCount;
}

QVariant DeviceLibUploadModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    // The status and version roles are answered before the switch and so work in every column.
    // DeviceRole is served only in columns 0 and 1, where the request goes on to the devices
    // model.
    if (role == UploadStatusRole)
        return QVariant::fromValue(uploadStatus(index.row()));
    Tebik::Device *device = mDevices->deviceAt(index.row());
    if (role == ReportedVersionRole)
        return versionData(device, role);
    switch (index.column()) {
    case 0:
    case 1:
        return mDevices->index(index.row(), index.column()).data(role);
    case 2:
        if (role == Qt::DisplayRole)
            return versionData(device, role);
        if (role == Qt::SizeHintRole)
            return uploadTextSize(7);
        return QVariant();
    case 3:
        if (role == Qt::DisplayRole)
            return statusText(index.row());
        if (role == Qt::SizeHintRole)
            return uploadTextSize(10);
        if (role == ProgressRole) {
            // -1.0 tells the view that there is no progress to draw, as opposed to 0.0 for an
            // upload that has just begun.
            if (uploadStatus(index.row()) != InProgress)
                return -1.0;
            return progressOf(mJobs.value(device));
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// The raw role yields the number, or an invalid variant if no version is known. Otherwise the
// result is text, with 255 shown as invalid. A null device or one without a syncer counts as
// having no version.
QVariant DeviceLibUploadModel::versionData(Tebik::Device *device, int role) const
{
    const Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    const std::optional<quint8> version = syncer ? syncer->presetLibVersion() : std::nullopt;
    if (role == ReportedVersionRole)
        return version ? QVariant::fromValue<quint8>(*version) : QVariant();
    if (!version)
        return tr("no info");
    return *version == 255 ? tr("invalid") : QString::number(*version);
}

QString DeviceLibUploadModel::statusText(int row) const
{
    Tebik::Device *device = mDevices->deviceAt(row);
    switch (uploadStatus(row)) {
    case NoUpload:
        return device && device->allComponentsOnline() ? tr("Ready") : tr("Offline");
    case Failed:
        return tr("Failed");
    case Success:
        return tr("Success");
    case InProgress:
        break;
    }
    // Only a running upload gets this far, so the phase picks the text; the default branch serves
    // Finishing.
    switch (phase(mJobs.value(device))) {
    case Preparing:
        return tr("Preparing...");
    case Uploading:
        return tr("Uploading...");
    default:
        return tr("Finishing...");
    }
}

QVariant DeviceLibUploadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const bool tip = role == Qt::ToolTipRole;
    switch (section) {
    case 0:
        return tip ? tr("Name of device") : tr("Name");
    case 1:
        return tip ? tr("Type or model of device") : tr("Type");
    case 2:
        return tip ? tr("Currently installed library version") : tr("Version");
    case 3:
        return tip ? tr("Connection status") : tr("Status");
    default:
        return QVariant();
    }
}

bool DeviceLibUploadModel::setData(const QModelIndex &index, const QVariant &, int)
{
    Tebik::Device *device = index.isValid() ? mDevices->deviceAt(index.row()) : nullptr;
    if (device)
        startUpload(device);
    return true;
}

// Running jobs are not touched, but they read the list and description again at each later step. A
// library set during an upload therefore applies to the steps still to come.
void DeviceLibUploadModel::setLibrary(const Tebil::PresetLibCheck &check, const Tebil::PresetLibDescriptionInfo &info)
{
    mUploadList = check.uploadList(1);
    mDescription = info;
}

// Jobs stay in mJobs after their requests are gone, which keeps Failed and Success readable until
// the next upload to that device. A null device is treated like one without a job.
DeviceLibUploadModel::UploadStatus DeviceLibUploadModel::uploadStatus(int row) const
{
    Tebik::Device *device = mDevices->deviceAt(row);
    const auto job = device ? mJobs.constFind(device) : mJobs.constEnd();
    if (job == mJobs.constEnd())
        return NoUpload;
    if (phase(*job) != Idle)
        return InProgress;
    return job->failed ? Failed : Success;
}

// Nothing stores the phase; it follows from the first request still running, tested in the order
// of the steps. The completion handlers rely on this: a request must already report isFinished()
// when its finished or failed signal arrives, or the last one would never see Idle.
DeviceLibUploadModel::Phase DeviceLibUploadModel::phase(const DeviceUploadJob &job)
{
    if (uploadRunning(job.eraseRequest))
        return Preparing;
    if (std::any_of(job.submitRequests.cbegin(), job.submitRequests.cend(), uploadRunning))
        return Uploading;
    if (uploadRunning(job.mappingRequest))
        return Finishing;
    return Idle;
}

bool DeviceLibUploadModel::anyUploadRunning() const
{
    return std::any_of(mJobs.cbegin(), mJobs.cend(), [](const DeviceUploadJob &job) { return phase(job) != Idle; });
}

// The erase weighs 20 units, each library entry 5 and the mapping 1. With 4 entries the sum is 41:
// a half-done erase gives 10 / 41 = 0.24, two finished presets with two not begun give 30 / 41 =
// 0.73, and a half-sent mapping gives 40.5 / 41 = 0.99.
double DeviceLibUploadModel::progressOf(const DeviceUploadJob &job) const
{
    const double total = UploadPresetUnits * mUploadList.size() + UploadEraseUnits;
    const auto progressOfRequest = [](const QPointer<Tebik::AbstractRequest> &request) {
        // A request that has deleted itself was done, so a null pointer counts as complete.
        // Otherwise the bar would fall back whenever a preset request goes away.
        return !request || request->isFinished() ? 1.0 : request->progress();
    };
    switch (phase(job)) {
    case Preparing:
        return UploadEraseUnits * progressOfRequest(job.eraseRequest) / (total + 1);
    case Uploading: {
        double sum = 0;
        for (const QPointer<Tebik::AbstractRequest> &request : job.submitRequests)
            sum += progressOfRequest(request);
        return (UploadPresetUnits * sum + UploadEraseUnits) / (total + 1);
    }
    case Finishing:
        return (total + progressOfRequest(job.mappingRequest)) / (total + 1);
    case Idle:
        break;
    }
    return -1.0;
}

void DeviceLibUploadModel::emitStatusChanged(Tebik::Device *device)
{
    // A device that has left the devices model has no cell to update.
    const int row = mDevices->rowOf(device);
    if (row < 0)
        return;
    const QModelIndex cell = index(row, 3);
    // The empty role list means that any role may have changed, so text and progress are both read
    // again.
    Q_EMIT dataChanged(cell, cell, {});
}

// Begins the chain with the erase; the next step hangs on its finished signal, so a failed erase
// sends no presets.
void DeviceLibUploadModel::startUpload(Tebik::Device *device)
{
    auto *request = new Tebik::SimpleCommandRequest(
        device, [](const Tebik::AbstractDeviceCommandFactory *factory) { return factory->erase(1); });
    // The handlers use the raw pointer as the key into mJobs. The guard turns null when the device
    // is destroyed, so it is checked before the device is used.
    QPointer<Tebik::Device> guard(device);
    connect(request, &Tebik::AbstractRequest::progressed, this, [this, device] { emitStatusChanged(device); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, device, guard](Tebik::AbstractRequest::FailureReason reason) {
                qDebug() << "Reset failed for" << (guard ? guard->identityString() : QString()) << ": reason="
                         << int(reason);
                mJobs[device].failed = true;
                emitStatusChanged(device);
                Q_EMIT libUploadFinished();
            });
    connect(request, &Tebik::AbstractRequest::finished, this, [this, device, guard] {
        if (guard)
            submitPresets(device);
    });
    DeviceUploadJob job;
    job.eraseRequest = request;
    // Replaces any earlier job of the device, which clears its failed flag and old requests. It is
    // stored before start() so that handlers called from there already find the job.
    mJobs.insert(device, job);
    request->start();
}

void DeviceLibUploadModel::submitPresets(Tebik::Device *device)
{
    emitStatusChanged(device);
    QList<Tebil::PresetLibUploadEntry> entries = mUploadList;
    // Presets are submitted by ascending slot; entries with the same slot keep their library
    // order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Tebil::PresetLibUploadEntry &a, const Tebil::PresetLibUploadEntry &b) {
                         return a.storageIndex < b.storageIndex;
                     });
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    const Tebik::TIAddr beamBlob{QStringLiteral("device"), QStringLiteral("beam-blob")};
    QPointer<Tebik::Device> guard(device);
    for (const Tebil::PresetLibUploadEntry &entry : entries) {
        // Entries without a preset are skipped, and without a syncer all of them are. They leave
        // no request behind, so the phase does not wait for them.
        if (!entry.preset || !entry.preset->preset() || !syncer)
            continue;
        // The beam filters are the scenario's own; the library slot gets the preset without them.
        const std::unique_ptr<Tebik::DPreset> clone = entry.preset->preset()->clone();
        clone->setValue(beamBlob, QString());
        Tebik::AbstractRequest *request = syncer->submitPreset(clone.get(), entry.storageIndex, true);
        if (!request)
            continue;
        mJobs[device].submitRequests.append(request);
        connect(request, &Tebik::AbstractRequest::progressed, this, [this, device] { emitStatusChanged(device); });
        connect(request, &Tebik::AbstractRequest::finished, this, [this, device, guard] {
            emitStatusChanged(device);
            // While other preset requests run, the phase is still Uploading, so only the last one
            // to finish sends the mapping. The mapping thus never overtakes a preset it refers to.
            if (guard && phase(mJobs.value(device)) == Idle)
                sendMapping(device);
        });
        connect(request, &Tebik::AbstractRequest::failed, this,
                [this, device, guard](Tebik::AbstractRequest::FailureReason reason) {
                    qDebug() << "Upload failed for" << (guard ? guard->identityString() : QString()) << ": reason="
                             << int(reason);
                    mJobs[device].failed = true;
                    emitStatusChanged(device);
                    // The first real failure stops the device's other presets. Their own failures
                    // arrive with reason Aborted and skip this block, which keeps the aborts from
                    // setting off further rounds of aborts.
                    if (reason != Tebik::AbstractRequest::Aborted) {
                        // Copied: an abort re-enters this handler at once.
                        const QList<QPointer<Tebik::AbstractRequest>> submits = mJobs.value(device).submitRequests;
                        for (const QPointer<Tebik::AbstractRequest> &other : submits) {
                            if (uploadRunning(other))
                                other->abort();
                        }
                    }
                    if (phase(mJobs.value(device)) == Idle)
                        Q_EMIT libUploadFinished();
                });
    }
    // With no request submitted, no finished signal will come to continue the chain, so the
    // mapping is sent from here.
    if (mJobs.value(device).submitRequests.isEmpty())
        sendMapping(device);
}

// Last step of the chain: sends the slot mapping together with the library version, then has the
// syncer fetch the device's preset list again.
void DeviceLibUploadModel::sendMapping(Tebik::Device *device)
{
    const QByteArray mapping = Tebil::presetLibUploadData(mUploadList, mDescription);
    const Tebik::AbstractDeviceCommandFactory::ListPrefix header{4, mDescription.version, 0, 0};
    // The mapping and header are captured by value, so the command does not depend on this
    // function's locals or on a later setLibrary().
    auto *request = new Tebik::SimpleCommandRequest(device, [mapping, header](const Tebik::AbstractDeviceCommandFactory *factory) {
        return factory->uploadListData(255, mapping, header, false);
    });
    QPointer<Tebik::Device> guard(device);
    mJobs[device].mappingRequest = request;
    connect(request, &Tebik::AbstractRequest::progressed, this, [this, device] { emitStatusChanged(device); });
    connect(request, &Tebik::AbstractRequest::finished, this, [this, device] {
        emitStatusChanged(device);
        Q_EMIT libUploadFinished();
    });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, device, guard](Tebik::AbstractRequest::FailureReason reason) {
                qDebug() << "Preset mapping upload failed for" << (guard ? guard->identityString() : QString())
                         << ": reason=" << int(reason);
                mJobs[device].failed = true;
                emitStatusChanged(device);
                Q_EMIT libUploadFinished();
            });
    request->start();
    if (Tebik::PresetListSyncer *syncer = device->presetListSyncer())
        syncer->retrievePresetList();
    // This signal comes while the mapping request may still be running, and again when it finishes
    // or fails. A receiver that needs to know whether work is left has to ask anyUploadRunning().
    Q_EMIT libUploadFinished();
}

ReadOnlyLibFilteredUploadModel::ReadOnlyLibFilteredUploadModel(DeviceLibUploadModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
    , mUploads(source)
{
    setSourceModel(source);
}

// The ids switch the filter's mode, so the rows already accepted have to be evaluated again.
void ReadOnlyLibFilteredUploadModel::setDeviceTypeIds(const QList<Tebik::DeviceSpecMini> &ids)
{
    mDeviceTypeIds = ids;
    invalidateFilter();
}

// With ids set, the device type alone decides and the upload status plays no part; a row without a
// device is rejected. Without ids, a row appears once its device has a job, and it stays after the
// upload has ended.
bool ReadOnlyLibFilteredUploadModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (mDeviceTypeIds.isEmpty())
        return mUploads->uploadStatus(sourceRow) != DeviceLibUploadModel::NoUpload;
    auto *device = mUploads->index(sourceRow, 0, sourceParent).data(DeviceLibUploadModel::DeviceRole).value<Tebik::Device *>();
    if (!device)
        return false;
    return mDeviceTypeIds.contains(Tebik::deviceTypeIdOf(device));
}

// Reads through roles instead of casting the model, so it also works on the filter model and then
// covers only the accepted rows. A status that no row has gets no key in the result.
QHash<DeviceLibUploadModel::UploadStatus, QList<Tebik::Device *>> devicesByUploadStatus(const QAbstractItemModel *model)
{
    QHash<DeviceLibUploadModel::UploadStatus, QList<Tebik::Device *>> groups;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex cell = model->index(row, 0);
        const auto status = cell.data(DeviceLibUploadModel::UploadStatusRole).value<DeviceLibUploadModel::UploadStatus>();
        groups[status].append(cell.data(DeviceLibUploadModel::DeviceRole).value<Tebik::Device *>());
    }
    return groups;
}

} // namespace Zuv::Dad
