/*
 * Drives a taskbar button through a fake backend that logs its calls, then compares the log with
 * what the taskbar should have been told. The fixture's factory hands out backends that write into
 * the fixture's own vector, so a test can attach a window, change state or value, and count
 * entries. Window handles tie an entry to its window, and calling the event filter directly stands
 * in for the system's button-created message. The factory is static state, so it has to be
 * installed before a button needs a backend and cleared when the test ends.
 */
#include "logcapture.h"
#include "testutil.h"

#include "tebik/widgets/overlays/wintaskbarbutton.h"

#include <QWindow>

#include <memory>
#include <vector>

using Tebik::WinTaskbarButton;

namespace {

struct Push
{
    WId window;
    quint64 completed;
    quint64 total;
    int flag;
};

// Records what a button tells the taskbar: one entry per value and state
// pair, the state completing the entry the value began.
class RecordingBackend : public Tebik::WinTaskbarBackend
{
public:
    explicit RecordingBackend(std::vector<Push> *pushes)
        : mPushes(pushes)
    {
    }
    void setProgressValue(WId window, quint64 completed, quint64 total) override
    {
        // The -1 matches no expected flag, so a value that no state call follows shows up as a
        // mismatch.
        mPushes->push_back({window, completed, total, -1});
    }
    void setProgressState(WId window, int flag) override
    {
        // ASSERT returns from this void method on failure, which keeps back() from being called on
        // an empty vector.
        ASSERT_FALSE(mPushes->empty());
        EXPECT_EQ(mPushes->back().window, window);
        mPushes->back().flag = flag;
    }

private:
    // Not owned; the vector must outlive the backend that writes to it.
    std::vector<Push> *mPushes;
};

class WinTaskbarButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WinTaskbarButton::setBackendFactory(
            [this](QString *) { return std::make_unique<RecordingBackend>(&pushes); });
        window.resize(200, 100);
    }
    // The stored lambda captures this fixture, so leaving it installed would keep a dangling
    // pointer for later tests.
    void TearDown() override { WinTaskbarButton::setBackendFactory({}); }

    std::vector<Push> pushes;
    QWindow window;
};

} // namespace

TEST_F(WinTaskbarButtonTest, ValuesAreClampedAndShownWhileTheStateShowsABar)
{
    window.show();
    WinTaskbarButton button;
    button.setWindow(&window);
    // Attaching to a visible window pushes at once: 0 of 100 with the no-progress flag.
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].window, window.winId());
    EXPECT_EQ(pushes[0].completed, 0u);
    EXPECT_EQ(pushes[0].total, 100u);
    EXPECT_EQ(pushes[0].flag, 0);

    button.setProgressState(WinTaskbarButton::Normal);
    button.setValue(150);
    EXPECT_EQ(button.value(), 100);
    // Three entries: the attach, the change to Normal, and 150 clamped to 100.
    ASSERT_EQ(pushes.size(), 3u);
    EXPECT_EQ(pushes[2].completed, 100u);
    EXPECT_EQ(pushes[2].flag, 2);
    button.setValue(-5);
    EXPECT_EQ(button.value(), 0);
    ASSERT_EQ(pushes.size(), 4u);
    EXPECT_EQ(pushes[3].completed, 0u);

    // The same value again and the same state again tell the taskbar nothing.
    button.setValue(0);
    button.setProgressState(WinTaskbarButton::Normal);
    EXPECT_EQ(pushes.size(), 4u);
}

TEST_F(WinTaskbarButtonTest, ValueChangesWithoutABarWaitForTheNormalState)
{
    window.show();
    WinTaskbarButton button;
    button.setWindow(&window);
    // Drops the entry made by attaching, so the counts below start from zero.
    pushes.clear();

    button.setValue(30);
    EXPECT_TRUE(pushes.empty());
    button.setProgressState(WinTaskbarButton::Indeterminate);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].flag, 1);
    // 40 is only stored here; it reaches the taskbar with the change to Normal below.
    button.setValue(40);
    EXPECT_EQ(pushes.size(), 1u);

    button.setProgressState(WinTaskbarButton::Normal);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[1].completed, 40u);
    EXPECT_EQ(pushes[1].flag, 2);
    // Error and Paused show the bar too.
    button.setProgressState(WinTaskbarButton::Paused);
    button.setValue(41);
    // Two entries from before, one for the change to Paused and one for 41.
    ASSERT_EQ(pushes.size(), 4u);
    EXPECT_EQ(pushes[3].completed, 41u);
    EXPECT_EQ(pushes[3].flag, 8);
}

TEST(WinTaskbarButtonFlags, StatesMapToTheTaskbarFlags)
{
    const struct
    {
        int state;
        int flag;
    } cases[] = {{WinTaskbarButton::NoProgress, 0}, {WinTaskbarButton::Indeterminate, 1},
                 {WinTaskbarButton::Normal, 2},     {WinTaskbarButton::Error, 4},
                 {WinTaskbarButton::Paused, 8},     {7, 8},
                 {-1, 8}};
    // The numbers 7 and -1 name no state and fall through to 8, the flag of Paused.
    for (const auto &c : cases)
        EXPECT_EQ(WinTaskbarButton::taskbarFlag(c.state), c.flag) << c.state;
}

TEST_F(WinTaskbarButtonTest, EachButtonCreatedEventPushesAgain)
{
    WinTaskbarButton button;
    // Attached before it is shown: nothing to push yet.
    button.setWindow(&window);
    button.setProgressState(WinTaskbarButton::Error);
    button.setValue(55);
    window.show();
    // Counting from here keeps the test independent of how many pushes showing the window causes.
    const size_t before = pushes.size();

    Tebik::WinTaskbarEventFilter::buttonCreated(window.winId());
    ASSERT_EQ(pushes.size(), before + 1);
    EXPECT_EQ(pushes.back().completed, 55u);
    EXPECT_EQ(pushes.back().flag, 4);
    Tebik::WinTaskbarEventFilter::buttonCreated(window.winId());
    EXPECT_EQ(pushes.size(), before + 2);

    // A handle of no window of ours sends nothing.
    QWindow other;
    // create() gives a native handle without showing the window; the offset then turns it into a
    // number the button does not follow.
    other.create();
    Tebik::WinTaskbarEventFilter::buttonCreated(other.winId() + 100000);
    EXPECT_EQ(pushes.size(), before + 2);
}

TEST_F(WinTaskbarButtonTest, AnotherWindowTakesOverAndAGoneWindowIsANoOp)
{
    window.show();
    WinTaskbarButton button;
    button.setWindow(&window);
    button.setProgressState(WinTaskbarButton::Normal);
    auto second = std::make_unique<QWindow>();
    second->show();
    pushes.clear();

    button.setWindow(second.get());
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].window, second->winId());
    // The first window no longer drives the button.
    Tebik::WinTaskbarEventFilter::buttonCreated(window.winId());
    EXPECT_EQ(pushes.size(), 1u);

    // Destroys the window while the button is still attached to it: the new value must be kept,
    // but nothing may be pushed.
    second.reset();
    button.setValue(70);
    EXPECT_EQ(pushes.size(), 1u);
    EXPECT_EQ(button.value(), 70);
}

TEST(WinTaskbarButtonBackend, AFailedBackendWarnsOnceAndTheButtonKeepsItsValues)
{
    // A factory reports failure by returning null and putting the text in the error string.
    WinTaskbarButton::setBackendFactory([](QString *error) {
        *error = QStringLiteral("Failed to create ITaskbarList3 0x80004005");
        return std::unique_ptr<Tebik::WinTaskbarBackend>();
    });
    ZuvTest::LogCapture log;
    QWindow window;
    window.show();
    WinTaskbarButton button;
    button.setWindow(&window);
    button.setProgressState(WinTaskbarButton::Normal);
    button.setValue(12);
    // Attaching, the state change and the value change could each try the backend, yet one warning
    // is expected in total.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Failed to create ITaskbarList3 0x80004005")), 1);
    EXPECT_EQ(button.value(), 12);
    EXPECT_EQ(button.progressState(), WinTaskbarButton::Normal);
    WinTaskbarButton::setBackendFactory({});
}
