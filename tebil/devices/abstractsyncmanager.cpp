#include "tebil/devices/abstractsyncmanager.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>
#include <QScopedValueRollback>

#include <limits>

namespace Tebil {

namespace {

constexpr quint8 AllComponents = 255;

bool hasItemsPerControlSet(int category)
{
    return category == SyncCategory::CusConDefinitions || category == SyncCategory::CusConValues;
}

} // namespace

AbstractSyncManager::AbstractSyncManager(QObject *parent)
    : QObject(parent)
{
}

AbstractSyncManager::~AbstractSyncManager() = default;

AbstractSyncManager::LinkState AbstractSyncManager::combine(const QList<LinkState> &states)
{
    LinkState result = InSync;
    for (LinkState s : states) {
        switch (s) {
        case OutOfSync:
            return OutOfSync;
        case Syncing:
            result = Syncing;
            break;
        case Unreadable:
            if (result != Syncing)
                result = Unreadable;
            break;
        case InSync:
            break;
        }
    }
    return result;
}

void AbstractSyncManager::setItemState(int category, LinkState state, const QByteArray &itemKey)
{
    QHash<QByteArray, LinkState> &items = mItemStates[category];
    auto it = items.find(itemKey);
    if (it == items.end())
        it = items.insert(itemKey, InSync);
    if (it.value() == state)
        return;
    auto checks = mItemChecks.find(category);
    if (checks != mItemChecks.end())
        checks->remove(itemKey);
    it.value() = state;
    if (!mUpdatingHolds)
        Q_EMIT linkStateChanged();
}

AbstractSyncManager::LinkState AbstractSyncManager::linkState(int category) const
{
    const auto items = mItemStates.constFind(category);
    if (hasItemsPerControlSet(category))
        return items == mItemStates.constEnd() ? InSync : combine(items->values());
    if (items == mItemStates.constEnd())
        return OutOfSync;
    return items->value(QByteArray(), OutOfSync);
}

AbstractSyncManager::LinkState AbstractSyncManager::overallLinkState() const
{
    QList<LinkState> states;
    for (int category : syncCategories()) {
        if (isHeld(category))
            states.append(linkState(category));
    }
    return combine(states);
}

void AbstractSyncManager::clearStates()
{
    mItemStates.clear();
    Q_EMIT linkStateChanged();
}

void AbstractSyncManager::removeItem(int category, const QByteArray &itemKey)
{
    auto items = mItemStates.find(category);
    if (items != mItemStates.end())
        items->remove(itemKey);
}

void AbstractSyncManager::setItemCheck(int category, const QByteArray &itemKey, std::function<bool()> check)
{
    const Tebik::Device *dev = device();
    if (!dev || !dev->allComponentsOnline())
        return;
    setItemState(category, Syncing, itemKey);
    mItemChecks[category].insert(itemKey, std::move(check));
}

void AbstractSyncManager::changeHolds(const QSet<int> &categories, int delta, bool resync)
{
    const QScopedValueRollback<bool> guard(mUpdatingHolds, true);
    for (int category : categories)
        mHoldCounts[category] += delta;
    refreshState();
    if (resync)
        resyncCategories(false);
    Q_EMIT linkStateChanged();
}

void AbstractSyncManager::holdCategories(const QSet<int> &categories)
{
    changeHolds(categories, 1, true);
}

void AbstractSyncManager::releaseCategories(const QSet<int> &categories)
{
    changeHolds(categories, -1, false);
}

bool AbstractSyncManager::isHeld(int category) const
{
    return mHoldCounts.value(category) > 0;
}

void AbstractSyncManager::connectTracked(Tebik::AbstractRequest *request)
{
    connect(request, &Tebik::AbstractRequest::progressed, this, &AbstractSyncManager::emitProgress);
    connect(request, &Tebik::AbstractRequest::finished, this, &AbstractSyncManager::pruneTracked);
    connect(request, &Tebik::AbstractRequest::failed, this, &AbstractSyncManager::pruneTracked);
}

void AbstractSyncManager::trackRequest(Tebik::AbstractRequest *request, double weight)
{
    mTrackedRequests.append({QPointer<Tebik::AbstractRequest>(request), weight});
    if (request)
        connectTracked(request);
    emitProgress();
}

AbstractSyncManager::Ticket AbstractSyncManager::addPendingTicket(double weight)
{
    const Ticket ticket = Ticket(mTrackedRequests.size());
    mTrackedRequests.append({ticket, weight});
    emitProgress();
    return ticket;
}

void AbstractSyncManager::attachRequestToTicket(Ticket ticket, Tebik::AbstractRequest *request)
{
    for (TrackedRequest &tracked : mTrackedRequests) {
        const Ticket *held = std::get_if<Ticket>(&tracked.entry);
        if (held && *held == ticket) {
            tracked.entry = QPointer<Tebik::AbstractRequest>(request);
            emitProgress();
            if (request)
                connectTracked(request);
            return;
        }
    }
}

bool AbstractSyncManager::dropTicket(Ticket ticket)
{
    for (TrackedRequest &tracked : mTrackedRequests) {
        const Ticket *held = std::get_if<Ticket>(&tracked.entry);
        if (held && *held == ticket) {
            tracked.entry = QPointer<Tebik::AbstractRequest>();
            emitProgress();
            pruneTracked();
            return true;
        }
    }
    return false;
}

void AbstractSyncManager::trackItemRequest(Tebik::AbstractRequest *request, double weight, int category,
                                           const QByteArray &itemKey)
{
    setItemState(category, Syncing, itemKey);
    trackRequest(request, weight);
    if (!request)
        return;
    connect(request, &Tebik::AbstractRequest::finished, this, [this, category, itemKey] {
        const auto checks = mItemChecks.constFind(category);
        std::function<bool()> check;
        if (checks != mItemChecks.constEnd())
            check = checks->value(itemKey);
        if (!check || check())
            setItemState(category, InSync, itemKey);
    });
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, category, itemKey] { setItemState(category, OutOfSync, itemKey); });
}

double AbstractSyncManager::syncProgress() const
{
    double weighted = 0.0;
    double total = 0.0;
    for (const TrackedRequest &tracked : mTrackedRequests) {
        double progress = 0.0;
        if (const auto *request = std::get_if<QPointer<Tebik::AbstractRequest>>(&tracked.entry))
            progress = *request ? (*request)->progress() : 1.0;
        weighted += tracked.weight * progress;
        total += tracked.weight;
    }
    if (mTrackedRequests.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    return weighted / total;
}

void AbstractSyncManager::emitProgress()
{
    if (mTrackedRequests.isEmpty())
        return;
    Q_EMIT syncProgressed(syncProgress());
}

void AbstractSyncManager::pruneTracked()
{
    for (const TrackedRequest &tracked : qAsConst(mTrackedRequests)) {
        const auto *request = std::get_if<QPointer<Tebik::AbstractRequest>>(&tracked.entry);
        if (!request || (*request && !(*request)->isFinished()))
            return;
    }
    mTrackedRequests.clear();
}

void AbstractSyncManager::resyncCategories(bool force)
{
    const Tebik::Device *dev = device();
    for (int category : syncCategories()) {
        if (!isHeld(category))
            continue;
        const LinkState state = linkState(category);
        if (force || state == OutOfSync || state == Unreadable) {
            qDebug().noquote() << "resyncCat" << category << "on" << (dev ? dev->identityString() : QString());
            resyncCategory(category);
        }
    }
}

Tebik::AbstractRequest *AbstractSyncManager::recallPresetByIndex(Tebik::PresetInfoList::Index index)
{
    qDebug() << "Recalling preset by idx" << index << "...";
    return recallPreset(index);
}

Tebik::AbstractRequest *AbstractSyncManager::recallPresetByPos(int pos)
{
    qDebug() << "Recalling preset by pos" << pos << "...";
    const Tebik::Device *dev = device();
    const Tebik::PresetListSyncer *syncer = dev ? dev->presetListSyncer() : nullptr;
    const int count = syncer ? syncer->presetInfoList().entries().size() : 0;
    if (pos < 0 || pos >= count) {
        qWarning() << "Cannot recall preset at position" << pos << "of a preset list of" << count << "entries";
        return nullptr;
    }
    return recallPreset(syncer->presetInfoList().indexAt(pos));
}

Tebik::SimpleCommandRequest *AbstractSyncManager::sendIdentifyCmd()
{
    Tebik::Device *dev = device();
    if (!dev)
        return nullptr;
    auto *request = new Tebik::SimpleCommandRequest(dev, [](const Tebik::AbstractDeviceCommandFactory *factory) {
        return QList<Tebik::DeviceCommand>{factory->identify(AllComponents)};
    });
    request->start();
    return request;
}

quint32 AbstractSyncManager::uniqueId() const
{
    const Tebik::Device *dev = device();
    return dev ? dev->uniqueId() : 0;
}

bool AbstractSyncManager::isOnline() const
{
    const Tebik::Device *dev = device();
    return dev && dev->allComponentsOnline();
}

SyncCategoryHold::SyncCategoryHold(QSet<int> &&categories, AbstractSyncManager *manager)
    : mManager(manager)
    , mCategories(std::move(categories))
{
    if (mManager)
        mManager->holdCategories(mCategories);
}

SyncCategoryHold::SyncCategoryHold(SyncCategoryHold &&other) noexcept
    : mManager(std::move(other.mManager))
    , mCategories(std::move(other.mCategories))
{
    other.mManager.clear();
    other.mCategories.clear();
}

SyncCategoryHold &SyncCategoryHold::operator=(SyncCategoryHold &&other) noexcept
{
    // The old hold leaves with the temporary, after the new one is in place.
    SyncCategoryHold old(std::move(other));
    std::swap(mManager, old.mManager);
    std::swap(mCategories, old.mCategories);
    return *this;
}

SyncCategoryHold::~SyncCategoryHold()
{
    if (mManager)
        mManager->releaseCategories(mCategories);
}

} // namespace Tebil
