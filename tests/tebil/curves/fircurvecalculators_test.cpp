/*
 * Tests the chain from a measurement through the FIR source to the FIR curve, along with the
 * target curve of an input. The FIR comes from one of several places: a unit tap when it is
 * inactive, taps stored in the preset, a design run in the background, or a joint Auto-LCPM
 * design. The tests set up the preset for one of these, build the chain, compute it and then check
 * which later changes make it stale. Staleness of a source reaches the FIR through the event loop,
 * so posted events are delivered before a curve is said to be still complete.
 */
#include "tebil/curves/fircurvecalculators.h"

#include "tebil/curves/autolcpmcomputation.h"
#include "tebil/curves/outputcurvecalculators.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/devpresets/rules/derivedvalues.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/design/firdesignsettings.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/preset/tree/treeitem.h"

#include "curvefixture.h"
#include "logcapture.h"
#include "postedevents.h"
#include "waituntil.h"

#include <QTest>
#include <cmath>

using namespace CurveTest;
using Tebil::FullCurveId;

namespace {

// The FIR curve is evaluated at exactly these points, so its result has three values in this
// order.
const QList<double> frequencies{100.0, 1000.0, 5000.0};

class FirCurves : public CurvePresets
{
protected:
    // The two outputs get different measurements, flat at 1.0 and 2.0, so a change to one can be
    // told from a change to the other.
    void SetUp() override
    {
        project.insert("measurements", 3, 1.0f, 0.0);
        project.insert("measurements", 4, 2.0f, 0.0);
        measurements = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("measurements"), project.db);
        extra = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("extra_measurements"), project.db);
        preset = load("default-hmx-2way.xml");
        ASSERT_TRUE(preset);
        set(*preset, "/device/output[0]/measurement-id", 3);
        set(*preset, "/device/output[1]/measurement-id", 4);
    }
    void TearDown() override
    {
        // The models read from the project's database, so they go before the project closes it.
        measurements.reset();
        extra.reset();
    }

    struct Chain
    {
        std::shared_ptr<Tebil::MeasurementCurveCalculator> measurement;
        std::shared_ptr<Tebil::FirSourceCurveCalculator> source;
        std::shared_ptr<Tebil::FirCurveCalculator> fir;
    };
    // Builds the three stages for one output, each holding the one before it. The FIR also gets
    // the extra measurements. A chain made after a preset change starts from the new settings,
    // which is why some tests build a second one.
    Chain chain(int output)
    {
        const Tebik::TIAddr out = Tebik::deviceOutputAddr(output);
        Chain c;
        c.measurement = std::make_shared<Tebil::MeasurementCurveCalculator>(
            measurements.get(), preset.get(), out.child(QStringLiteral("measurement-id")));
        c.source = std::make_shared<Tebil::FirSourceCurveCalculator>(c.measurement, preset.get(), out, measurements.get());
        c.fir = std::make_shared<Tebil::FirCurveCalculator>(c.source, frequencies, preset.get(), out, extra.get());
        return c;
    }

    ProjectFile project;
    std::unique_ptr<Tebil::MeasurementListModel> measurements;
    std::unique_ptr<Tebil::MeasurementListModel> extra;
    std::unique_ptr<Tebik::DPreset> preset;
};

} // namespace

TEST_F(FirCurves, InactiveFirOrInputOffPassesThroughWithThePreFirDelay)
{
    set(*preset, "/device/output[0]/pre-fir-delay", 48);
    // Variant 0 switches the FIR off; variant 1 has it active but sets the input type to 16, which
    // turns the input off. Both must give the same result.
    for (int variant : {0, 1}) {
        if (variant == 0) {
            set(*preset, "/device/output[0]/crossover-fir/active", false);
        } else {
            set(*preset, "/device/output[0]/crossover-fir/active", true);
            set(*preset, "/device/output[0]/inputtype", 16);
        }
        Chain c = chain(0);
        EXPECT_EQ(c.fir->curveId(), (FullCurveId{FullCurveId::Fir, FullCurveId::Output, 0}));
        computeNow(*c.fir);
        ASSERT_TRUE(c.fir->firFilter());
        EXPECT_EQ(c.fir->firFilter()->taps().size(), 1u);
        EXPECT_EQ(c.fir->impulseCentre(), 0);
        // The delay of 48 samples at 48 kHz is 48 / 48000 = 0.001 s.
        EXPECT_DOUBLE_EQ(c.fir->timing().seconds, 0.001);
        for (int i = 0; i < frequencies.size(); ++i) {
            // A pure delay: magnitude 1 and a phase falling with frequency. At 100 Hz that is -0.2
            // pi, at 1000 Hz exactly one full turn.
            const std::complex<double> expected = std::polar(1.0, -2 * M_PI * frequencies.at(i) * 0.001);
            EXPECT_NEAR(std::abs(c.fir->result().values.at(i) - expected), 0.0, 1e-9) << variant;
        }
    }
}

TEST_F(FirCurves, StoredTapsAreUsedWithoutADesignAndTheAlgorithmIdAloneChangesNothing)
{
    Tebik::TreeItem *output = preset->item(addr("/device/output[0]"));
    output->child(QStringLiteral("crossover-fir"))->setChildValue(QStringLiteral("active"), true);
    output->child(QStringLiteral("crossover-fir"))->setChildValue(QStringLiteral("algorithm-id"), 3);
    // The preset holds the taps last first, so the filter below must have them reversed, starting
    // with 1.0.
    output->child(QStringLiteral("fir"))->setValue(QVariant::fromValue(QList<float>{0.0f, 0.0f, 0.25f, 1.0f}));
    Chain c = chain(0);
    computeNow(*c.fir);
    ASSERT_TRUE(c.fir->firFilter());
    EXPECT_EQ(c.fir->firFilter()->taps(), (std::vector<float>{1.0f, 0.25f, 0.0f, 0.0f}));
    // 32769 is 65536 / 2 + 1, the bins from zero to half the sample rate for a transform of 65536
    // points.
    EXPECT_EQ(c.fir->firFilter()->grid().nSamples, 32769u);

    output->child(QStringLiteral("crossover-fir"))->setChildValue(QStringLiteral("algorithm-id"), 0);
    output->child(QStringLiteral("fir"))->setValue(QVariant::fromValue(QList<float>{1.0f}));
    // Changes reach the FIR at once, its source's staleness through the event loop.
    ZuvTest::deliverPostedEvents();
    // The curve keeps the taps it was computed with: neither the new id nor the new taps
    // invalidate it.
    EXPECT_EQ(c.fir->stateId(), 2);
}

TEST(FirDesignTargetDelay, IsLimitedToTheTapsAndShiftedByThePreFirDelayAndOffset)
{
    struct Row
    {
        double target;
        int equalize;
        double preFir;
        double offsetMs;
        double expected;
    };
    // With 512 taps at 48 kHz the filter lasts 512 / 48000 = 10.67 ms. A target of 20 ms is cut to
    // that, and 8 ms stays. Without equalizing, the 0.7 ms offset is added after the limit. The
    // pre-FIR delay is subtracted: 8 - 3 = 5 ms, while 2 - 3 stops at 0. A negative target passes
    // through unchanged, whatever the delay and offset are.
    const Row rows[] = {
        {0.008, 1, 0.0, 0.7, 0.008},
        {0.020, 1, 0.0, 0.7, 512.0 / 48000.0},
        {0.008, 0, 0.0, 0.7, 0.008 + 0.0007},
        {0.020, 0, 0.0, 0.7, 512.0 / 48000.0 + 0.0007},
        {0.008, 1, 0.003, 0.0, 0.005},
        {0.002, 1, 0.003, 0.0, 0.0},
        {-1.0, 0, 0.003, 0.7, -1.0},
    };
    for (const Row &r : rows) {
        Tebik::FirDesignSettings s;
        s.taps = 512;
        s.targetDelay = r.target;
        s.equalizeMeasurement = r.equalize;
        EXPECT_DOUBLE_EQ(Tebil::FirCurveCalculator::designTargetDelay(s, r.preFir, r.offsetMs, 48000.0), r.expected)
            << r.target << " " << r.equalize << " " << r.preFir;
    }
}

TEST_F(FirCurves, DesignRunsInTheBackgroundAndCompletesTheCurve)
{
    Tebik::TreeItem *xfir = preset->item(addr("/device/output[0]/crossover-fir"));
    xfir->setChildValue(QStringLiteral("active"), true);
    xfir->setChildValue(QStringLiteral("algorithm-id"), 0);
    xfir->setChildValue(QStringLiteral("taps"), 512);
    // A short filter without the optimizer keeps the design quick.
    xfir->setChildValue(QStringLiteral("use-optimizer"), false);
    preset->item(addr("/device/output[0]"))->setChildValue(QStringLiteral("inputtype"), 0);
    Chain c = chain(0);
    // Not computeNow(), whose two seconds may be too short for a real design.
    c.fir->request();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return c.fir->stateId() == 2; }, 30000));
    ASSERT_TRUE(c.fir->firFilter());
    EXPECT_EQ(c.fir->firFilter()->grid().nSamples, 32769u);
    EXPECT_GE(c.fir->impulseCentre(), 0);
    EXPECT_EQ(c.fir->result().values.size(), frequencies.size());

    // The stored taps and the algorithm id do not touch the curve; the design settings do.
    set(*preset, "/device/output[0]/fir", QVariant::fromValue(QList<float>{1.0f}));
    ZuvTest::deliverPostedEvents();
    EXPECT_EQ(c.fir->stateId(), 2);
    set(*preset, "/device/output[0]/crossover-fir/target-spl", 90.0);
    // Any state but Complete will do here; what matters is that the finished curve is given up.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return c.fir->stateId() != 2; }, 5000));
}

TEST_F(FirCurves, VoltageChangeInvalidatesOnlyTheSourcesOnThatMeasurement)
{
    // Output 0 uses measurement 3 and output 1 uses measurement 4, both from the same list model.
    Chain a = chain(0);
    Chain b = chain(1);
    computeNow(*a.source);
    computeNow(*b.source);
    // The model reports a change for row 4 alone. The source on row 3 must not react, or editing
    // one measurement would recompute every FIR.
    ASSERT_TRUE(measurements->setMeasurementVoltage(4, 5.0));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return b.source->stateId() == 0; }, 5000));
    EXPECT_EQ(a.source->stateId(), 2);
}

TEST_F(FirCurves, SourceIsScaledToTheOutputLevelExceptForType2100)
{
    Chain c = chain(0);
    computeNow(*c.source);
    const double level = Tebil::outputLevelWithGain(*preset, addr("/device/output[0]"));
    // The level is in dB and exp(level * ln 10 / 20) is 10^(level / 20). As the measurement is
    // flat at 1.0, any bin shows the scale factor directly.
    EXPECT_NEAR(std::abs(c.source->complexCurve().values.at(10)), std::exp(level * std::log(10.0) / 20.0), 1e-3);
    // The same source can be had on a finer grid than the 1025 bins it was stored with.
    EXPECT_EQ(c.source->complexCurveOn(Tebik::SamplingMetaData(48000.0, 2049)).values.size(), 2049);

    preset->setConfigTypeId(2100);
    // Built after the type change, so this source leaves the measurement at its own level of 1.0.
    Chain plain = chain(0);
    computeNow(*plain.source);
    EXPECT_NEAR(std::abs(plain.source->complexCurve().values.at(10)), 1.0, 1e-6);
    set(*preset, "/device/output[0]/extgain", 6.0);
    // The first chain was computed with the output level and goes stale with the gain. The second
    // does not use the level, so the same change leaves it complete.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return c.source->stateId() == 0; }, 5000));
    EXPECT_EQ(plain.source->stateId(), 2);
}

TEST_F(FirCurves, TargetOfAnInputAddsItsOutputsAndFollowsTheirSettings)
{
    Tebil::FirTargetCurveCalculator target(preset.get(), addr("/device/input[0]"), extra.get());
    EXPECT_EQ(target.curveId(), (FullCurveId{FullCurveId::Target, FullCurveId::Input, 0}));
    computeNow(target);
    // The target has its own axis of 1000 points from 20 Hz to 20 kHz, independent of any
    // measurement.
    ASSERT_EQ(target.result().values.size(), 1000);
    EXPECT_DOUBLE_EQ(target.result().frequencies.first(), 20.0);
    EXPECT_NEAR(target.result().frequencies.last(), 20000.0, 1e-9);
    double peak = 0.0;
    for (const auto &v : target.result().values)
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.0);

    set(*preset, "/device/output[1]/crossover-fir/target-spl", 99.0);
    // The curve belongs to the input, yet a setting of an output it feeds makes it stale.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return target.stateId() == 0; }, 5000));

    // An input that feeds nothing.
    preset->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    set(*preset, "/device/input[1]/inputtype", 16);
    // With no output to add up, the curve still has all its points, each exactly zero, so callers
    // need not handle an empty result.
    Tebil::FirTargetCurveCalculator none(preset.get(), addr("/device/input[1]"), extra.get());
    computeNow(none);
    ASSERT_EQ(none.result().values.size(), 1000);
    for (const auto &v : none.result().values)
        ASSERT_EQ(v, std::complex<double>(0.0, 0.0));
}

TEST_F(FirCurves, AutoLcpmModeWithoutADesignStandsInAUnitFir)
{
    Tebik::TreeItem *xfir = preset->item(addr("/device/output[0]/crossover-fir"));
    xfir->setChildValue(QStringLiteral("active"), true);
    xfir->setChildValue(QStringLiteral("algorithm-id"), 0);
    // Type 5 is the Auto-LCPM mode, in which the filter is expected from a joint design over
    // several outputs.
    preset->item(addr("/device/xover-type"))->setBinaryValue(5);
    ASSERT_EQ(Tebik::presetXoverType(preset.get()), 5);

    // Not linked to any joint design.
    Chain unlinked = chain(0);
    {
        ZuvTest::LogCapture log;
        // The missing link is logged as critical, but the curve completes, so whatever depends on
        // it is not blocked.
        computeNow(*unlinked.fir);
        EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("has no Auto-LCPM computation")));
    }
    ASSERT_TRUE(unlinked.fir->firFilter());
    EXPECT_EQ(unlinked.fir->firFilter()->taps().size(), 1u);
    EXPECT_FALSE(unlinked.fir->hasDesignedFilter());

    // Linked, but the first joint run is cancelled before it delivers.
    Chain linked = chain(0);
    auto other = chain(1);
    // The joint design reads the sources of both outputs, so the second chain is needed although
    // its own FIR is never requested.
    auto lcpm = std::make_shared<Tebil::AutoLcpmComputation>(
        preset.get(), addr("/device/input[0]"), extra.get(),
        std::vector<std::shared_ptr<Tebil::CurveCalculator>>{linked.source, other.source});
    linked.fir->setAutoLcpmComputation(lcpm, 0);
    EXPECT_EQ(linked.fir->autoLcpmInput(), std::optional<Tebik::TIAddr>(addr("/device/input[0]")));
    linked.fir->request();
    // Computing, the FIR holds the joint design's future for its filter.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return linked.fir->stateName() == QLatin1String("ActuallyComputing"); }, 2000))
        << qPrintable(linked.fir->stateName());
    // Cancels the run the FIR waits for. The FIR must then fall back to the unit tap instead of
    // waiting on a result that will not come.
    lcpm->invalidate();
    // Waits for the filter rather than for state 2, because the invalidated joint design may move
    // the FIR on to another state.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return linked.fir->firFilter() != nullptr; }, 2000));
    EXPECT_EQ(linked.fir->firFilter()->taps().size(), 1u);
    EXPECT_FALSE(linked.fir->hasDesignedFilter());
}
