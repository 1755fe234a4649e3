// Which outputs each channel drives, over amplifier presets of the real
// configuration repository with crossover presets of one to four ways.
#include "tebil/zlinecon/outputconfigurationmodel.h"

#include "routedpresetfixture.h"
#include "logcapture.h"

#include "tebik/preset/tree/dpreset.h"

#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

using Tebik::TIAddr;
using ZlineCon::OutputConfigurationModel;

namespace {

// Reads a number from the preset, not from the model, so changes made in the model show here only
// after apply().
int outputValue(const Tebik::DPreset &preset, int k, const char *child)
{
    return preset.value(Tebik::deviceOutputAddr(k).child(octag(child))).toInt();
}

} // namespace

// One way goes on the clicked output. Two ways snap to the pair that holds the click, so columns 2
// and 3 both give outputs 2 and 3. Three ways start at output 0 wherever the click falls, even on
// column 3, which they then do not cover. Four ways take everything.
TEST(OutputConfigurationModel, ClicksPlaceAChannelByItsWayCount)
{
    const WaysProvider provider;
    const struct
    {
        int ways;
        int column;
        QList<int> outputs;
    } cases[] = {
        {1, 2, {2}}, {2, 1, {0, 1}}, {2, 3, {2, 3}}, {2, 2, {2, 3}}, {3, 3, {0, 1, 2}}, {3, 1, {0, 1, 2}},
        {4, 2, {0, 1, 2, 3}},
    };
    for (const auto &c : cases) {
        // The empty list of references leaves the channel without outputs, so the click starts
        // from an unassigned row.
        std::unique_ptr<Tebik::DPreset> preset = routedPreset({c.ways}, {});
        OutputConfigurationModel model;
        model.load(*preset, provider);
        ASSERT_EQ(model.columnCount(), 4);
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_TRUE(model.outputsOf(0).isEmpty());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_TRUE(model.setData(model.index(0, c.column), true, Qt::EditRole));
        EXPECT_EQ(model.outputsOf(0), c.outputs) << c.ways << " at " << c.column;
        // A placement is reported once, however many cells it fills.
        EXPECT_EQ(changed.size(), 1);
        for (int k = 0; k < 4; ++k) {
            const bool covered = c.outputs.contains(k);
            EXPECT_EQ(model.data(model.index(0, k), Qt::EditRole).toBool(), covered);
            EXPECT_EQ(model.data(model.index(0, k), ZlineCon::AssignmentStateRole).toInt(), covered ? 1 : 0);
            EXPECT_EQ(model.data(model.index(0, k), Qt::DisplayRole).toString().isEmpty(), !covered);
        }
        EXPECT_TRUE(model.problems().isEmpty());
    }
}

TEST(OutputConfigurationModel, HoverMarksThePlacementGroup)
{
    const WaysProvider provider;
    // Rows: 1, 2, 3 and 4 ways; the hovered cell is column 2 (output 3) of each row in turn.
    std::unique_ptr<Tebik::DPreset> preset = routedPreset({1, 2, 3, 4}, {});
    OutputConfigurationModel model;
    model.load(*preset, provider);
    // The hovered cell is 2 and the other outputs a click would take are 1. With two ways, column
    // 2 belongs to the pair 2 and 3, hence 0, 0, 2, 1.
    const QList<QList<int>> expected = {{0, 0, 2, 0}, {0, 0, 2, 1}, {1, 1, 2, 0}, {1, 1, 2, 1}};
    for (int row = 0; row < 4; ++row) {
        // A new spy for each row, so the count is that of this row's first hover, which also has
        // to clear the mark in the row before.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_TRUE(model.setData(model.index(row, 2), QVariant(), ZlineCon::HoverRole));
        EXPECT_TRUE(model.setData(model.index(row, 2), QVariant(), ZlineCon::HoverRole));
        EXPECT_EQ(changed.size(), 1) << "a repeated hover changes nothing";
        // All 16 cells are read, because a mark left over in another row would otherwise go
        // unnoticed.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(model.data(model.index(r, k), ZlineCon::HoverRole).toInt(), r == row ? expected[row][k] : 0)
                    << row << " " << r << " " << k;
    }
    EXPECT_FALSE(model.setData(model.index(0, 0), true, Qt::DisplayRole));
}

TEST(OutputConfigurationModel, UnassigningAndConflictsAreProblems)
{
    const WaysProvider provider;
    // C0 has two ways on outputs 0 and 1, C1 is on output 2 and C2 on output 3, so every output is
    // taken exactly once.
    std::unique_ptr<Tebik::DPreset> preset = routedPreset({2, 1, 1}, {0, 0, 1, 2});
    OutputConfigurationModel model;
    model.load(*preset, provider);
    EXPECT_EQ(model.assignments(), QList<QList<int>>({{0, 1}, {2}, {3}}));
    EXPECT_TRUE(model.problems().isEmpty());
    EXPECT_EQ(model.headerData(0, Qt::Vertical, ZlineCon::OutputsTextRole).toString(), "1/2");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "OUTPUT 3");

    // Any cell of an assigned channel unassigns all of it; the header follows.
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    model.setData(model.index(0, 1), false, Qt::EditRole);
    EXPECT_TRUE(model.outputsOf(0).isEmpty());
    EXPECT_EQ(headers.size(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Vertical, ZlineCon::OutputsTextRole).toString(), "");
    // A single channel without outputs is named; as soon as a second one joins it, the text
    // becomes general.
    EXPECT_EQ(model.problems(), QStringList({"No output assigned to \"C0\""}));
    model.setData(model.index(1, 2), false, Qt::EditRole);
    EXPECT_EQ(model.problems(), QStringList({"No output assigned to some channels"}));

    // Two channels on output 4: both conflict there, named once.
    model.setData(model.index(0, 3), true, Qt::EditRole);
    model.setData(model.index(1, 3), true, Qt::EditRole);
    // C0 takes outputs 2 and 3 with its two ways, C1 takes 3, and C2 has been on 3 since the load,
    // so three rows show state 2 in this column.
    EXPECT_EQ(model.data(model.index(0, 3), ZlineCon::AssignmentStateRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(1, 3), ZlineCon::AssignmentStateRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(2, 3), ZlineCon::AssignmentStateRole).toInt(), 2);
    // Conflicts are judged per output and not per channel: C1 has left output 2, so C0 holds it
    // alone and the cell stays at 1.
    EXPECT_EQ(model.data(model.index(0, 2), ZlineCon::AssignmentStateRole).toInt(), 1);
    EXPECT_EQ(model.problems(), QStringList({"Conflicting output assignments"}));
}

TEST(OutputConfigurationModel, ApplyWritesOnlyChangedOutputsAndMutesThem)
{
    const WaysProvider provider;
    // C0 (2 ways) on outputs 1-2, C1 (1 way) on output 3; output 4 free.
    std::unique_ptr<Tebik::DPreset> preset = routedPreset({2, 1}, {0, 0, 1});
    // Output 1 carries the second way of C0. The preset has to hold this before the load, so that
    // it already equals what apply() would write and the output does not count as changed.
    preset->setValue(Tebik::deviceOutputAddr(1).child(octag("speaker-component-channel-id")), 1);
    OutputConfigurationModel model;
    model.load(*preset, provider);
    // Applying straight after loading must change nothing, and so must mute nothing.
    model.apply(*preset);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(preset->value(Tebik::deviceOutputAddr(k).child(octag("mute"))).toBool()) << k;

    // C1 moves onto output 2, shared with C0: the first row keeps it; output 3 becomes free.
    model.setData(model.index(1, 1), true, Qt::EditRole);
    model.apply(*preset);
    // C0 keeps output 1 with its way 1, so nothing changes there and it is not muted. Output 2
    // loses C1, gets 255 and way 0, and is muted. Output 3 was free before and stays as it was.
    const int refs[] = {0, 0, 255, 255};
    const int waysOut[] = {0, 1, 0, 0};
    const bool muted[] = {false, false, true, false};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(outputValue(*preset, k, "input-ref"), refs[k]) << k;
        EXPECT_EQ(outputValue(*preset, k, "speaker-component-channel-id"), waysOut[k]) << k;
        EXPECT_EQ(preset->value(Tebik::deviceOutputAddr(k).child(octag("mute"))).toBool(), muted[k]) << k;
    }
}

TEST(OutputConfigurationModel, LoadTakesTheLowestReferringOutput)
{
    const WaysProvider provider;
    // C1 is referred to by outputs 3 and 1 (indices 2 and 0), C0 by none.
    std::unique_ptr<Tebik::DPreset> preset = routedPreset({1, 2}, {1, 255, 1});
    // The output holds way 1 instead of way 0, which must not shift the place of the channel.
    preset->setValue(Tebik::deviceOutputAddr(0).child(octag("speaker-component-channel-id")), 1);
    OutputConfigurationModel model;
    model.load(*preset, provider);
    EXPECT_TRUE(model.outputsOf(0).isEmpty());
    EXPECT_EQ(model.outputsOf(1), QList<int>({0, 1}));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "C1");
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(165, 24));

    EXPECT_FALSE(model.headerData(0, Qt::Vertical, ZlineCon::DimmedRole).toBool());
    model.setHighlightedChannel(Tebik::deviceInputAddr(1));
    EXPECT_TRUE(model.headerData(0, Qt::Vertical, ZlineCon::DimmedRole).toBool());
    EXPECT_FALSE(model.headerData(1, Qt::Vertical, ZlineCon::DimmedRole).toBool());

    preset->setValue(Tebik::deviceInputAddr(1).child(octag("name")), QStringLiteral("Renamed"));
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    // Without a working connection the count below would stay 0 and wrongly point at the model.
    ASSERT_TRUE(headers.isValid());
    // The model shows the names it has read, so a rename in the preset appears only after this
    // call.
    model.refreshChannelNames(*preset);
    EXPECT_EQ(headers.size(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "Renamed");
}

TEST(OutputConfigurationModel, UnknownCrossoverPresetHasNoWays)
{
    const WaysProvider provider;
    // The way counts 0 and 5 lie just outside the 1 to 4 that can be placed.
    std::unique_ptr<Tebik::DPreset> preset = routedPreset({0, 5}, {});
    OutputConfigurationModel model;
    model.load(*preset, provider);
    ZuvTest::LogCapture log;
    model.setData(model.index(0, 1), true, Qt::EditRole);
    // The click is answered with a critical message and leaves the row unassigned.
    EXPECT_TRUE(model.outputsOf(0).isEmpty());
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Unsupported number of channels: 0"));
    model.setData(model.index(1, 0), true, Qt::EditRole);
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Unsupported number of channels: 5"));
    EXPECT_TRUE(model.outputsOf(1).isEmpty());
    model.setData(model.index(0, 1), QVariant(), ZlineCon::HoverRole);
    // Cleared after the hover was set, so the message found below can only come from reading the
    // hover state.
    log.clear();
    EXPECT_EQ(model.data(model.index(0, 2), ZlineCon::HoverRole).toInt(), 0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, "Unsupported number of channels: 0"));
}
