// The custom-controller manager over the real device manager and simulated
// amplifiers: which devices it follows, how list answers become
// synchronisers, retries of failed list requests and the rescan.
#include "managerfixture.h"

#include "logcapture.h"

#include "tebil/devices/syncmanagerbase.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace ManagerTest;
using ZuvTest::LogCapture;
using ZuvTest::waitUntil;

namespace {

constexpr quint32 UidA = 0x5EED0230u;
constexpr quint32 UidB = 0x5EED0231u;
constexpr quint32 UidC = 0x5EED0232u;

//! "alpha" on two devices, "beta" on the first only: a gain on input 0 each.
class ManagerLists : public ManagerFixture
{
protected:
    ManagerLists()
    {
        alpha = definition("alpha", QStringLiteral("Alpha"),
                           {control("Level", CusConCtlType::Gain, {{UidA, inputAddr(0)}, {UidB, inputAddr(0)}})});
        beta = definition("beta", QStringLiteral("Beta"),
                          {control("Level", CusConCtlType::Gain, {{UidA, inputAddr(1)}})});
    }

    //! Two amplifiers carrying the controllers, registered and answered.
    void addBoth()
    {
        auto first = makeAmp2(UidA);
        auto second = makeAmp2(UidB);
        install(*first, alpha);
        install(*first, beta);
        install(*second, alpha);
        a = &add(std::move(first));
        ASSERT_TRUE(awaitList(*a));
        b = &add(std::move(second));
        ASSERT_TRUE(awaitList(*b));
        ASSERT_TRUE(settle());
    }

    std::shared_ptr<Tebik::CusConDefinition> alpha;
    std::shared_ptr<Tebik::CusConDefinition> beta;
    Amp2 *a = nullptr;
    Amp2 *b = nullptr;
};

// --- which devices are followed

TEST_F(ManagerFixture, FollowsOnlyDevicesThatCarryCustomControllersAndHaveASyncManager)
{
    const struct
    {
        const char *what;
        std::function<std::unique_ptr<Tebik::MockDevice>()> make;
        bool followed;
    } cases[] = {
        {"type 176", [] { return makeAmp2(UidA, 176); }, true},
        {"type 177", [] { return makeAmp2(UidB, 177); }, true},
        {"type 154 at the first firmware with controllers", [] { return makeModule(UidC); }, true},
        {"type 154 with older firmware",
         [] { return makeModule(UidC + 1, 154, Tebik::FirmwareVersionNumber(0, 102, 0, 99)); }, false},
        {"amplifier module type 140", [] { return makeModule(UidC + 2, 140); }, false},
    };
    for (const auto &c : cases) {
        std::unique_ptr<Tebik::MockDevice> made = c.make();
        Tebik::MockDevice &device = *made;
        const auto listRequests = [&] {
            if (auto *amp = dynamic_cast<Amp2 *>(&device))
                return amp->listRequests;
            return static_cast<Module &>(device).listRequests;
        };
        add(std::move(made));
        Tebil::AbstractSyncManager *sync = syncManager(device);
        ASSERT_TRUE(sync) << c.what;
        EXPECT_EQ(sync->isHeld(Tebil::SyncCategory::CusConList), c.followed) << c.what;
        EXPECT_TRUE(reaches(device, listRequests, c.followed ? 1 : 0)) << c.what;
        if (!c.followed) {
            Q_EMIT device.cusConListChangePossible();
            device.setOnline(false);
            device.setOnline(true);
            EXPECT_TRUE(reaches(device, listRequests, 0)) << c.what;
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return sync->linkState(5) == Tebil::AbstractSyncManager::InSync; }, 3000))
            << c.what;

        // A possible change of the list and coming back online ask again; going offline does not.
        Q_EMIT device.cusConListChangePossible();
        EXPECT_TRUE(reaches(device, listRequests, 2)) << c.what;
        device.setOnline(false);
        EXPECT_TRUE(reaches(device, listRequests, 2)) << c.what;
        device.setOnline(true);
        EXPECT_TRUE(reaches(device, listRequests, 3)) << c.what;
        ASSERT_TRUE(waitUntil([&] { return sync->linkState(5) == Tebil::AbstractSyncManager::InSync; }, 3000));

        // Announced again: still one hold, one connection, one request per trigger.
        Q_EMIT deviceManager.deviceFound(&device);
        EXPECT_TRUE(reaches(device, listRequests, 3)) << c.what;
        Q_EMIT device.cusConListChangePossible();
        EXPECT_TRUE(reaches(device, listRequests, 4)) << c.what;
    }

    // The holds on the lists go with the manager.
    Tebil::AbstractSyncManager *sync = syncManager(*owned.front());
    cus.reset();
    EXPECT_FALSE(sync->isHeld(Tebil::SyncCategory::CusConList));
}

TEST_F(ManagerFixture, IgnoresADeviceWithoutSyncManager)
{
    // Announced by the device manager without being registered with it.
    const std::unique_ptr<Amp2> stray = makeAmp2(UidA);
    Q_EMIT deviceManager.deviceFound(stray.get());
    Q_EMIT deviceManager.deviceFound(nullptr);
    Q_EMIT stray->cusConListChangePossible();
    // Nor is it retried: it was never asked.
    ASSERT_TRUE(retryRoundsPass());
    EXPECT_TRUE(hasListRequests(*stray, 0));
}

TEST_F(ManagerFixture, KeepsTheDefaultRetryInterval)
{
    const Manager fresh(&deviceManager, &repository());
    EXPECT_EQ(fresh.retryInterval(), Manager::DefaultRetryIntervalMs);
    EXPECT_EQ(Manager::DefaultRetryIntervalMs, 5000);
}

// --- list answers

TEST_F(ManagerLists, CreatesOneSynchroniserPerIdentifierAndTellsItEveryDevice)
{
    QList<int> devicesWhenFound;
    QList<QByteArray> found;
    QObject::connect(cus.get(), &Manager::cusConFound, cus.get(), [&](const QByteArray &id) {
        found.append(id);
        ASSERT_TRUE(cus->syncer(id));
        devicesWhenFound.append(cus->syncer(id)->devices().size());
    });
    addBoth();

    EXPECT_EQ(found, (QList<QByteArray>{"alpha", "beta"}));
    EXPECT_EQ(devicesWhenFound, (QList<int>{0, 0})) << "found before any device is added";
    DeviceSyncer *alphaSyncer = cus->syncer("alpha");
    ASSERT_TRUE(alphaSyncer);
    EXPECT_EQ(alphaSyncer->parent(), cus.get());
    EXPECT_EQ(alphaSyncer->devices(), (QSet<Tebik::Device *>{a, b}));
    EXPECT_EQ(alphaSyncer->state(), Tebil::Cus::DefinitionState::Complete) << "both definition blocks were read";
    EXPECT_EQ(cus->syncer("beta")->devices(), (QSet<Tebik::Device *>{a}));
    EXPECT_EQ(cus->syncer("gamma"), nullptr);
    EXPECT_EQ(cus->cusConIdsOf(a), (QList<QByteArray>{"alpha", "beta"}));
    EXPECT_EQ(cus->cusConIdsOf(b), (QList<QByteArray>{"alpha"}));
    EXPECT_TRUE(cus->cusConIdsOf(nullptr).isEmpty());
    EXPECT_EQ(cus->allCusConIds(), (QList<QByteArray>{"alpha", "beta"}));
    QStringList names = cus->cusConNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    // A later answer reads the definitions again and creates nothing new.
    const int reads = a->definitionReads;
    cus->requestList(a);
    ASSERT_TRUE(awaitList(*a));
    // The reads follow the list: the synchronisers ask once they are told.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return a->definitionReads >= reads + 2; }, 3000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(a->definitionReads, reads + 2);
    EXPECT_EQ(found.size(), 2);
    EXPECT_EQ(cus->syncer("alpha"), alphaSyncer);
}

TEST_F(ManagerLists, KeepsAnIdentifierListedTwiceTwiceAndTellsItsSynchroniserTwice)
{
    addBoth();
    a->entries = QList<QByteArray>{listEntry(*alpha), listEntry(*beta), listEntry(*alpha)};
    const int reads = a->definitionReads;
    cus->requestList(a);
    ASSERT_TRUE(awaitList(*a));
    EXPECT_EQ(cus->cusConIdsOf(a), (QList<QByteArray>{"alpha", "beta", "alpha"}));
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return a->definitionReads >= reads + 3; }, 3000));
    ASSERT_TRUE(settle());
    EXPECT_EQ(a->definitionReads, reads + 3) << "alpha's definition is read at each of its entries";
    EXPECT_EQ(cus->allCusConIds(), (QList<QByteArray>{"alpha", "beta"}));
}

TEST_F(ManagerLists, SortsAllIdentifiersBytewise)
{
    addBoth();
    const auto entry = [](const QByteArray &id) {
        return listEntry(*definition(id, QStringLiteral("x"), {}));
    };
    // Upper case before lower case, a prefix before the longer identifier, bytes above 127 last.
    b->entries = QList<QByteArray>{entry("b"), entry("\xe9t\xe9"), entry("B"), entry("alphabet")};
    cus->requestList(b);
    ASSERT_TRUE(awaitList(*b));
    EXPECT_EQ(cus->allCusConIds(), (QList<QByteArray>{"B", "alpha", "alphabet", "b", "beta", "\xe9t\xe9"}));
}

TEST_F(ManagerLists, AnEmptyListTakesTheDeviceOutOfEverySynchroniserAndDeletesNone)
{
    addBoth();
    QSignalSpy removed(cus.get(), &Manager::cusConRemoved);
    b->entries = QList<QByteArray>{};
    cus->requestList(b);
    ASSERT_TRUE(awaitList(*b));
    EXPECT_TRUE(cus->cusConIdsOf(b).isEmpty());
    ASSERT_TRUE(cus->syncer("alpha"));
    EXPECT_EQ(cus->syncer("alpha")->devices(), (QSet<Tebik::Device *>{a}));
    SyncerTest::carryOutPendingDeletions();
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(cus->allCusConIds(), (QList<QByteArray>{"alpha", "beta"}));
}

TEST_F(ManagerLists, AnInconsistentAnswerChangesNothing)
{
    addBoth();
    const QList<Tebik::Device *> devicesBefore = cus->syncer("alpha")->devices().values();
    // The two components of the device answer different lists.
    a->commandFactories().first()->setComponentCount(2);
    a->entriesByComponent.insert(0, {listEntry(*alpha)});
    a->entriesByComponent.insert(1, {listEntry(*beta)});
    a->outcomes = {ListOutcome::Busy};
    const int listsBefore = lists(*a);
    LogCapture log;
    QSignalSpy failed(cus.get(), &Tebil::Cus::Manager::listRequestFailed);
    cus->requestList(a);
    ASSERT_TRUE(waitUntil([&] { return log.contains(QtWarningMsg, QStringLiteral("Got inconsistent CusCon from")); },
                          3000));
    // The busy answer, then the inconsistent one: whoever waits for the list learns that neither brought it.
    ASSERT_EQ(failed.count(), 2);
    for (const QList<QVariant> &arguments : qAsConst(failed))
        EXPECT_EQ(arguments.at(0).value<Tebik::Device *>(), static_cast<Tebik::Device *>(a));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Got inconsistent CusCon from ") + a->identityString()));
    EXPECT_EQ(cus->retryCount(a), 0) << "an inconsistent answer ends the retrying";
    EXPECT_EQ(lists(*a), listsBefore);
    EXPECT_EQ(cus->cusConIdsOf(a), (QList<QByteArray>{"alpha", "beta"}));
    EXPECT_EQ(cus->syncer("alpha")->devices().size(), devicesBefore.size());
    const int requests = a->listRequests;
    ASSERT_TRUE(retryRoundsPass());
    EXPECT_TRUE(hasListRequests(*a, requests));
    a->commandFactories().first()->setComponentCount(1);
}

TEST_F(ManagerLists, ADestroyedSynchroniserLeavesEveryTable)
{
    addBoth();
    // Both devices list alpha; erasing it everywhere ends its synchroniser without a new list.
    QSignalSpy removed(cus.get(), &Manager::cusConRemoved);
    cus->syncer("alpha")->eraseEverywhere();
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 1; }, 3000));
    EXPECT_EQ(removed.at(0).at(0).toByteArray(), QByteArray("alpha"));
    EXPECT_EQ(cus->syncer("alpha"), nullptr);
    EXPECT_EQ(cus->cusConIdsOf(a), (QList<QByteArray>{"beta"}));
    EXPECT_TRUE(cus->cusConIdsOf(b).isEmpty());
    EXPECT_EQ(cus->allCusConIds(), (QList<QByteArray>{"beta"}));
    EXPECT_TRUE(cus->syncer("beta"));

    // Beta loses its only device through a list without it, and goes too.
    a->entries = QList<QByteArray>{};
    cus->requestList(a);
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 2; }, 3000));
    EXPECT_EQ(cus->syncer("beta"), nullptr);
    EXPECT_TRUE(cus->allCusConIds().isEmpty());
}

// --- failed list requests

TEST_F(ManagerFixture, RetriesBusyAnswersUntilTheTenthInARow)
{
    Amp2 &device = add(makeAmp2(UidA));
    ASSERT_TRUE(awaitList(device));
    LogCapture log;
    device.outcomes = repeated(9, ListOutcome::Busy);
    cus->requestList(&device);
    // The request and eight retries fail; the ninth retry is answered.
    ASSERT_TRUE(waitUntil([&] { return lists(device) == 2; }, 5000));
    EXPECT_TRUE(hasListRequests(device, 11));
    EXPECT_EQ(cus->retryCount(&device), 0);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("CusConListRequest to ") + device.identityString()
                                          + QStringLiteral(" failed: Request rejected by device.")),
              9);

    // Ten in a row: no more retries.
    device.outcomes = repeated(11, ListOutcome::Busy);
    cus->requestList(&device);
    ASSERT_TRUE(waitUntil([&] { return device.outcomes.size() == 1; }, 5000));
    // The tenth failure in a row, once handled, ends the streak; then no retry may follow.
    ASSERT_TRUE(waitUntil([&] { return cus->retryCount(&device) == 0; }, 5000)) << cus->retryCount(&device);
    ASSERT_TRUE(retryRoundsPass());
    EXPECT_TRUE(hasListRequests(device, 21));
    EXPECT_EQ(cus->retryCount(&device), 0);

    // A later failure counts from 1 again, so it is retried.
    cus->requestList(&device);
    ASSERT_TRUE(waitUntil([&] { return lists(device) == 3; }, 3000));
    EXPECT_TRUE(hasListRequests(device, 23));
}

TEST_F(ManagerFixture, RetriesTimeOutsOnlyWhileTheDeviceIsOnline)
{
    constexpr int RetryMs = 150;
    makeManager(RetryMs);
    Amp2 &device = add(makeAmp2(UidA));
    ASSERT_TRUE(awaitList(device));
    Tebil::AbstractSyncManager *sync = syncManager(device);
    LogCapture log;
    device.outcomes = {ListOutcome::TimeOut, ListOutcome::TimeOut};
    cus->requestList(&device);
    ASSERT_TRUE(waitUntil([&] { return cus->retryCount(&device) == 2; }, 3000));
    EXPECT_EQ(sync->linkState(Tebil::SyncCategory::CusConList), Tebil::AbstractSyncManager::OutOfSync);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("failed: Request timed out.")));

    device.setOnline(false);
    ASSERT_TRUE(retryRoundsPass());
    EXPECT_TRUE(hasListRequests(device, 3)) << "not retried while offline";
    EXPECT_EQ(cus->retryCount(&device), 2);
    device.setOnline(true);
    ASSERT_TRUE(awaitList(device));
    EXPECT_EQ(cus->retryCount(&device), 0);
    EXPECT_EQ(sync->linkState(Tebil::SyncCategory::CusConList), Tebil::AbstractSyncManager::InSync);
}

TEST_F(ManagerFixture, DoesNotRetryOtherRejections)
{
    Amp2 &device = add(makeAmp2(UidA));
    ASSERT_TRUE(awaitList(device));
    device.outcomes = {ListOutcome::Busy, ListOutcome::BadRequest};
    LogCapture log;
    QSignalSpy failed(cus.get(), &Tebil::Cus::Manager::listRequestFailed);
    QSignalSpy received(cus.get(), &Tebil::Cus::Manager::receivedListFromDevice);
    cus->requestList(&device);
    ASSERT_TRUE(waitUntil([&] { return device.outcomes.isEmpty(); }, 5000));
    // Both failures handled, then a look for a retry that must not come.
    ASSERT_TRUE(waitUntil([&] { return log.count(QtWarningMsg, QStringLiteral("CusConListRequest to")) == 2; }, 5000));
    // Each failure, retryable or not, is told to whoever waits for the list.
    ASSERT_EQ(failed.count(), 2);
    for (const QList<QVariant> &arguments : qAsConst(failed))
        EXPECT_EQ(arguments.at(0).value<Tebik::Device *>(), static_cast<Tebik::Device *>(&device));
    EXPECT_EQ(received.count(), 0);
    ASSERT_TRUE(retryRoundsPass());
    EXPECT_EQ(device.listRequests, 3) << "found, first try, one retry";
    EXPECT_EQ(cus->retryCount(&device), 0) << "the rejection also ends the BUSY streak";
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("CusConListRequest to")), 2);
}

TEST_F(ManagerFixture, ForgetsADeviceThatIsDestroyed)
{
    // Asked directly, never announced: a BUSY answer puts it on the retry timer.
    auto stray = makeAmp2(UidA);
    stray->entries = QList<QByteArray>{listEntry(*definition("x", QStringLiteral("X"), {}))};
    cus->requestLists({stray.get()});
    ASSERT_TRUE(waitUntil([&] { return lists(*stray) == 1; }, 3000));
    const Tebik::Device *address = stray.get();
    EXPECT_EQ(cus->cusConIdsOf(address), QList<QByteArray>{"x"});
    stray->outcomes = repeated(5, ListOutcome::Busy);
    cus->requestList(stray.get());
    ASSERT_TRUE(waitUntil([&] { return cus->retryCount(stray.get()) > 0; }, 3000));
    stray.reset();
    // The retry timer must not reach it any more.
    ASSERT_TRUE(retryRoundsPass());
    EXPECT_EQ(cus->retryCount(address), 0);
    EXPECT_TRUE(cus->cusConIdsOf(address).isEmpty());
}

TEST_F(ManagerFixture, ADeviceDestroyedWithItsListRequestPendingEndsTheRequestQuietly)
{
    // Asked directly and destroyed before the answer: the request fails while the device is being destroyed.
    for (ListOutcome outcome : {ListOutcome::Answer, ListOutcome::TimeOut}) {
        auto stray = makeAmp2(UidA);
        stray->outcomes = {outcome};
        const Tebik::Device *address = stray.get();
        LogCapture log;
        cus->requestList(stray.get());
        stray.reset();
        ASSERT_TRUE(retryRoundsPass());
        EXPECT_EQ(cus->retryCount(address), 0);
        EXPECT_TRUE(cus->cusConIdsOf(address).isEmpty());
        EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("CusConListRequest to")), 0);
    }
}

TEST_F(ManagerFixture, ATakeOverReadsTheHeldListAgain)
{
    Amp2 &device = add(makeAmp2(UidA));
    auto *sync = dynamic_cast<Tebil::SyncManagerBase *>(syncManager(device));
    ASSERT_TRUE(sync);
    ASSERT_TRUE(waitUntil([&] { return sync->linkState(Tebil::SyncCategory::CusConList) == Tebil::AbstractSyncManager::InSync; }, 3000));
    const int before = device.listRequests;

    // Losing the connection drops every item state; taking the device over must bring the held list back.
    sync->stopPulsing();
    ASSERT_TRUE(waitUntil([&] { return sync->linkState(Tebil::SyncCategory::CusConList) == Tebil::AbstractSyncManager::OutOfSync; }, 3000));
    sync->takeOverAndResync();
    EXPECT_TRUE(waitUntil([&] { return sync->linkState(Tebil::SyncCategory::CusConList) == Tebil::AbstractSyncManager::InSync; }, 3000));
    EXPECT_TRUE(hasListRequests(device, before + 1));
}

TEST_F(ManagerFixture, RetriesAtTheRealInterval)
{
    makeManager(Manager::DefaultRetryIntervalMs);
    QElapsedTimer clock;
    clock.start();
    auto made = makeAmp2(UidA);
    made->outcomes = {ListOutcome::Busy};
    Amp2 &device = add(std::move(made));
    ASSERT_TRUE(waitUntil([&] { return lists(device) == 1; }, 9000));
    // The timer runs from the manager's construction; a coarse timer may fire 5% early.
    EXPECT_GE(clock.elapsed(), 4500);
    EXPECT_TRUE(hasListRequests(device, 2));
}

// --- rescan and requests for sets of devices

TEST_F(ManagerFixture, RescanAsksOnlySupportingDevicesThatAreWhollyOnline)
{
    Amp2 &online = add(makeAmp2(UidA));
    Amp2 &offline = add(makeAmp2(UidB));
    Module &old = add(makeModule(UidC, 154, Tebik::FirmwareVersionNumber(0, 101, 0, 0)));
    Module &module = add(makeModule(UidC + 1));
    ASSERT_TRUE(hasListRequests(online, 1));
    ASSERT_TRUE(hasListRequests(module, 1));
    offline.setOnline(false);

    const int onlineBefore = online.listRequests;
    const int offlineBefore = offline.listRequests;
    const int moduleBefore = module.listRequests;
    EXPECT_EQ(cus->rescan(), (QSet<Tebik::Device *>{&online, &module})) << "it says whom it asked";
    EXPECT_TRUE(hasListRequests(online, onlineBefore + 1));
    EXPECT_TRUE(hasListRequests(module, moduleBefore + 1));
    EXPECT_TRUE(hasListRequests(offline, offlineBefore));
    EXPECT_TRUE(hasListRequests(old, 0));

    // A set of devices is asked whatever their state.
    cus->requestLists({&offline, &old});
    EXPECT_TRUE(hasListRequests(offline, offlineBefore + 1));
    EXPECT_TRUE(hasListRequests(old, 1));
}

} // namespace
