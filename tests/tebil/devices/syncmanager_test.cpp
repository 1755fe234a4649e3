// The sync manager core and its base over a scripted device: link states and
// their fold, holds, weighted progress, item requests, the pulser's states in
// the Connection and Monitoring categories, and the cached device facts.
#include "tebil/devices/syncmanagerbase.h"

#include "tebik/device/connectionpulser.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/device/requests/simplecommandrequest.h"

#include "logcapture.h"
#include "syncerdevice.h"

#include <QSignalSpy>
#include <QtEndian>

#include <cmath>

using Tebil::AbstractSyncManager;
using Tebil::SyncCategory;
using Tebil::SyncCategoryHold;
using ZuvTest::pump;
using LinkState = Tebil::AbstractSyncManager::LinkState;
using Index = Tebik::PresetInfoList::Index;

namespace {

constexpr LinkState InSync = AbstractSyncManager::InSync;
constexpr LinkState Syncing = AbstractSyncManager::Syncing;
constexpr LinkState OutOfSync = AbstractSyncManager::OutOfSync;
constexpr LinkState Unreadable = AbstractSyncManager::Unreadable;

//! A family that records what the base asks of it.
class FamilyManager : public Tebil::SyncManagerBase
{
public:
    using SyncManagerBase::SyncManagerBase;

    // Neither callback is run and the state of Preset stays as it was; the call is merely noted. A
    // test that needs another state has to set it with setItemState. The crossover and power
    // amplifier overrides further down behave the same way.
    void resyncPreset(std::function<void()>, std::function<void()>, bool) override { calls << QStringLiteral("preset"); }
    const Tebik::PresetDescription *presetDescription() const override { return nullptr; }
    QList<int> syncCategories() const override { return categories; }
    QString newUserPresetName() const override { return QString(); }
    Tebik::AbstractRequest *storeUserPreset(QString) override { return nullptr; }
    Tebik::AbstractRequest *submitUserPreset(std::unique_ptr<Tebik::DPreset>) override { return nullptr; }
    Tebik::AbstractRequest *submitBinaryPreset(QList<QByteArray>, quint8) override { return nullptr; }
    Tebik::AbstractRequest *setInputSelection(Tebil::InputSelection) override { return nullptr; }
    bool supportsDeviceType(int) const override { return supported; }
    Tebik::AbstractRequest *recallPreset(Index index) override
    {
        recalled.append(index);
        return nullptr;
    }
    // Samples whether Preset is held at the moment of each hold change. A list without a false
    // shows that the category stayed held all through a replacement, which a check made afterwards
    // could not tell.
    void holdsChanged() override { presetHeldAtHoldChange.append(isHeld(SyncCategory::Preset)); }
    void resyncPresetList() override
    {
        // This override and resyncDeviceData also go to Syncing, as a started read would. The hold
        // tests depend on it: an unforced resync that follows must find both categories Syncing
        // and skip them.
        calls << QStringLiteral("presetList");
        setItemState(SyncCategory::PresetList, Syncing);
    }
    void resyncDeviceData() override
    {
        calls << QStringLiteral("deviceData");
        setItemState(SyncCategory::DeviceData, Syncing);
    }
    void resyncXoverPresetList() override { calls << QStringLiteral("xover"); }
    void resyncPowerAmpPresetList() override { calls << QStringLiteral("powerAmp"); }

    QList<int> categories{0, 1, 2, 3, 4, 8, 9};
    // Asked again when the device reports its online state, so a test can switch it off to keep
    // the pulser quiet and on again later. Switching it on does nothing by itself; the next
    // notification or request has to act on it.
    bool supported = true;
    QStringList calls;
    QList<Index> recalled;
    QList<bool> presetHeldAtHoldChange;
};

// The fixture runs one manager over one scripted device. Members are destroyed in reverse order,
// so the manager goes before the device it points to, and the device before its communicator; keep
// the manager declared last. Nothing is sent or answered by itself: a test pumps the event loop,
// looks at the queued commands and answers them.
class SyncManager : public ::testing::Test
{
protected:
    SyncManager()
    {
        device.uid = ZuvTest::ScriptedCommunicator::kUid;
        device.setPresetListSyncer(new Tebik::PresetListSyncerUserBase(&device));
    }

    //! A fresh manager, so that what its constructor reads can be set up first.
    FamilyManager &makeManager()
    {
        manager = std::make_unique<FamilyManager>(&device, nullptr);
        return *manager;
    }
    // Creates the manager on first use. Whatever a test does to the device before its first call
    // of m() is therefore seen by the constructor, and whatever it does later has to reach the
    // manager through a signal.
    FamilyManager &m() { return manager ? *manager : makeManager(); }

    //! The connection pulses queued so far.
    QList<Tebik::DeviceCommand> pulses() const
    {
        // Answered commands stay in the queue, so the result counts the pulses sent during the
        // whole test, not those still waiting. A size that stays at 1 after an answer means that
        // no second pulse went out.
        QList<Tebik::DeviceCommand> found;
        for (const Tebik::DeviceCommand &cmd : communicator.queued)
            if (ZuvTest::headOf(cmd)->type() == 9)
                found.append(cmd);
        return found;
    }
    //! A request of one identify command, started, its command queued.
    Tebik::SimpleCommandRequest *startedRequest()
    {
        // The command reaches the queue once the event loop has run, hence the pump after start.
        // Requests started one after the other are found in the queue in that order, which lets
        // the tests address them by index.
        auto *request = new Tebik::SimpleCommandRequest(&device, [](const Tebik::AbstractDeviceCommandFactory *f) {
            return QList<Tebik::DeviceCommand>{f->identify(0)};
        });
        request->start();
        pump();
        return request;
    }

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.120"))), 1};
    ZuvTest::ScriptedAnswers side{communicator};
    std::unique_ptr<FamilyManager> manager;
};

// --- link states

TEST_F(SyncManager, ItemStatesFoldByPrecedenceWhateverTheOrder)
{
    // The rows fix the precedence OutOfSync, Syncing, Unreadable, InSync, strongest first. For
    // example {Syncing, OutOfSync, Unreadable} gives OutOfSync, and {Unreadable, InSync} gives
    // Unreadable. The first two rows hold the same states in both orders, so a fold that lets the
    // last item win fails one of them.
    const struct
    {
        QList<LinkState> items;
        LinkState combined;
    } rows[] = {
        {{Unreadable, Syncing}, Syncing},
        {{Syncing, Unreadable}, Syncing},
        {{Syncing, OutOfSync, Unreadable}, OutOfSync},
        {{Unreadable, InSync}, Unreadable},
        {{InSync, InSync}, InSync},
        {{}, InSync},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(AbstractSyncManager::combine(row.items), row.combined);
        // The same through the items of a per-control-set category.
        FamilyManager fresh(&device, nullptr);
        // The index serves as item key. With one shared key the second state would replace the
        // first, and the category would show the last state instead of the fold.
        for (int i = 0; i < row.items.size(); ++i)
            fresh.setItemState(SyncCategory::CusConValues, row.items.at(i), QByteArray::number(i));
        EXPECT_EQ(fresh.linkState(SyncCategory::CusConValues), row.combined) << row.items.size();
    }
}

TEST_F(SyncManager, EmptyTablesReadOutOfSyncExceptForPerControlSetCategories)
{
    // With no items, a category with one item per control set is InSync, since there is nothing
    // that could be out of step. Preset without an item is OutOfSync, because it has not been read
    // yet. The fold of an empty list alone would give InSync for both.
    EXPECT_EQ(m().linkState(SyncCategory::Preset), OutOfSync);
    EXPECT_EQ(m().linkState(SyncCategory::CusConDefinitions), InSync);
    EXPECT_EQ(m().linkState(SyncCategory::CusConValues), InSync);

    m().setItemState(SyncCategory::Preset, InSync);
    m().setItemState(SyncCategory::CusConValues, OutOfSync, "set");
    QSignalSpy changed(&m(), &AbstractSyncManager::linkStateChanged);
    m().clearStates();
    // Two items vanish, but the table is cleared as a whole and signals once. The spy is created
    // after the two setItemState calls, so their signals are not in the count.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m().linkState(SyncCategory::Preset), OutOfSync);
    EXPECT_EQ(m().linkState(SyncCategory::CusConValues), InSync);

    // Creating this item as OutOfSync raises the count from 1 to 2. The removal then changes the
    // combined state back to InSync without a signal, so code that removes items has to announce
    // it by other means if somebody listens.
    m().setItemState(SyncCategory::CusConValues, OutOfSync, "gone");
    m().removeItem(SyncCategory::CusConValues, "gone");
    EXPECT_EQ(changed.count(), 2) << "removing an item is silent";
    EXPECT_EQ(m().linkState(SyncCategory::CusConValues), InSync);
}

TEST_F(SyncManager, OnlyChangesOfAnItemSignal)
{
    QSignalSpy changed(&m(), &AbstractSyncManager::linkStateChanged);
    // The comparison is made against the item, not the combined state of the category. The
    // category goes from OutOfSync to InSync here, yet nothing is signalled, because the item
    // starts as InSync and is set to the same value.
    m().setItemState(SyncCategory::Preset, InSync);
    EXPECT_EQ(changed.count(), 0) << "a never-set item is created InSync";
    EXPECT_EQ(m().linkState(SyncCategory::Preset), InSync);
    m().setItemState(SyncCategory::Preset, Syncing);
    m().setItemState(SyncCategory::Preset, Syncing);
    EXPECT_EQ(changed.count(), 1);
}

// --- holds

TEST_F(SyncManager, HoldingResyncsOutOfSyncCategoriesAndSignalsOnce)
{
    // Unreadable is one of the states that a new hold resyncs, as is the OutOfSync that the empty
    // DeviceData reads. Three categories change their state in the one call below, and the
    // listeners hear of it once.
    m().setItemState(SyncCategory::PresetList, Unreadable);
    QSignalSpy changed(&m(), &AbstractSyncManager::linkStateChanged);
    m().holdCategories({SyncCategory::Connection, SyncCategory::PresetList, SyncCategory::DeviceData});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m().calls, (QStringList{QStringLiteral("presetList"), QStringLiteral("deviceData")}));
    EXPECT_EQ(m().linkState(SyncCategory::Connection), Syncing) << "pulsing started for the held connection";
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), Syncing);

    // Now Syncing, they are left alone unless forced.
    m().calls.clear();
    m().resyncCategories(false);
    EXPECT_TRUE(m().calls.isEmpty());
    m().resyncCategories(true);
    EXPECT_EQ(m().calls, (QStringList{QStringLiteral("presetList"), QStringLiteral("deviceData")}));
}

TEST_F(SyncManager, AnUnheldCategoryIsNeitherResyncedNorCounted)
{
    m().holdCategories({SyncCategory::XoverPresetList});
    m().setItemState(SyncCategory::XoverPresetList, InSync);
    EXPECT_EQ(m().linkState(SyncCategory::Preset), OutOfSync);
    EXPECT_EQ(m().overallLinkState(), InSync);
    // The hold above has already asked for the crossover list, so that call is dropped before the
    // forced resync is examined. Preset is OutOfSync throughout but not held, and must turn up
    // neither in the calls nor in the overall state.
    m().calls.clear();
    m().resyncCategories(true);
    EXPECT_EQ(m().calls, QStringList{QStringLiteral("xover")});

    m().setItemState(SyncCategory::XoverPresetList, Unreadable);
    EXPECT_EQ(m().overallLinkState(), Unreadable);
    m().releaseCategories({SyncCategory::XoverPresetList});
    EXPECT_FALSE(m().isHeld(SyncCategory::XoverPresetList));
    // With nothing held, the overall state is the fold of an empty list, which is InSync. The
    // Unreadable item still exists but no longer counts.
    EXPECT_EQ(m().overallLinkState(), InSync);
}

TEST_F(SyncManager, ReplacingAHoldNeverLetsItsCategoryGo)
{
    SyncCategoryHold hold({SyncCategory::Preset}, &m());
    EXPECT_TRUE(m().isHeld(SyncCategory::Preset));
    // The new hold is built before the assignment releases the old one, so the count of holds goes
    // 1, 2, 1 and never reaches 0. Releasing first would put a false into the recorded list and
    // let the category go for a moment.
    hold = SyncCategoryHold({SyncCategory::Preset}, &m());
    EXPECT_TRUE(m().isHeld(SyncCategory::Preset));
    EXPECT_EQ(m().presetHeldAtHoldChange, (QList<bool>{true, true, true})) << "hold, hold, release of the old";

    // Moving hands over the claim without touching the count. Assigning an empty hold to the
    // moved-from object must therefore release nothing, while the same assignment to the new owner
    // ends the last claim.
    SyncCategoryHold moved(std::move(hold));
    EXPECT_EQ(moved.manager(), &m());
    hold = SyncCategoryHold();
    EXPECT_TRUE(m().isHeld(SyncCategory::Preset)) << "the moved-from hold released nothing";
    moved = SyncCategoryHold();
    EXPECT_FALSE(m().isHeld(SyncCategory::Preset));

    // A hold whose manager is gone releases nothing.
    SyncCategoryHold orphan({SyncCategory::Monitoring}, &m());
    // The hold outlives its manager here and notices it: manager() turns null, and its destructor
    // at the end of the test has nothing to call.
    manager.reset();
    EXPECT_EQ(orphan.manager(), nullptr);
}

TEST_F(SyncManager, AHoldReleasedAfterItsDeviceIsGoneTouchesNothingOfTheDevice)
{
    auto doomed = std::make_unique<ZuvTest::SyncerDevice>(
        &communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.121"))), 1);
    doomed->setPresetListSyncer(new Tebik::PresetListSyncerUserBase(doomed.get()));
    FamilyManager family(doomed.get(), nullptr);
    {
        // The inner scope sets the order: the device is destroyed while the hold lives, then the
        // hold's destructor releases Monitoring on a manager whose pulser is already null. The
        // release must still be booked, which the last check outside the scope confirms.
        SyncCategoryHold hold({SyncCategory::Monitoring}, &family);
        ASSERT_NE(family.pulser(), nullptr);
        // The pulser is the device's child and goes with it; the manager outlives both here.
        doomed.reset();
        EXPECT_EQ(family.pulser(), nullptr);
        EXPECT_FALSE(family.canTakeOver());
        EXPECT_EQ(family.takeOver(), nullptr);
    }
    EXPECT_FALSE(family.isHeld(SyncCategory::Monitoring));
}

// --- progress and item requests

TEST_F(SyncManager, ProgressIsTheWeightedMeanOfTrackedWork)
{
    // Not a number stands for no tracked work, so that it cannot be mistaken for a progress of 0.
    // Callers have to test for it before they calculate with the value.
    EXPECT_TRUE(std::isnan(m().syncProgress()));
    QSignalSpy progress(&m(), &AbstractSyncManager::syncProgressed);
    Tebik::SimpleCommandRequest *slow = startedRequest();
    Tebik::SimpleCommandRequest *quick = startedRequest();
    m().trackRequest(slow, 1.0);
    m().trackRequest(quick, 0.1);
    // The second queued command belongs to the quick request. It counts as 1 times its weight 0.1,
    // the slow one at half way as 0.5 times 1.0, which gives 0.6 / 1.1 or about 0.55. Without
    // weights it would be 0.75.
    communicator.answer(communicator.queued.at(1));
    pump();
    communicator.reportProgress(communicator.queued.at(0), 0.5);
    pump();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last().at(0).toDouble(), (0.5 + 0.1) / 1.1);
    EXPECT_DOUBLE_EQ(m().syncProgress(), (0.5 + 0.1) / 1.1) << "an ended request counts as done";

    communicator.answer(communicator.queued.at(0));
    pump();
    EXPECT_TRUE(std::isnan(m().syncProgress())) << "emptied once no tracked work remains";
}

TEST_F(SyncManager, APendingTicketHoldsProgressAndKeepsTheList)
{
    QSignalSpy progress(&m(), &AbstractSyncManager::syncProgressed);
    // A ticket reserves weight for a request that does not exist yet. It counts as 0 until a
    // request is attached, so progress does not look complete while more work is known to follow.
    const AbstractSyncManager::Ticket first = m().addPendingTicket(1.0);
    const AbstractSyncManager::Ticket second = m().addPendingTicket(1.0);
    EXPECT_NE(first, second);
    Tebik::SimpleCommandRequest *request = startedRequest();
    m().attachRequestToTicket(first, request);
    communicator.answer(communicator.queued.at(0));
    pump();
    EXPECT_DOUBLE_EQ(m().syncProgress(), 0.5) << "the done request 1, the waiting ticket 0";

    // Dropping the waiting ticket leaves just the finished request, so 1.0 is signalled and the
    // list is emptied. The final 1.0 is seen only in the signal; asking syncProgress afterwards
    // gives not a number. A second drop of the same ticket is refused.
    EXPECT_TRUE(m().dropTicket(second));
    EXPECT_FALSE(m().dropTicket(second));
    EXPECT_DOUBLE_EQ(progress.last().at(0).toDouble(), 1.0);
    EXPECT_TRUE(std::isnan(m().syncProgress()));
}

TEST_F(SyncManager, ItemRequestsEndInSyncWhenConfirmedAndOutOfSyncWhenFailed)
{
    const QByteArray key("set-1");
    const int cat = SyncCategory::CusConDefinitions;
    bool confirmed = false;

    m().trackItemRequest(startedRequest(), 1.0, cat, key);
    // The check is asked when the request ends well. While it answers false, the item stays
    // Syncing although the request is done; the second round repeats this with true and reaches
    // InSync. It reads confirmed by reference, so the variable has to outlive the requests.
    m().setItemCheck(cat, key, [&] { return confirmed; });
    EXPECT_EQ(m().linkState(cat), Syncing);
    communicator.answer(communicator.queued.at(0));
    pump();
    EXPECT_EQ(m().linkState(cat), Syncing) << "the check said no";

    confirmed = true;
    m().trackItemRequest(startedRequest(), 1.0, cat, key);
    m().setItemCheck(cat, key, [&] { return confirmed; });
    communicator.answer(communicator.queued.at(1));
    pump();
    EXPECT_EQ(m().linkState(cat), InSync);

    // A request that fails makes the item OutOfSync. A later request for the same item starts from
    // Syncing again, as the earlier rounds show.
    m().trackItemRequest(startedRequest(), 1.0, cat, key);
    communicator.reportTimeout(communicator.queued.at(2));
    pump();
    EXPECT_EQ(m().linkState(cat), OutOfSync);

    // A check offered while the device is offline is discarded.
    device.online.fill(false);
    m().setItemCheck(cat, "other", [] { return false; });
    m().trackItemRequest(startedRequest(), 1.0, cat, "other");
    communicator.answer(communicator.queued.at(3));
    pump();
    // The first item is still OutOfSync from the time-out and would outweigh the other one in the
    // fold. Once it is removed, the state is that of "other" alone: InSync, whereas a kept check,
    // which answers false, would have left it Syncing.
    m().removeItem(cat, key);
    EXPECT_EQ(m().linkState(cat), InSync);
}

// --- device operations

TEST_F(SyncManager, RecallByPositionTakesTheListIndexAndRefusesOtherPositions)
{
    // Positions count into the list that the syncer has read, so the list must be there before the
    // manager can resolve one. The active preset is left unknown by a time-out, which does not
    // matter for positions.
    auto *syncer = device.presetListSyncer();
    syncer->retrievePresetList();
    pump();
    side.block(QStringLiteral("list"), ZuvTest::listBlock({{0, true, 0}, {7, true, 2}}));
    side.timeout(QStringLiteral("active"));

    // Position 1 is the second entry and becomes the index {7, true, 2}. A recall by index is
    // passed on as it stands, even for a preset that is not in the list.
    m().recallPresetByPos(1);
    m().recallPresetByIndex(Index(3, false, 0));
    EXPECT_EQ(m().recalled, (QList<Index>{Index(7, true, 2), Index(3, false, 0)}));

    ZuvTest::LogCapture log;
    // With two entries, 0 and 1 are valid. The loop tries the values right outside both ends,
    // which must give null and a warning, and must not reach recallPreset.
    for (int pos : {-1, 2})
        EXPECT_EQ(m().recallPresetByPos(pos), nullptr) << pos;
    EXPECT_EQ(m().recalled.size(), 2);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Cannot recall preset at position")));
}

TEST_F(SyncManager, IdentifyAsksAllComponents)
{
    // The request comes back already started, so the test only pumps. The queue holds one command
    // for all components, not one for each.
    Tebik::SimpleCommandRequest *request = m().sendIdentifyCmd();
    ASSERT_NE(request, nullptr);
    pump();
    ASSERT_EQ(communicator.queued.size(), 1);
    EXPECT_EQ(ZuvTest::headOf(communicator.queued.first())->type(), 17);
    EXPECT_EQ(ZuvTest::headOf(communicator.queued.first())->component(), 255);
}

TEST_F(SyncManager, CategoriesResyncThroughTheirFamilyOperations)
{
    // The custom-control list is read by its holder, which the device's announcement reaches.
    const struct
    {
        int category;
        QStringList calls;
        int listAnnouncements;
    } rows[] = {
        {SyncCategory::PresetList, {QStringLiteral("presetList")}, 0},
        {SyncCategory::DeviceData, {QStringLiteral("deviceData")}, 0},
        {SyncCategory::XoverPresetList, {QStringLiteral("xover")}, 0},
        {SyncCategory::Preset, {QStringLiteral("preset")}, 0},
        {SyncCategory::PowerAmpPresetList, {QStringLiteral("powerAmp")}, 0},
        {SyncCategory::CusConList, {}, 1},
        {SyncCategory::CusConValues, {}, 0},
        {SyncCategory::Monitoring, {}, 0},
        {42, {}, 0},
    };
    for (const auto &row : rows) {
        // No category is held here: a direct resyncCategory works without a hold, and holds matter
        // for resyncCategories. Calls and spy are fresh for each row, so the counts do not add up.
        // The unknown category 42 is ignored quietly.
        m().calls.clear();
        QSignalSpy announced(&device, &Tebik::Device::cusConListChangePossible);
        m().resyncCategory(row.category);
        EXPECT_EQ(m().calls, row.calls) << row.category;
        EXPECT_EQ(announced.count(), row.listAnnouncements) << row.category;
    }
    EXPECT_TRUE(pulses().isEmpty());
}

// --- the connection

TEST_F(SyncManager, PulsingStartsOnceTheDeviceIsOnlineAndSupported)
{
    // The second duration travels in the pulse, in bytes 2 and 3 with the low byte first: 7000 is
    // 0x1B58 and is sent as 58 1B.
    m().setPulseTiming(std::chrono::milliseconds(60000), std::chrono::milliseconds(7000));
    pump();
    EXPECT_TRUE(pulses().isEmpty()) << "not from the constructor";

    // Both conditions are tested alone: first online but not supported, then supported but
    // offline. Neither may send a pulse, and only the notification with both fulfilled does.
    m().supported = false;
    Q_EMIT device.onlineStateChanged(&device);
    pump();
    EXPECT_TRUE(pulses().isEmpty());

    m().supported = true;
    device.online.fill(false);
    Q_EMIT device.onlineStateChanged(&device);
    pump();
    EXPECT_TRUE(pulses().isEmpty());
    EXPECT_EQ(m().connectionInfo(), QStringLiteral("Offline"));

    device.online.fill(true);
    // Created after the information has become "Offline", so the one signal counted is the change
    // to the address.
    QSignalSpy info(&m(), &AbstractSyncManager::connectionInfoChanged);
    Q_EMIT device.onlineStateChanged(&device);
    pump();
    ASSERT_EQ(pulses().size(), 1);
    const QByteArray payload = ZuvTest::headOf(pulses().first())->payload();
    EXPECT_EQ(qFromLittleEndian<quint16>(payload.constData() + 2), 7000);
    EXPECT_EQ(payload.at(1), 0) << "no take-over";
    EXPECT_EQ(m().connectionInfo(), QStringLiteral("127.0.0.120"));
    EXPECT_EQ(info.count(), 1);

    communicator.answer(pulses().first());
    pump();
    ASSERT_TRUE(m().pulser()->isConnected());
    Q_EMIT device.onlineStateChanged(&device);
    pump();
    EXPECT_EQ(pulses().size(), 1) << "never a second start while connected";
}

TEST_F(SyncManager, IsOnlineChangedFollowsEveryOnlineNotification)
{
    m().supported = false;
    QSignalSpy online(&m(), &AbstractSyncManager::isOnlineChanged);
    Q_EMIT device.onlineStateChanged(&device);
    Q_EMIT device.onlineStateChanged(&device);
    // The two notifications carry the same online state and are both passed on; unlike the item
    // states, nothing is compared here. Support is switched off so that no pulse interferes.
    EXPECT_EQ(online.count(), 2);
    EXPECT_TRUE(m().isOnline());
    EXPECT_EQ(m().uniqueId(), ZuvTest::ScriptedCommunicator::kUid);
}

TEST_F(SyncManager, ConnectionFollowsThePulserAndItsEndClearsTheTable)
{
    m().holdCategories({SyncCategory::Connection});
    EXPECT_EQ(m().linkState(SyncCategory::Connection), Syncing);
    pump();
    ASSERT_EQ(pulses().size(), 1);
    communicator.answer(pulses().first());
    pump();
    EXPECT_EQ(m().linkState(SyncCategory::Connection), InSync);

    // PresetList is set to InSync to show that the end of the connection clears the whole table:
    // what was read over it no longer counts as current. The number of signals is left open, hence
    // at least one.
    m().setItemState(SyncCategory::PresetList, InSync);
    QSignalSpy changed(&m(), &AbstractSyncManager::linkStateChanged);
    m().stopPulsing();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(m().linkState(SyncCategory::Connection), OutOfSync);
    EXPECT_EQ(m().linkState(SyncCategory::PresetList), OutOfSync);

    // A later resync of the held connection pulses again, without take-over.
    m().resyncCategories(false);
    EXPECT_EQ(m().linkState(SyncCategory::Connection), Syncing);
}

TEST_F(SyncManager, MonitoringFollowsTheConnectionWhileHeld)
{
    m().holdCategories({SyncCategory::Monitoring});
    // Holding Monitoring sets the interval to 10 at once but sends no pulse. The interval then
    // goes out in byte 4 of the pulse that the held connection causes.
    EXPECT_EQ(m().monitoringInterval(), 10);
    EXPECT_EQ(m().pulser()->monitoringInterval(), 10);
    EXPECT_EQ(m().linkState(SyncCategory::Monitoring), OutOfSync) << "no connection yet";

    m().holdCategories({SyncCategory::Connection});
    EXPECT_EQ(m().linkState(SyncCategory::Monitoring), Syncing);
    pump();
    ASSERT_EQ(pulses().size(), 1);
    EXPECT_EQ(ZuvTest::headOf(pulses().first())->payload().at(4), 10);
    communicator.answer(pulses().first());
    pump();
    EXPECT_EQ(m().linkState(SyncCategory::Monitoring), InSync);

    // Holds are counted. This second one brings the count to 2, the first release leaves 1 and the
    // interval of 10, and the next release sets the interval to 0. The connection is still held,
    // yet Monitoring reads OutOfSync.
    m().holdCategories({SyncCategory::Monitoring});
    m().releaseCategories({SyncCategory::Monitoring});
    EXPECT_EQ(m().monitoringInterval(), 10) << "one hold is left";
    m().releaseCategories({SyncCategory::Monitoring});
    EXPECT_EQ(m().pulser()->monitoringInterval(), 0);
    EXPECT_EQ(m().linkState(SyncCategory::Monitoring), OutOfSync);
}

TEST_F(SyncManager, TakeOverResyncsEveryHeldCategoryAfterASuccessfulPulseOnly)
{
    m().supported = false; // holding must not pulse by itself
    m().holdCategories({SyncCategory::PresetList, SyncCategory::XoverPresetList});
    m().supported = true;

    // The hold itself has already resynced both categories, so its calls are removed before the
    // take-over is tried.
    m().calls.clear();
    m().takeOverAndResync();
    pump();
    ASSERT_EQ(pulses().size(), 1);
    EXPECT_EQ(ZuvTest::headOf(pulses().first())->payload().at(1), 1) << "take-over asked";
    // The device refuses as busy. The detail 1 is what makes canTakeOver true, so that the user
    // can be offered another attempt; the successful second pulse clears it again.
    communicator.answerError(pulses().first(), 3, 1);
    pump();
    EXPECT_TRUE(m().calls.isEmpty()) << "a failed take-over resyncs nothing";
    EXPECT_TRUE(m().canTakeOver()) << "busy, with the take-over detail bit";

    m().takeOverAndResync();
    pump();
    const Tebik::DeviceCommand second = pulses().last();
    communicator.answer(second);
    pump();
    EXPECT_EQ(m().calls, (QStringList{QStringLiteral("presetList"), QStringLiteral("xover")}));
    EXPECT_FALSE(m().canTakeOver());
}

TEST_F(SyncManager, CachedDeviceFactsSignalOnlyWhenTheyChange)
{
    // Builds the manager before the spies, so that the facts it caches at the start are those the
    // first notification repeats. That notification brings nothing new and must stay silent.
    m();
    QSignalSpy data(&m(), &AbstractSyncManager::deviceDataChanged);
    QSignalSpy spec(&m(), &AbstractSyncManager::deviceSpecMiniChanged);
    QSignalSpy diagnostics(&m(), &Tebil::SyncManagerBase::diagnosticMsgsChanged);
    Q_EMIT device.deviceDataChanged(&device);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(spec.count(), 0);
    EXPECT_EQ(diagnostics.count(), 0);

    // A problem bit in byte 3 and another device type.
    device.data.first()[3] = 0x01;
    device.data.first()[0] = 0xB1;
    Q_EMIT device.deviceDataChanged(&device);
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(spec.count(), 1);
    EXPECT_EQ(diagnostics.count(), 1);
    EXPECT_EQ(m().deviceData(), device.data);
    EXPECT_EQ(m().deviceSpecMini().value(QStringLiteral("deviceTypeId")).toInt(), 0xB1);
    EXPECT_TRUE(m().diagnosticMsgs().contains(QStringLiteral("Device failed to discover other components.")));
    EXPECT_EQ(m().property("diagnosticMsgs").toStringList(), m().diagnosticMsgs());

    Q_EMIT device.deviceDataChanged(&device);
    EXPECT_EQ(data.count(), 1);
    EXPECT_EQ(diagnostics.count(), 1);
}

} // namespace
