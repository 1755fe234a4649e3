// The MOM 2 analyser over an algorithm whose stages hand back prepared
// results: the delay helper's interpolation, when the window follows the
// algorithm, the profile bands, the delay curves per beam, the weighted
// means and updates before any result; checked through samples and boxes.

#include "zuv/dadui/beamsteering/mom2analyser.h"

#include "tebik/dsp/filters/beamsteeringmultibeamfilter.h"
#include "tebik/dsp/samplingmetadata.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebil/beamsteering/beamsteeringrecords.h"

#include <QDoubleSpinBox>
#include <QFutureInterface>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <qwt_plot_barchart.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_intervalcurve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Zuv::Dad::Mom2Analyser;

namespace {

using Algo = Tebil::AbstractBeamsteeringAlgo;
using Patched = Tebik::BeamsteeringPatchedModulationFilter;

// Stages that finish at once with what the test put in; the FIR stage counts its rater's calls.
class PreparedAlgo : public Algo
{
public:
    // Hands out the base class's own record by reference. What a test stores here is what
    // startOptimizer reports, and updatePlots draws from it even when no computation has run, as
    // the profile band test does.
    Algo::OptimizerResult &result() { return mOptimizerResult; }

    // Looked up through the algorithm on each call of the FIR stage's lambda, not captured by
    // value, so it has to be set before an update asks for ratings while raterSet is true.
    Tebil::Mom::MultiFreqRating rater;
    int raterCalls = 0;
    // False leaves the second half of the FIR result default-constructed: a finished computation
    // that has no rating function.
    bool raterSet = true;

protected:
    // Drives a QFutureInterface by hand, so the returned future is already finished and no thread
    // is involved. The base class still receives the result through a future, as it would from a
    // stage that takes time.
    OptimizerRun startOptimizer() override
    {
        OptimizerRun run = OptimizerRun::fresh();
        QFutureInterface<OptimizerResult> done;
        // The order matters: Qt drops a result that is reported after reportFinished, and the
        // future would then finish empty.
        done.reportStarted();
        done.reportResult(mOptimizerResult);
        done.reportFinished();
        run.future = done.future();
        return run;
    }
    void adoptArray(std::unique_ptr<Tebil::BeamsteeringArray>) override {}
    QFuture<FirResult> startFirization() override
    {
        FirResult fir;
        fir.first.push_back(nullptr); // one channel without a designed FIR: a result all the same
        if (raterSet) {
            // The lambda holds a bare pointer to this object, so the algorithm must outlive
            // whoever keeps the FIR result. The tests declare it before the analyser, which is
            // therefore destroyed first.
            fir.second = [this](const QList<double> &frequencies) {
                ++raterCalls;
                return rater(frequencies);
            };
        }
        QFutureInterface<FirResult> done;
        done.reportStarted();
        done.reportResult(fir);
        done.reportFinished();
        return done.future();
    }
    // Both answers are constant and say nothing about whether a stage has run. What the analyser
    // shows before the first computation therefore does not hinge on them turning true.
    bool isReady() const override { return true; }
    bool hasResult() const override { return true; }
};

// Gives each beam the delay at 100 Hz and twice that delay at 1000 Hz. As delays are held outside
// the knots, 0.001 s reads as 1 ms at the lowest plotted frequency and 2 ms at the highest.
std::shared_ptr<Tebik::BeamsteeringMultiBeamFilter> elementWithDelays(int beams, double delaySeconds)
{
    auto filter = std::make_shared<Tebik::BeamsteeringMultiBeamFilter>(Patched::Linear, beams, Tebik::standardGrid());
    for (const auto &patch : filter->patches()) {
        patch->insertKnot(100.0, 1.0, delaySeconds, 0.0);
        patch->insertKnot(1000.0, 1.0, 2.0 * delaySeconds, 0.0);
    }
    return filter;
}

// The other parts of the score keep their defaults, so a test that also needs a total sets it
// afterwards.
Tebik::BeamScore loudnessOnly(double loudness)
{
    Tebik::BeamScore score;
    score.loudness = loudness;
    return score;
}

// Returns once the signal has arrived through the event loop. ASSERT_TRUE requires a void function
// and leaves only this helper when it fails, so the calling test carries on.
void finishComputation(PreparedAlgo &algo)
{
    // The spy has to exist before the run starts. wait() counts only signals that arrive while it
    // waits, so this relies on the finish being delivered by the event loop and not inside
    // runFirization itself.
    QSignalSpy finished(&algo, &Algo::computationFinished);
    algo.runFirization();
    ASSERT_TRUE(finished.wait(5000));
}

TEST(Mom2AnalyserDelayTest, InterpolatesLinearlyOverLogFrequencyAndHoldsOutside)
{
    Patched filter(Patched::Linear, Tebik::standardGrid());
    // A filter without knots has to give 0, which can be checked only before the first knot goes
    // in.
    EXPECT_EQ(Zuv::Dad::beamFilterDelayAt(filter, 1000.0), 0.0);
    filter.insertKnot(100.0, 1.0, 0.001, 0.0);
    filter.insertKnot(1000.0, 1.0, 0.003, 0.0);
    // The middle case is the geometric mean, about 316 Hz, halfway between the knots on a log axis
    // and so 0.002 s. Interpolation linear in hertz would give about 0.00148 s there.
    const struct
    {
        double f;
        double delay;
    } cases[] = {{20.0, 0.001}, {100.0, 0.001}, {std::sqrt(100.0 * 1000.0), 0.002}, {1000.0, 0.003}, {20000.0, 0.003}};
    for (const auto &c : cases)
        EXPECT_NEAR(Zuv::Dad::beamFilterDelayAt(filter, c.f), c.delay, 1e-12) << c.f;
}

TEST(Mom2AnalyserTest, FormHasItsNamesAxesAndMeanBoxRanges)
{
    PreparedAlgo algo;
    Mom2Analyser analyser(&algo);
    EXPECT_EQ(analyser.objectName(), "Zuv__Dad__Mom2Analyser");
    EXPECT_EQ(analyser.windowTitle(), "MOM 2 Analyser");
    // Qwt works out the scale divisions lazily, and axisInterval reads the last ones computed.
    // Without updateAxes the checks below would see the plots' initial scales and not the ones set
    // by the form.
    for (QwtPlot *plot : {analyser.ratingPlot(), analyser.delayPlot(), analyser.firPlot()})
        plot->updateAxes();
    EXPECT_EQ(analyser.ratingPlot()->axisInterval(QwtPlot::xBottom).minValue(), 20.0);
    EXPECT_EQ(analyser.ratingPlot()->axisInterval(QwtPlot::xBottom).maxValue(), 20000.0);
    EXPECT_EQ(analyser.ratingPlot()->axisInterval(QwtPlot::yLeft).maxValue(), 40.0);
    EXPECT_EQ(analyser.delayPlot()->axisInterval(QwtPlot::yLeft).minValue(), -3.0);
    EXPECT_EQ(analyser.firPlot()->axisInterval(QwtPlot::xBottom).maxValue(), 512.0);
    EXPECT_EQ(analyser.beamSelector()->maximum(), 99);
    // Each selector is named by the label beside it.
    QStringList selectorLabels;
    for (const QLabel *label : analyser.findChildren<QLabel *>())
        if (label->buddy() == analyser.elementSelector() || label->buddy() == analyser.beamSelector())
            selectorLabels << (label->buddy() == analyser.elementSelector() ? "element: " : "beam: ") + label->text();
    // findChildren follows the object tree, so sorting keeps the comparison independent of the
    // order in which the form builds its labels.
    selectorLabels.sort();
    EXPECT_EQ(selectorLabels, QStringList({"beam: Beam", "element: Channel"}));
    auto *regularity = analyser.findChild<QDoubleSpinBox *>("differenceDoubleSpinBox");
    ASSERT_NE(regularity, nullptr);
    regularity->setValue(-5.0); // clamped to the range
    EXPECT_EQ(regularity->value(), 0.0);

    analyser.setGridColor(Qt::red);
    EXPECT_EQ(analyser.gridColor(), QColor(Qt::red));
    analyser.setFontColor(Qt::blue);
    EXPECT_EQ(analyser.fontColor(), QColor(Qt::blue));
    analyser.setFontBackground(QBrush(Qt::green));
    EXPECT_EQ(analyser.fontBackground().color(), QColor(Qt::green));
}

// Counts the rater's calls to tell how often the analyser updates: a second connection made by the
// second show would add a call per computation.
TEST(Mom2AnalyserTest, ShownBeforeAnyResultStaysEmptyUntilTheNextComputationAndConnectsOnce)
{
    PreparedAlgo algo;
    algo.rater = [](const QList<double> &frequencies) {
        return std::vector<Tebik::BeamScore>(std::size_t(frequencies.size()), loudnessOnly(1.0));
    };
    algo.result().beamFilters = {elementWithDelays(1, 0.001)};
    Mom2Analyser analyser(&algo);
    analyser.show();
    analyser.hide();
    analyser.show();
    // The beam filters are already in the result, yet no delay curve may appear. Showing the
    // window must not draw from a record that no computation has reported.
    EXPECT_EQ(algo.raterCalls, 0);
    EXPECT_TRUE(analyser.delayCurves().isEmpty());
    EXPECT_EQ(analyser.ratingCurves().first()->dataSize(), 0u);

    finishComputation(algo);
    EXPECT_EQ(algo.raterCalls, 1); // one connection though shown twice
    EXPECT_EQ(analyser.ratingCurves().first()->dataSize(), 1000u);
    // One element with one beam gives one curve. Its first sample lies below the 100 Hz knot,
    // where the delay of 0.001 s is held.
    ASSERT_EQ(analyser.delayCurves().size(), 1);
    EXPECT_NEAR(analyser.delayCurves().first()->sample(0).y(), 1.0, 1e-9); // milliseconds

    // Shown again with a result: updated at once. Closed: no longer follows.
    analyser.close();
    analyser.show();
    EXPECT_EQ(algo.raterCalls, 2);
    analyser.close();
    // A computation that ends while the window is closed must leave the count at 2, one call from
    // the first run and one from the renewed show.
    finishComputation(algo);
    EXPECT_EQ(algo.raterCalls, 2);
}

TEST(Mom2AnalyserTest, ConstantLoudnessGivesTheMeanOfTheCWeightingAndNodesGiveDashedCurves)
{
    PreparedAlgo algo;
    algo.rater = [](const QList<double> &frequencies) {
        std::vector<Tebik::BeamScore> scores(std::size_t(frequencies.size()), loudnessOnly(1.0));
        for (Tebik::BeamScore &s : scores)
            s.total = 2.0;
        return scores;
    };
    // Each node pairs a frequency with its score and becomes one point of the node curves, so the
    // second loudness point is expected at (1000, 4).
    algo.result().nodes = {{100.0, loudnessOnly(3.0)}, {1000.0, loudnessOnly(4.0)}};
    algo.result().cost = 12.345;
    finishComputation(algo);

    Mom2Analyser analyser(&algo);
    analyser.updatePlots();
    double mean = 0.0;
    for (double f : Tebik::eqPlotFrequencies())
        mean += Zuv::Dad::cWeightingResponse(f);
    // The weighted sum is divided by the 1000 grid points and not by the sum of the weights. A
    // constant loudness of 1 therefore shows the mean weight, about 0.85, where normalised weights
    // would give 1.
    mean /= 1000.0;
    EXPECT_NEAR(mean, 0.853, 0.001);
    EXPECT_NEAR(analyser.findChild<QDoubleSpinBox *>("volumeDoubleSpinBox")->value(), 0.85, 1e-9);
    // The box keeps two decimals, so the expected value is rounded the same way: a mean of 0.853
    // and a total of 2 give 1.706, shown as 1.71.
    EXPECT_NEAR(analyser.findChild<QDoubleSpinBox *>("totalDoubleSpinBox")->value(), std::round(200 * mean) / 100,
                1e-9);
    EXPECT_NEAR(analyser.findChild<QDoubleSpinBox *>("goScoreDoubleSpinBox")->value(), 12.35, 1e-9);

    const QwtPlotCurve *loudnessNodes = analyser.scoreCurves().first();
    ASSERT_EQ(loudnessNodes->dataSize(), 2u);
    EXPECT_EQ(loudnessNodes->sample(1), QPointF(1000.0, 4.0));
    // The curve itself carries the plain total of 2. The weighting enters only the mean boxes.
    EXPECT_EQ(analyser.ratingCurves().last()->sample(500).y(), 2.0);
}

TEST(Mom2AnalyserTest, ProfileBandsLeaveOutWideBandsAndDrawZeroWidthAsALine)
{
    PreparedAlgo algo;
    // Three ranges in one profile. Below 100 Hz the first band has width 4 and is left out, up to
    // 1000 Hz it has width 0, and from there it spans 0.5 plus and minus 0.5. The second band
    // exists only below 1000 Hz.
    algo.result().amplitudeProfile = [](double f) {
        Algo::AbstractAmplitudeProfile p;
        p.xCentre = 0.5;
        p.xWidth = f < 100.0 ? 4.0 : (f < 1000.0 ? 0.0 : 1.0);
        p.yCentre = -0.5;
        p.yWidth = f < 1000.0 ? 0.5 : -1.0;
        return p;
    };
    Mom2Analyser analyser(&algo);
    analyser.updatePlots();

    const QList<double> &grid = Tebik::eqPlotFrequencies();
    // Counts on the plot's own grid with the same strict comparison as the profile, so a grid
    // point exactly on a limit falls on the same side in both.
    const auto countBelow = [&grid](double limit) {
        return std::size_t(std::count_if(grid.begin(), grid.end(), [limit](double f) { return f < limit; }));
    };
    const QwtPlotIntervalCurve *band1 = analyser.profileBand1();
    ASSERT_EQ(band1->dataSize(), 1000u - countBelow(100.0));
    EXPECT_EQ(band1->sample(0).interval.minValue(), 0.5); // width 0: a line at the centre
    EXPECT_EQ(band1->sample(0).interval.maxValue(), 0.5);
    const QwtIntervalSample last = band1->sample(band1->dataSize() - 1);
    EXPECT_EQ(last.interval.minValue(), 0.0);
    EXPECT_EQ(last.interval.maxValue(), 1.0);
    const QwtPlotIntervalCurve *band2 = analyser.profileBand2();
    ASSERT_EQ(band2->dataSize(), countBelow(1000.0)); // negative width2: one band only
    // Half the width goes to each side of the centre: -0.5 - 0.25 = -0.75.
    EXPECT_EQ(band2->sample(0).interval.minValue(), -0.75);
}

TEST(Mom2AnalyserTest, DelayCurvesOnlyForElementsThatHaveTheChosenBeam)
{
    PreparedAlgo algo;
    // The beam number counts from 0, so beam 1 exists in the two elements with three beams and not
    // in the one with a single beam.
    algo.result().beamFilters = {elementWithDelays(3, 0.001), elementWithDelays(3, -0.001), elementWithDelays(1, 0.0)};
    Mom2Analyser analyser(&algo);
    analyser.beamSelector()->setValue(1); // starts an update by itself
    ASSERT_EQ(analyser.delayCurves().size(), 2);
    // Index 1 is the second element, whose -0.001 s is doubled from 1000 Hz upwards. The last grid
    // point therefore reads -2 ms.
    EXPECT_NEAR(analyser.delayCurves().at(1)->sample(999).y(), -2.0, 1e-9);
    // The highest beam index here is 2. A beam that no element has must also remove the curves
    // left from the previous choice.
    analyser.beamSelector()->setValue(3);
    EXPECT_TRUE(analyser.delayCurves().isEmpty());
    analyser.beamSelector()->setValue(0);
    EXPECT_EQ(analyser.delayCurves().size(), 3);
}

TEST(Mom2AnalyserTest, EmptyProfileAndRaterAreSkippedAndTheFirPlotShowsTheChannelsTaps)
{
    PreparedAlgo algo;
    algo.raterSet = false;
    // With neither a profile nor a rater, an update has to test both before calling them, and the
    // bands and rating curves stay without samples.
    algo.result().amplitudeProfile = nullptr;
    finishComputation(algo);
    Mom2Analyser analyser(&algo);
    // A changed selector value triggers the update by itself, so an exception from a missing
    // function would surface inside setValue.
    EXPECT_NO_THROW(analyser.beamSelector()->setValue(2));
    EXPECT_EQ(analyser.profileBand1()->dataSize(), 0u);
    EXPECT_EQ(analyser.ratingCurves().first()->dataSize(), 0u);
    analyser.elementSelector()->setValue(5);
    // The expected count comes from the algorithm for the same channel, so the test does not
    // depend on a fixed FIR length.
    EXPECT_EQ(analyser.firBars()->dataSize(), std::size_t(algo.firCoefficients(5).size()));
}

} // namespace
