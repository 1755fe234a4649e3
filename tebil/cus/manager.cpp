/*
 * Keeps the set of known identifiers in step with what the devices report. Each trigger ends in
 * requestList; a good answer goes to onListReceived, which creates synchronisers for new
 * identifiers, tells each one which devices carry it and compares the result with the device's
 * previous list. A failed request goes to onListRequestFailed, which decides whether the device
 * stays in mRetryCounts, the table the timer works from. The tables are keyed by device address,
 * so followLifetime has to clear a device's entries when it is destroyed. A synchroniser that goes
 * away leaves the tables through onSyncerDestroyed.
 */
#include "tebil/cus/manager.h"

#include "tebil/cus/devicesyncer.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/retrievecusconlistrequest.h"
#include "tebik/device/device.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanagerbase.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace Tebil {
namespace Cus {

namespace {

//! The identifier of a device list entry: bytes 7 to 29, up to the first zero byte.
QByteArray identifierOf(const QByteArray &listEntry)
{
    // SubmissionModel::eraseSubmitted converts cusConId the same way, so its lookup in syncer()
    // matches the keys made here.
    return QByteArray::fromStdString(Tebik::CusConDefinition(listEntry).cusConId);
}

bool isRetryable(Tebik::AbstractRequest::FailureReason reason, const Tebik::AbstractRequest &request)
{
    // A timeout carries no verdict of the device, so it is decided before the error code is looked
    // at. A rejection with any code other than Busy is final.
    if (reason == Tebik::AbstractRequest::TimedOut)
        return true;
    return reason == Tebik::AbstractRequest::Rejected && request.errorCode().code() == Tebik::DeviceErrorCode::Busy;
}

} // namespace

Manager::Manager(DeviceManager *deviceManager, const Tebik::DeviceConfigRepo *configRepo, QObject *parent)
    : QObject(parent)
    , mDeviceManager(deviceManager)
    , mConfigRepo(configRepo)
    , mRetryTimer(new QTimer(this))
{
    if (mDeviceManager)
        connect(mDeviceManager, &DeviceManager::deviceFound, this, &Manager::onDeviceFound);
    connect(mRetryTimer, &QTimer::timeout, this, &Manager::retryFailedLists);
    mRetryTimer->setInterval(DefaultRetryIntervalMs);
    // The timer runs for the manager's whole life; with mRetryCounts empty a tick does nothing.
    mRetryTimer->start();
}

Manager::~Manager()
{
    // The synchronisers are children; their destroyed handlers must not run on a half-destroyed manager.
    const QHash<QByteArray, DeviceSyncer *> syncers = mSyncers;
    // The table is emptied before the first delete, so a lookup made during the deletions gets
    // null instead of a dangling pointer. The local copy keeps the pointers for the loop.
    mSyncers.clear();
    for (DeviceSyncer *syncer : syncers) {
        disconnect(syncer, nullptr, this, nullptr);
        delete syncer;
    }
}

DeviceSyncer *Manager::syncer(const QByteArray &cusConId) const
{
    return mSyncers.value(cusConId);
}

QList<QByteArray> Manager::cusConIdsOf(const Tebik::Device *device) const
{
    // An unknown device and one whose last list was empty both give an empty list.
    return mIdsByDevice.value(device);
}

QList<QByteArray> Manager::allCusConIds() const
{
    // std::unique drops only neighbouring equals, so the sort has to come first: the lists [B, A]
    // and [A] give B, A, A, then A, A, B, then A, B.
    QList<QByteArray> ids;
    for (const QList<QByteArray> &list : mIdsByDevice)
        ids += list;
    // QByteArray orders byte-wise as unsigned characters, a proper prefix first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

QStringList Manager::cusConNames() const
{
    // The order is that of the hash, so it is arbitrary, and two identifiers with the same display
    // name yield that name twice.
    QStringList names;
    for (const DeviceSyncer *syncer : mSyncers)
        names.append(syncer->definition().nameAsQString());
    return names;
}

int Manager::retryCount(const Tebik::Device *device) const
{
    // The cast only matches the key type of the hash; the device itself is not touched.
    return mRetryCounts.value(const_cast<Tebik::Device *>(device), 0);
}

void Manager::setRetryInterval(int milliseconds)
{
    // On a running QTimer this starts the wait anew with the new interval.
    mRetryTimer->setInterval(milliseconds);
}

int Manager::retryInterval() const
{
    return mRetryTimer->interval();
}

// --- devices

bool Manager::supportsCusCon(const Tebik::Device *device)
{
    return device && Tebil::supportsCusCon(device->deviceData());
}

void Manager::onDeviceFound(Tebik::Device *device)
{
    if (!supportsCusCon(device))
        return;
    // A device without a sync manager is left before it is registered, so a later announcement can
    // still take it in.
    AbstractSyncManager *sync = mDeviceManager->syncManagerFor(device);
    if (!sync)
        return;
    // Announced again: the device keeps its one hold, one set of connections and one request per trigger.
    if (mRegisteredDevices.contains(device))
        return;
    mRegisteredDevices.insert(device);
    mCategoryHolds.emplace_back(QSet<int>{SyncCategory::CusConList}, sync);
    connect(device, &Tebik::Device::cusConListChangePossible, this, [this, device] { requestList(device); });
    // The signal also comes when a device goes offline or is partly online; the list is asked for
    // only once every component is there.
    connect(device, &Tebik::Device::onlineStateChanged, this, [this](Tebik::Device *dev) {
        if (dev && dev->allComponentsOnline())
            requestList(dev);
    });
    requestList(device);
}

void Manager::followLifetime(Tebik::Device *device)
{
    // requestList comes here for every request, so without this check each one would add another
    // destroyed handler.
    if (mLivingDevices.contains(device))
        return;
    mLivingDevices.insert(device);
    // A device that is gone must not be reached by the retry timer, nor its address mistaken for a new device's.
    connect(device, &QObject::destroyed, this, [this, device] {
        // At this point the device is no more than an address: it serves as a key and must not be
        // dereferenced.
        mLivingDevices.remove(device);
        mRetryCounts.remove(device);
        mRegisteredDevices.remove(device);
        mIdsByDevice.remove(device);
    });
}

void Manager::requestList(Tebik::Device *device)
{
    if (!device)
        return;
    followLifetime(device);
    auto *request = new Tebik::RetrieveCusconListRequest(device);
    // A device destroyed meanwhile fails its pending request from its own destruction (its communicator goes
    // with it), when it can no longer be asked anything and has already left every table here.
    const QPointer<Tebik::Device> alive(device);
    // Both handlers are connected before start(), so an end reported from within start() would
    // still be seen.
    connect(request, &Tebik::AbstractRequest::finished, this, [this, request, alive] {
        if (alive)
            onListReceived(request, alive);
    });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request, alive](Tebik::AbstractRequest::FailureReason reason) {
                if (alive)
                    onListRequestFailed(request, alive, reason);
                else
                    qDebug().noquote() << "CusConListRequest to a destroyed device ended:"
                                       << Tebik::AbstractRequest::failureReasonText(reason);
            });
    request->start();
    // The device manager may be null and may have no sync manager for the device; the request then
    // runs untracked.
    if (AbstractSyncManager *sync = mDeviceManager ? mDeviceManager->syncManagerFor(device) : nullptr)
        sync->trackItemRequest(request, 1.0, SyncCategory::CusConList, QByteArray());
}

void Manager::requestLists(const QSet<Tebik::Device *> &devices)
{
    for (Tebik::Device *device : devices)
        requestList(device);
}

QSet<Tebik::Device *> Manager::rescan()
{
    // The set holds the devices asked, not those that answered; it is empty without a device
    // manager. Answers arrive later through receivedListFromDevice or listRequestFailed.
    QSet<Tebik::Device *> devices;
    if (!mDeviceManager)
        return devices;
    const QSet<Tebik::Device *> known = mDeviceManager->devices();
    for (Tebik::Device *device : known) {
        if (supportsCusCon(device) && device->allComponentsOnline())
            devices.insert(device);
    }
    requestLists(devices);
    return devices;
}

void Manager::retryFailedLists()
{
    // The keys are copied because a request that ends at once would change mRetryCounts during the
    // loop. A device that is not wholly online keeps its count and is tried again on a later tick.
    const QList<Tebik::Device *> devices = mRetryCounts.keys();
    for (Tebik::Device *device : devices) {
        if (device->allComponentsOnline())
            requestList(device);
    }
}

// --- answers

void Manager::onListReceived(Tebik::RetrieveCusconListRequest *request, Tebik::Device *device)
{
    // Any answer ends the retrying, even an inconsistent one: the device could be reached, so the
    // row of failures is broken.
    mRetryCounts.remove(device);
    if (!request->isConsistent()) {
        qWarning().noquote() << "Got inconsistent CusCon from" << device->identityString();
        Q_EMIT listRequestFailed(device);
        return;
    }

    QList<QByteArray> newIds;
    if (!request->lists().empty()) {
        for (const QByteArray &entry : request->lists().front()) {
            const QByteArray cusConId = identifierOf(entry);
            // An identifier listed twice finds the synchroniser made for its first entry, so it
            // gets one synchroniser although newIds keeps both entries.
            DeviceSyncer *syncer = mSyncers.value(cusConId);
            if (!syncer)
                syncer = createSyncer(cusConId, entry);
            newIds.append(cusConId);
            syncer->deviceReportsCusCon(device);
        }
    }

    // This is a copy: a synchroniser destroyed while the loop runs would edit mIdsByDevice through
    // onSyncerDestroyed. The set lost makes sure a duplicate is reported once: with old A, B, B
    // and new A, C, only B is lost, and its synchroniser hears of it a single time. An empty
    // answer loses every old identifier.
    const QList<QByteArray> oldIds = mIdsByDevice.value(device);
    QSet<QByteArray> lost;
    for (const QByteArray &cusConId : oldIds) {
        if (newIds.contains(cusConId) || lost.contains(cusConId))
            continue;
        lost.insert(cusConId);
        if (DeviceSyncer *syncer = mSyncers.value(cusConId))
            syncer->deviceLostCusCon(device);
    }
    mIdsByDevice.insert(device, newIds);
    Q_EMIT receivedListFromDevice(device);
}

DeviceSyncer *Manager::createSyncer(const QByteArray &cusConId, const QByteArray &listEntry)
{
    auto *syncer = new DeviceSyncer(listEntry, mDeviceManager, mConfigRepo, this);
    // The entry must be in the table before cusConFound goes out, because receivers such as
    // NameValidator's users look the names up in reaction to it.
    mSyncers.insert(cusConId, syncer);
    // The identifier is captured by value, since a synchroniser in destruction can no longer be
    // asked for it.
    connect(syncer, &QObject::destroyed, this, [this, cusConId] { onSyncerDestroyed(cusConId); });
    Q_EMIT cusConFound(cusConId);
    return syncer;
}

void Manager::onListRequestFailed(Tebik::RetrieveCusconListRequest *request, Tebik::Device *device,
                                  Tebik::AbstractRequest::FailureReason reason)
{
    qWarning().noquote() << "CusConListRequest to" << (device ? device->identityString() : QString()) << "failed:"
                         << Tebik::AbstractRequest::failureReasonText(reason);
    if (!isRetryable(reason, *request)) {
        mRetryCounts.remove(device);
    } else {
        // Counts 1 to 9 are stored and keep the device on the timer; the tenth failure in a row
        // reaches MaxFailuresInARow and removes it. A later failure from another trigger starts
        // again at 1.
        const int count = mRetryCounts.value(device, 0) + 1;
        if (count >= MaxFailuresInARow)
            mRetryCounts.remove(device);
        else
            mRetryCounts.insert(device, count);
    }
    // Sent for every failure, including those the timer will repeat.
    Q_EMIT listRequestFailed(device);
}

void Manager::onSyncerDestroyed(const QByteArray &cusConId)
{
    // The pointer has to leave the table before the signal, because cusConNames dereferences every
    // synchroniser and may be called by a receiver.
    mSyncers.remove(cusConId);
    for (QList<QByteArray> &ids : mIdsByDevice)
        ids.removeAll(cusConId);
    Q_EMIT cusConRemoved(cusConId);
}

} // namespace Cus
} // namespace Tebil
