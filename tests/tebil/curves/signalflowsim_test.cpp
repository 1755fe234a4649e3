/*
 * Runs the whole simulation on real presets and checks which curves it builds, when it rebuilds
 * them and what it writes back. The routing, from each input to the outputs it feeds, decides
 * which calculators exist; preset changes either rebuild that graph or just pass on a signal. FIR
 * curves compute by themselves once the event loop runs, others wait for a request. The feedback
 * manager listens to the simulation and stores finished FIRs in the preset, so it has to be
 * attached before the events are delivered.
 */
#include "tebil/curves/signalflowsim.h"

#include "tebil/curves/signalflowfeedbackmanager.h"
#include "tebil/db/models/measurementlistmodel.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/preset/tree/treeitem.h"

#include "curvefixture.h"
#include "postedevents.h"
#include "waituntil.h"

#include <QSignalSpy>
#include <QTest>

using namespace CurveTest;
using Tebil::FullCurveId;

namespace {

class SignalFlow : public CurvePresets
{
protected:
    // Row 3 is the measurement that the feedback test assigns to its designed output. It is in
    // place before the models are created.
    void SetUp() override
    {
        project.insert("measurements", 3, 1.0f, 0.0);
        measurements = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("measurements"), project.db);
        extra = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("extra_measurements"), project.db);
    }
    // Both models use the project's database and are dropped before it.
    void TearDown() override
    {
        measurements.reset();
        extra.reset();
    }
    // The simulation receives plain pointers to the preset and both models. Tests keep it in a
    // local variable declared after the preset, so it is destroyed before any of them.
    std::unique_ptr<Tebil::SignalFlowSim> simulate(Tebik::DPreset &preset)
    {
        return std::make_unique<Tebil::SignalFlowSim>(&preset, measurements.get(), extra.get());
    }

    ProjectFile project;
    std::unique_ptr<Tebil::MeasurementListModel> measurements;
    std::unique_ptr<Tebil::MeasurementListModel> extra;
};

FullCurveId fir(int j)
{
    return FullCurveId{FullCurveId::Fir, FullCurveId::Output, j};
}

} // namespace

TEST_F(SignalFlow, BuildsTheGraphOfEveryRoutedOutputAndInput)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    auto sim = simulate(*preset);
    // The routing maps an input to the outputs it feeds; here input 0 drives both ways of the
    // preset.
    ASSERT_EQ(sim->routing().value(0), (QList<int>{0, 1}));
    for (int kind : {FullCurveId::Measurement, FullCurveId::PreFir, FullCurveId::Fir, FullCurveId::Net,
                     FullCurveId::Iir, FullCurveId::NetFilter, FullCurveId::NetFilterPlusAmp, FullCurveId::Crossover})
        EXPECT_TRUE(sim->hasCurve(FullCurveId{kind, FullCurveId::Output, 1})) << kind;
    // Net and Iir occur for inputs as well as outputs, so an id needs its channel type as well as
    // its kind and number.
    for (int kind : {FullCurveId::Sum, FullCurveId::Net, FullCurveId::Target, FullCurveId::MasterEq,
                     FullCurveId::RoomEq, FullCurveId::Iir})
        EXPECT_TRUE(sim->hasCurve(FullCurveId{kind, FullCurveId::Input, 0})) << kind;
    EXPECT_EQ(sim->resultTypes(fir(0)), (QList<int>{1, 2, 3}));
    // Asking about a curve that does not exist is allowed and gives an empty list.
    EXPECT_TRUE(sim->resultTypes(fir(7)).isEmpty());
    EXPECT_EQ(sim->outputCount(), 2);
    EXPECT_EQ(sim->inputCount(), preset->deviceItem()->childCount(QStringLiteral("input")));

    // An output no input feeds has no curves.
    set(*preset, "/device/output[1]/inputtype", 16);
    // No events are delivered in between: a changed input type has updated the routing by the time
    // the setter returns.
    EXPECT_EQ(sim->routing().value(0), (QList<int>{0}));
    EXPECT_FALSE(sim->hasCurve(fir(1)));
}

TEST_F(SignalFlow, FirQueriesOnIdsWithoutAFirCalculatorAnswerEmpty)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    auto sim = simulate(*preset);
    // An output past the routing, and an id of another kind that exists but holds no FIR.
    for (const FullCurveId &id : {fir(7), FullCurveId{FullCurveId::Sum, FullCurveId::Input, 0}})
        EXPECT_EQ(sim->firImpulseCentre(id), -1) << id.kind;
    // This query takes an output number instead of an id; past the routing it answers with a
    // default DelayValue, whose rate the second check compares.
    const Tebil::DelayValue none = sim->firTiming(7);
    EXPECT_EQ(none.seconds, 0.0);
    EXPECT_EQ(none.sampleRate, Tebil::DelayValue{}.sampleRate);
}

TEST_F(SignalFlow, FirCurvesComputeUnaskedAndAnnounceWhenAllAreComplete)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    auto sim = simulate(*preset);
    // Connecting after construction is early enough, because the FIRs complete only while the
    // event loop runs inside the wait below.
    QSignalSpy invalidated(sim.get(), &Tebil::SignalFlowSim::resultInvalidated);
    QSignalSpy all(sim.get(), &Tebil::SignalFlowSim::allFirsCompleted);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return all.count() == 1; }, 10000));
    EXPECT_TRUE(sim->isCurveComplete(fir(0)));
    EXPECT_TRUE(sim->isCurveComplete(fir(1)));
    // The sum is not a FIR curve and nobody has asked for it, so it must still be incomplete.
    EXPECT_FALSE(sim->isCurveComplete(FullCurveId{FullCurveId::Sum, FullCurveId::Input, 0}));
    EXPECT_GE(invalidated.count(), 22);

    const FullCurveId total{FullCurveId::Net, FullCurveId::Input, 0};
    QSignalSpy completed(sim.get(), &Tebil::SignalFlowSim::resultCompleted);
    // The request returns before the curve is there; the sources it needs are computed along the
    // way, and the wait lets them finish.
    sim->requestCurve(total);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return sim->isCurveComplete(total); }, 10000));
    EXPECT_EQ(sim->complexCurve(total).values.size(), 8193);
}

TEST_F(SignalFlow, TargetDelayReportsLatencyAndUnchangedRateRebuildsQuietly)
{
    auto preset = load("default-hmx-3way.xml");
    ASSERT_TRUE(preset);
    auto sim = simulate(*preset);
    QSignalSpy latency(sim.get(), &Tebil::SignalFlowSim::latencyChanged);
    QSignalSpy routing(sim.get(), &Tebil::SignalFlowSim::routingChanged);
    QSignalSpy rate(sim.get(), &Tebil::SignalFlowSim::samplerateChanged);
    set(*preset, "/device/output[2]/crossover-fir/target-delay", 7.5);
    // The signal arrives without the event loop and carries the output number and the new delay. A
    // changed delay does not touch the routing, so no rebuild follows.
    ASSERT_EQ(latency.count(), 1);
    EXPECT_EQ(latency.at(0).at(0).toInt(), 2);
    EXPECT_DOUBLE_EQ(latency.at(0).at(1).toDouble(), 7.5);
    EXPECT_EQ(routing.count(), 0);
    EXPECT_DOUBLE_EQ(sim->targetDelay(2), 7.5);

    // Announces a change while the value stays the same: the graph is rebuilt, but the rate signal
    // is kept for a real change such as the 96000 below.
    preset->item(addr("/device/samplerate"))->notifyChanged();
    EXPECT_EQ(routing.count(), 1);
    EXPECT_EQ(rate.count(), 0);
    set(*preset, "/device/samplerate", 96000);
    EXPECT_EQ(rate.count(), 1);
}

TEST_F(SignalFlow, TwoInputsOnOneOutputShareItsNetFilter)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    // The new input is given the input type of input 0 before the simulation is built, so both
    // feed the same outputs from the start.
    preset->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    set(*preset, "/device/input[1]/inputtype", preset->value(addr("/device/input[0]/inputtype")));
    auto sim = simulate(*preset);
    EXPECT_EQ(sim->routing().value(0), sim->routing().value(1));
    EXPECT_TRUE(sim->hasCurve(FullCurveId{FullCurveId::Sum, FullCurveId::Input, 1}));
    // A net filter's id names just the output, so there is one for the two inputs, whereas each
    // input has its own sum.
    EXPECT_TRUE(sim->hasCurve(FullCurveId{FullCurveId::NetFilter, FullCurveId::Output, 0}));
}

TEST_F(SignalFlow, FeedbackStoresDesignedFirsAndLeavesOffAndImportedOnes)
{
    auto preset = load("default-hmx-3way.xml");
    ASSERT_TRUE(preset);
    // Output 0 designs its FIR, output 1 is imported, output 2 is off.
    set(*preset, "/device/output[0]/crossover-fir/active", true);
    set(*preset, "/device/output[0]/crossover-fir/algorithm-id", 0);
    set(*preset, "/device/output[0]/crossover-fir/taps", 256);
    set(*preset, "/device/output[0]/measurement-id", 3);
    set(*preset, "/device/output[1]/crossover-fir/algorithm-id", 254);
    set(*preset, "/device/output[1]/fir", QVariant::fromValue(QList<float>{0.5f, 1.0f}));
    set(*preset, "/device/output[2]/inputtype", 16);
    set(*preset, "/device/output[2]/crossover-fir/algorithm-id", 0);
    auto sim = simulate(*preset);
    // Attached before any events run, so it cannot miss a FIR being completed.
    Tebil::SignalFlowFeedbackManager feedback(sim.get());
    QSignalSpy all(sim.get(), &Tebil::SignalFlowSim::allFirsCompleted);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return all.count() >= 1; }, 30000));

    // The algorithm id moves from 0 to 4 once the designed FIR has been stored.
    EXPECT_EQ(preset->value(addr("/device/output[0]/crossover-fir/algorithm-id")).toInt(), 4);
    const QList<float> stored = preset->value(addr("/device/output[0]/fir")).value<QList<float>>();
    const std::vector<float> &taps = sim->firFilter(fir(0))->taps();
    // The preset holds the taps in reverse order: taps a, b, c are stored as c, b, a, which the
    // two end values below check.
    ASSERT_EQ(stored.size(), int(taps.size()));
    EXPECT_EQ(stored.first(), taps.back());
    EXPECT_EQ(stored.last(), taps.front());
    // An imported FIR keeps both its algorithm id and its two coefficients.
    EXPECT_EQ(preset->value(addr("/device/output[1]/crossover-fir/algorithm-id")).toInt(), 254);
    EXPECT_EQ(preset->value(addr("/device/output[1]/fir")).value<QList<float>>(), (QList<float>{0.5f, 1.0f}));
    // Output 2 has no input feeding it and so no FIR curve; its id stays 0 although it is set up
    // for designing.
    EXPECT_EQ(preset->value(addr("/device/output[2]/crossover-fir/algorithm-id")).toInt(), 0);
}

TEST_F(SignalFlow, AutoLcpmInvalidationResetsOnlyTheOutputsOfThatInput)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    preset->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    set(*preset, "/device/input[1]/inputtype", 16);
    // Both outputs start with the id 4 that a stored FIR carries, so a reset to 0 can be told from
    // no action.
    for (const char *a : {"/device/output[0]/crossover-fir/algorithm-id", "/device/output[1]/crossover-fir/algorithm-id"})
        set(*preset, a, 4);
    auto sim = simulate(*preset);
    Tebil::SignalFlowFeedbackManager feedback(sim.get());
    // Input 1 feeds neither output, so nothing may be reset; the same call for input 0 then resets
    // both.
    feedback.onAutoLcpmFirsInvalidated(addr("/device/input[1]"));
    EXPECT_EQ(preset->value(addr("/device/output[0]/crossover-fir/algorithm-id")).toInt(), 4);
    feedback.onAutoLcpmFirsInvalidated(addr("/device/input[0]"));
    EXPECT_EQ(preset->value(addr("/device/output[0]/crossover-fir/algorithm-id")).toInt(), 0);
    EXPECT_EQ(preset->value(addr("/device/output[1]/crossover-fir/algorithm-id")).toInt(), 0);
}

TEST_F(SignalFlow, OnlyStructureChangesDirectlyUnderTheDeviceRebuild)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    auto sim = simulate(*preset);
    QSignalSpy routing(sim.get(), &Tebil::SignalFlowSim::routingChanged);
    // EQ bands sit one level deeper, under an output, and adding them does not alter which
    // channels exist.
    preset->item(addr("/device/output[1]"))->setChildCount(QStringLiteral("eq"), 2);
    // Structure changes reach the simulation through the event loop.
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(routing.count(), 0);
    preset->deviceItem()->setChildCount(QStringLiteral("output"), 3);
    EXPECT_EQ(routing.count(), 0) << "the rebuild runs from the event loop";
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return routing.count() == 1; }, 1000));
    // The count follows the output items in the preset after the rebuild.
    EXPECT_EQ(sim->outputCount(), 3);
}

TEST_F(SignalFlow, WithoutInputTypesOneInputFeedsEveryOutput)
{
    auto preset = load("default-hmx-2way.xml");
    ASSERT_TRUE(preset);
    preset->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    // A single-input layout without input types: the items are taken out of the tree directly.
    preset->setConfigTypeId(2000);
    for (const char *a : {"/device/input[0]", "/device/input[1]", "/device/output[0]", "/device/output[1]"}) {
        // The smart pointer takes the item over and deletes it at the end of each pass. Detaching
        // it first removes it from its parent, so the tree does not keep a pointer to a deleted
        // item.
        std::unique_ptr<Tebik::TreeItem> type(preset->item(addr(a))->child(QStringLiteral("inputtype")));
        type->detach();
    }
    // Makes sure the items are really gone, as otherwise the test would run through the usual
    // routing by input type.
    ASSERT_FALSE(preset->contains(addr("/device/input[0]/inputtype")));
    auto sim = simulate(*preset);
    // Just input 0 appears in the routing and feeds both outputs.
    EXPECT_EQ(sim->routing().size(), 1);
    EXPECT_EQ(sim->routing().value(0), (QList<int>{0, 1}));
    // The count goes by the input items in the preset, so the second input is counted even though
    // it has no routing entry and no sum curve.
    EXPECT_EQ(sim->inputCount(), 2);
    EXPECT_TRUE(sim->hasCurve(FullCurveId{FullCurveId::NetFilter, FullCurveId::Output, 1}));
    EXPECT_FALSE(sim->hasCurve(FullCurveId{FullCurveId::Sum, FullCurveId::Input, 1}));
}
