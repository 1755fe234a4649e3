#include "tebik/preset/signal/routingmatrix.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include "testpresetdescription.h"
#include "testutil.h"

#include <QSignalSpy>

#include <cmath>

using namespace Tebik;

namespace {

class RoutingMatrixTest : public ::testing::Test
{
protected:
    RoutingMatrixTest()
    {
        deviceDescription.addChild(&input, 0, 8);
        deviceDescription.addChild(&output, 0, 8);
    }

    void resize(int inputs, int outputs)
    {
        device.setChildCount(QStringLiteral("input"), inputs);
        device.setChildCount(QStringLiteral("output"), outputs);
        matrix.readFromTreeItem(&device);
    }

    // A free-standing device item with free child counts.
    TreeItemDescription deviceDescription{QStringLiteral("Device"), QStringLiteral("device"), QMetaType::Void};
    TreeItemDescription input{QStringLiteral("Input"), QStringLiteral("input"), QMetaType::Void};
    TreeItemDescription output{QStringLiteral("Output"), QStringLiteral("output"), QMetaType::Void};
    TreeItem device{&deviceDescription, false, nullptr};
    RoutingMatrix matrix;
};

TEST_F(RoutingMatrixTest, ShapeFollowsTheDeviceItem)
{
    matrix.readFromTreeItem(&device);
    EXPECT_EQ(matrix.inputCount(), 0);
    EXPECT_EQ(matrix.outputCount(), 0);
    EXPECT_FALSE(matrix.isEntryAddress(RoutingMatrix::entryAddress(0, 0)));

    resize(3, 0);
    EXPECT_EQ(matrix.inputCount(), 3);
    EXPECT_EQ(matrix.outputCount(), 0);
    EXPECT_FALSE(matrix.isEntryAddress(RoutingMatrix::entryAddress(0, 0)));
    EXPECT_FALSE(matrix.setEntry(0, 0, 1, 1, true, false));
}

TEST_F(RoutingMatrixTest, ResizeKeepsCommonEntriesAndZeroesNewOnes)
{
    resize(2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            ASSERT_TRUE(matrix.setEntry(i, j, 1 + i, 10 + j, true, i == j));
    resize(3, 3);
    int zero = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const RoutingItem &e = matrix.entry(i, j);
            if (i < 2 && j < 2) {
                EXPECT_EQ(e.gain, 1 + i);
                EXPECT_EQ(e.delay, 10 + j);
                EXPECT_TRUE(e.active);
                EXPECT_EQ(e.exclude, i == j);
            } else {
                zero += e == RoutingItem() ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(zero, 5);

    resize(1, 1);
    resize(2, 2);
    EXPECT_EQ(matrix.entry(0, 0).gain, 1);
    EXPECT_EQ(matrix.entry(0, 1), RoutingItem());
    EXPECT_EQ(matrix.entry(1, 0), RoutingItem());
    EXPECT_EQ(matrix.entry(1, 1), RoutingItem());
}

TEST_F(RoutingMatrixTest, SetEntryAlwaysEmitsInsideTheMatrix)
{
    resize(2, 3);
    QSignalSpy spy(&matrix, &RoutingMatrix::entryChanged);
    EXPECT_TRUE(matrix.setEntry(1, 2, 0, 0, false, false));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
    EXPECT_FALSE(matrix.setEntry(-1, 0, 1, 1, true, true));
    EXPECT_FALSE(matrix.setEntry(0, 3, 1, 1, true, true));
    EXPECT_FALSE(matrix.setEntry(2, 0, 1, 1, true, true));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(RoutingMatrixTest, EntryAddresses)
{
    resize(2, 3);
    EXPECT_EQ(RoutingMatrix::entryAddress(1, 2).toString(), QStringLiteral("/matrix[0]/input[1]/output[2]/matrix[0]"));
    const auto is = [this](const char *text) {
        return matrix.isEntryAddress(TIAddr::fromString(QString::fromLatin1(text)));
    };
    EXPECT_TRUE(is("/matrix[0]/input[1]/output[2]/matrix[0]"));
    EXPECT_FALSE(is("/matrix[0]/input[1]/output[2]"));
    EXPECT_FALSE(is("/matrix[0]/input[1]/output[2]/matrix[0]/x[0]"));
    EXPECT_FALSE(is("/matrix[0]/in[1]/output[2]/matrix[0]"));
    EXPECT_FALSE(is("/matrix[0]/input[2]/output[0]/matrix[0]"));
    EXPECT_FALSE(is("/device[0]/input[1]/output[2]/matrix[0]"));

    matrix.setEntry(1, 2, -3.5, 2.0, true, false);
    const QVariant v = matrix.value(RoutingMatrix::entryAddress(1, 2));
    ASSERT_EQ(v.userType(), qMetaTypeId<RoutingItem>());
    EXPECT_EQ(QString::fromLatin1(v.typeName()), QStringLiteral("Tebik::RoutingItem"));
    EXPECT_EQ(v.value<RoutingItem>().gain, -3.5);
    EXPECT_TRUE(v.value<RoutingItem>().active);

    // Outside the matrix: no value and a zero entry instead of a read out of bounds.
    EXPECT_FALSE(matrix.value(RoutingMatrix::entryAddress(5, 0)).isValid());
    EXPECT_FALSE(matrix.value(TIAddr{QStringLiteral("matrix")}).isValid());
    EXPECT_EQ(matrix.entry(-1, 7), RoutingItem());
}

TEST_F(RoutingMatrixTest, CloneAndAssignCopyEntries)
{
    resize(2, 2);
    matrix.setEntry(0, 1, 2.0, 3.0, true, false);
    QObject owner;
    RoutingMatrix *copy = matrix.clone(&owner);
    EXPECT_EQ(copy->parent(), &owner);
    EXPECT_EQ(copy->entry(0, 1), matrix.entry(0, 1));
    matrix.setEntry(0, 1, 5.0, 3.0, true, false);
    EXPECT_EQ(copy->entry(0, 1).gain, 2.0);

    QSignalSpy spy(copy, &RoutingMatrix::entryChanged);
    copy->assign(matrix);
    EXPECT_EQ(copy->entry(0, 1).gain, 5.0);
    EXPECT_EQ(spy.count(), 0);
}

TEST(RoutingItemTest, RelativeEqualityAndSetters)
{
    RoutingItem a, b;
    a.gain = 1.0;
    b.gain = 1.0 + 1e-13;
    EXPECT_EQ(a, b);
    EXPECT_EQ(QVariant::fromValue(a), QVariant::fromValue(b)) << "QVariant uses the same equality";
    a.gain = 0.0;
    b.gain = 1e-300;
    EXPECT_NE(a, b);
    b.gain = 0.0;
    EXPECT_EQ(a, b);
    b.exclude = true;
    EXPECT_NE(a, b);
    EXPECT_NE(QVariant::fromValue(a), QVariant::fromValue(b));

    RoutingItem c;
    EXPECT_FALSE(c.setGain(0.0));
    EXPECT_TRUE(c.setGain(1e-300));
    EXPECT_TRUE(c.setDelay(std::nan("")));
    EXPECT_TRUE(c.setDelay(std::nan(""))) << "a NaN always counts as a change";
    EXPECT_TRUE(c.setActive(true));
    EXPECT_FALSE(c.setActive(true));
    EXPECT_FALSE(c.setExclude(false));
}

} // namespace
