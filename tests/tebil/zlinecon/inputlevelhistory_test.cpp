// The input levels the controller window holds for its meters: the peak of
// the last 2 s of monitoring packets at the packets' interval, and what a
// change in the number of levels per packet does to the older packets.
#include "tebil/zlinecon/controllerwindowlogic.h"

#include "logcapture.h"

#include <gtest/gtest.h>

using ZlineCon::InputLevelHistory;
using ZlineCon::heldPeakLevels;

TEST(InputLevelHistory, PacketsHeldFollowTheInterval)
{
    const struct
    {
        int interval;
        int packets;
    } cases[] = {{10, 20}, {20, 10}, {1, 200}, {3, 66}, {250, 0}, {0, 0}, {-5, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(InputLevelHistory::packetsHeld(c.interval), c.packets) << c.interval;
}

TEST(InputLevelHistory, HoldsThePeakOfTheLastTwentyPackets)
{
    InputLevelHistory history;
    // Level 0 rises to 0.9 at packet 4 and then stays low; level 1 rises steadily.
    for (int packet = 0; packet < 30; ++packet)
        history.append({packet == 4 ? 0.9f : 0.1f, 0.01f * float(packet)}, 10);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history.queue(0).size(), 20u);
    // Packet 4 left the span with packet 24.
    EXPECT_EQ(heldPeakLevels(history), (QList<float>{0.1f, 0.29f}));

    InputLevelHistory peak;
    for (int packet = 0; packet < 20; ++packet)
        peak.append({packet == 1 ? 0.9f : 0.1f}, 10);
    EXPECT_EQ(heldPeakLevels(peak), QList<float>{0.9f}) << "packet 1 is still within the last 20";
}

TEST(InputLevelHistory, WithoutIntervalOnlyTheNewestPacketCounts)
{
    InputLevelHistory history;
    history.append({0.8f}, 0);
    history.append({0.2f}, 0);
    EXPECT_EQ(history.queue(0).size(), 1u);
    EXPECT_EQ(heldPeakLevels(history), QList<float>{0.2f});
    EXPECT_TRUE(heldPeakLevels(InputLevelHistory()).isEmpty());
}

TEST(InputLevelHistory, ANewLevelCountKeepsTheOlderQueuesAndLogsOnce)
{
    ZuvTest::LogCapture log;
    InputLevelHistory history;
    history.append({0.5f, 0.6f}, 10);
    EXPECT_EQ(log.count(QtDebugMsg, "Adapting size of inLevelHist: 0 -> 2"), 1);
    history.append({0.1f, 0.1f, 0.3f}, 10);
    history.append({0.1f, 0.1f, 0.2f}, 10);
    EXPECT_EQ(log.count(QtDebugMsg, "Adapting size of inLevelHist: 2 -> 3"), 1);
    EXPECT_EQ(log.count(QtDebugMsg, "Adapting size of inLevelHist:"), 2);
    // The queues the packets share keep their older levels; the new one starts empty.
    EXPECT_EQ(heldPeakLevels(history), (QList<float>{0.5f, 0.6f, 0.3f}));

    history.append({0.05f}, 10);
    EXPECT_EQ(log.count(QtDebugMsg, "Adapting size of inLevelHist: 3 -> 1"), 1);
    EXPECT_EQ(heldPeakLevels(history), QList<float>{0.5f});
}

TEST(GainSlider, PositionsAreTenthsOfADecibelTruncatedTowardZero)
{
    const struct
    {
        double gain;
        int position;
    } cases[] = {{-12.35, -123}, {0.29, 2}, {-0.05, 0}, {0.05, 0}, {2.3, 23}, {-2.3, -23}, {-80, -800}, {20, 200}};
    for (const auto &c : cases)
        EXPECT_EQ(ZlineCon::gainToSliderPosition(c.gain), c.position) << c.gain;
    EXPECT_DOUBLE_EQ(ZlineCon::sliderPositionToGain(-123), -12.3);
    EXPECT_DOUBLE_EQ(ZlineCon::sliderPositionToGain(1), 0.1);
}

TEST(InputSelection, OffMissingOrOutOfRangeIsUnselected)
{
    ZuvTest::LogCapture log;
    const QList<int> offered{16, 3, 4, 7};
    const struct
    {
        int type;
        QList<int> choices;
        bool unselected;
    } cases[] = {{3, offered, false}, {16, offered, true}, {5, offered, true}, {3, {}, true},
                 {40, {40}, true},    {-1, {-1}, true}};
    for (const auto &c : cases)
        EXPECT_EQ(ZlineCon::isInputUnselected(c.type, c.choices), c.unselected) << c.type;
    EXPECT_EQ(log.count(QtWarningMsg, "Illegal value"), 2);
}
