// The input mix model over presets of the amplifier type of the real
// configuration repository.
#include "tebil/zlinecon/inputmixmodel.h"

#include "archivefixture.h"
#include "devpresetfixture.h"
#include "logcapture.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/exception.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Tebik::TIAddr;
using ZlineCon::InputMixModel;

namespace {

// The values are the model's column numbers: analog from 0, digital from 4, network from 8 to 11.
// The tests compare them with column indexes, so the order must match the model's headers.
enum Column { A1, A2, A3, A4, D1, D2, D3, D4, N1, N2, N3, N4 };

QString mixTag(const char *t)
{
    return QString::fromLatin1(t);
}

/*!
 * An amplifier preset with four channels "Main", "Sub", "Fill", "Delay" on
 * the given input types; "Main" feeds outputs 0 and 1, "Fill" output 2, the
 * others nothing.
 */
std::unique_ptr<Tebik::DPreset> mixPreset(const QList<int> &inputTypes)
{
    std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(
        &ArchiveFixture::repository(), Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    // The count follows the list of types, so a test gets as many rows as it passes types.
    preset->setChildCount(TIAddr{mixTag("device")}, mixTag("input"), inputTypes.size());
    const char *names[] = {"Main", "Sub", "Fill", "Delay"};
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < inputTypes.size(); ++i) {
        const TIAddr channel = Tebik::deviceInputAddr(i);
        // The index wraps at four, so a longer list of types would repeat names and colours
        // instead of reading past the arrays.
        preset->setValue(channel.child(mixTag("name")), QString::fromLatin1(names[i % 4]));
        preset->setValue(channel.child(mixTag("colour")), colours[i % 4]);
        preset->setValues(Tebik::TIBAList{channel, mixTag("inputtype")}, inputTypes.at(i));
    }
    const int outputs = Tebik::deviceOutputCount(*preset);
    // Outputs 0 and 1 refer to channel 0 and output 2 to channel 2. The rest hold 255 for no
    // channel, which leaves the channels at 1 and 3 without outputs.
    for (int k = 0; k < outputs; ++k)
        preset->setValue(Tebik::deviceOutputAddr(k).child(mixTag("input-ref")), k < 2 ? 0 : k == 2 ? 2 : 255);
    return preset;
}

// Writes the device-wide switches to the preset only. A model that has already read the preset
// shows the change after refreshFallbacks() or another read.
void setFallbacks(Tebik::DPreset &preset, bool toAnalog, bool toAes)
{
    preset.setValue(TIAddr::fromString(mixTag("/device/fallback-to-analog")), toAnalog);
    preset.setValue(TIAddr::fromString(mixTag("/device/fallback-to-aes")), toAes);
}

// Collects the columns of a row that show a tick. Inputs ticked only because of a fallback are
// included, so the result can hold more than the row's own selection.
QSet<int> tickedColumns(const InputMixModel &model, int row)
{
    QSet<int> ticked;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex index = model.index(row, column);
        // The display value and the cell state must agree on every cell; state 1 is the ticked
        // one.
        EXPECT_EQ(model.data(index, Qt::DisplayRole).toBool(), model.data(index, InputMixModel::CellStateRole) == 1);
        if (model.data(index, Qt::EditRole).toBool())
            ticked.insert(column);
    }
    return ticked;
}

// Collects the columns of a row that can be clicked, which is independent of whether they are
// ticked.
QSet<int> enabledColumns(const InputMixModel &model, int row)
{
    QSet<int> enabled;
    for (int column = 0; column < model.columnCount(); ++column) {
        const Qt::ItemFlags flags = model.flags(model.index(row, column));
        // The flags are compared as a whole, so an additional flag such as selectable or editable
        // would fail here.
        EXPECT_TRUE(flags == Qt::ItemIsEnabled || flags == Qt::NoItemFlags);
        if (flags == Qt::ItemIsEnabled)
            enabled.insert(column);
    }
    return enabled;
}

// Reads the preset and not the model, so ticks show up here only after writePreset().
int writtenType(const Tebik::DPreset &preset, int channel)
{
    return preset.value(Tebik::deviceInputAddr(channel).child(mixTag("inputtype"))).toInt();
}

// Toggles a cell by writing the opposite of its present value. The flags are not consulted, so a
// test has to check with enabledColumns() whether a user could click there. A failed ASSERT leaves
// only this helper, and the calling test runs on.
void click(InputMixModel &model, int row, int column)
{
    const QModelIndex index = model.index(row, column);
    ASSERT_TRUE(model.setData(index, !model.data(index, Qt::EditRole).toBool(), Qt::EditRole));
}

} // namespace

TEST(InputMixModel, ReadsChannelsWithTheirOutputsAndWritesTheTicksBack)
{
    // The four types cover a sum of two analog inputs, no input, a sum of two network inputs and a
    // single digital input, so the rows should tick A1 and A2, nothing, N3 and N4, and D3.
    std::unique_ptr<Tebik::DPreset> preset = mixPreset({E::AnalogSum, E::Off, E::DanteSum34, E::Aes3});
    InputMixModel model;
    // Attached before the first read, so that the reset and every later change are checked against
    // the rules of Qt's item models; a violation aborts the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.readPreset(*preset);

    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 12);
    const QStringList headers{"A1", "A2", "A3", "A4", "D1", "D2", "D3", "D4", "N1", "N2", "N3", "N4"};
    for (int column = 0; column < 12; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(24, 24));
        EXPECT_FALSE(model.headerData(column, Qt::Horizontal, InputMixModel::OutputsLabelRole).isValid());
    }
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "Main");
    EXPECT_EQ(model.headerData(2, Qt::Vertical, Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::SizeHintRole).toSize(), QSize(165, 24));
    // Labels count outputs from one, so outputs 0 and 1 read "1/2". A channel that drives nothing
    // has an empty label, while the column headers above have no value at all for this role.
    EXPECT_EQ(model.headerData(0, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "1/2");
    EXPECT_EQ(model.headerData(1, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "");
    EXPECT_EQ(model.headerData(2, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "3");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::SizeHintRole).toSize(), QSize(24, 24));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    // The display value can be read but not set; ticks go through the edit role.
    EXPECT_FALSE(model.setData(model.index(0, 0), true, Qt::DisplayRole));

    EXPECT_EQ(tickedColumns(model, 0), QSet<int>({A1, A2}));
    EXPECT_EQ(tickedColumns(model, 1), QSet<int>());
    EXPECT_EQ(tickedColumns(model, 2), QSet<int>({N3, N4}));
    EXPECT_EQ(tickedColumns(model, 3), QSet<int>({D3}));
    // A row with a selection can be changed only within its pair of inputs, because the types
    // combine only neighbours such as A1 and A2. An empty row offers all 12 columns.
    EXPECT_EQ(enabledColumns(model, 0), QSet<int>({A1, A2}));
    EXPECT_EQ(enabledColumns(model, 1).size(), 12);

    // Unticking A1 leaves Analog2; unticking A2 too leaves Off and frees the row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    click(model, 0, A1);
    ASSERT_EQ(changed.count(), 1);
    // The signal spans the whole row although one cell was clicked, because a tick also changes
    // which other cells are enabled.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(0, 11));
    model.writePreset(*preset);
    EXPECT_EQ(writtenType(*preset, 0), int(E::Analog2));
    click(model, 0, A2);
    EXPECT_EQ(enabledColumns(model, 0).size(), 12);
    // The first click restricts the row to N1 and N2, and the second completes the pair, which is
    // written as one sum type.
    click(model, 1, N1);
    click(model, 1, N2);
    model.writePreset(*preset);
    EXPECT_EQ(writtenType(*preset, 0), int(E::Off));
    EXPECT_EQ(writtenType(*preset, 1), int(E::DanteSum12));
    // Rows that were not clicked must come back with the type they were read with.
    EXPECT_EQ(writtenType(*preset, 2), int(E::DanteSum34));
    EXPECT_EQ(writtenType(*preset, 3), int(E::Aes3));

    // A channel the model has no row for is written Off.
    std::unique_ptr<Tebik::DPreset> wider = mixPreset({E::Aes1, E::Aes1, E::Aes1, E::Aes1});
    // The fifth channel gets Analog1 first, so that Off afterwards can only come from the write
    // and not from a default.
    wider->setChildCount(TIAddr{mixTag("device")}, mixTag("input"), 5);
    wider->setValue(Tebik::deviceInputAddr(4).child(mixTag("inputtype")), int(E::Analog1));
    model.writePreset(*wider);
    EXPECT_EQ(writtenType(*wider, 4), int(E::Off));
}

TEST(InputMixModel, UnsupportedTypesReadEmptyAndOutOfRangeStopsTheRead)
{
    // User1 has no column in the mix, whereas Analog4 beside it shows that the read goes on after
    // an unsupported type.
    std::unique_ptr<Tebik::DPreset> preset = mixPreset({E::User1, E::Analog4});
    InputMixModel model;
    {
        // The capture lives in its own block so that it covers this one read.
        ZuvTest::LogCapture log;
        model.readPreset(*preset);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unsupported inputtype")));
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("E::Inputtype(User1)")));
    }
    EXPECT_TRUE(tickedColumns(model, 0).isEmpty());
    EXPECT_EQ(tickedColumns(model, 1), QSet<int>({A4}));
    // Reading and writing back does not preserve such a type: the row is empty, so User1 is
    // replaced by Off.
    model.writePreset(*preset);
    EXPECT_EQ(writtenType(*preset, 0), int(E::Off));

    // The real description refuses 40; a plain number item holds it as a device might send it.
    const auto description = DevPresetTest::describe({{"configuration", "device", QMetaType::Void},
                                       {"device", "input", QMetaType::Void},
                                       {"input", "name", QMetaType::QString},
                                       {"input", "colour", QMetaType::QColor},
                                       {"input", "inputtype", QMetaType::Int}});
    // The preset gets a plain pointer to the description. The description is declared first and is
    // therefore destroyed after the preset that uses it.
    Tebik::DPreset broken(description.get());
    broken.item(TIAddr::fromString(mixTag("/device/input/inputtype")))->setValue(40);
    // Created after the first successful read, so the count below belongs to the failing read
    // alone.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    try {
        model.readPreset(broken);
        ADD_FAILURE() << "40 was read";
    } catch (const Tebik::TreeItemDataOutOfRange &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Illegal value 40 on item of tag inputtype"));
    }
    // The exception must not skip the end of the reset, or attached views would wait for a
    // modelReset that does not come.
    EXPECT_EQ(resets.count(), 1) << "the reset ends although the read stopped";
}

TEST(InputMixModel, FallbacksShowOnTheInputsThatFallBackAndAreNotClickable)
{
    std::unique_ptr<Tebik::DPreset> preset = mixPreset({E::Aes1, E::Dante1});
    // With only the analog switch on, the digital row also shows A1. The network row shows N1
    // alone and gains D1 and A1 once both switches are on.
    setFallbacks(*preset, true, false);
    InputMixModel model;
    model.readPreset(*preset);
    EXPECT_EQ(tickedColumns(model, 0), QSet<int>({D1, A1}));
    // The fallback tick on A1 does not count as a selection: the row stays restricted to the pair
    // of D1, and A1 cannot be clicked.
    EXPECT_EQ(enabledColumns(model, 0), QSet<int>({D1, D2}));
    EXPECT_EQ(tickedColumns(model, 1), QSet<int>({N1}));

    setFallbacks(*preset, true, true);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The preset was changed behind the model's back, so the model has to be told. One signal
    // reaching to the last cell covers both rows.
    model.refreshFallbacks(*preset);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 11));
    EXPECT_EQ(tickedColumns(model, 1), QSet<int>({N1, D1, A1}));
}

TEST(InputMixModel, WithoutNetworkInputsANetworkRowMovesAnywhereWithOneClick)
{
    std::unique_ptr<Tebik::DPreset> preset = mixPreset({E::Dante3, E::Off});
    InputMixModel model;
    model.readPreset(*preset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setNetworkInputsAvailable(false);
    ASSERT_EQ(changed.count(), 1);
    // Only the network columns 8 to 11 are reported, over both rows.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 8));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 11));

    const QSet<int> noNetwork{A1, A2, A3, A4, D1, D2, D3, D4};
    // The tick stays visible in the disabled column, so the stored type can still be seen.
    EXPECT_EQ(tickedColumns(model, 0), QSet<int>({N3}));
    // The pair rule would leave this row only N3 and N4, which are now unavailable, and it could
    // not be changed at all. It therefore offers all eight other inputs.
    EXPECT_EQ(enabledColumns(model, 0), noNetwork);
    EXPECT_EQ(enabledColumns(model, 1), noNetwork);
    // The click replaces N3 rather than adding to it, so Analog2 is written without N3 being
    // unticked first.
    click(model, 0, A2);
    model.writePreset(*preset);
    EXPECT_EQ(writtenType(*preset, 0), int(E::Analog2));

    // The flag outlives a new read.
    model.readPreset(*preset);
    EXPECT_FALSE(model.networkInputsAvailable());
}

TEST(InputMixModel, HoverMarksOneCellAndHighlightDimsTheOtherRows)
{
    std::unique_ptr<Tebik::DPreset> preset = mixPreset({E::Off, E::Off, E::Off});
    InputMixModel model;
    model.readPreset(*preset);
    // Searches the whole table for hover state 2, so a mark left behind on an earlier cell would
    // be found too.
    auto hovered = [&model] {
        QList<QModelIndex> cells;
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                if (model.data(model.index(row, column), InputMixModel::HoverRole) == 2)
                    cells << model.index(row, column);
            }
        }
        return cells;
    };
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(1, 3), true, InputMixModel::HoverRole));
    EXPECT_TRUE(model.setData(model.index(1, 3), true, InputMixModel::HoverRole));
    EXPECT_EQ(changed.count(), 1) << "the same cell again changes nothing";
    EXPECT_TRUE(model.setData(model.index(2, 5), true, InputMixModel::HoverRole));
    EXPECT_EQ(hovered(), QList<QModelIndex>({model.index(2, 5)}));
    // An invalid index clears the hover and is accepted, unlike an ordinary setData() on no cell.
    EXPECT_TRUE(model.setData(QModelIndex(), false, InputMixModel::HoverRole));
    EXPECT_TRUE(hovered().isEmpty());

    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(model.headerData(row, Qt::Vertical, InputMixModel::DimmedRole).toBool());
    // Before a channel is highlighted no row is dimmed; afterwards every row but that of the given
    // address is.
    model.setHighlightedChannel(Tebik::deviceInputAddr(2));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model.headerData(row, Qt::Vertical, InputMixModel::DimmedRole).toBool(), row != 2) << row;
}

TEST(InputMixModel, LabelsAndNamesAreRefreshedWithAHeaderChange)
{
    std::unique_ptr<Tebik::DPreset> preset = mixPreset({E::Off, E::Off, E::Off});
    InputMixModel model;
    model.readPreset(*preset);
    // The spy stores the signal's arguments as variants, so the orientation type is registered
    // before the spy is created.
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);

    // The list has one entry more than there are rows. The surplus is ignored, and the signal
    // names rows 0 to 2, in its second and third arguments.
    model.setOutputLabels({{0, 1}, {}, {3}, {4}});
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(headers.at(0).at(1).toInt(), 0);
    EXPECT_EQ(headers.at(0).at(2).toInt(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "1/2");
    EXPECT_EQ(model.headerData(1, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "");
    EXPECT_EQ(model.headerData(2, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "4");
    // A shorter list updates the rows it covers and leaves the others alone. Output 5 reads "6".
    model.setOutputLabels({{5}});
    EXPECT_EQ(model.headerData(0, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "6");
    EXPECT_EQ(model.headerData(2, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "4") << "kept";

    preset->setValue(Tebik::deviceInputAddr(1).child(mixTag("name")), QStringLiteral("Renamed"));
    preset->setValue(Tebik::deviceInputAddr(1).child(mixTag("colour")), QColor(1, 2, 3));
    // The preset loses its third channel while the model keeps three rows, so the refresh must not
    // read past the two that remain.
    preset->setChildCount(TIAddr{mixTag("device")}, mixTag("input"), 2);
    model.refreshChannelNames(*preset);
    // One signal from each of the two label updates and one from the names.
    EXPECT_EQ(headers.count(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "Renamed");
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::BackgroundRole).value<QColor>(), QColor(1, 2, 3));
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "Fill") << "a row without its channel keeps its name";
}
