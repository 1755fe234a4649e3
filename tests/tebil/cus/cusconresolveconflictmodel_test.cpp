// The conflict table over a real synchroniser of three simulated amplifiers
// whose unique ids are not in the order they were made (0x...99, 0x...91,
// 0x...95), one of which answers with values of its own.
#include "tebil/cus/cusconresolveconflictmodel.h"

#include "syncerfixture.h"

#include <QSignalSpy>

using namespace SyncerTest;

namespace {

// Builds three devices and brings a synchroniser into a value conflict, over which each test then
// lays a fresh model. The static helpers read cells through the public model interface, as a view
// would.
class ConflictModelTest : public SyncerFixture
{
protected:
    ConflictModelTest()
        : SyncerFixture(3)
    {
    }

    // Registration happens here, before a test body can call makeSyncer through conflictWith.
    void SetUp() override { registerDevices(); }

    //! Device 1 (the lowest id) answers the value read with what change makes of its values.
    void conflictWith(const std::function<void(Tebik::CusConValues &)> &change)
    {
        makeSyncer({0, 1, 2});
        // Starts from the values device 1 is expected to hold, so the conflict consists of exactly
        // what change alters.
        Tebik::CusConValues values = valuesOn(1);
        change(values);
        // Encoded with the converter of the same device, so the altered values arrive as an
        // ordinary answer to the read.
        dev(1).valuesAnswer = converterOf(dev(1)).cusConValuesToTlv(values);
        dev(1).setResponseInterval(30); // another device answers first and supplies the own values
        subscribeAndWait();
        // A failure here returns from this helper only; the test body still goes on to build its
        // model.
        ASSERT_EQ(syncer->valueState(), ValueState::InSyncConflict);
    }

    // Collects the column titles in order. They depend on the kind of conflict, so comparing the
    // whole list also checks the column count.
    QStringList headers(const QAbstractItemModel &model) const
    {
        QStringList result;
        for (int c = 0; c < model.columnCount(); ++c)
            result.append(model.headerData(c, Qt::Horizontal).toString());
        return result;
    }

    static QString text(const QAbstractItemModel &model, int row, int column)
    {
        return model.data(model.index(row, column)).toString();
    }

    // The role yields an integer, which is why callers cast their combined Qt flags to int.
    static int alignment(const QAbstractItemModel &model, int row, int column)
    {
        return model.data(model.index(row, column), Qt::TextAlignmentRole).toInt();
    }
};

// A conflict in the bypass flag alone gives one column for it between the device and selection
// columns.
TEST_F(ConflictModelTest, ABypassConflictListsTheDevicesByUniqueIdWithTheLowestSelected)
{
    conflictWith([](Tebik::CusConValues &values) { values.isBypass = true; });
    CusConResolveConflictModel model(syncer);
    EXPECT_EQ(headers(model), (QStringList{"Device", "Bypass", "Select"}));
    ASSERT_EQ(model.rowCount(), 3);
    // Unique ids 0x...91, 0x...95, 0x...99.
    EXPECT_EQ(text(model, 0, 0), dev(1).name());
    // Rows follow the unique id, not the creation index: devices 1, 2, 0 fill rows 0, 1, 2.
    EXPECT_EQ(text(model, 1, 0), dev(2).name());
    EXPECT_EQ(text(model, 2, 0), dev(0).name());
    EXPECT_EQ(text(model, 0, 1), "On");
    EXPECT_EQ(text(model, 1, 1), "Off");
    EXPECT_EQ(alignment(model, 0, 1), int(Qt::AlignRight | Qt::AlignVCenter));
    // The selection cell holds a bool under the default display role; setData, in contrast,
    // refuses that role.
    EXPECT_EQ(model.data(model.index(0, 2)), QVariant(true));
    EXPECT_EQ(model.data(model.index(1, 2)), QVariant(false));
    EXPECT_EQ(model.selectedDevice(), &dev(1));
    // Only the selection cell is editable, and no cell carries ItemIsSelectable.
    EXPECT_EQ(model.flags(model.index(0, 2)), Qt::ItemIsEnabled | Qt::ItemIsEditable);
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsEnabled);
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());
}

// With lists of different length the model shows a single count column instead of one column per
// control.
TEST_F(ConflictModelTest, AShorterValueListShowsEachDevicesCount)
{
    // Keeps the gain and drops the other four values, so device 1 reports 1 control against 5
    // elsewhere.
    conflictWith([](Tebik::CusConValues &values) { values.ctlValues = {values.ctlValues.at(GainPos)}; });
    CusConResolveConflictModel model(syncer);
    EXPECT_EQ(headers(model), (QStringList{"Device", "Value List Size", "Select"}));
    EXPECT_EQ(text(model, 0, 1), "1 control(s)");
    EXPECT_EQ(text(model, 1, 1), "5 control(s)");
}

// Two altered controls give two columns, titled by control name; the controls that agree get none.
TEST_F(ConflictModelTest, ControlCellsShowTheValueTextsEqLeftAligned)
{
    conflictWith([](Tebik::CusConValues &values) {
        values.ctlValues[DelayPos].value = 500;
        auto eq = values.ctlValues[EqPos].value.value<Tebik::CusConEqValue>();
        // The bands sit behind a shared pointer, so a copy is altered and wrapped in a new value;
        // the original list keeps its gain.
        auto bands = std::make_shared<Tebik::CusConEqValue::Bands>(*eq.bands());
        bands->at(0).first.gain = 6.0;
        values.ctlValues[EqPos].value = QVariant::fromValue(Tebik::CusConEqValue(bands));
    });
    CusConResolveConflictModel model(syncer);
    EXPECT_EQ(headers(model), (QStringList{"Device", "Time", "Tone", "Select"}));
    EXPECT_EQ(text(model, 0, 1), "500 smp (192 kHz)");
    EXPECT_EQ(alignment(model, 0, 1), int(Qt::AlignRight | Qt::AlignVCenter));
    // One line break separates two bands; there is none after the last.
    EXPECT_EQ(text(model, 0, 2).count('\n'), 1) << "one line per band";
    EXPECT_NE(text(model, 0, 2), text(model, 1, 2));
    EXPECT_EQ(alignment(model, 0, 2), int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST_F(ConflictModelTest, OnlyTrueWrittenIntoTheSelectionColumnMovesTheSelection)
{
    conflictWith([](Tebik::CusConValues &values) { values.isBypass = true; });
    CusConResolveConflictModel model(syncer);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Three refusals in turn: false in the right column, true in the wrong column, and true under
    // a role other than the edit role.
    EXPECT_FALSE(model.setData(model.index(2, 2), false));
    EXPECT_FALSE(model.setData(model.index(2, 1), true));
    EXPECT_FALSE(model.setData(model.index(2, 2), true, Qt::DisplayRole));
    // Selecting the current row succeeds but emits nothing, so the signal count stays 0.
    EXPECT_TRUE(model.setData(model.index(0, 2), true)) << "the selected row again";
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.selectedRow(), 0);

    EXPECT_TRUE(model.setData(model.index(2, 2), true));
    // One signal for the row that lost the selection, then one for the row that gained it, each
    // starting at the selection cell.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 2));
    EXPECT_EQ(changed.at(1).at(0).toModelIndex(), model.index(2, 2));
    EXPECT_EQ(model.selectedDevice(), &dev(0));
}

} // namespace
