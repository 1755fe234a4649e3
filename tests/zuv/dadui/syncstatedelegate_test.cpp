// The sync-state cells of device lists: the LED and tool tip per state, an
// absent state, unchanged states that keep their pulse, and the background.

#include "zuv/dadui/syncstatedelegate.h"

#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTableView>

namespace {

using Tebil::Dad::SyncState;
using Zuv::Dad::SyncStateDelegate;
using Zuv::Dad::SyncStateLed;

// Checks what the delegate's paint() leaves behind: the state widget it places in the view's cell,
// and the pixels it draws. A test writes a state, text or brush into a one-cell model, calls
// paintCell() and reads the returned widget or the painted image. Changes to the model are
// followed by another paint before the cell is read. Each style colour has its own value, so a
// comparison shows which style property the LED took.
const QColor meterColour(10, 10, 10);
const QColor inSyncColour(0, 200, 0);
const QColor syncingColour(200, 200, 0);
const QColor outOfSyncColour(200, 0, 0);

class SyncStateDelegateTest : public ::testing::Test
{
protected:
    SyncStateDelegateTest()
        : model(1, 1)
    {
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        style->setProperty("meterBackground", meterColour);
        style->setProperty("linkIndicatorInSync", inSyncColour);
        style->setProperty("linkIndicatorSyncing", syncingColour);
        style->setProperty("linkIndicatorOutOfSync", outOfSyncColour);
        style->setProperty("defaultCornerRadius", 6);
        // Must come before any painting, as the view finds index widgets only for indexes of its
        // own model.
        view.setModel(&model);
        delegate = new SyncStateDelegate(&view, QSize(12, 12));
        model.setData(model.index(0, 0), QStringLiteral("Box 1"));
    }

    //! Paints the cell once, as the view would, and returns its widget.
    SyncStateLed *paintCell()
    {
        // Starts from a fresh, fully transparent image, so a pixel the delegate leaves alone keeps
        // alpha 0.
        painted = QImage(100, 30, QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        QPainter painter(&painted);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 100, 30);
        delegate->paint(&painter, option, model.index(0, 0));
        // Null when the cell has no widget or one of another type.
        return qobject_cast<SyncStateLed *>(view.indexWidget(model.index(0, 0)));
    }
    void setState(SyncState state) { model.setData(model.index(0, 0), int(state), SyncStateDelegate::SyncStateRole); }
    // The view is never shown, so isVisible() would be false for every LED; this asks whether the
    // LED would show along with its cell.
    static bool ledShown(SyncStateLed *cell) { return cell->led()->isVisibleTo(cell); }

    // Declared before the view, so it is destroyed after it.
    QStandardItemModel model;
    QTableView view;
    SyncStateDelegate *delegate = nullptr;
    //! What the last paintCell() drew.
    QImage painted;
};

// A row fills either steady or the pair from and to; the colours left as {} are invalid, and the
// loop picks its checks by that.
struct StateCase
{
    SyncState state;
    QColor steady; //!< invalid for a pulse
    QColor from;
    QColor to;
    const char *toolTip;
};

TEST_F(SyncStateDelegateTest, EachStateGivesItsLedAndToolTip)
{
    const StateCase cases[] = {
        {Tebil::Dad::Unmapped, meterColour, {}, {}, "Object is not associated to a physical device"},
        {Tebil::Dad::Offline, outOfSyncColour, {}, {}, "Physical device is unreachable"},
        {Tebil::Dad::Inconsistent, {}, meterColour, outOfSyncColour, "Object state is inconsistent"},
        {Tebil::Dad::Communicating, syncingColour, {}, {}, "Communicating..."},
        {Tebil::Dad::ReadyToSync, {}, syncingColour, inSyncColour, "Device is ready, but currently not synced."},
        {Tebil::Dad::Syncing, syncingColour, {}, {}, "Currently syncing state..."},
        {Tebil::Dad::InSync, inSyncColour, {}, {},
         "Device is in sync.\nAuto EQ will apply immediately if selected."},
        {Tebil::Dad::SyncLost, {}, outOfSyncColour, syncingColour, "Synchronisation has been lost"},
    };
    // The rows share one cell, so changes between states are covered too: Communicating follows
    // the pulsing Inconsistent and must end the fade.
    for (const StateCase &c : cases) {
        SCOPED_TRACE(int(c.state));
        setState(c.state);
        SyncStateLed *cell = paintCell();
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(ledShown(cell));
        // Ends the test on an empty optional, which the next line would otherwise dereference.
        ASSERT_TRUE(cell->state().has_value());
        EXPECT_EQ(*cell->state(), c.state);
        EXPECT_EQ(cell->toolTip(), QString::fromUtf8(c.toolTip));
        EXPECT_EQ(cell->label()->text(), QStringLiteral("Box 1"));
        if (c.steady.isValid()) {
            EXPECT_FALSE(cell->led()->isFading());
            EXPECT_EQ(cell->led()->color(), c.steady);
        } else {
            ASSERT_TRUE(cell->led()->isFading());
            EXPECT_EQ(cell->led()->fadeAnimation()->startValue().value<QColor>(), c.from);
            EXPECT_EQ(cell->led()->fadeAnimation()->endValue().value<QColor>(), c.to);
            // Half of the 1000 ms period in each direction.
            EXPECT_EQ(cell->led()->fadeAnimation()->duration(), 500);
        }
    }
}

TEST_F(SyncStateDelegateTest, TheCellWidgetHasItsLedSizeAndMargins)
{
    setState(Tebil::Dad::InSync);
    SyncStateLed *cell = paintCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->led()->size(), QSize(12, 12));
    EXPECT_EQ(cell->led()->diameter(), QSize(12, 12));
    EXPECT_EQ(cell->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_TRUE(cell->testAttribute(Qt::WA_NoSystemBackground));
    EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), model.index(0, 0)), cell->sizeHint());
    // Painting again reuses the cell's widget.
    EXPECT_EQ(paintCell(), cell);
}

TEST_F(SyncStateDelegateTest, AnAbsentStateHidesTheLedAndKeepsTheToolTip)
{
    setState(Tebil::Dad::Offline);
    SyncStateLed *cell = paintCell();
    // Clears only the state role; the display text is a separate role and changes on its own
    // below, which shows that painting still updates the label without a state.
    model.setData(model.index(0, 0), QVariant(), SyncStateDelegate::SyncStateRole);
    model.setData(model.index(0, 0), QStringLiteral("Box 2"));
    paintCell();
    EXPECT_FALSE(ledShown(cell));
    EXPECT_FALSE(cell->state().has_value());
    EXPECT_EQ(cell->toolTip(), QStringLiteral("Physical device is unreachable"));
    EXPECT_EQ(cell->label()->text(), QStringLiteral("Box 2"));

    // The same state as before shows the LED again with its colour.
    setState(Tebil::Dad::Offline);
    paintCell();
    EXPECT_TRUE(ledShown(cell));
    EXPECT_EQ(cell->led()->color(), outOfSyncColour);
}

TEST_F(SyncStateDelegateTest, RepaintingAnUnchangedPulsingStateDoesNotRestartThePulse)
{
    setState(Tebil::Dad::ReadyToSync);
    SyncStateLed *cell = paintCell();
    ASSERT_TRUE(cell->led()->isFading());
    // The LED hands out its animation as const, but the test has to stop and move it.
    auto *animation = const_cast<QPropertyAnimation *>(cell->led()->fadeAnimation());
    // Paused at 300 of 500 ms, the animation can't advance by itself, so a restart by the repaint
    // would show as another time or as Running.
    animation->pause();
    animation->setCurrentTime(300);
    paintCell();
    EXPECT_EQ(animation->currentTime(), 300);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Paused);

    // A different pulsing state must restart the same animation object, now from the out-of-sync
    // colour instead of the syncing one.
    setState(Tebil::Dad::SyncLost);
    paintCell();
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(animation->startValue().value<QColor>(), outOfSyncColour);
}

TEST_F(SyncStateDelegateTest, ABackgroundBrushIsDrawnWithRoundedCorners)
{
    model.setData(model.index(0, 0), QBrush(Qt::blue), Qt::BackgroundRole);
    paintCell();
    EXPECT_EQ(painted.pixelColor(50, 15), QColor(Qt::blue));
    // With the fixture's corner radius of 6, the arc's centre is (6, 6); the middle of this pixel
    // is about 7.8 away, so even a smoothed edge leaves it untouched.
    EXPECT_EQ(painted.pixelColor(0, 0).alpha(), 0);
}

} // namespace
