// The dashboard of the controller window: the output meter columns fed from
// monitoring payloads written as bytes (levels and the per-output limiter
// blocks), the meter grid over a preset of the amplifier type and a crossover
// preset list, and the channel strips and the dashboard over the live preset
// of a real sync manager of a simulated amplifier on loopback UDP.
#include "livepresetfixture.h"
#include "tilecolours.h"

#include "zuv/zlinecon/dashboard/channelfooterwidget.h"
#include "zuv/zlinecon/dashboard/emptypresetoverlay.h"
#include "zuv/zlinecon/dashboard/logicalchannelcontrol.h"
#include "zuv/zlinecon/dashboard/outputmetergrid.h"
#include "zuv/zlinecon/dashboard/outputmeters.h"
#include "zuv/zlinecon/dashboard/tabmain.h"

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/widgets/editors/fancyslider.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/protocol/v2/channelinputlevels.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devices/synccategory.h"
#include "tebil/mock/amp2monitoring.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

#include <cmath>
#include <cstring>

using namespace LineConTest;
using Tebik::deviceOutputAddr;
using Tebik::MonitoringData;
using ZlineCon::ChannelFooterWidget;
using ZlineCon::LogicalChannelControl;
using ZlineCon::LogicalChannelOutputMeterScaleWidget;
using ZlineCon::LogicalChannelOutputMeterWidget;
using ZlineCon::OutputMeterGridWidget;
using ZlineCon::TabMain;

namespace {

QString tag(const char *t)
{
    return QString::fromLatin1(t);
}

// A default block has both gains at 1.0, which is 0 dB of reduction, and no load. That is why the
// tests can write {} for an output whose limiter is idle.
struct Block
{
    float peakGain = 1.0f;
    float rmsGain = 1.0f;
    quint8 load = 0;
};

//! A payload without inputs: the output levels and, with blocks, directory entry 4 with one block per output.
QByteArray outputPayload(const QList<float> &levels, const QList<Block> &blocks)
{
    // The order is a header of four bytes, the directory if there is one, the levels and then the
    // blocks. Two levels with two blocks give 4 + 2 + 2 * 4 + 2 * 12 = 38 bytes. The blocks'
    // number is not written, so a caller passes either none or exactly one per level; nothing here
    // checks that.
    QByteArray payload;
    payload.append(char(1)).append(char(0)).append(char(levels.size()));
    payload.append(char(blocks.isEmpty() ? 0 : 1));
    if (!blocks.isEmpty())
        payload.append(char(MonitoringData::OutputLimiterEntry)).append(char(0));
    // The bits are copied into an integer first, because qToLittleEndian works on the word. The
    // bytes then come out the same on a host of either byte order.
    const auto putFloat = [&payload](float value) {
        quint32 word = 0;
        std::memcpy(&word, &value, sizeof word);
        char bytes[4];
        qToLittleEndian<quint32>(word, bytes);
        payload.append(bytes, 4);
    };
    for (float level : levels)
        putFloat(level);
    for (const Block &b : blocks) {
        putFloat(b.peakGain);
        putFloat(b.rmsGain);
        // Three zero bytes fill the block up to 12 bytes: two floats of 4, the load byte and the
        // padding. Without them each block after the first would start at the wrong offset.
        payload.append(char(b.load)).append(3, '\0');
    }
    return payload;
}

QList<double> ticks(const QwtScaleWidget *scale, QwtScaleDiv::TickType type)
{
    return scale->scaleDraw()->scaleDiv().ticks(type);
}

// Both colours are read from the shared style when asked for, so the expectations follow the style
// rather than fixed RGB values. A lit light has this one and an unlit light the dark one.
QColor limitColour()
{
    return Tebik::GlobalStyleParams::instance()->meterLevelLimit();
}
QColor darkColour()
{
    return Tebik::GlobalStyleParams::instance()->meterBackground();
}

//! The footer's output buttons that are not on their way out.
QStringList footerLabels(ChannelFooterWidget *footer)
{
    // A button given to deleteLater() stays a child of the footer until its deferred delete event
    // is handled, and findChildren() would still list it. Flushing those events first leaves just
    // the current buttons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList labels;
    for (QPushButton *button : footer->findChildren<QPushButton *>()) {
        // The footer may hold other push buttons; the dynamic property marks the ones wanted here.
        // A button without the property yields an invalid QVariant, which reads as false.
        if (button->property("alignCentre").toBool())
            labels << button->text();
    }
    return labels;
}

// Returns the buttons by the same filter as footerLabels(), in child order, which callers match
// with the column index. The pointers are good until the footer next replaces its buttons, so
// fetch them again after a rebuild or a wait.
QList<QPushButton *> footerButtons(ChannelFooterWidget *footer)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPushButton *> buttons;
    for (QPushButton *button : footer->findChildren<QPushButton *>()) {
        if (button->property("alignCentre").toBool())
            buttons << button;
    }
    return buttons;
}

const Tebik::XoverPresetId TwoWay{QStringLiteral("wide"), QStringLiteral("top"), QStringLiteral("yx.line")};
const Tebik::XoverPresetId OneWay{QStringLiteral("sub"), QStringLiteral("low"), QStringLiteral("yx.line")};
// This id is deliberately left out of knownPresets(), to reach the case of a reference that the
// list cannot resolve.
const Tebik::XoverPresetId Unknown{QStringLiteral("gone"), QStringLiteral("gone"), QStringLiteral("yx.gone")};

Tebik::XoverPresetInfoList::Info presetInfo(const Tebik::XoverPresetId &id, const QList<int> &categories)
{
    Tebik::XoverPresetInfoList::Info i;
    i.productLineId = id.productLineId;
    i.speakerComponentId = id.speakerComponentId;
    i.presetId = id.presetId;
    i.productLineName = QStringLiteral("Line");
    i.speakerComponentName = id.speakerComponentId;
    i.presetDisplayName = id.presetId;
    // One category per way, in the order of the ways, so the length of this list is also the
    // preset's number of ways. {3, 7} names column 0 LF and column 1 HF.
    i.channelCategories = categories;
    return i;
}

//! A two-way preset (LF, HF) and a one-way one (SUB).
Tebik::XoverPresetInfoList knownPresets()
{
    Tebik::XoverPresetInfoList list;
    list.addInfo(presetInfo(TwoWay, {3, 7}));
    list.addInfo(presetInfo(OneWay, {2}));
    return list;
}

} // namespace

// --- Output meter columns ---

TEST(OutputMeters, ScalesShareTheirDivisions)
{
    LogicalChannelOutputMeterScaleWidget scale;
    // The three tick lists share out the whole numbers from -12 to 0 without overlap: 3 major, 2
    // medium and 8 minor ticks make 13. A value that moves to another tick type therefore fails
    // two of these checks.
    EXPECT_EQ(ticks(scale.gainReductionScale(), QwtScaleDiv::MajorTick), (QList<double>{-12, -6, 0}));
    EXPECT_EQ(ticks(scale.gainReductionScale(), QwtScaleDiv::MediumTick), (QList<double>{-9, -3}));
    EXPECT_EQ(ticks(scale.gainReductionScale(), QwtScaleDiv::MinorTick),
              (QList<double>{-11, -10, -8, -7, -5, -4, -2, -1}));
    EXPECT_EQ(ticks(scale.rmsLoadScale(), QwtScaleDiv::MajorTick), (QList<double>{0, 100}));
    // The braces pick the initializer list constructor, so this is a list with the single tick 50
    // and not a list of fifty entries.
    EXPECT_EQ(ticks(scale.rmsLoadScale(), QwtScaleDiv::MediumTick), QList<double>{50});
    EXPECT_EQ(ticks(scale.rmsLoadScale(), QwtScaleDiv::MinorTick), (QList<double>{25, 75}));
    const QwtScaleDiv level = scale.levelScale()->scaleDraw()->scaleDiv();
    EXPECT_EQ(level.lowerBound(), -60);
    EXPECT_EQ(level.upperBound(), 0);
    EXPECT_FALSE(scale.gainReductionScale()->scaleDraw()->hasComponent(QwtAbstractScaleDraw::Backbone));
    EXPECT_FALSE(scale.rmsLoadScale()->scaleDraw()->hasComponent(QwtAbstractScaleDraw::Backbone));
}

TEST(OutputMeters, TheLimiterLabelsFitTheirColumnUnderTheApplicationStyle)
{
    // The application's windows carry a style sheet that sets every widget's font size; the
    // labels must keep their own.
    LogicalChannelOutputMeterScaleWidget scale;
    // The column is declared after the scale it gets attached to, so it is destroyed first and
    // never outlives that scale.
    LogicalChannelOutputMeterWidget column;
    column.setStyleSheet(QStringLiteral("QWidget { font-size: 14px; }"));
    column.attachScale(&scale);
    const QList<QLabel *> labels = column.findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    for (QLabel *label : labels) {
        // Style sheet fonts are applied when a widget is polished, which normally happens on its
        // first show. This column is never shown, so without the call the metrics could belong to
        // the font before styling.
        label->ensurePolished();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), column.width()) << label->text().toStdString();
    }
}

TEST(OutputMeters, LimiterBlocksDriveReductionLoadAndLights)
{
    LogicalChannelOutputMeterWidget column;
    column.setOutputAddress(deviceOutputAddr(1));
    EXPECT_TRUE(column.isEnabled());
    const struct
    {
        const char *name;
        Block block;
        // The expected reduction is that of both gains multiplied, in dB: 0.5 * 0.5 = 0.25 gives
        // about -12.04 dB. The lights, in contrast, each judge their own gain.
        double reduction;
        // A light comes on strictly below a gain of 0.99. 0.99 itself leaves it dark and 0.9899
        // lights it, although the two reductions differ by less than 0.001 dB.
        bool peakLit;
        bool rmsLit;
    } cases[] = {
        {"both halve", {0.5f, 0.5f, 200}, 20 * std::log10(0.25), true, true},
        {"peak at the edge", {0.99f, 1.0f, 0}, double(20 * std::log10(0.99f)), false, false},
        {"peak just below", {0.9899f, 1.0f, 0}, double(20 * std::log10(0.9899f)), true, false},
        {"rms only", {1.0f, 0.9f, 255}, double(20 * std::log10(0.9f)), false, true},
        {"idle", {}, 0.0, false, false},
    };
    for (const auto &c : cases) {
        column.setMuted(std::string(c.name) == "rms only"); // the mute colours leave the light rule alone
        // The column shows output 1, the second entry. Its neighbours have a level of 0.1 (-20 dB)
        // and idle blocks, so a column that read the wrong index would fail on the level in every
        // case.
        const MonitoringData data(outputPayload({0.1f, 0.5f, 0.1f, 0.1f}, {{}, c.block, {}, {}}));
        ASSERT_TRUE(data.isValid());
        column.updateMonitoring(data);
        EXPECT_NEAR(column.shownGainReduction(), c.reduction, 1e-4) << c.name;
        EXPECT_NEAR(column.shownLevel(), 20 * std::log10(0.5), 1e-4) << c.name;
        // The load is compared with the raw byte. 200 and 255 must come through uncapped, although
        // the load scale ends at 100.
        EXPECT_EQ(column.shownLoad(), c.block.load) << c.name;
        EXPECT_EQ(column.peakIndicator()->color(), c.peakLit ? limitColour() : darkColour()) << c.name;
        EXPECT_EQ(column.rmsIndicator()->color(), c.rmsLit ? limitColour() : darkColour()) << c.name;
    }
    // -12.04 lies just below the lowest tick of the reduction scale, -12, so the first case also
    // shows that the reported value is not cut off at the end of the scale.
    EXPECT_NEAR(20 * std::log10(0.25), -12.04, 0.01);
}

TEST(OutputMeters, OutputsBeyondTheReportAndColumnsWithoutOutputStayIdle)
{
    LogicalChannelOutputMeterWidget column;
    const MonitoringData limiting(outputPayload({0.5f, 0.5f}, {{0.5f, 0.5f, 99}, {0.5f, 0.5f, 99}}));
    // Output addresses count from 0, so this is the third output while the payload reports two.
    // The column has to fall back to idle values instead of reading past the levels or taking
    // another output's block.
    column.setOutputAddress(deviceOutputAddr(2));
    column.updateMonitoring(limiting);
    // No signal is minus infinity in dB, the logarithm of zero. EXPECT_NEAR cannot compare that,
    // hence the separate checks for infinity and sign.
    EXPECT_TRUE(std::isinf(column.shownLevel()) && column.shownLevel() < 0);
    EXPECT_EQ(column.shownGainReduction(), 0.0);
    EXPECT_EQ(column.shownLoad(), 0);
    EXPECT_EQ(column.peakIndicator()->color(), darkColour());

    // The lights are brought on first, so that the next change of address has something to clear.
    column.setOutputAddress(deviceOutputAddr(0));
    column.updateMonitoring(limiting);
    EXPECT_EQ(column.peakIndicator()->color(), limitColour());
    // An empty address disables the column and must clear its lights and load at once, before
    // further monitoring data arrives. Otherwise the last output's limiting would stay on display.
    column.setOutputAddress(Tebik::TIAddr());
    EXPECT_FALSE(column.isEnabled());
    EXPECT_EQ(column.peakIndicator()->color(), darkColour());
    EXPECT_EQ(column.shownLoad(), 0);
    // The same limiting payload is sent once more: a column without an output must ignore it and
    // not fall back to output 0.
    column.updateMonitoring(limiting);
    EXPECT_EQ(column.peakIndicator()->color(), darkColour());
    EXPECT_EQ(column.rmsIndicator()->color(), darkColour());

    // Without limiter blocks a column shows idle limiters.
    column.setOutputAddress(deviceOutputAddr(1));
    // The payload has levels but no directory entry. The level must still be shown, about -6.02 dB
    // for 0.5, because missing limiter blocks do not make the whole payload unusable.
    column.updateMonitoring(MonitoringData(outputPayload({0.5f, 0.5f}, {})));
    EXPECT_EQ(column.shownGainReduction(), 0.0);
    EXPECT_NEAR(column.shownLevel(), 20 * std::log10(0.5), 1e-4);
}

TEST(OutputMeters, MutingSwitchesTheColourSets)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    LogicalChannelOutputMeterWidget column;
    EXPECT_EQ(column.gainReductionMeter()->lowColour(), style->meterLevelLimiterLow());
    EXPECT_EQ(column.rmsLoadMeter()->lowColour(), style->meterLevelLow());
    column.setMuted(true);
    // Muted, the three meters share one low colour. Unmuted, reduction and load have different
    // ones, so unmuting has to restore each meter's own colour.
    for (Tebik::LevelMeter *meter : {column.levelMeter(), column.gainReductionMeter(), column.rmsLoadMeter()})
        EXPECT_EQ(meter->lowColour(), style->meterLevelMuteLow());
    column.setMuted(false);
    EXPECT_EQ(column.gainReductionMeter()->lowColour(), style->meterLevelLimiterLow());
    // Checked after muting and unmuting, so a switch of colours must leave the direction of the
    // reduction meter alone.
    EXPECT_TRUE(column.gainReductionMeter()->isInverted());
}

TEST(OutputMeters, EveryMeterSpansItsScalesTicksAfterAResize)
{
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    auto *scale = new LogicalChannelOutputMeterScaleWidget(&host);
    auto *column = new LogicalChannelOutputMeterWidget(&host);
    layout->addWidget(scale);
    layout->addWidget(column);
    column->attachScale(scale);
    host.show();
    // Two heights, so that the second pass is a real resize of a visible window. Margins worked
    // out once, for the first height, would no longer fit.
    for (int height : {300, 520}) {
        host.resize(200, height);
        // The layout hands out the new size through the event loop. The retrying compare runs that
        // loop until both widgets have it.
        QTRY_COMPARE(column->height(), scale->height());
        const std::pair<Tebik::LevelMeter *, QwtScaleWidget *> pairs[] = {
            {column->levelMeter(), scale->levelScale()},
            {column->gainReductionMeter(), scale->gainReductionScale()},
            {column->rmsLoadMeter(), scale->rmsLoadScale()}};
        for (const auto &pair : pairs) {
            int start = 0, end = 0;
            // A scale keeps some pixels free at each end for the half of a label that sticks out
            // past the last tick. With 7 at both ends of a scale 300 high, the ticks run from y =
            // 7 to y = 293, and the meter must fill rows 7 to 293, which makes it 287 high.
            pair.second->getBorderDistHint(start, end);
            const int tickTop = pair.second->mapToGlobal(QPoint(0, start)).y();
            const int tickBottom = pair.second->mapToGlobal(QPoint(0, pair.second->height() - end)).y();
            // Meter and scale have different parents, so their own coordinates cannot be compared;
            // both are mapped to the screen.
            EXPECT_EQ(pair.first->mapToGlobal(QPoint(0, 0)).y(), tickTop) << height;
            EXPECT_EQ(pair.first->mapToGlobal(QPoint(0, pair.first->height() - 1)).y(), tickBottom) << height;
        }
        EXPECT_LT(column->peakIndicator()->geometry().bottom(), column->gainReductionMeter()->geometry().top());
        EXPECT_GT(column->rmsLabel()->geometry().top(), column->rmsLoadMeter()->geometry().bottom());
    }
}

// --- Output meter grid ---

namespace {

// A grid and its footer over a preset in memory, without a device. A test picks a channel with
// useChannel(), routes outputs with routeOutput(preset, output, channel, slot) and then calls
// rebuild(known), because the columns are built from the routing found at that moment.
class Grid : public ::testing::Test
{
protected:
    Grid()
    {
        preset = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
        preset->setChildCount(Tebik::TIAddr{tag("device")}, tag("input"), 3);
        // Channel -1 takes an output off its channel. Clearing all four outputs removes the
        // default routing, so that a test sees just the columns it has routed itself.
        for (int k = 0; k < 4; ++k)
            routeOutput(*preset, k, -1, 0);
        known = knownPresets();
        layout = new QHBoxLayout(&host);
        grid = new OutputMeterGridWidget(&host);
        footer = new ChannelFooterWidget(&host);
        layout->addWidget(grid);
        layout->addWidget(footer);
    }

    // Writes the speaker preset reference before the grid gets the channel, and builds no columns
    // itself: the caller still has to call rebuild(). It can be called again in one test to change
    // the reference while the routing stays.
    void useChannel(int channel, const Tebik::XoverPresetId &id, bool withMutes)
    {
        Tebil::writeSpeakerPresetRef(*preset, inputAddr(channel).child(tag("speaker-preset-ref")), id);
        grid->setChannel(preset.get(), inputAddr(channel), footer, withMutes);
    }

    // The preset and the list are declared before the host, so they are destroyed after it. The
    // host deletes the grid and footer, its children, while the preset they were given still
    // exists.
    std::unique_ptr<Tebik::DPreset> preset;
    Tebik::XoverPresetInfoList known;
    QWidget host;
    QHBoxLayout *layout;
    OutputMeterGridWidget *grid;
    ChannelFooterWidget *footer;
};

} // namespace

TEST_F(Grid, ColumnsAreNamedAfterTheSpeakerPresetsWays)
{
    useChannel(0, TwoWay, true);
    routeOutput(*preset, 2, 0, 0);
    routeOutput(*preset, 3, 0, 1);
    grid->rebuild(known);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->componentNames(), (QStringList{"LF", "HF"}));
    EXPECT_EQ(footerLabels(footer), (QStringList{"OUT 3", "OUT 4"}));
    // The columns follow the slots, here 0 and 1. The addresses count outputs from 0 but the
    // labels count from 1, so address 2 is OUT 3.
    EXPECT_EQ(grid->meter(0)->outputAddress(), deviceOutputAddr(2));
    EXPECT_EQ(grid->meter(1)->outputAddress(), deviceOutputAddr(3));

    // The mute button of a column shows and writes its output's mute.
    preset->setValue(deviceOutputAddr(3).child(tag("mute")), true);
    // There is no rebuild between the write and this check: the button has to follow the preset's
    // own change of value.
    EXPECT_TRUE(grid->muteButton(1)->isChecked());
    EXPECT_FALSE(grid->muteButton(0)->isChecked());
    QTest::mouseClick(grid->muteButton(0), Qt::LeftButton);
    EXPECT_TRUE(preset->value(deviceOutputAddr(2).child(tag("mute"))).toBool());

    // A preset the list does not know, or one with another number of ways, names nothing.
    useChannel(0, Unknown, true);
    grid->rebuild(known);
    EXPECT_EQ(grid->componentNames(), (QStringList{"???", "???"}));
    useChannel(0, OneWay, true);
    grid->rebuild(known);
    // The routing still gives two columns but this preset has one way. No column takes the name
    // SUB, since it would be a guess which of them it belongs to.
    EXPECT_EQ(grid->componentNames(), (QStringList{"???", "???"}));
}

TEST_F(Grid, ASlotWithoutOutputIsOff)
{
    useChannel(1, TwoWay, true);
    routeOutput(*preset, 0, 1, 0);
    // Two outputs play this channel, so it gets two columns, for slots 0 and 1. This output sits
    // in slot 2, beyond them: slot 1 finds no output and reads OFF, and OUT 2 appears nowhere.
    routeOutput(*preset, 1, 1, 2);
    grid->rebuild(known);
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(footerLabels(footer), (QStringList{"OUT 1", "OFF"}));
    EXPECT_TRUE(grid->meter(0)->isEnabled());
    EXPECT_FALSE(grid->meter(1)->isEnabled());
    EXPECT_TRUE(grid->meter(1)->outputAddress().isEmpty());
    EXPECT_EQ(grid->muteButton(1)->toolTip().toStdString(), "No output plays this way: there is nothing to mute.");
}

TEST_F(Grid, ColumnsFollowTheRoutingAndKeepTheirWidgets)
{
    useChannel(0, TwoWay, true);
    routeOutput(*preset, 0, 0, 0);
    routeOutput(*preset, 1, 0, 1);
    grid->rebuild(known);
    LogicalChannelOutputMeterWidget *first = grid->meter(0);
    routeOutput(*preset, 2, 0, 2);
    grid->rebuild(known);
    // The number of columns comes from the routed outputs and not from the preset's ways. With
    // three outputs the two-way preset no longer fits, so even the two columns that had names lose
    // them.
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->meter(0), first);
    EXPECT_EQ(grid->componentNames(), (QStringList{"???", "???", "???"}));
    routeOutput(*preset, 1, -1, 0);
    routeOutput(*preset, 2, -1, 0);
    grid->rebuild(known);
    ASSERT_EQ(grid->columnCount(), 1);
    // The same widget must survive growing to three columns and shrinking to one. Pointers are
    // compared because a new widget for the same output would look alike.
    EXPECT_EQ(grid->meter(0), first);
    EXPECT_EQ(footerLabels(footer), QStringList{"OUT 1"});

    routeOutput(*preset, 0, -1, 0);
    grid->rebuild(known);
    EXPECT_EQ(grid->columnCount(), 0);
    EXPECT_TRUE(footerLabels(footer).isEmpty());
}

TEST_F(Grid, MuteFlagsOfTheWrongLengthDisableEveryButton)
{
    useChannel(0, TwoWay, true);
    routeOutput(*preset, 0, 0, 0);
    routeOutput(*preset, 1, 0, 1);
    grid->rebuild(known);
    const struct
    {
        const char *name;
        QList<bool> flags;
        bool enabled;
        QList<bool> extMute;
        // The meters go by entry, not by the length of the list. A list that is too long still has
        // an entry for each column, and its false counts; an empty one has none, and a column
        // without an entry shows muted.
        QList<bool> meterMuted;
    } cases[] = {
        {"fits", {false, true}, true, {false, true}, {false, true}},
        {"too long", {false, false, false}, false, {true, true}, {false, false}},
        {"empty", {}, false, {true, true}, {true, true}},
    };
    for (const auto &c : cases) {
        grid->updateMutes(c.flags);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(grid->muteButton(k)->isEnabled(), c.enabled) << c.name << k;
            if (!c.enabled) {
                EXPECT_EQ(grid->muteButton(k)->toolTip().toStdString(),
                          "The outputs of this channel are changing: their mutes wait until they settle.")
                    << c.name << k;
            }
            EXPECT_EQ(grid->muteButton(k)->property("extMute").toBool(), c.extMute.at(k)) << c.name << k;
            EXPECT_EQ(grid->meter(k)->isMuted(), c.meterMuted.at(k)) << c.name << k;
        }
    }
    // An output muted of its own shows muted without the channel's flag.
    preset->setValue(deviceOutputAddr(0).child(tag("mute")), true);
    // A meter shows muted if either its channel's flag or its output's own mute is set. Column 0
    // has false and true, column 1 has false twice.
    grid->updateMutes({false, false});
    EXPECT_TRUE(grid->meter(0)->isMuted());
    EXPECT_FALSE(grid->meter(1)->isMuted());
}

TEST_F(Grid, WithoutMuteButtonsTheyStayHiddenAndTheMetersStillFollow)
{
    useChannel(0, TwoWay, false);
    routeOutput(*preset, 0, 0, 0);
    routeOutput(*preset, 1, 0, 1);
    grid->rebuild(known);
    // isVisible() is false for every child of a hidden window, so the checks below would pass
    // without testing anything if the host were not shown.
    host.show();
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_FALSE(grid->muteButton(0)->isVisible());
    EXPECT_FALSE(grid->muteButton(1)->isVisible());
    grid->updateMutes({true, false});
    EXPECT_TRUE(grid->meter(0)->isMuted());
    EXPECT_FALSE(grid->meter(1)->isMuted());
}

TEST_F(Grid, TheFootersButtonsMoveWithTheColumns)
{
    useChannel(0, TwoWay, true);
    routeOutput(*preset, 0, 0, 0);
    routeOutput(*preset, 1, 0, 1);
    grid->rebuild(known);
    host.resize(600, 500);
    host.show();
    QTRY_VERIFY(grid->meter(1)->mapToGlobal(QPoint()).x() > 0);
    // The distance from each column's left edge to that of its button, in screen coordinates.
    // Buttons and meters are fetched anew on each call and matched by index.
    const auto buttonOffsets = [&] {
        QList<int> offsets;
        const QList<QPushButton *> buttons = footerButtons(footer);
        for (int k = 0; k < buttons.size(); ++k)
            offsets << buttons.at(k)->mapToGlobal(QPoint()).x() - grid->meter(k)->mapToGlobal(QPoint()).x();
        return offsets;
    };
    const QList<int> before = buttonOffsets();
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before.at(0), before.at(1));
    // The old position is kept so that the wait below can tell when the layout has run. Right
    // after the spacing is inserted nothing has moved yet, and comparing the offsets then would
    // prove nothing.
    const int xBefore = footerButtons(footer).at(0)->mapToGlobal(QPoint()).x();
    layout->insertSpacing(0, 37);
    QTRY_VERIFY(footerButtons(footer).at(0)->mapToGlobal(QPoint()).x() != xBefore);
    EXPECT_EQ(buttonOffsets(), before);
}

// --- Channel strips and the dashboard on the live preset ---

namespace {

class LiveDashboard : public LivePresetFixture
{
protected:
    LiveDashboard()
        : LivePresetFixture(4)
    {
    }

    // Builds a single strip without the dashboard around it. The strip is filled by refreshAll(),
    // so tests do their rewrite() first; later writes to the live preset must reach it through
    // change signals.
    std::unique_ptr<LogicalChannelControl> strip(int channel)
    {
        auto s = std::make_unique<LogicalChannelControl>(live, sync, inputAddr(channel), nullptr, nullptr);
        s->refreshAll(&sync->xoverPresetInfoList());
        return s;
    }

};

} // namespace

TEST_F(LiveDashboard, AChannelWithoutOutputsHasNothingToMute)
{
    const auto s = strip(1);
    EXPECT_EQ(s->letterLabel()->text(), "");
    EXPECT_TRUE(s->muteButton()->isChecked());
    EXPECT_FALSE(s->muteButton()->property("extMute").toBool());
    // The spy is set up after the strip has been filled, so it counts just the writes caused by
    // the click.
    QSignalSpy changed(live, &Tebik::DPreset::valueChanged);
    QTest::mouseClick(s->muteButton(), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 0);
    // With no outputs the strip counts as muted. A click toggles a checkable button by itself, so
    // the strip has to put the checked state back.
    EXPECT_TRUE(s->muteButton()->isChecked());
}

TEST_F(LiveDashboard, TheMuteButtonMutesEveryRoutedOutput)
{
    rewrite([](Tebik::DPreset &p) {
        for (int k = 0; k < 3; ++k) {
            routeOutput(p, k, 0, k);
            // Outputs 0 and 1 start muted and output 2 does not, which gives the mixed state: the
            // button is unchecked but carries the extMute property.
            p.setValue(deviceOutputAddr(k).child(tag("mute")), k < 2);
        }
        p.setValue(inputAddr(0).child(tag("mute")), false);
    });
    // The device plays the routing first, as after the output settings; the
    // strip is used once the submit is answered and the preset InSync again.
    bool submitted = false;
    QObject::connect(sync->presetSubmit(0), &Tebik::AbstractRequest::finished, [&] { submitted = true; });
    ASSERT_TRUE(waitUntil(
        [&] {
            return submitted && sync->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync
                   && amp(0).livePreset()->value(deviceOutputAddr(2).child(tag("input-ref"))).toInt() == 0;
        },
        10000));
    const auto s = strip(0);
    EXPECT_EQ(s->letterLabel()->text(), "1/2/3");
    EXPECT_FALSE(s->muteButton()->isChecked());
    EXPECT_TRUE(s->muteButton()->property("extMute").toBool());
    EXPECT_EQ(s->muteButton()->toolTip().toStdString(),
              "Some outputs of this channel are muted. Click to mute them all.");
    QTest::mouseClick(s->muteButton(), Qt::LeftButton);
    EXPECT_TRUE(s->muteButton()->toolTip().startsWith(QStringLiteral("Muted: every output of this channel is muted")))
        << s->muteButton()->toolTip().toStdString();
    // From the mixed state a click mutes everything. Toggling each output instead would have
    // unmuted outputs 0 and 1.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(live->value(deviceOutputAddr(k).child(tag("mute"))).toBool()) << k;
    EXPECT_FALSE(live->value(inputAddr(0).child(tag("mute"))).toBool()) << "the channel's own mute stays";
    EXPECT_TRUE(s->muteButton()->isChecked());
    EXPECT_FALSE(s->muteButton()->property("extMute").toBool());
    // The device gets the outputs' mutes.
    EXPECT_TRUE(waitUntil([&] {
        // The mutes travel to the simulated amplifier asynchronously, hence the wait. Output 2 is
        // the telling one, since the click changed it; output 0 was muted before.
        return amp(0).livePreset()->value(deviceOutputAddr(0).child(tag("mute"))).toBool()
               && amp(0).livePreset()->value(deviceOutputAddr(2).child(tag("mute"))).toBool();
    }, 5000));
}

TEST_F(LiveDashboard, AnInputTheDeviceDoesNotOfferIsUnselected)
{
    rewrite([](Tebik::DPreset &p) { routeOutput(p, 0, 0, 0); });
    const auto s = strip(0);
    const QList<int> offered = Tebil::inputChoicesForDevice(device(0)->deviceData());
    ASSERT_GE(offered.size(), 2);
    int notOffered = 0;
    // Finds the lowest number from 0 up that the device does not offer: for choices 0, 1 and 2 it
    // would be 3.
    while (offered.contains(notOffered))
        ++notOffered;
    // The valid case must not be 16, because the table expects 16 to count as unselected whether
    // or not the device offers it. The first choice steps in if the second one is 16.
    const int chosen = offered.at(1) == 16 ? offered.at(0) : offered.at(1);
    const struct
    {
        int input;
        bool unselected;
    } cases[] = {{16, true}, {notOffered, true}, {chosen, false}};
    for (const auto &c : cases) {
        // The strip is not refreshed between cases, so the footer must follow the live value. The
        // valid input comes last, which also shows that the missing state is cleared again.
        live->setValue(inputAddr(0).child(tag("inputtype")), c.input);
        EXPECT_EQ(s->footer()->isInputMissing(), c.unselected) << c.input;
    }
}

TEST_F(LiveDashboard, TheSliderMovesInTenthsOfADecibel)
{
    rewrite([](Tebik::DPreset &p) { routeOutput(p, 0, 0, 0); });
    const auto s = strip(0);
    EXPECT_EQ(s->gainSlider()->minimum(), -800);
    EXPECT_EQ(s->gainSlider()->maximum(), 200);
    // -0.05 dB is half a slider step and lands on position 0. One step up then writes 0.1 dB,
    // taken from the slider's position; adding the step to the stored gain would have given 0.05.
    live->setValue(inputAddr(0).child(tag("gain")), -0.05);
    EXPECT_EQ(s->gainSlider()->value(), 0);
    s->gainSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_DOUBLE_EQ(live->value(inputAddr(0).child(tag("gain"))).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(s->gainBox()->value(), 0.1);
    const QList<double> majors = s->gainScale()->scaleDraw()->scaleDiv().ticks(QwtScaleDiv::MajorTick);
    EXPECT_EQ(majors.first(), -80);
    EXPECT_EQ(majors.last(), 20);
    // The first minor tick lies 1.25 dB above the lower end: -80 + 1.25 = -78.75.
    EXPECT_EQ(s->gainScale()->scaleDraw()->scaleDiv().ticks(QwtScaleDiv::MinorTick).at(0), -78.75);
}

TEST_F(LiveDashboard, TheHeaderTakesTheChannelsColourAndName)
{
    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 1, 2, 0);
        p.setValue(inputAddr(2).child(tag("name")), QStringLiteral("<b>Fill</b>"));
        p.setValue(inputAddr(2).child(tag("colour")), QColor(Qt::black));
    });
    const auto s = strip(2);
    EXPECT_EQ(s->nameLabel()->text(), "<b>Fill</b>");
    // A QLabel left to detect the format would take this name for rich text and show a bold Fill
    // without its tags. Names are typed text and have to appear as they are.
    EXPECT_EQ(s->nameLabel()->textFormat(), Qt::PlainText);
    // The text colour is derived from the background: white on black here, black on white below.
    // The whole string is compared, so its line breaks and tabs count too.
    EXPECT_EQ(s->headFrame()->styleSheet(), "\n\t\t\tbackground: #000000;\n\t\t\tcolor: #ffffff;\n\t");
    live->setValue(inputAddr(2).child(tag("colour")), QColor(Qt::white));
    EXPECT_EQ(s->headFrame()->styleSheet(), "\n\t\t\tbackground: #ffffff;\n\t\t\tcolor: #000000;\n\t");
    live->setValue(inputAddr(2).child(tag("name")), QStringLiteral("Front"));
    EXPECT_EQ(s->nameLabel()->text(), "Front");
}

TEST_F(LiveDashboard, TheHeadersTextReadsOnEveryColourAChannelTakes)
{
    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 1, 2, 0);
        p.setValue(inputAddr(2).child(tag("name")), QStringLiteral("Front Fill"));
    });
    const auto s = strip(2);
    s->resize(260, 560);
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get()));
    for (const QColor &colour : LineConTest::channelTileColours()) {
        live->setValue(inputAddr(2).child(tag("colour")), colour);
        // The frame is drawn afresh for each colour. A label's geometry() is relative to its
        // parent, so it fits this image only while the labels are direct children of the frame.
        const QImage image = s->headFrame()->grab().toImage();
        // The frame's corner lies outside its labels' text.
        const QColor tile = image.pixelColor(1, 1);
        EXPECT_EQ(tile.name().toStdString(), colour.name().toStdString());
        for (const QLabel *label : {s->letterLabel(), s->nameLabel()})
            EXPECT_GE(LineConTest::textContrastOnTile(image, label->geometry(), tile), 4.5)
                << label->text().toStdString() << " on " << colour.name().toStdString();
    }
}

TEST_F(LiveDashboard, RoutingChangesElsewhereRelabelThisStripsMeters)
{
    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 0, 0, 0);
        routeOutput(p, 1, 0, 1);
        routeOutput(p, 2, 1, 0);
    });
    const auto s = strip(0);
    ASSERT_EQ(s->meterGrid()->columnCount(), 2);
    EXPECT_EQ(footerLabels(s->footer()), (QStringList{"OUT 1", "OUT 2"}));
    // Only the output's channel is written. Column 1 of this strip stays but loses its output, so
    // it changes to OFF, and the letter label drops the 2.
    live->setValue(deviceOutputAddr(1).child(tag("input-ref")), 1);
    EXPECT_EQ(footerLabels(s->footer()), (QStringList{"OUT 1", "OFF"}));
    EXPECT_EQ(s->letterLabel()->text(), "1");
}

TEST_F(LiveDashboard, OnlyADoubleClickInTheHeaderOpensTheTab)
{
    rewrite([](Tebik::DPreset &p) { routeOutput(p, 0, 3, 0); });
    const auto s = strip(3);
    // The strip needs a real size and layout, since the click positions below are taken from the
    // geometry of its footer and head frame.
    s->resize(260, 560);
    s->show();
    QSignalSpy open(s.get(), &LogicalChannelControl::openTabRequested);
    // The events go straight to the strip, with positions in its own coordinates, so it is the
    // strip that has to tell the header from the rest.
    QTest::mouseDClick(s.get(), Qt::LeftButton, Qt::NoModifier, s->footer()->geometry().center());
    QTest::mouseDClick(s.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, s->height() / 2));
    EXPECT_EQ(open.count(), 0);
    QTest::mouseDClick(s.get(), Qt::LeftButton, Qt::NoModifier, s->headFrame()->geometry().center());
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).value<Tebik::TIAddr>(), inputAddr(3));
}

TEST_F(LiveDashboard, TheDashboardShowsTheChannelsInUse)
{
    TabMain dashboard(live, sync, nullptr, nullptr);
    EXPECT_TRUE(dashboard.strips().isEmpty());
    EXPECT_TRUE(dashboard.overlay()->isActive());

    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 0, 3, 0);
        routeOutput(p, 2, 0, 0);
    });
    ASSERT_EQ(dashboard.strips().size(), 2);
    EXPECT_FALSE(dashboard.overlay()->isActive());
    // Strips are sorted by channel and not by output: output 0 plays channel 3 and output 2 plays
    // channel 0, yet channel 0 comes first.
    EXPECT_EQ(dashboard.strips().at(0)->channelAddress(), inputAddr(0));
    EXPECT_EQ(dashboard.strips().at(1)->channelAddress(), inputAddr(3));
    dashboard.resize(800, 600);
    dashboard.show();
    QTRY_VERIFY(dashboard.strips().at(0)->x() < dashboard.strips().at(1)->x());

    // Values inside a channel leave the strips alone; the crossover list rebuilds them.
    const QList<LogicalChannelControl *> before = dashboard.strips();
    live->setValue(inputAddr(0).child(tag("gain")), -6.0);
    live->setValue(deviceOutputAddr(2).child(tag("mute")), true);
    EXPECT_EQ(dashboard.strips(), before);
    Q_EMIT sync->xoverPresetInfoListChanged();
    // The old strips may already be deleted here, so their pointers are compared and never
    // followed.
    EXPECT_NE(dashboard.strips().at(0), before.at(0));
    EXPECT_EQ(dashboard.strips().size(), 2);

    QSignalSpy open(&dashboard, &TabMain::openTabRequested);
    // The strip's signal is emitted directly, which tests just that the dashboard passes it on
    // with the channel address.
    Q_EMIT dashboard.strips().at(1)->openTabRequested(inputAddr(3));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).value<Tebik::TIAddr>(), inputAddr(3));

    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 0, -1, 0);
        routeOutput(p, 2, -1, 0);
    });
    EXPECT_TRUE(dashboard.strips().isEmpty());
    EXPECT_TRUE(dashboard.overlay()->isActive());
}

TEST_F(LiveDashboard, EachStripsLevelIsItsChannelsHeldInput)
{
    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 0, 0, 0);
        p.setValue(inputAddr(0).child(tag("inputtype")), 3);
        p.setValue(inputAddr(0).child(tag("mute")), false);
    });
    TabMain dashboard(live, sync, nullptr, nullptr);
    ASSERT_EQ(dashboard.strips().size(), 1);
    Tebil::MonitoringLevels levels{};
    levels[0] = 0.5f;
    levels[1] = 0.5f;
    levels[2] = 0.5f;
    const MonitoringData data(Tebil::amp2MonitoringPayload(levels, {3}));
    QList<float> held;
    // The held value at index 2 differs from the payload's 0.5: as plain levels, 0.25 is about
    // -12.04 dB and 0.5 about -6.02 dB. The text therefore shows whether the strip used the held
    // levels.
    for (int i = 0; i < 12; ++i)
        held << (i == 2 ? 0.25f : 0.5f);
    dashboard.updateMonitoring(data, held);
    // The expected level comes from the library's own function, so this test covers how the
    // dashboard passes the data to its strips and not the calculation.
    const double expected =
        Tebil::channelInputLevel(held, data, inputAddr(0), Tebik::deviceTypeIdOf(device(0)));
    ASSERT_TRUE(std::isfinite(expected));
    // Text and number format have to match the footer's exactly, since whole strings are compared
    // below. The number is padded to five characters, so -6.0 gets a space in front and -12.0 does
    // not.
    const QString text = ChannelFooterWidget::tr("%1 dB").arg(expected, 5, 'f', 1);
    bool shown = false;
    for (QLabel *label : dashboard.strips().at(0)->footer()->findChildren<QLabel *>())
        shown = shown || label->text() == text;
    EXPECT_TRUE(shown) << text.toStdString();
}
