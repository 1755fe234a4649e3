/*
 * Carries a definition to a set of devices in up to three stages, install, remove the old version
 * and send values, and shows one table row per device. Each stage starts its requests, enters them
 * in mPending and notes the outcome per device in mResults. When the last pending request ends,
 * evaluateCompletion refreshes the manager's lists and emits the signal that belongs to mStage.
 * submitDefinition must come first: it clears the table and sets the devices and the definition
 * that submitValues and resend work with.
 */
#include "tebil/cus/submissionmodel.h"

#include "tebil/cus/cusstyle.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/cuscon/submitcusconvaluerequest.h"
#include "tebik/device/device.h"
#include "tebik/device/directlyconnecteddevice.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace Tebil {
namespace Cus {

SubmissionModel::SubmissionModel(Manager *manager, const DeviceTypeExpert *typeExpert, QObject *parent)
    : QAbstractTableModel(parent)
    , mManager(manager)
    , mTypeExpert(typeExpert)
{
}

SubmissionModel::~SubmissionModel() = default;

// --- stages

void SubmissionModel::submitDefinition(const std::vector<Tebik::Device *> &devices,
                                       std::shared_ptr<Tebik::CusConDefinition> definition)
{
    // These connections belong to the rows about to be dropped; left in place, a device submitted
    // again would report each online change twice.
    for (const QMetaObject::Connection &connection : qAsConst(mOnlineConnections))
        disconnect(connection);
    mOnlineConnections.clear();
    beginResetModel();
    mDefinition = std::move(definition);
    mDevices.clear();
    // Requests of an earlier submission run on, but their answers must not reach the new rows.
    dropPending();
    mResults.clear();
    for (Tebik::Device *device : devices) {
        // Each device is a row once; a second request to it would only race the first.
        if (!device || rowOf(device) >= 0)
            continue;
        qDebug().noquote() << "Sending to" << device->identityString();
        addDevice(device);
        mResults.insert(device, Result{});
        mResults[device].install = true;
        startDefinitionRequest(device);
    }
    endResetModel();
    // Set before any call of evaluateCompletion, which chooses its signal by the stage.
    mStage = 1;
    // Without a single device no request can end: the stage is over now.
    if (mPending.isEmpty())
        evaluateCompletion();
}

void SubmissionModel::removeOldVersion(DeviceSyncer *oldSyncer)
{
    // Without an old synchroniser the failure is reported at once; rows, results and stage stay as
    // they are.
    if (!oldSyncer) {
        Q_EMIT removeOldVersionFailed();
        return;
    }
    beginResetModel();
    // Held as a local set, so the loop does not depend on what eraseFromDevice does to the
    // synchroniser.
    const QSet<Tebik::Device *> oldDevices = oldSyncer->devices();
    for (Tebik::Device *device : oldDevices) {
        qDebug().noquote() << "Scheduling remove from" << device->identityString();
        // The old version may sit on devices the new one was not sent to; these become additional
        // rows here.
        addDevice(device);
        Tebik::AbstractRequest *request = oldSyncer->eraseFromDevice(device);
        // A device that was installed to keeps its install flag and, with removeOld added, counts
        // as replaced. One that is new here has removeOld alone and counts as removed.
        Result &result = mResults[device];
        result.removeOld = true;
        if (request) {
            result.outcome = InProgress;
            track(device, request);
        } else {
            // Without a request nothing will end for this device, so its outcome is settled here.
            // The flag reached is not set, and while it is false stateText shows "Not Reached".
            result.outcome = Failed;
        }
    }
    mStage = 2;
    endResetModel();
    // Called directly because possibly no request was started; if some are pending it returns at
    // once and the last of them calls it again.
    evaluateCompletion();
}

void SubmissionModel::submitValues(const Tebik::CusConValues &values)
{
    beginResetModel();
    for (Tebik::Device *device : mDevices) {
        Result &result = mResults[device];
        // Rows that only had an old version removed do not carry the new definition, so they get
        // no values.
        if (!result.install || !mDefinition)
            continue;
        qDebug().noquote() << "Sending values to" << device->identityString();
        auto *request = new Tebik::SubmitCusConValueRequest(device, mDefinition->toListRecord(), values);
        request->start();
        result.outcome = InProgress;
        track(device, request);
    }
    mStage = 3;
    endResetModel();
    evaluateCompletion();
}

void SubmissionModel::resend()
{
    for (Tebik::Device *device : mDevices) {
        // Devices that already have the definition are left alone: of three rows with one failed,
        // one request goes out.
        if (mResults.value(device).outcome == Succeeded || !mDefinition)
            continue;
        qDebug().noquote() << "Re-sending to" << device->identityString();
        // A fresh result clears the reason and status code of the earlier attempt, so the row does
        // not show them again.
        Result fresh;
        fresh.install = true;
        mResults.insert(device, fresh);
        startDefinitionRequest(device);
    }
    mStage = 1;
    // Nothing to resend means nothing will end the stage later.
    if (mPending.isEmpty())
        evaluateCompletion();
}

void SubmissionModel::eraseSubmitted()
{
    if (!mDefinition || !mManager)
        return;
    // The manager knows the identifier only once a device's list has shown it; before that nothing
    // is erased. The erasing is not tracked in this table.
    if (DeviceSyncer *syncer = mManager->syncer(QByteArray::fromStdString(mDefinition->cusConId)))
        syncer->eraseEverywhere();
}

// --- requests

void SubmissionModel::addDevice(Tebik::Device *device)
{
    // removeOldVersion also passes devices that are rows already; they must keep their one row and
    // one online connection.
    if (rowOf(device) >= 0)
        return;
    mDevices.push_back(device);
    mOnlineConnections.insert(device, connect(device, &Tebik::Device::onlineStateChanged, this,
                                              &SubmissionModel::onDeviceOnlineStateChanged));
}

void SubmissionModel::startDefinitionRequest(Tebik::Device *device)
{
    auto *request = new Tebik::SubmitCusConDefinitionRequest(device, mDefinition);
    request->start();
    track(device, request);
}

void SubmissionModel::track(Tebik::Device *device, Tebik::AbstractRequest *request)
{
    // There is one entry per device, so a later request replaces the earlier one. The handlers
    // carry their request along to tell whether it is still the current one.
    mPending.insert(device, request);
    connect(request, &Tebik::AbstractRequest::finished, this,
            [this, device, request] { onRequestFinished(device, request); });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, device, request](Tebik::AbstractRequest::FailureReason reason) {
                onRequestFailed(device, request, reason);
            });
}

void SubmissionModel::dropPending()
{
    // This cuts the link to this model only; it neither cancels nor deletes the requests.
    for (Tebik::AbstractRequest *request : qAsConst(mPending))
        disconnect(request, nullptr, this, nullptr);
    mPending.clear();
}

void SubmissionModel::onRequestFinished(Tebik::Device *device, Tebik::AbstractRequest *request)
{
    // A request replaced by a later one (resend) no longer speaks for its device.
    if (mPending.value(device) != request)
        return;
    mResults[device].outcome = Succeeded;
    // The entry must go before evaluateCompletion, which takes an empty mPending as the end of the
    // stage. That call comes last because receivers of its signals may start the next stage.
    mPending.remove(device);
    const QModelIndex cell = index(rowOf(device), StateColumn);
    Q_EMIT dataChanged(cell, cell, {});
    evaluateCompletion();
}

void SubmissionModel::onRequestFailed(Tebik::Device *device, Tebik::AbstractRequest *request,
                                      Tebik::AbstractRequest::FailureReason reason)
{
    if (mPending.value(device) != request)
        return;
    Result &result = mResults[device];
    result.outcome = Failed;
    result.reason = reason;
    // Distinguishes a request that was sent and failed from one that could not be made, and makes
    // stateText show the reason.
    result.reached = true;
    result.statusCode = request->errorCode().code();
    mPending.remove(device);

    QString message;
    switch (mStage) {
    case 1:
        message = QStringLiteral("Installing CusCon on %1 failed: %2");
        break;
    case 2:
        message = QStringLiteral("Removing old CusCon on %1 failed: %2");
        break;
    default:
        message = QStringLiteral("Submitting CusCon values on %1 failed: %2");
        break;
    }
    message = message.arg(device->identityString(), Tebik::AbstractRequest::failureReasonText(reason));
    // The status code is the device's own answer, so it is added to the message only for a
    // rejection.
    if (reason == Tebik::AbstractRequest::Rejected)
        message += QStringLiteral(" (%1)").arg(Tebik::deviceErrorCodeText(Tebik::DeviceErrorCode(result.statusCode)));
    qWarning().noquote() << message;

    const QModelIndex cell = index(rowOf(device), StateColumn);
    Q_EMIT dataChanged(cell, cell, {});
    evaluateCompletion();
}

void SubmissionModel::evaluateCompletion()
{
    if (!mPending.isEmpty())
        return;
    // The devices' lists have changed by now, and the manager learns of new and removed
    // identifiers only by asking. Every row is asked, failed ones too.
    if (mManager)
        mManager->requestLists(QSet<Tebik::Device *>(mDevices.begin(), mDevices.end()));
    const int stage = mStage;
    // Reset before the signals go out: a receiver may call submitValues directly, which sets the
    // stage to 3, and a later reset would wipe that out. The switch therefore uses the local copy.
    mStage = 0;
    const auto outcomeIs = [this](int outcome) {
        return std::all_of(mResults.cbegin(), mResults.cend(),
                           [outcome](const Result &result) { return result.outcome == outcome; });
    };
    // Every row is judged, including those this stage did not touch. With no rows at all the test
    // is true, so an empty submission ends in submissionFinished.
    const bool allOk = outcomeIs(Succeeded);
    switch (stage) {
    // Only the install stage reports a partial failure: two devices succeeded and one failed gives
    // submissionFailedPartially, three failed give submissionFailed. In the other stages a single
    // failure fails the stage.
    case 1:
        if (allOk)
            Q_EMIT submissionFinished();
        else if (outcomeIs(Failed))
            Q_EMIT submissionFailed();
        else
            Q_EMIT submissionFailedPartially();
        break;
    case 2:
        if (allOk)
            Q_EMIT removeOldVersionFinished();
        else
            Q_EMIT removeOldVersionFailed();
        break;
    default:
        if (allOk)
            Q_EMIT valueSubmissionFinished();
        else
            Q_EMIT valueSubmissionFailed();
        break;
    }
}

void SubmissionModel::onDeviceOnlineStateChanged(Tebik::Device *device)
{
    const int row = rowOf(device);
    // A device without a row has no cells to refresh, and index() with row -1 would be invalid.
    if (row < 0)
        return;
    Q_EMIT dataChanged(index(row, DeviceColumn), index(row, FirmwareColumn), {});
    Q_EMIT deviceOnlineStateChanged();
}

// --- counters

bool SubmissionModel::allDevicesOnline() const
{
    // True for an empty table.
    return std::all_of(mDevices.begin(), mDevices.end(),
                       [](const Tebik::Device *device) { return device->allComponentsOnline(); });
}

int SubmissionModel::succeededCount() const
{
    return int(std::count_if(mResults.cbegin(), mResults.cend(),
                             [](const Result &result) { return result.outcome == Succeeded; }));
}

int SubmissionModel::installedCount() const
{
    // The three counters divide rows by their two flags: install alone, removeOld alone, or both,
    // so no row is counted twice. They count what was attempted, whatever the outcome;
    // succeededCount looks at the outcome instead.
    return int(std::count_if(mResults.cbegin(), mResults.cend(),
                             [](const Result &result) { return result.install && !result.removeOld; }));
}

int SubmissionModel::removedCount() const
{
    return int(std::count_if(mResults.cbegin(), mResults.cend(),
                             [](const Result &result) { return !result.install && result.removeOld; }));
}

int SubmissionModel::replacedCount() const
{
    return int(std::count_if(mResults.cbegin(), mResults.cend(),
                             [](const Result &result) { return result.install && result.removeOld; }));
}

SubmissionModel::Result SubmissionModel::resultOf(const Tebik::Device *device) const
{
    return mResults.value(device);
}

// --- table

int SubmissionModel::rowOf(const Tebik::Device *device) const
{
    const auto it = std::find(mDevices.begin(), mDevices.end(), device);
    return it == mDevices.end() ? -1 : int(it - mDevices.begin());
}

int SubmissionModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent must give 0, as Qt expects of a table model.
    return parent.isValid() ? 0 : int(mDevices.size());
}

int SubmissionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SubmissionModel::connectionText(const Tebik::Device *device) const
{
    // Tested first, so a virtual device that is not wholly online also reads "Offline".
    if (!device->allComponentsOnline())
        return tr("Offline");
    if (qobject_cast<const Tebik::DirectlyConnectedDevice *>(device))
        return device->connectionInfo().toString();
    return tr("Virtual");
}

QString SubmissionModel::stateText(const Tebik::Device *device) const
{
    const Result result = mResults.value(device);
    switch (result.outcome) {
    case InProgress:
        return tr("In Progress");
    case Succeeded:
        if (!result.install)
            return tr("Removed");
        return result.removeOld ? tr("Replaced") : tr("Installed");
    case Failed:
        if (!result.reached)
            return tr("Not Reached");
        switch (result.reason) {
        case Tebik::AbstractRequest::Aborted:
            return tr("Aborted");
        case Tebik::AbstractRequest::Rejected:
            // The code is written in hexadecimal, padded with blanks to four places: 31 gives
            // "Rejected (  1f)".
            return tr("Rejected (%1)").arg(result.statusCode, 4, 16, QLatin1Char(' '));
        case Tebik::AbstractRequest::TimedOut:
            return tr("Timeout");
        default:
            return tr("Error");
        }
    }
    // Reached for an outcome outside the three cases; data() turns the empty text into an empty
    // variant.
    return QString();
}

QVariant SubmissionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(mDevices.size()))
        return QVariant();
    const Tebik::Device *device = mDevices.at(size_t(index.row()));
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case DeviceColumn:
            return device->name();
        case TypeColumn:
            return mTypeExpert ? mTypeExpert->deviceTypeName(device, true) : QString();
        case ConnectionColumn:
            return connectionText(device);
        case FirmwareColumn:
            return Tebik::firmwareVersionOf(device).toString();
        case StateColumn: {
            const QString text = stateText(device);
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        }
        return QVariant();
    case Qt::ForegroundRole:
        // The state cell is coloured by its outcome alone and returns here, so an offline device
        // does not weaken it. The other columns turn weak while the device is not wholly online.
        if (column == StateColumn) {
            switch (mResults.value(device).outcome) {
            case InProgress:
                return foregroundOf(TextTone::SemiAlert);
            case Failed:
                return foregroundOf(TextTone::Alert);
            default:
                return QVariant();
            }
        }
        return device->allComponentsOnline() ? QVariant() : foregroundOf(TextTone::Weak);
    case Qt::SizeHintRole: {
        const QSize size = itemViewTextSize(column == DeviceColumn ? 32 : column == TypeColumn ? 16 : 14);
        // An invalid size becomes an empty variant, which leaves the size to the view.
        return size.isValid() ? QVariant(size) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant SubmissionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case DeviceColumn:
        return tr("Device");
    case TypeColumn:
        return tr("Type");
    case ConnectionColumn:
        return tr("Connection");
    case FirmwareColumn:
        return tr("Firmware");
    case StateColumn:
        return tr("State");
    }
    return QVariant();
}

} // namespace Cus
} // namespace Tebil
