#include "testutil.h"
#include "waituntil.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/plots/levelmeter.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

using namespace Tebik;

namespace {

const QColor Bar(Qt::green);
const QColor Background(Qt::blue);
const QColor Alarm(Qt::red);

//! Counts the timer events a watched object receives (the meter's redraw ticks).
class TickCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

//! A 10 x 100 px meter on a clock the test moves, redrawn every millisecond.
class LevelMeterTest : public ::testing::Test
{
protected:
    LevelMeterTest()
    {
        levelMeterRedrawInterval = 1;
        meter.setTimeSource([this] { return clock; });
        meter.installEventFilter(&ticks);
        meter.setColours(Bar, Bar, Bar, 0.5);
        meter.setBackground(Background);
        meter.setBackgroundAlarm(Alarm);
        meter.setFixedSize(10, 100);
        meter.setRange(-60, 0);
    }
    ~LevelMeterTest() override { levelMeterRedrawInterval = 20; }

    void show()
    {
        meter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    }
    //! Moves the clock and waits for the redraw timer's next tick.
    void advance(qint64 ms)
    {
        clock += ms;
        const int seen = ticks.count;
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return ticks.count > seen; }, 5000)) << "no redraw tick";
    }
    QColor pixelAt(int y) { return meter.grab().toImage().pixelColor(5, y); }

    qint64 clock = 1000;
    TickCounter ticks;
    LevelMeter meter;
};

} // namespace

TEST_F(LevelMeterTest, ValuesAreNormalisedToTheScale)
{
    show();
    meter.setValue(-30);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -30.0);
    EXPECT_EQ(pixelAt(25), Background);
    EXPECT_EQ(pixelAt(75), Bar);
    EXPECT_EQ(pixelAt(51), Bar) << "peak mark";

    // Above full scale the bar is clipped and the background turns to alarm.
    meter.setValue(6);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), 6.0);
    EXPECT_EQ(pixelAt(1), Bar);
    advance(1000);
    EXPECT_NEAR(meter.displayedValue(), -6.0, 1e-9);
    EXPECT_EQ(pixelAt(6), Alarm);
    EXPECT_EQ(pixelAt(50), Bar);
}

TEST_F(LevelMeterTest, ModeOneDecaysAndHoldsThePeakForTwoSeconds)
{
    show();
    meter.setValue(0);
    meter.setValue(-60);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), 0.0) << "a lower value does not pull the bar down";
    advance(1000);
    EXPECT_NEAR(meter.displayedValue(), -12.0, 1e-9);
    EXPECT_EQ(pixelAt(6), Alarm) << "the full-scale peak is still held";
    advance(1001);
    EXPECT_NEAR(meter.displayedValue(), -60 + 60 * 0.5998, 1e-9);
    // The peak dropped to the bar (0.6 of full scale): no alarm, no mark at the top.
    EXPECT_EQ(pixelAt(1), Background);
    EXPECT_EQ(pixelAt(6), Background);
    advance(3000);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -60.0);
    EXPECT_EQ(pixelAt(90), Background);
}

TEST_F(LevelMeterTest, ModeTwoLatchesTheAlarm)
{
    meter.setMeterMode(2);
    show();
    meter.setValue(0);
    advance(3000);
    advance(3000);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -60.0);
    EXPECT_EQ(pixelAt(50), Alarm);

    meter.setMeterMode(1);
    advance(10);
    EXPECT_EQ(pixelAt(50), Background);
}

TEST_F(LevelMeterTest, ModeZeroShowsEveryValueAsItIs)
{
    meter.setMeterMode(0);
    show();
    meter.setValue(-30);
    meter.setValue(-45);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -45.0);
    advance(5000);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -45.0);
}

TEST_F(LevelMeterTest, InvertedMeterGrowsFromTheTop)
{
    meter.setInverted(true);
    meter.setRange(-12, 0);
    show();
    meter.setValue(0);
    EXPECT_EQ(pixelAt(50), Background);
    EXPECT_EQ(pixelAt(95), Background);
    meter.setValue(-6);
    EXPECT_EQ(pixelAt(25), Bar);
    EXPECT_EQ(pixelAt(75), Background);
    meter.setValue(-12);
    EXPECT_EQ(pixelAt(95), Bar);
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -12.0);
}

TEST_F(LevelMeterTest, TimerRunsOnlyWhileShownAndEnabled)
{
    EXPECT_FALSE(meter.isRedrawTimerRunning());
    meter.setValue(-30);
    // Showing is synchronous: the level is at the bottom before any tick.
    meter.show();
    EXPECT_TRUE(meter.isRedrawTimerRunning());
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -60.0) << "a shown meter starts from the bottom";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    // The first tick brings back the value held (the clock stands still: no release).
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return qAbs(meter.displayedValue() + 30.0) < 1e-9; }, 5000))
        << meter.displayedValue();
    meter.setEnabled(false);
    EXPECT_FALSE(meter.isRedrawTimerRunning());
    meter.setEnabled(true);
    EXPECT_TRUE(meter.isRedrawTimerRunning());
    meter.setValue(-10);
    meter.hide();
    EXPECT_FALSE(meter.isRedrawTimerRunning());
    meter.setValue(-5);
    meter.show();
    EXPECT_TRUE(meter.isRedrawTimerRunning());
    EXPECT_DOUBLE_EQ(meter.displayedValue(), -60.0);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return qAbs(meter.displayedValue() + 5.0) < 1e-9; }, 5000))
        << meter.displayedValue();
}

TEST(LevelMeter, ReleasesInRealTime)
{
    // The meter's own clock, read against one of the test's: both count milliseconds of the
    // monotonic clock, so each span the meter measures lies within 2 ms of the test's.
    constexpr double DbPerMs = 60.0 / 5000.0; // full scale, 60 dB, falls in 5 s
    // Long enough a release to measure against the clocks' 2 ms.
    constexpr double ReleaseMs = 300.0;
    LevelMeter meter;
    meter.setRange(-60, 0);
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    QElapsedTimer clock;
    clock.start();
    const qint64 beforeSet = clock.elapsed();
    meter.setValue(0);
    const qint64 afterSet = clock.elapsed();
    // Only a redraw tick lowers the value shown: the tick that showed the release came after the
    // last look that did not see it yet, and before the look that did.
    qint64 beforeTick = afterSet;
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] {
            if (meter.displayedValue() <= -DbPerMs * ReleaseMs)
                return true;
            beforeTick = clock.elapsed();
            return false;
        },
        5000))
        << meter.displayedValue();
    const qint64 afterTick = clock.elapsed();
    EXPECT_LE(meter.displayedValue(), -DbPerMs * double(beforeTick - afterSet - 2));
    EXPECT_GE(meter.displayedValue(), -DbPerMs * double(afterTick - beforeSet + 2));
}

TEST(LevelMeter, MuteStyleTakesTheGlobalColours)
{
    GlobalStyleParams *style = GlobalStyleParams::instance();
    ASSERT_NE(style, nullptr);
    LevelMeter meter;
    meter.setFixedSize(10, 100);
    meter.setRange(0, 1);
    meter.setValue(1);
    meter.setMuteStyle(true);
    const QColor muted = meter.grab().toImage().pixelColor(5, 99);
    meter.setMuteStyle(false);
    const QColor normal = meter.grab().toImage().pixelColor(5, 99);
    // The bottom pixel lies a little into the gradient.
    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
               && std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(near(muted, style->meterLevelMuteLow())) << muted.name().toStdString();
    EXPECT_TRUE(near(normal, style->meterLevelLow())) << normal.name().toStdString();
}

TEST(LedIndicator, FadeSwingsBothWaysUntilABrushIsSet)
{
    LedIndicator led;
    EXPECT_EQ(led.sizeHint(), QSize(24, 24));
    auto *animation = led.findChild<QPropertyAnimation *>();
    ASSERT_NE(animation, nullptr);
    led.fade(Qt::red, Qt::blue, 1000);
    EXPECT_EQ(animation->duration(), 500);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(led.color(), QColor(Qt::red));

    QSignalSpy finished(animation, &QAbstractAnimation::finished);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running) << "the way back starts at once";
    EXPECT_EQ(animation->startValue().value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(animation->endValue().value<QColor>(), QColor(Qt::red));

    // Stopped, the animation changes the colour no more.
    led.setBrush(QBrush(Qt::green));
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(led.color(), QColor(Qt::green));

    led.setColor(Qt::yellow);
    EXPECT_EQ(led.property("color").value<QColor>(), QColor(Qt::yellow));
    led.resize(40, 30);
    EXPECT_EQ(led.grab().toImage().pixelColor(20, 15), QColor(Qt::yellow));
    EXPECT_NE(led.grab().toImage().pixelColor(2, 2), QColor(Qt::yellow)) << "outside the round LED";
    led.shape = 1;
    EXPECT_EQ(led.grab().toImage().pixelColor(2, 2), QColor(Qt::yellow));
}
