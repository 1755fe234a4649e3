#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/preset/device/devicedata.h"
#include "tebil/devices/speakerinputconfig.h"
#include "tebil/devices/synccategory.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <variant>

namespace Tebik {
class AbstractRequest;
class Device;
class DPreset;
class PresetDescription;
class SimpleCommandRequest;
} // namespace Tebik

namespace Tebil {

/*!
 * The rest of the application sees a physical device through its sync
 * manager: a link state per category and per item inside it, holds by which
 * clients declare what they need kept in step, and one weighted progress
 * figure over the requests that are running. Only held categories are
 * resynchronised and counted in the overall state.
 */
class AbstractSyncManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tebik::DeviceData deviceData READ deviceData NOTIFY deviceDataChanged)
    Q_PROPERTY(QVariantMap deviceSpecMini READ deviceSpecMini NOTIFY deviceSpecMiniChanged)
    Q_PROPERTY(QString connectionInfo READ connectionInfo NOTIFY connectionInfoChanged)
    Q_PROPERTY(quint32 uniqueId READ uniqueId CONSTANT)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)

public:
    enum LinkState {
        InSync = 0,
        Syncing = 1,
        OutOfSync = 2,
        Unreadable = 3,
    };
    Q_ENUM(LinkState)

    //! Stands for a request that does not exist yet; unique among the tickets being tracked.
    using Ticket = quintptr;

    explicit AbstractSyncManager(QObject *parent = nullptr);
    ~AbstractSyncManager() override;

    //! Precedence OutOfSync > Syncing > Unreadable > InSync, whatever the order; InSync when empty.
    static LinkState combine(const QList<LinkState> &states);

    // The state table.
    void setItemState(int category, LinkState state, const QByteArray &itemKey = QByteArray());
    //! Categories 6 and 7 combine their items (InSync without any); the others read their
    //! empty-key item (OutOfSync without it).
    LinkState linkState(int category) const;
    //! The combined state of the held categories this manager syncs.
    LinkState overallLinkState() const;
    void clearStates();
    //! Silent: for items that disappear with what they stood for.
    void removeItem(int category, const QByteArray &itemKey);
    //! The item is Syncing until a tracked request of it finishes and check() confirms it.
    //! Discarded while the device is not wholly online.
    void setItemCheck(int category, const QByteArray &itemKey, std::function<bool()> check);

    // Holds.
    void holdCategories(const QSet<int> &categories);
    void releaseCategories(const QSet<int> &categories);
    bool isHeld(int category) const;

    // Progress.
    void trackRequest(Tebik::AbstractRequest *request, double weight);
    Ticket addPendingTicket(double weight);
    void attachRequestToTicket(Ticket ticket, Tebik::AbstractRequest *request);
    bool dropTicket(Ticket ticket);
    //! The item is Syncing while the request runs, InSync (when confirmed) or OutOfSync after it.
    void trackItemRequest(Tebik::AbstractRequest *request, double weight, int category,
                          const QByteArray &itemKey = QByteArray());
    //! Weighted mean progress of the tracked work; NaN when nothing is tracked.
    double syncProgress() const;

    //! Resyncs the held categories that are OutOfSync or Unreadable, or all held ones when forced.
    void resyncCategories(bool force);
    Tebik::AbstractRequest *recallPresetByIndex(Tebik::PresetInfoList::Index index);
    //! Null, with a warning, for a position outside the device's preset list.
    Tebik::AbstractRequest *recallPresetByPos(int pos);
    //! Asks every component to identify itself; started, nothing waits for the answer.
    Q_INVOKABLE Tebik::SimpleCommandRequest *sendIdentifyCmd();

    quint32 uniqueId() const;
    //! Every component online; a device without components counts as online.
    bool isOnline() const;

    // The operations of the sync-manager family, in this order.
    //! Exactly one of the callbacks is called when the attempt ends.
    virtual void resyncPreset(std::function<void()> onSuccess, std::function<void()> onFailure,
                              bool failOnPresetChange) = 0;
    virtual const Tebik::PresetDescription *presetDescription() const = 0;
    //! The categories this family syncs, in the order they are resynced.
    virtual QList<int> syncCategories() const = 0;
    virtual Tebik::Device *device() const = 0;
    virtual QString newUserPresetName() const = 0;
    virtual bool canTakeOver() const = 0;
    virtual void stopPulsing() = 0;
    // The requests returned below are running; the caller may connect to them and never deletes them.
    virtual Tebik::AbstractRequest *storeUserPreset(QString name) = 0;
    virtual Tebik::AbstractRequest *submitUserPreset(std::unique_ptr<Tebik::DPreset> preset) = 0;
    virtual Tebik::AbstractRequest *submitBinaryPreset(QList<QByteArray> images, quint8 slotKind) = 0;
    virtual Tebik::AbstractRequest *setInputSelection(InputSelection selection) = 0;
    virtual bool supportsDeviceType(int deviceTypeId) const = 0;
    virtual Tebik::DeviceData deviceData() const = 0;
    virtual QString connectionInfo() const = 0;
    virtual QVariantMap deviceSpecMini() const = 0;
    //! Called by every hold and release.
    virtual void refreshState() = 0;
    virtual Tebik::AbstractRequest *recallPreset(Tebik::PresetInfoList::Index index) = 0;
    //! The first pulse request, or null.
    virtual Tebik::AbstractRequest *takeOver() = 0;
    virtual void resyncCategory(int category) = 0;

Q_SIGNALS:
    void linkStateChanged();
    void syncProgressed(double progress);
    void presetSyncStarted();
    void deviceDataChanged();
    void connectionInfoChanged();
    void deviceSpecMiniChanged();
    void isOnlineChanged();

private:
    struct TrackedRequest
    {
        std::variant<QPointer<Tebik::AbstractRequest>, Ticket> entry;
        double weight;
    };

    void connectTracked(Tebik::AbstractRequest *request);
    void emitProgress();
    void pruneTracked();
    void changeHolds(const QSet<int> &categories, int delta, bool resync);

    QHash<int, int> mHoldCounts;
    QHash<int, QHash<QByteArray, LinkState>> mItemStates;
    QHash<int, QHash<QByteArray, std::function<bool()>>> mItemChecks;
    bool mUpdatingHolds = false;
    QList<TrackedRequest> mTrackedRequests;
};

/*!
 * Owns a hold on categories of a sync manager for as long as it lives.
 * Assigning a new hold acquires the new categories before the old ones are
 * released, so re-holding a category never lets it go in between. A hold
 * whose manager is gone releases nothing.
 */
class SyncCategoryHold
{
public:
    SyncCategoryHold() = default;
    SyncCategoryHold(QSet<int> &&categories, AbstractSyncManager *manager);
    SyncCategoryHold(SyncCategoryHold &&other) noexcept;
    SyncCategoryHold &operator=(SyncCategoryHold &&other) noexcept;
    SyncCategoryHold(const SyncCategoryHold &) = delete;
    SyncCategoryHold &operator=(const SyncCategoryHold &) = delete;
    ~SyncCategoryHold();

    AbstractSyncManager *manager() const { return mManager.data(); }
    const QSet<int> &categories() const { return mCategories; }

private:
    QPointer<AbstractSyncManager> mManager;
    QSet<int> mCategories;
};

} // namespace Tebil
