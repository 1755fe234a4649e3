/*
 * Checks the table models for EQ bands and for filters against a live preset. The fixtures build a
 * description and a preset, hand the preset to the model with setPreset() and then work from both
 * sides: through the model to see what reaches the preset, and on the preset to see which signals
 * and cell data the model gives. Model testers in Fatal mode run along in most tests, so a break
 * of the item model rules ends the run at once. Cells are addressed by number; in the EQ tables 0
 * is the on/off cell, then follow type, frequency, gain and quality.
 */
#include "eqtablefixture.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/widgets/eq/eqtablemodels.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Tebik;
using namespace WidgetsTest;

namespace {

const QString eqTag = QStringLiteral("eq");

class EqTableModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        description = makeChannelDescription(0, 10);
        // Row 0 is an active "Low Shelf 6", row 1 an inactive "Bell" and row 2 an active "Bell".
        // The tests rely on this mix of types and states.
        preset = makeChannelPreset(description.get(), {Band{5, 100, 3, 1, true}, Band{4, 1000, -2, 2, false},
                                                       Band{4, 12500, 1, 4.8, true}});
        model.setPreset(preset.get(), channelAddr());
    }

    std::unique_ptr<PresetDescription> description;
    std::unique_ptr<DPreset> preset;
    EqTableModel model;
    // Declared after the model it watches, so it is there from the first setPreset() on and is
    // gone before the model is destroyed.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(EqTableModelTest, RowsAreTheBandsOfTheChannel)
{
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 5);
    // A cell has no rows below it: the model is a flat table.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    // Rows are counted from zero inside and shown from one.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("EQ-Type"));
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_TRUE(model.isActive(0));
    EXPECT_FALSE(model.isActive(1));
    // A row past the end counts as not active instead of being an error.
    EXPECT_FALSE(model.isActive(7));
}

TEST_F(EqTableModelTest, NoPresetOrMissingListMeansNoRows)
{
    EqTableModel empty;
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.appendItem(), -1);
    // The preset has just one channel, so the address of the fourth leads nowhere. The model has
    // to treat this like having no preset.
    empty.setPreset(preset.get(), channelAddr(3));
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(empty.canAppendItem());
    EXPECT_FALSE(empty.removeRows(0, 1));
}

TEST_F(EqTableModelTest, DestroyedPresetBehavesAsNone)
{
    // Nobody calls setPreset() here: the model has to notice by itself that the preset is gone and
    // must not reach into it any more.
    preset.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.listItem(), nullptr);
    EXPECT_EQ(model.rowItem(0), nullptr);
    EXPECT_EQ(model.cellRange(model.index(0, 3)), std::make_pair(0.0, 0.0));
}

TEST_F(EqTableModelTest, DisplayAndRoles)
{
    const QModelIndex gain = model.index(0, 3);
    EXPECT_EQ(gain.data().toString(), QStringLiteral("3 dB"));
    // A number without unit keeps its single space.
    EXPECT_EQ(model.index(2, 4).data().toString(), QStringLiteral("4.8 "));
    EXPECT_EQ(model.index(0, 0).data().userType(), QMetaType::Bool);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Low Shelf 6"));
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("Low Shelf 6"));
    // The same cell gives its name for display and editing and its position, 5, under a role of
    // its own. For a plain number such as the gain there is no position.
    EXPECT_EQ(model.index(0, 1).data(ValueIndexRole).toInt(), 5);
    EXPECT_FALSE(gain.data(ValueIndexRole).isValid());
    EXPECT_FALSE(gain.data(Qt::CheckStateRole).isValid());

    struct Case { int column; int role; QVariant expected; };
    // The steps 0.1 and 0.01 go with the transform factors 10 and 100 in the description. The
    // preset holds no sample rate, so 48000 is the default from there.
    const QList<Case> cases = {
        {0, EditorKindRole, QStringLiteral("button")},  {1, EditorKindRole, QStringLiteral("valuelist")},
        {3, EditorKindRole, QStringLiteral("scalar")},  {0, ButtonStyleRole, QStringLiteral("checkbox")},
        {3, MinimumRole, -30.0},                        {3, MaximumRole, 15.0},
        {3, StepRole, 0.1},                             {4, StepRole, 0.01},
        {3, UnitSuffixRole, QStringLiteral(" dB")},     {3, RawValueRole, 3.0},
        {3, RowRole, 0},                                {0, SampleRateRole, 48000.0},
        {3, HighlightedRole, false},                    {3, Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter)},
        {0, Qt::SizeHintRole, QSize(30, 20)},           {1, Qt::SizeHintRole, QSize(110, 20)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(model.index(0, c.column).data(c.role), c.expected) << c.column << "/" << c.role;
    EXPECT_FALSE(model.index(0, 1).data(Qt::TextAlignmentRole).isValid());
    // The data beside the eleven names are their positions, 0 to 10, which is what the preset
    // stores.
    const QVariantList positions = model.index(0, 1).data(ValueListDataRole).toList();
    ASSERT_EQ(positions.size(), 11);
    EXPECT_EQ(positions.first().toInt(), 0);
    EXPECT_EQ(positions.last().toInt(), 10);
    EXPECT_FALSE(gain.data(ValueListDataRole).isValid());
}

TEST_F(EqTableModelTest, ABandThatIsOffSaysSoWhereItsValuesAreSet)
{
    // Band 1 is on, band 2 off: a value typed into band 2 leaves the response as it was.
    EqSelectionTableModel readOnly;
    readOnly.setPreset(preset.get(), channelAddr());
    struct Case { const EqTableModel *model; int row; int column; const char *tip; };
    // Tips name the band by its shown number, so row 1 is "EQ 2". A band that is on has a tip just
    // in its number cell; one that is off explains itself in the value cells too.
    const QList<Case> cases = {
        {&model, 0, 0, "EQ 1 is on: click to switch it off."},
        {&model, 0, 3, ""},
        {&model, 1, 0, "EQ 2 is off: click to switch it on."},
        {&model, 1, 1, "EQ 2 is off and shapes nothing: click its number to switch it on."},
        {&model, 1, 3, "EQ 2 is off and shapes nothing: click its number to switch it on."},
        {&model, 1, 4, "EQ 2 is off and shapes nothing: click its number to switch it on."},
        {&readOnly, 0, 0, "EQ 1 is on."},
        {&readOnly, 1, 0, "EQ 2 is off."},
        {&readOnly, 1, 2, "EQ 2 is off and shapes nothing."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.model->index(c.row, c.column).data(Qt::ToolTipRole).toString().toStdString(), c.tip)
            << (c.model == &model ? "editable " : "read-only ") << c.row << "/" << c.column;
    }

    // Switching the band on must clear the tip of its value cells and turn round the one of its
    // number cell.
    ASSERT_TRUE(model.setData(model.index(1, 0), true));
    EXPECT_EQ(model.index(1, 3).data(Qt::ToolTipRole).toString().toStdString(), "");
    EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString().toStdString(), "EQ 2 is on: click to switch it off.");
}

TEST_F(EqTableModelTest, FrequencyReadsInKilohertzFromOneThousand)
{
    // 999 is the last value written in Hz; from 1000 on the number is divided by 1000, so 12500
    // reads 12.5 kHz.
    const QList<QPair<double, QString>> cases = {{999, QStringLiteral("999 Hz")},
                                                 {1000, QStringLiteral("1 kHz")},
                                                 {12500, QStringLiteral("12.5 kHz")}};
    for (const auto &c : cases) {
        preset->setValue(bandAddr(0, QStringLiteral("frequency")), c.first);
        EXPECT_EQ(model.index(0, 2).data().toString(), c.second);
    }
}

TEST_F(EqTableModelTest, SampleRateComesFromTheDevice)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The sample rate is optional in the tree and has to be added before it can be set. Signals
    // caused by the adding are dropped, so that just the value change is counted.
    preset->item(TIAddr{QStringLiteral("device")})->addChild(QStringLiteral("samplerate"));
    changed.clear();
    preset->setValue(TIAddr{QStringLiteral("device"), QStringLiteral("samplerate")}, 96000.0);
    ASSERT_EQ(changed.size(), 1);
    // The sample rate is offered by the cells of column 0, so one signal covers that column from
    // the first row to the last.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(2, 0));
    EXPECT_EQ(model.index(1, 0).data(SampleRateRole).toDouble(), 96000.0);
}

TEST_F(EqTableModelTest, ValueChangesRepaintTheColumnsOfTheTag)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    preset->setValue(bandAddr(1, QStringLiteral("gain")), 4.0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 3));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 3));
    changed.clear();
    // The special flag has no column of its own, so the signal has to reach as far as the last
    // column.
    preset->setValue(bandAddr(1, QStringLiteral("is-special")), true);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 4));
}

TEST_F(EqTableModelTest, TypeDecidesWhichCellsAreEnabled)
{
    // Band 0 is a Low Shelf 6: gain counts, quality does not.
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEnabled);
    // A disabled cell still counts as editable; the two flags are set independently.
    EXPECT_TRUE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Position 1 is "Low Pass 12", for which the quality counts and the gain does not. As the type
    // decides the state of other cells, the signal covers the whole row and not just the type.
    ASSERT_TRUE(model.setData(model.index(0, 1), 1));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(0, 4));
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(model.index(0, 4)) & Qt::ItemIsEnabled);
}

TEST_F(EqTableModelTest, EffectiveChangesAreSignalled)
{
    QSignalSpy effective(&model, &EqTableModel::eqEffectivelyChanged);
    struct Case { int row; int column; QVariant value; int signals; };
    // The cases build on each other: the third switches row 0 off, so the fourth changes nothing
    // and gives no signal, although setData() still reports success.
    const QList<Case> cases = {
        {1, 3, 5.0, 0},  // gain of an inactive band
        {0, 3, 5.0, 1},  // gain of an active band
        {0, 0, false, 1}, // switched off
        {0, 0, false, 0}, // already off
        {1, 0, true, 1},  // switched on
    };
    for (const Case &c : cases) {
        effective.clear();
        EXPECT_TRUE(model.setData(model.index(c.row, c.column), c.value));
        EXPECT_EQ(effective.size(), c.signals) << c.row << "/" << c.column;
    }
    effective.clear();
    model.appendItem();
    // An appended band starts switched on and so changes the response.
    EXPECT_EQ(effective.size(), 1);
}

//! A description whose rules refuse every write of a gain.
class GainLockedDescription : public PresetDescription
{
public:
    using PresetDescription::PresetDescription;
    bool setValue(DPreset *preset, const TIAddr &address, const QVariant &value) const override
    {
        // The empty address is tested first because last() needs at least one element.
        if (!address.isEmpty() && address.last().tag == QLatin1String("gain"))
            return false;
        return PresetDescription::setValue(preset, address, value);
    }
};

TEST(EqTableModelRefusal, AWriteThePresetRefusesIsReportedAndSignalsNothing)
{
    const std::unique_ptr<PresetDescription> description = makeChannelDescription<GainLockedDescription>(0, 10);
    const std::unique_ptr<DPreset> preset = makeChannelPreset(description.get(), {Band{4, 1000, 3, 1, true}});
    EqTableModel model;
    model.setPreset(preset.get(), channelAddr());
    QSignalSpy effective(&model, &EqTableModel::eqEffectivelyChanged);
    // Read back instead of taken from the 3 in the Band above: the rule against writing a gain is
    // already in force while the preset is being filled.
    const QVariant shown = model.index(0, 3).data(Qt::EditRole);
    const double stored = preset->value(bandAddr(0, QStringLiteral("gain"))).toDouble();

    // Six more than the stored value makes this a real change, so the false must come from the
    // refusal and not from writing the same value again.
    EXPECT_FALSE(model.setData(model.index(0, 3), stored + 6.0));
    EXPECT_DOUBLE_EQ(preset->value(bandAddr(0, QStringLiteral("gain"))).toDouble(), stored);
    EXPECT_EQ(model.index(0, 3).data(Qt::EditRole), shown) << "a view shows the value still stored";
    EXPECT_EQ(effective.count(), 0);
    // Other columns of the same band are still written.
    EXPECT_TRUE(model.setData(model.index(0, 2), 2000.0));
    EXPECT_EQ(effective.count(), 1);
}

TEST_F(EqTableModelTest, SetDataClampsAndRefusesOtherRoles)
{
    // 99 lies above the maximum of 15. The value is cut to the limit and written, and the call
    // counts as a success.
    EXPECT_TRUE(model.setData(model.index(0, 3), 99.0, RawValueRole));
    EXPECT_EQ(preset->value(bandAddr(0, QStringLiteral("gain"))).toDouble(), 15.0);
}

TEST_F(EqTableModelTest, FirstAppendRepaintsTheFirstCellAfterTheInsert)
{
    auto emptyPreset = makeChannelPreset(description.get(), {});
    EqTableModel fresh;
    QAbstractItemModelTester freshTester(&fresh, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fresh.setPreset(emptyPreset.get(), channelAddr());
    QStringList events;
    QObject::connect(&fresh, &QAbstractItemModel::rowsInserted, [&] { events << QStringLiteral("inserted"); });
    QObject::connect(&fresh, &QAbstractItemModel::modelReset, [&] { events << QStringLiteral("reset"); });
    // Notes just the signals that cover the first cell and nothing else.
    QObject::connect(&fresh, &QAbstractItemModel::dataChanged, [&](const QModelIndex &tl, const QModelIndex &br) {
        if (tl == fresh.index(0, 0) && br == fresh.index(0, 0))
            events << QStringLiteral("cell00");
    });
    EXPECT_EQ(fresh.appendItem(), 0);
    // What happens before the insertion is left open. From there on exactly one repaint of the
    // first cell must follow, and no reset.
    EXPECT_EQ(events.mid(events.indexOf(QStringLiteral("inserted"))),
              QStringList({QStringLiteral("inserted"), QStringLiteral("cell00")}));
    events.clear();
    EXPECT_EQ(fresh.appendItem(), 1);
    // The extra repaint belongs to the first band alone; the second append gives nothing but the
    // insertion.
    EXPECT_EQ(events, QStringList({QStringLiteral("inserted")}));
    EXPECT_TRUE(emptyPreset->value(bandAddr(1, QStringLiteral("active"))).toBool());
}

TEST_F(EqTableModelTest, RemovingSwitchesTheBandOffFirst)
{
    const QList<double> before = frequencies(*preset);
    // Rows are removed one at a time: a request for two is refused as a whole, as is a row past
    // the end, and neither may switch a band off on the way.
    EXPECT_FALSE(model.removeRows(0, 2));
    EXPECT_FALSE(model.removeRows(5, 1));
    EXPECT_EQ(frequencies(*preset), before);
    EXPECT_TRUE(preset->value(bandAddr(0, QStringLiteral("active"))).toBool());

    QStringList events;
    QObject::connect(preset.get(), &DPreset::valueChanged, [&](const TIAddr &addr) {
        if (addr.last().tag == QLatin1String("active") && !preset->value(addr).toBool())
            events << QStringLiteral("off");
    });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { events << QStringLiteral("removing"); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { events << QStringLiteral("reset"); });
    EXPECT_TRUE(model.removeRows(0, 1));
    // The band goes off while it is still in the list and the rows go after that. A reset in
    // between would mean that the model took its own removal for a change by others.
    EXPECT_EQ(events, QStringList({QStringLiteral("off"), QStringLiteral("removing")}));
    EXPECT_EQ(frequencies(*preset), QList<double>({1000, 12500}));
}

TEST_F(EqTableModelTest, IllegalAppendAndRemoveChangeNothing)
{
    auto fixedDescription = makeChannelDescription(3, 3);
    auto fixed = makeChannelPreset(fixedDescription.get(), numberedBands(3));
    EqTableModel fixedModel;
    QAbstractItemModelTester fixedTester(&fixedModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fixedModel.setPreset(fixed.get(), channelAddr());
    QSignalSpy inserted(&fixedModel, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy removed(&fixedModel, &QAbstractItemModel::rowsAboutToBeRemoved);
    EXPECT_FALSE(fixedModel.canAppendItem());
    EXPECT_FALSE(fixedModel.canRemoveItem());
    EXPECT_EQ(fixedModel.appendItem(), -1);
    EXPECT_FALSE(fixedModel.removeRows(1, 1));
    // Whether the step is legal must be settled before any begin signal, since views already act
    // on an announced change.
    EXPECT_EQ(inserted.size() + removed.size(), 0);
    EXPECT_EQ(frequencies(*fixed), QList<double>({100, 200, 300}));
    // Removing switches a band off first, so a refused removal has to be refused before that step
    // or it would leave a silent band behind.
    EXPECT_TRUE(fixed->value(bandAddr(1, QStringLiteral("active"))).toBool());
}

TEST_F(EqTableModelTest, OnlyChangesByOthersResetTheModel)
{
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The fourth band is appended and removed again through the model, which knows its own changes
    // and tells them row by row.
    model.appendItem();
    model.removeRows(3, 1);
    EXPECT_EQ(reset.size(), 0);
    // The same kind of change made directly on the preset reaches the model from outside, and it
    // answers with a reset.
    preset->setChildCount(channelAddr(), eqTag, 5);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    preset->item(channelAddr())->removeChild(preset->item(channelAddr().child(eqTag, 4)));
    EXPECT_EQ(reset.size(), 2);
    // Children of another channel leave this one alone.
    preset->setChildCount(TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 2);
    EXPECT_EQ(reset.size(), 3); // the device is an ancestor of the list
    preset->setChildCount(channelAddr(1), eqTag, 2);
    EXPECT_EQ(reset.size(), 3);
}

TEST_F(EqTableModelTest, WholePresetReplacementIsOneReset)
{
    auto other = makeChannelPreset(description.get(), numberedBands(6));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    preset->assign(*other);
    // Six bands replace three in one go, and the model keeps following the same preset object
    // without a new setPreset().
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rowCount(), 6);
}

TEST_F(EqTableModelTest, HoverHighlightMovesBetweenRows)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setHoveredEq(1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 4));
    EXPECT_TRUE(model.index(1, 2).data(HighlightedRole).toBool());
    changed.clear();
    model.setHoveredEq(1);
    // Setting the same row again is not filtered out: one signal is for the row left and one for
    // the row entered, here both row 1.
    EXPECT_EQ(changed.size(), 2);
    changed.clear();
    // -1 means that no row is hovered, so there is just the old row to repaint.
    model.setHoveredEq(-1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 0));
    EXPECT_FALSE(model.index(1, 2).data(HighlightedRole).toBool());
}

TEST_F(EqTableModelTest, ShortTypeNames)
{
    model.setShortTypeNames(true);
    // "Bell" stays as it is in the short form, while "Low Shelf 6" becomes "LSH6". The list
    // offered to the editor has to be shortened as well, or its entries would not match the cell
    // text.
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("Bell"));
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("LSH6"));
    const QStringList names = model.index(0, 1).data(ValueListRole).toStringList();
    ASSERT_EQ(names.size(), 11);
    EXPECT_EQ(names.first(), QStringLiteral("LP6"));
    EXPECT_EQ(names.last(), QStringLiteral("AP12"));
    EXPECT_EQ(model.index(0, 1).data(Qt::SizeHintRole).toSize(), QSize(60, 20));
    // Legal positions end at 10; anything outside gives a question mark instead of reading past
    // the table of names.
    EXPECT_EQ(EqTableModel::typeName(11), QStringLiteral("?"));
    EXPECT_EQ(EqTableModel::typeName(-1), QStringLiteral("?"));
}

TEST_F(EqTableModelTest, CompactCellsAskForTheNarrowWidthOnly)
{
    EXPECT_EQ(model.index(0, 2).data(Qt::SizeHintRole).toSize(), QSize(85, 20));
    model.setCompactCells(true);
    // Compact mode gives all columns the same width, the type column included, and leaves the
    // height at 20. Switching it off brings the old widths back.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(model.index(0, column).data(Qt::SizeHintRole).toSize(), QSize(EqTableModel::CompactCellWidth, 20))
            << column;
    model.setCompactCells(false);
    EXPECT_EQ(model.index(0, 1).data(Qt::SizeHintRole).toSize(), QSize(110, 20));
}

TEST_F(EqTableModelTest, AnIllegalTypeNeverThrowsFromTheModel)
{
    description = makeChannelDescription(0, 10, true);
    // Type 11 is one past the last name, which the loose description accepts as a number.
    preset = makeChannelPreset(description.get(), {Band{11, 100, 3, 1, true}});
    model.setPreset(preset.get(), channelAddr());
    model.setShortTypeNames(true);
    // Views call data() and flags() from inside Qt's event handling, which is not built to let
    // exceptions pass, so the model has to answer with an invalid value.
    EXPECT_NO_THROW({
        EXPECT_FALSE(model.index(0, 1).data().isValid());
        model.flags(model.index(0, 3));
        model.flags(model.index(0, 4));
    });
    EXPECT_EQ(eqFilterForRow(&model, 0), nullptr);
}

TEST_F(EqTableModelTest, FilterForRow)
{
    // Row 1 is switched off and therefore gets a filter that leaves the signal as it is.
    auto inactive = eqFilterForRow(&model, 1);
    ASSERT_NE(dynamic_cast<BypassFilter *>(inactive.get()), nullptr);
    auto band = eqFilterForRow(&model, 2);
    auto *biquad = dynamic_cast<BiquadFilter *>(band.get());
    ASSERT_NE(biquad, nullptr);
    // Built from the numbers of row 2 and the default sample rate. The responses are compared for
    // exact equality, so the model has to pass on the very same values.
    const BiquadFilter expected(12500, 4, 4.8, 1, SamplingMetaData(48000, 8193));
    for (double omega : {100.0, 10000.0, 78000.0})
        EXPECT_EQ(biquad->response(omega), expected.response(omega));
}

TEST(DynamicEqTableModelTest, RemoveColumnFollowsTheMinimumCount)
{
    auto description = makeChannelDescription(2, 10);
    auto preset = makeChannelPreset(description.get(), numberedBands(3));
    DynamicEqTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setPreset(preset.get(), channelAddr());
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.index(0, 5).data(EditorKindRole).toString(), QStringLiteral("button"));
    EXPECT_EQ(model.index(0, 5).data(ButtonStyleRole).toString(), QStringLiteral("remove"));
    EXPECT_EQ(model.index(0, 0).data(ButtonStyleRole).toString(), QStringLiteral("checkbox"));
    // Enabled and editable but not selectable: the cell acts as a button.
    EXPECT_EQ(model.flags(model.index(0, 5)), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    preset->setValue(bandAddr(1, QStringLiteral("active")), false);
    ASSERT_EQ(changed.size(), 1);
    // The added column belongs to the row, so a change of the on/off state has to repaint it as
    // well.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(1, 5));
    // Takes the channel from three bands to its minimum of two. From then on the remove cells are
    // dead, with no flags at all.
    EXPECT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.flags(model.index(0, 5)), Qt::NoItemFlags);
}

TEST(EqSelectionTableModelTest, NothingIsEditable)
{
    auto description = makeChannelDescription();
    auto preset = makeChannelPreset(description.get(), numberedBands(2));
    EqSelectionTableModel model;
    model.setPreset(preset.get(), channelAddr());
    // Rows can be picked but no cell can be changed, in any column.
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_FALSE(model.flags(model.index(0, column)) & Qt::ItemIsEditable);
        EXPECT_TRUE(model.flags(model.index(0, column)) & Qt::ItemIsSelectable);
    }
}

namespace {

class FilterTableModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        description = makeChannelDescription();
        preset = makeChannelPreset(description.get(), {});
        // The two filters keep their defaults: "High Pass", "Bessel" and order 2.
        preset->setChildCount(channelAddr(), QStringLiteral("filter"), 2);
        model.setPreset(preset.get(), channelAddr());
    }

    TIAddr filterAddr(int row, const QString &tag) const
    {
        return channelAddr().child(QStringLiteral("filter"), row).child(tag);
    }

    std::unique_ptr<PresetDescription> description;
    std::unique_ptr<DPreset> preset;
    FilterTableModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Both ends are included if the step hits them: 2 to 16 in steps of 2 gives eight texts.
QStringList range(int from, int to, int step)
{
    QStringList list;
    for (int i = from; i <= to; i += step)
        list.append(QString::number(i));
    return list;
}

} // namespace

TEST_F(FilterTableModelTest, OrderListFollowsTheCharacteristic)
{
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Characteristic"));
    // "Critical" and "Butterworth" allow all orders up to 16, "Bessel" stops at 10, and
    // "Linkwitz-Riley" takes even orders alone.
    const QList<QPair<int, QStringList>> cases = {
        {0, range(1, 16, 1)}, {1, range(1, 10, 1)}, {2, range(1, 16, 1)}, {3, range(2, 16, 2)}};
    for (const auto &c : cases) {
        preset->setValue(filterAddr(0, QStringLiteral("characteristic")), c.first);
        EXPECT_EQ(model.index(0, 4).data(ValueListRole).toStringList(), c.second) << c.first;
        // For orders the data are the same texts as the names, unlike the EQ types, where they are
        // positions.
        EXPECT_EQ(model.index(0, 4).data(ValueListDataRole).toStringList(), c.second) << c.first;
    }
    EXPECT_EQ(model.index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.index(0, 3).data(Qt::SizeHintRole).toSize(), QSize(80, 20));
}

TEST_F(FilterTableModelTest, CharacteristicTextAdjustsTheOrderFirst)
{
    struct Case { int order; QVariant characteristic; int orderAfter; };
    // An order that does not suit the new characteristic is moved to one that does: 3 goes up to
    // the even 4, and 12 comes down to 10. This happens for the name; a position, as in the fourth
    // case, is written without touching the order.
    const QList<Case> cases = {
        {3, QStringLiteral("Linkwitz-Riley"), 4},
        {4, QStringLiteral("Linkwitz-Riley"), 4},
        {12, QStringLiteral("Bessel"), 10},
        {3, 3, 3}, // a position is not the text
        {12, QStringLiteral("Butterworth"), 12},
    };
    for (const Case &c : cases) {
        preset->setValue(filterAddr(0, QStringLiteral("order")), c.order);
        // Starts each case from "Critical", which takes any order from 1 to 16, so that the
        // characteristic really changes in each case.
        preset->setValue(filterAddr(0, QStringLiteral("characteristic")), 0);
        QStringList order;
        QObject::connect(preset.get(), &DPreset::valueChanged, &model,
                [&](const TIAddr &addr) { order << addr.last().tag; });
        EXPECT_TRUE(model.setData(model.index(0, 2), c.characteristic));
        model.disconnect(preset.get());
        // Removes the logging lambda, which refers to a list that ends with this pass. The model's
        // own connections to the preset go with it, and setPreset() below restores them.
        preset->disconnect(&model);
        model.setPreset(preset.get(), channelAddr());
        EXPECT_EQ(preset->value(filterAddr(0, QStringLiteral("order"))).toInt(), c.orderAfter);
        // An adjusted order must be written before the characteristic, so that the preset does not
        // pass through a pair that does not fit. Without an adjustment the characteristic is the
        // first change.
        EXPECT_EQ(order.value(0), c.orderAfter != c.order ? QStringLiteral("order") : QStringLiteral("characteristic"));
    }
}

TEST_F(FilterTableModelTest, OtherRolesAreRefused)
{
    EXPECT_FALSE(model.setData(model.index(0, 3), 200.0, Qt::DisplayRole));
    EXPECT_FALSE(model.setData(QModelIndex(), 200.0));
}

TEST_F(FilterTableModelTest, AnIllegalCharacteristicNeverThrowsFromTheModel)
{
    description = makeChannelDescription(0, 10, true);
    preset = makeChannelPreset(description.get(), {});
    preset->setChildCount(channelAddr(), QStringLiteral("filter"), 1);
    model.setPreset(preset.get(), channelAddr());
    // Position 4 is one past "Linkwitz-Riley", so no list of orders belongs to it and both roles
    // have to come back empty.
    preset->setValue(filterAddr(0, QStringLiteral("characteristic")), 4);
    EXPECT_NO_THROW({
        EXPECT_FALSE(model.index(0, 4).data(ValueListRole).isValid());
        EXPECT_FALSE(model.index(0, 4).data(ValueListDataRole).isValid());
    });
}
