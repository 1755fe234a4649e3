// The list of curves a preset's simulation offers for storing as extra
// curves, on the real simulation of a project's working preset, and the row
// by row update it shares with the other list models.
#include "tebil/designer/presetcurvelistmodel.h"

#include "presetmanagerfixture.h"

#include "tebil/curves/signalflowsim.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using Tebil::FullCurveId;

namespace {

const FullCurveId kX{FullCurveId::Net, FullCurveId::Output, 0};
const FullCurveId kY{FullCurveId::Measurement, FullCurveId::Output, 1};
const FullCurveId kZ{FullCurveId::Sum, FullCurveId::Input, 0};

//! "-first..last" for a removal, "+first..last" for an insertion, in order.
QStringList rowChanges(PresetCurveListModel &model, const QList<FullCurveId> &ids)
{
    QStringList changes;
    const auto c1 = QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int a, int b) {
        changes << QStringLiteral("-%1..%2").arg(a).arg(b);
    });
    const auto c2 = QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int a, int b) {
        changes << QStringLiteral("+%1..%2").arg(a).arg(b);
    });
    model.updateListByMatchingBlocks(ids);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    return changes;
}

class PresetCurveListTest : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        open();
    }

    Tebil::SignalFlowSim &sim() { return *manager().signalFlowSim(); }
};

} // namespace

TEST_F(PresetCurveListTest, ListsSumAndTotalPerInputThenMeasurementAndTotalPerOutput)
{
    PresetCurveListModel model(&sim());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    QList<FullCurveId> expected;
    for (int i = 0; i < sim().inputCount(); ++i) {
        if (sim().hasInputEq())
            expected << FullCurveId{FullCurveId::Sum, FullCurveId::Input, i};
        expected << FullCurveId{FullCurveId::Net, FullCurveId::Input, i};
    }
    for (int o = 0; o < sim().outputCount(); ++o) {
        for (int kind : {FullCurveId::Measurement, FullCurveId::Net}) {
            const FullCurveId id{kind, FullCurveId::Output, o};
            if (sim().hasCurve(id))
                expected << id;
        }
    }
    ASSERT_EQ(model.curveIds(), expected);
    ASSERT_GE(model.rowCount(), 3);

    // One input: the input's curves carry no input name, outputs always their name.
    ASSERT_EQ(sim().inputCount(), 1);
    ASSERT_TRUE(sim().hasInputEq());
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("Total (w/o EQ)"));
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("Total"));
    const FullCurveId out0 = model.index(2).data(Qt::UserRole).value<FullCurveId>();
    EXPECT_EQ(out0.side, int(FullCurveId::Output));
    EXPECT_EQ(model.index(2).data().toString(),
              sim().outputName(out0.index) + QStringLiteral(": ") + Tebil::curveDisplayName(out0));
    EXPECT_FALSE(model.index(0).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.curveIdAt(model.rowCount()), (FullCurveId{13, FullCurveId::Input, -1}));
    EXPECT_EQ(model.curveIdAt(-1), (FullCurveId{13, FullCurveId::Input, -1}));
}

TEST_F(PresetCurveListTest, UpdatesRowByRowThroughTheCommonRuns)
{
    PresetCurveListModel model(&sim());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    struct Case
    {
        const char *name;
        QList<FullCurveId> from;
        QList<FullCurveId> to;
        QStringList changes;
    };
    const QList<Case> cases{
        {"one removed in the middle", {kX, kY, kZ}, {kX, kZ}, {"-1..1"}},
        {"swapped: inserted first, then the old one removed", {kX, kY}, {kY, kX}, {"+0..0", "-2..2"}},
        {"filled from empty", {}, {kX, kY}, {"+0..1"}},
        {"emptied", {kX, kY}, {}, {"-0..1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.updateListByMatchingBlocks(c.from);
        ASSERT_EQ(model.curveIds(), c.from);
        EXPECT_EQ(rowChanges(model, c.to), c.changes);
        EXPECT_EQ(model.curveIds(), c.to);
    }
}

TEST_F(PresetCurveListTest, FollowsTheRoutingWithoutAReset)
{
    PresetCurveListModel model(&sim());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QList<FullCurveId> before = model.curveIds();
    model.updateListByMatchingBlocks(before.mid(0, 2));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);

    Q_EMIT sim().routingChanged();

    EXPECT_EQ(model.curveIds(), before);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 1);
}
