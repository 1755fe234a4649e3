// The list of input types used by a preset's inputs follows single edits
// with single row insertions and removals.
#include "presetmanagerfixture.h"

#include "tebil/designer/editinputselectormodel.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/preset/tree/treeitem.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>

namespace {

using DesignerTest::addr;

// Puts chosen input types into a real default preset and checks the rows that
// EditInputSelectorModel derives from them. The tests set the types first, build the model on the
// preset and then edit the preset, so later rows come from the model following those edits. The
// model gets a bare pointer to the fixture's preset, which outlives it because the model is a
// local of the test body.
class InputSelector : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        openDefaultsOnly();
        // The amplifier-module description allows up to eight inputs.
        mPreset = defaultPreset(141, 2);
        ASSERT_TRUE(mPreset);
    }

    void setInputTypes(const QList<int> &types)
    {
        // The count is set before the values because setInputType() writes into input items that
        // must already exist; the assertion catches a count the tree did not take over.
        mPreset->deviceItem()->setChildCount(QStringLiteral("input"), types.size());
        ASSERT_EQ(mPreset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input")),
                  types.size());
        for (int i = 0; i < types.size(); ++i)
            setInputType(i, types.at(i));
    }
    void setInputType(int input, int type)
    {
        // A tree write: the description's input rules would also rework the outputs.
        mPreset->item(Tebik::deviceInputAddr(input).child(QStringLiteral("inputtype")))->setValue(type);
    }

    // Reads the numeric type from UserRole, in row order, so comparisons do not depend on the
    // display names.
    static QList<int> rows(const EditInputSelectorModel &model)
    {
        QList<int> types;
        for (int r = 0; r < model.rowCount(); ++r)
            types.append(model.index(r).data(Qt::UserRole).toInt());
        return types;
    }

    std::unique_ptr<Tebik::DPreset> mPreset;
};

} // namespace

TEST_F(InputSelector, RowsAreTheSortedDistinctTypesWithTheirNames)
{
    setInputTypes({3, 3, 0, 7});
    EditInputSelectorModel model(mPreset.get());
    // The tester follows the model's signals and aborts the run on an inconsistent one, so it has
    // to be attached before the edits.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(rows(model), (QList<int>{0, 3, 7}));
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("User Choice 1"));
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("Analog 1"));
    EXPECT_EQ(model.index(2).data().toString(), QStringLiteral("AES 1"));
    EXPECT_FALSE(model.index(0).data(Qt::ToolTipRole).isValid());
}

TEST_F(InputSelector, EditsInsertAndRemoveSingleRowsWithoutReset)
{
    setInputTypes({3, 3, 0, 7});
    EditInputSelectorModel model(mPreset.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A persistent index moves with its row only if the model announces insertions and removals
    // properly; here it starts on type 7 at row 2.
    const QPersistentModelIndex aes = model.index(2);

    // The types become 3, 4, 0, 7. Type 3 keeps its row because input 0 still uses it, and 4 is
    // inserted at row 2, pushing 7 to row 3.
    setInputType(1, 4);
    EXPECT_EQ(rows(model), (QList<int>{0, 3, 4, 7}));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(aes.row(), 3);

    // The last user of type 3 goes, giving 4, 4, 0, 7: row 1 is removed, and no second row appears
    // for 4.
    setInputType(0, 4);
    EXPECT_EQ(rows(model), (QList<int>{0, 4, 7}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(aes.row(), 2);
}

TEST_F(InputSelector, FollowsRemovedInputsAndReplacedContent)
{
    setInputTypes({3, 3, 0, 7});
    EditInputSelectorModel model(mPreset.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Cutting the fourth input takes away the one use of type 7.
    mPreset->deviceItem()->setChildCount(QStringLiteral("input"), 3);
    EXPECT_EQ(rows(model), (QList<int>{0, 3}));

    const std::unique_ptr<Tebik::DPreset> other = defaultPreset(64, 2);
    mPreset->assign(*other);
    QList<int> expected;
    for (const Tebik::TreeItem *input : mPreset->deviceItem()->children(QStringLiteral("input")))
        expected.append(Tebil::enumValueOf(input->childValue(QStringLiteral("inputtype"))));
    // The expected rows are worked out from the new content, independently of the model: sorting
    // brings equal types together, which std::unique needs to drop the repeats.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(rows(model), expected);
}
