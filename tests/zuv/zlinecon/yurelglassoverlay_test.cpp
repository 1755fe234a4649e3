// The glass overlay of the controller window over the real sync manager of a
// simulated amplifier found on loopback UDP: what it says and offers as the
// link state changes, while the amplifier is engaged elsewhere, refuses the
// connection, goes offline or has its preset transferred.
#include "zlineconfixture.h"

#include "zuv/zlinecon/yurelglassoverlay.h"

#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devices/synccategory.h"
#include "tebik/device/device.h"
#include "tebik/widgets/style/uiscale.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace LineConTest;
using Tebil::AbstractSyncManager;
using Tebil::SyncCategory;
using ZlineCon::YurelGlassOverlay;

namespace {

constexpr int PulseMessage = 9;

bool isPulse(const Tebik::BasicHeader &h)
{
    return h.type() == PulseMessage;
}

bool isForcedPulse(const Tebik::BasicHeader &h)
{
    const QByteArray payload = h.payload();
    // The size test keeps at(1) in range, so an empty or one-byte payload counts as an ordinary
    // pulse. A payload of the bytes 0, 1 is a forced one.
    return isPulse(h) && payload.size() > 1 && payload.at(1) == 1;
}

//! What the overlay showed when something happened.
struct Seen
{
    // Each field is a copy, so a record keeps what was shown at that moment even after the overlay
    // has moved on.
    AbstractSyncManager::LinkState state;
    bool active;
    QString label;
    bool progressShown;
    int progress;
    bool buttonShown;
    bool buttonEnabled;
    QString button;
};

class Overlay : public LineConFixture
{
protected:
    void SetUp() override
    {
        LineConFixture::SetUp();
        manager = syncManager(device(0));
        ASSERT_TRUE(manager);
        window.resize(800, 600);
        // The window is the parent and deletes the overlay, so the test keeps only a plain
        // pointer.
        overlay = new YurelGlassOverlay(device(0), manager, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Connected after the overlay, so the overlay has reacted when these run.
        QObject::connect(manager, &AbstractSyncManager::linkStateChanged, &window,
                         [this] { seenOnLinkChange.append(seen()); });
        QObject::connect(manager, &AbstractSyncManager::presetSyncStarted, &window,
                         [this] { seenOnPresetStart.append(seen()); });
        QObject::connect(device(0), &Tebik::Device::onlineStateChanged, &window,
                         [this] { seenOnOnlineChange.append(seen()); });
    }
    void TearDown() override
    {
        // Holds are released while the manager still exists, before the fixture is taken down. The
        // manager is null if SetUp() stopped early.
        if (manager && !held.isEmpty())
            manager->releaseCategories(held);
        LineConFixture::TearDown();
    }

    Tebil::AbstractSyncManager *syncManager(Tebik::Device *d) const { return deviceManager.syncManagerFor(d); }

    void hold(const QSet<int> &categories)
    {
        // Remembers the union of all holds, so TearDown() can release them in a single call.
        held += categories;
        manager->holdCategories(categories);
    }

    Seen seen() const
    {
        // The values are matched to the fields of Seen by position, so both lists must keep the
        // same order.
        return {manager->overallLinkState(),
                overlay->isActive(),
                overlay->messageLabel()->text(),
                overlay->progressBar()->isVisibleTo(overlay),
                overlay->progressBar()->value(),
                overlay->actionButton()->isVisibleTo(overlay),
                overlay->actionButton()->isEnabled(),
                overlay->actionButton()->text()};
    }
    bool awaitState(AbstractSyncManager::LinkState state, int ms = 8000)
    {
        return waitUntil([&] { return manager->overallLinkState() == state; }, ms);
    }
    bool awaitEngaged(int ms = 8000)
    {
        // OutOfSync alone is ambiguous, as a device that allows no take-over ends there too;
        // canTakeOver() separates the two cases.
        return waitUntil(
            [&] { return manager->overallLinkState() == AbstractSyncManager::OutOfSync && manager->canTakeOver(); },
            ms);
    }
    // Forced pulses also satisfy isPulse(), so pulses(false) counts both kinds and pulses(true)
    // only the forced ones.
    int pulses(bool forced) { return commands(0, forced ? isForcedPulse : isPulse); }
    //! The button, once laid out, is 100 px wide at least and as wide as its icon and text need.
    bool buttonShowsItsText()
    {
        QPushButton *button = overlay->actionButton();
        // Polled because the layout may run after the text has changed. If px(100) is 100, a size
        // hint of 80 demands a width of 100 and a hint of 140 demands 140.
        return waitUntil([button] { return button->width() >= qMax(Tebik::UiScale::px(100), button->sizeHint().width()); },
                         1000);
    }

    QWidget window;
    YurelGlassOverlay *overlay = nullptr;
    Tebil::AbstractSyncManager *manager = nullptr;
    QSet<int> held;
    QList<Seen> seenOnLinkChange;
    QList<Seen> seenOnPresetStart;
    QList<Seen> seenOnOnlineChange;
};

} // namespace

TEST_F(Overlay, StartsHiddenWithTheSynchronizeButton)
{
    EXPECT_FALSE(overlay->isActive());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(overlay->messageLabel()->text().isEmpty());
    EXPECT_EQ(overlay->messageLabel()->textFormat(), Qt::PlainText) << "the device name is never markup";
    EXPECT_EQ(overlay->messageLabel()->alignment(), Qt::AlignCenter);
    EXPECT_EQ(overlay->actionButton()->text(), "Synchronize");
    EXPECT_TRUE(overlay->actionButton()->isEnabled());
    EXPECT_TRUE(overlay->actionButton()->property("important").toBool());
    EXPECT_EQ(overlay->actionButton()->minimumWidth(), Tebik::UiScale::px(100));
    EXPECT_EQ(overlay->progressBar()->minimum(), 0);
    EXPECT_EQ(overlay->progressBar()->maximum(), 100);
}

TEST_F(Overlay, PresetTransferCoversTheWindowUntilInSync)
{
    hold({SyncCategory::Connection, SyncCategory::Preset});
    ASSERT_TRUE(waitUntil([&] { return !seenOnPresetStart.isEmpty(); }, 8000));
    // Judged from the record taken when the signal arrived, as the transfer may be over before the
    // test looks at the overlay.
    EXPECT_TRUE(seenOnPresetStart.first().active);
    EXPECT_EQ(seenOnPresetStart.first().progress, 0);
    ASSERT_TRUE(awaitState(AbstractSyncManager::InSync));
    EXPECT_TRUE(waitUntil([&] { return !overlay->isActive(); }, 3000));
    EXPECT_FALSE(overlay->isVisible());

    // While syncing the bar runs and no button is offered.
    const auto syncing = std::find_if(seenOnLinkChange.begin(), seenOnLinkChange.end(),
                                      [](const Seen &s) { return s.state == AbstractSyncManager::Syncing; });
    // Stops the test if no Syncing state was recorded, since the lines below dereference the
    // iterator.
    ASSERT_NE(syncing, seenOnLinkChange.end());
    EXPECT_EQ(syncing->label, "Synchronizing...");
    EXPECT_TRUE(syncing->progressShown);
    EXPECT_FALSE(syncing->buttonShown);
}

TEST_F(Overlay, EngagedDeviceIsTakenOverByTheButton)
{
    // Engaged elsewhere until a forced pulse takes the amplifier over.
    amp(0).busyDetails = 0x01;
    bool takenOver = false;
    amp(0).refuseBusy = [&takenOver](const Tebik::BasicHeader &h) {
        // The flag is updated before the answer is computed, so the forced pulse itself is already
        // accepted, and so are all pulses after it.
        takenOver = takenOver || isForcedPulse(h);
        return isPulse(h) && !takenOver;
    };
    hold({SyncCategory::Connection});
    ASSERT_TRUE(awaitEngaged());
    ASSERT_TRUE(waitUntil([&] { return overlay->isActive(); }, 3000));
    EXPECT_EQ(overlay->messageLabel()->text(), "\"Amp A\" is engaged by another control unit");
    EXPECT_EQ(overlay->actionButton()->text(), "Take Over Connection");
    EXPECT_TRUE(buttonShowsItsText()) << overlay->actionButton()->width();
    EXPECT_TRUE(overlay->actionButton()->isVisibleTo(overlay));
    EXPECT_FALSE(overlay->progressBar()->isVisibleTo(overlay));

    // Shows that the manager never forces a connection by itself, so the one forced pulse counted
    // next comes from the click.
    ASSERT_EQ(pulses(true), 0);
    overlay->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return pulses(true) == 1; }, 3000)) << "the take-over is forced";
    // Waits for the connection category alone, because the overall state also depends on the
    // custom-control list requested below.
    ASSERT_TRUE(waitUntil([&] { return manager->linkState(SyncCategory::Connection) == AbstractSyncManager::InSync; },
                          8000));
    // The custom-control list the manager holds is not read again by the resync; ask for it.
    cus->rescan();
    ASSERT_TRUE(awaitState(AbstractSyncManager::InSync));
    EXPECT_FALSE(overlay->isActive());
}

TEST_F(Overlay, LostSynchronizationResyncsWithoutForce)
{
    // BUSY without the detail: the device does not allow a take-over.
    amp(0).refuseBusy = isPulse;
    hold({SyncCategory::Connection});
    ASSERT_TRUE(awaitState(AbstractSyncManager::OutOfSync));
    ASSERT_TRUE(waitUntil([&] { return overlay->isActive(); }, 3000));
    EXPECT_FALSE(manager->canTakeOver());
    EXPECT_EQ(overlay->messageLabel()->text(), "Lost synchronization with \"Amp A\"");
    EXPECT_EQ(overlay->actionButton()->text(), "Synchronize");
    EXPECT_TRUE(buttonShowsItsText()) << overlay->actionButton()->width();

    // Ordinary pulses have already been sent by now, so the click is judged by an increase over
    // this count.
    const int before = pulses(false);
    overlay->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return pulses(false) > before; }, 3000));
    EXPECT_EQ(pulses(true), 0);
}

TEST_F(Overlay, OfflineDeviceDisablesTheButtonUntilItIsBack)
{
    hold({SyncCategory::Connection});
    ASSERT_TRUE(awaitState(AbstractSyncManager::InSync));
    host(0).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return !device(0)->allComponentsOnline(); }, 8000));
    // The overlay gets a wait of its own, as it need not appear at the same moment the device is
    // seen as offline.
    ASSERT_TRUE(waitUntil([&] { return overlay->isActive(); }, 8000));
    EXPECT_EQ(overlay->messageLabel()->text(), "No connection to \"Amp A\"");
    EXPECT_EQ(overlay->actionButton()->text(), "Synchronize");
    EXPECT_TRUE(buttonShowsItsText()) << overlay->actionButton()->width();
    EXPECT_FALSE(overlay->actionButton()->isEnabled());

    // Drops the records made while going offline, so those read below belong to the return.
    seenOnOnlineChange.clear();
    host(0).setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return device(0)->allComponentsOnline(); }, 8000));
    ASSERT_FALSE(seenOnOnlineChange.isEmpty());
    // The record was taken during the signal itself, so the button must be enabled by the
    // overlay's reaction to the online change, without waiting for a new synchronization.
    EXPECT_TRUE(seenOnOnlineChange.last().buttonEnabled);
}

TEST_F(Overlay, UnreadableStateOffersARetryWhileOnline)
{
    hold({SyncCategory::Connection});
    ASSERT_TRUE(awaitState(AbstractSyncManager::InSync));
    // Setting the state directly stands in for a failed read. The checks below do not wait, so the
    // overlay has to react within this call.
    manager->setItemState(SyncCategory::Connection, AbstractSyncManager::Unreadable);
    ASSERT_EQ(manager->overallLinkState(), AbstractSyncManager::Unreadable);
    EXPECT_TRUE(overlay->isActive());
    EXPECT_EQ(overlay->messageLabel()->text(), "The device state of \"Amp A\" could not be read");
    EXPECT_EQ(overlay->actionButton()->text(), "Retry");
    EXPECT_TRUE(buttonShowsItsText()) << overlay->actionButton()->width();
}

TEST_F(Overlay, SyncingAloneKeepsAHiddenOverlayHiddenAndProgressRounds)
{
    hold({SyncCategory::Connection});
    ASSERT_TRUE(awaitState(AbstractSyncManager::InSync));
    // The message changes but the overlay stays down. PresetTransferCoversTheWindowUntilInSync
    // shows it active once a preset transfer starts.
    manager->setItemState(SyncCategory::Connection, AbstractSyncManager::Syncing);
    EXPECT_FALSE(overlay->isActive());
    EXPECT_EQ(overlay->messageLabel()->text(), "Synchronizing...");

    // Progress is a fraction that is rounded to whole percent: 0.996 gives 99.6 and shows 100, and
    // 0.125 gives exactly 12.5 and shows 13. Plain truncation would give 99 and 12.
    const std::pair<double, int> cases[] = {{0.996, 100}, {0.004, 0}, {0.5, 50}, {0.125, 13}};
    for (const auto &c : cases) {
        Q_EMIT manager->syncProgressed(c.first);
        EXPECT_EQ(overlay->progressBar()->value(), c.second) << c.first;
    }
}
