// The automatic-EQ plots offscreen, through their curves' samples and pens
// and their axes: the model-curve plot with source, target and model curve,
// and the result plot with its two level axes.

#include "countingiconprovider.h"

#include "zuv/dadui/autoeq/applyautoeqplot.h"
#include "zuv/dadui/autoeq/modelcurveplot.h"

#include "tebil/scenario/scenariosimulation.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebik/widgets/style/contrast.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QPainter>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>

#include <qwt_graphic.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Zuv::Dad::ApplyAutoEqPlot;
using Zuv::Dad::ModelCurvePlot;

//! The legend's switch draws a themed icon, which the application's style provides.
class AutoEqPlotEnvironment : public ::testing::Environment
{
public:
    // Keeps an icon provider that is already installed, so running this more than once does not
    // swap the provider under existing widgets.
    void SetUp() override
    {
        // The provider gets the address of this log and lives on in the style singleton, so the
        // log has static storage rather than ending with this function.
        static WidgetsTest::ProviderLog log;
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style->iconProvider())
            style->applyStyle(QString(), QString(), std::make_unique<WidgetsTest::CountingIconProvider>(&log));
    }
};
// The initialiser runs before main, which registers the environment in time for RUN_ALL_TESTS.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const ::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new AutoEqPlotEnvironment);

// Copies the points out of the curve, so a list taken earlier can still be compared after the plot
// has replaced the curve's data.
QList<QPointF> samples(const QwtPlotCurve *curve)
{
    QList<QPointF> points;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        points.append(curve->sample(int(i)));
    return points;
}

//! The level of a curve at the sample nearest to the frequency.
double levelAt(const QwtPlotCurve *curve, double frequency)
{
    // A curve without samples yields 0.0, which is also a plausible level. Check dataSize() first
    // where an empty curve must not pass as a flat one.
    double best = 0.0;
    double distance = 1e300;
    for (const QPointF &p : samples(curve)) {
        // Nearness is measured as a ratio, not in hertz: for 1000 Hz a sample at 1110 Hz (|ln|
        // 0.104) wins over one at 900 Hz (0.105). A sample at 0 Hz has an infinite distance and is
        // not chosen, as infinity is not below 1e300.
        if (std::abs(std::log(p.x() / frequency)) < distance) {
            distance = std::abs(std::log(p.x() / frequency));
            best = p.y();
        }
    }
    return best;
}

TEST(ModelCurvePlot, ConstructionGivesItsAxesCurvesAndPens)
{
    ModelCurvePlot plot;
    const QwtScaleDiv left = plot.axisScaleDiv(QwtPlot::yLeft);
    EXPECT_EQ(left.lowerBound(), -30.0);
    EXPECT_EQ(left.upperBound(), 20.0);
    EXPECT_EQ(left.ticks(QwtScaleDiv::MajorTick), (QList<double>{-30, -20, -10, 0, 10, 20}));
    // The medium ticks sit midway between the major ones, so there is one fewer of them: five
    // against six.
    EXPECT_EQ(left.ticks(QwtScaleDiv::MediumTick), (QList<double>{-25, -15, -5, 5, 15}));
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), 20.0);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 20000.0);

    EXPECT_EQ(plot.sourceCurve()->title().text(), QStringLiteral("Source Curve"));
    EXPECT_EQ(plot.modelCurve()->title().text(), QStringLiteral("Model Curve"));
    EXPECT_EQ(plot.mainCurve()->title().text(), QStringLiteral("Target Response"));
    EXPECT_EQ(plot.srcCurveColor(), QColor(Qt::blue));
    EXPECT_EQ(plot.modelCurveColor(), QColor(Qt::yellow));
    // fullPen() gives the pen a curve has when highlighted, whatever it is drawn with at the
    // moment; the pen() of the curve itself is the faded one here.
    const QPen source = plot.fullPen(plot.sourceCurve());
    EXPECT_EQ(source.widthF(), 2.0);
    EXPECT_EQ(source.capStyle(), Qt::SquareCap);
    EXPECT_EQ(source.joinStyle(), Qt::BevelJoin);
    // Every curve starts faded.
    EXPECT_EQ(plot.sourceCurve()->pen(), Tebik::fadedPen(source));
    EXPECT_EQ(plot.modelCurve()->pen(), Tebik::fadedPen(plot.fullPen(plot.modelCurve())));
    // The fill takes the curve's colour with an alpha of 40 out of 255, so grid and other curves
    // stay visible through it.
    EXPECT_EQ(plot.modelCurve()->brush().color(), QColor(255, 255, 0, 40));
    EXPECT_EQ(plot.fontColor(), QColor(Qt::white));
    // Source and model curve wait for setCurves(), while the target below is already computed from
    // the default parameters by the constructor.
    EXPECT_TRUE(plot.sourceCurve()->dataSize() == 0 && plot.modelCurve()->dataSize() == 0);

    // The target of the defaults: 24 dB/Oct Butterworth at 100 Hz and 20 kHz, flat between.
    EXPECT_GT(plot.mainCurve()->dataSize(), 0u);
    EXPECT_NEAR(levelAt(plot.mainCurve(), 1000.0), 0.0, 0.01);
    // A Butterworth filter is 3 dB down at its cut-off whatever its order. The wide tolerance
    // allows for the nearest sample not lying exactly at 100 Hz.
    EXPECT_NEAR(levelAt(plot.mainCurve(), 100.0), -3.0, 0.3);
    // 25 Hz is two octaves below the cut-off, so 24 dB per octave gives about -48 dB; the bound
    // leaves 8 dB for the position of the sample.
    EXPECT_LT(levelAt(plot.mainCurve(), 25.0), -40.0);
}

// Drives setParameters() through a valid set, three sets whose low cut-off cannot be built, and a
// valid one again, and reads the outcome from the target curve's samples.
TEST(ModelCurvePlot, ParametersDrawTheTargetOnlyWhenTheirCutOffsAreFilters)
{
    ModelCurvePlot plot;
    Tebik::AutoEqConfig p;
    p.slopeDbOctave = -3.0;
    Tebik::BiquadParam band;
    p.biquads = {{band, true}};
    plot.setParameters(p);
    EXPECT_TRUE(plot.parameters().biquads.isEmpty()) << "the page's table holds the bands";
    // 1 kHz to 2 kHz is one octave, so the difference is the slope itself. Taking a difference
    // keeps the check independent of the level the target is referred to.
    EXPECT_NEAR(levelAt(plot.mainCurve(), 2000.0) - levelAt(plot.mainCurve(), 1000.0), -3.0, 0.05);

    struct Case
    {
        const char *what;
        int characteristic;
        int order;
    };
    // Linkwitz-Riley filters are two equal Butterworth filters in series, so their order is even
    // and 3 cannot exist. The numbers are the characteristic code followed by the order.
    const Case inconsistent[] = {{"Linkwitz-Riley of order 3", 3, 3}, {"Bessel of order 11", 1, 11}, {"order 0", 2, 0}};
    for (const Case &c : inconsistent) {
        SCOPED_TRACE(c.what);
        p.lowCutOffFilterChar = c.characteristic;
        p.lowCutOffOrder = c.order;
        plot.setParameters(p);
        // An impossible filter empties the curve; the target of the preceding valid set must not
        // stay on screen.
        EXPECT_EQ(plot.mainCurve()->dataSize(), 0u);
    }
    // Same characteristic as the first failing case, now with an even order: the target has to
    // come back after it was emptied.
    p.lowCutOffFilterChar = 3;
    p.lowCutOffOrder = 4;
    plot.setParameters(p);
    EXPECT_GT(plot.mainCurve()->dataSize(), 0u);
}

TEST(ModelCurvePlot, CurvesAreDrawnInDecibelsOverTheirGrid)
{
    ModelCurvePlot plot;
    // Taken before any setCurves() call, as the reference for the last check of this test.
    const QList<QPointF> target = samples(plot.mainCurve());
    Tebil::Dad::AutoEqCurves curves;
    // The values are linear amplitudes and the plot shows 20*log10 of them: 1 becomes 0 dB, 10
    // becomes 20 dB, 0.1 becomes -20 dB and 100 becomes 40 dB.
    curves.relativeResponse = {1.0, 10.0, 0.1};
    // Shorter than the response on purpose of the check below: either curve gets as many points as
    // it has values itself, here three and two.
    curves.modelCurve = {1.0, 100.0};
    plot.setCurves(curves);
    // The bin spacing of a default grid, 24000 / 8192 = 2.9296875 Hz. Value k is drawn at k times
    // this, so the first one lies at 0 Hz.
    const double df = 48000.0 / 2.0 / 8192.0;
    EXPECT_EQ(samples(plot.sourceCurve()), (QList<QPointF>{{0.0, 0.0}, {df, 20.0}, {2 * df, -20.0}}));
    EXPECT_EQ(samples(plot.modelCurve()), (QList<QPointF>{{0.0, 0.0}, {df, 40.0}}));

    // Curves of a coarser grid stop at its bin count.
    Tebil::Dad::AutoEqCurves coarse;
    coarse.grid = Tebik::FrequencyGrid(48000.0);
    coarse.grid.points = 2;
    // The step is an angular frequency; divided by 2 pi it puts the bins 100 Hz apart. With two
    // points they lie at 0 and 100 Hz, and the third value of both lists is dropped.
    coarse.grid.angularStep = 2.0 * M_PI * 100.0;
    coarse.relativeResponse = {1.0, 1.0, 1.0};
    coarse.modelCurve = {10.0, 10.0, 10.0};
    plot.setCurves(coarse);
    EXPECT_EQ(samples(plot.modelCurve()), (QList<QPointF>{{0.0, 20.0}, {100.0, 20.0}}));

    // Default curves hold empty lists, so passing them is the way to clear source and model curve.
    plot.setCurves(Tebil::Dad::AutoEqCurves());
    EXPECT_EQ(plot.sourceCurve()->dataSize(), 0u);
    EXPECT_EQ(plot.modelCurve()->dataSize(), 0u);
    EXPECT_EQ(samples(plot.mainCurve()), target) << "the target does not change";
}

TEST(ModelCurvePlot, StyleColoursGiveFullAndFadedPensAndTheFill)
{
    ModelCurvePlot plot;
    // setProperty() returns true only for a property declared with Q_PROPERTY. A misspelt or
    // removed name would become a dynamic property and return false, which is how a style sheet
    // setting would be lost.
    ASSERT_TRUE(plot.setProperty("modelCurveColor", QColor(Qt::red)));
    ASSERT_TRUE(plot.setProperty("srcCurveColor", QColor(Qt::green)));
    ASSERT_TRUE(plot.setProperty("fontColor", QColor(Qt::black)));
    EXPECT_EQ(plot.property("modelCurveColor").value<QColor>(), QColor(Qt::red));
    // curvePen() returns a pair whose first pen is the full one. Fading it again must give what
    // the curve is drawn with, so a new colour leaves an unhovered curve faded.
    EXPECT_EQ(plot.fullPen(plot.modelCurve()), Tebik::curvePen(Qt::red).first);
    EXPECT_EQ(plot.modelCurve()->pen(), Tebik::fadedPen(Tebik::curvePen(Qt::red).first));
    EXPECT_EQ(plot.modelCurve()->brush().color(), QColor(255, 0, 0, 40));
    EXPECT_EQ(plot.sourceCurve()->pen(), Tebik::fadedPen(Tebik::curvePen(Qt::green).first));
    EXPECT_EQ(plot.legend()->textPen().color(), QColor(Qt::black));

    // Hovering a legend entry draws its curve with the full pen until the pointer leaves.
    Q_EMIT plot.legend()->hoveredItemChanged(plot.modelCurve(), nullptr);
    EXPECT_EQ(plot.modelCurve()->pen(), Tebik::curvePen(Qt::red).first);
    // The arguments are the entry now hovered and the one left. Moving straight from one entry to
    // the next has to fade the old curve and raise the new one in a single signal.
    Q_EMIT plot.legend()->hoveredItemChanged(plot.mainCurve(), plot.modelCurve());
    EXPECT_EQ(plot.modelCurve()->pen().color().alphaF(), Tebik::fadedPen(QPen(Qt::red)).color().alphaF());
    EXPECT_EQ(plot.mainCurve()->pen(), plot.fullPen(plot.mainCurve()));
}

// The futures are driven by hand through QFutureInterface, without a thread, so the test decides
// the moment each computation starts and ends.
TEST(ModelCurvePlot, TheProgressFollowsTheWatchedComputationOnly)
{
    ModelCurvePlot plot;
    QFutureInterface<void> first;
    first.reportStarted();
    QFutureWatcher<void> firstWatcher;
    // The watcher already follows a running future when it is handed over, so the progress has to
    // show at once and not wait for a started signal.
    firstWatcher.setFuture(first.future());
    plot.watchComputation(&firstWatcher);
    EXPECT_TRUE(plot.isShowingProgress());

    // A newer computation replaces the earlier one, which no longer counts.
    QFutureInterface<void> second;
    second.reportStarted();
    QFutureWatcher<void> secondWatcher;
    secondWatcher.setFuture(second.future());
    plot.watchComputation(&secondWatcher);
    first.reportFinished();
    // The spy may be created after reportFinished(): the watcher learns of the end through an
    // event and emits finished() only once wait() runs the event loop.
    QSignalSpy firstDone(&firstWatcher, &QFutureWatcherBase::finished);
    // Without this wait the next check would pass merely because the first watcher's signal had
    // not been delivered yet.
    ASSERT_TRUE(firstDone.wait(2000));
    EXPECT_TRUE(plot.isShowingProgress());
    second.reportFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!plot.isShowingProgress(), 2000);

    // Cancelled work ends it as well.
    QFutureInterface<void> third;
    third.reportStarted();
    QFutureWatcher<void> thirdWatcher;
    thirdWatcher.setFuture(third.future());
    plot.watchComputation(&thirdWatcher);
    EXPECT_TRUE(plot.isShowingProgress());
    third.cancel();
    // Cancelling does not finish a future. The watcher emits canceled() for the one step and
    // finished() for the other, and the check asks for the state after both.
    third.reportFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!plot.isShowingProgress(), 2000);
}

// Both axes span 40 dB, -30 to 10 and -20 to 20, so one decibel has the same height on either and
// slopes can be compared across them.
TEST(ApplyAutoEqPlot, ConstructionGivesTwoAxesOfEqualSpan)
{
    ApplyAutoEqPlot plot;
    EXPECT_EQ(plot.axisInterval(QwtPlot::yLeft).minValue(), -30.0);
    EXPECT_EQ(plot.axisInterval(QwtPlot::yLeft).maxValue(), 10.0);
    EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).minValue(), -20.0);
    EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).maxValue(), 20.0);
    EXPECT_TRUE(Tebik::QwtCompat::isAxisShown(&plot, QwtPlot::yRight));
    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), QStringLiteral("relative SPL [dB]"));
    EXPECT_EQ(plot.axisTitle(QwtPlot::yRight).text(), QStringLiteral("gain [dB]"));
    EXPECT_EQ(plot.mainCurve()->title().text(), QStringLiteral("IIR EQ"));
    EXPECT_EQ(plot.mainCurve()->yAxis(), QwtPlot::yRight);
    EXPECT_EQ(plot.mainCurve()->pen(), Tebik::fadedPen(plot.fullPen(plot.mainCurve())));
    // The boxes allow wider limits than the axis starts with: the lower goes down to -150 and the
    // upper up to 50.
    EXPECT_EQ(plot.axisAdjuster()->lowerBox()->minimum(), -150.0);
    EXPECT_EQ(plot.axisAdjuster()->upperBox()->maximum(), 50.0);
    EXPECT_EQ(plot.axisAdjuster()->lowerBox()->singleStep(), 5.0);
    // rgb() drops the transparency, so the colour is compared without it and the alpha is checked
    // on the next line.
    EXPECT_EQ(plot.fontBackground().color().rgb(), QColor(3, 21, 27).rgb());
    // The tolerance covers an alpha stored in eight bits: 0.7 * 255 = 178.5 is not a whole number,
    // and 178 / 255 is 0.698.
    EXPECT_NEAR(plot.fontBackground().color().alphaF(), 0.7, 0.003);
}

// The right axis is centred on zero and reaches half the left span to either side: -60 to 0 spans
// 60 dB and gives -30 to 30.
TEST(ApplyAutoEqPlot, TheRightAxisFollowsTheLeftLimits)
{
    ApplyAutoEqPlot plot;
    QSignalSpy limits(plot.axisAdjuster(), &Tebik::AxisAdjuster::limitsChanged);
    plot.setRelativeSplLimits(-60.0, 0.0);
    EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).minValue(), -30.0);
    EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).maxValue(), 30.0);
    EXPECT_EQ(limits.count(), 1);
    // Setting equal limits must stay silent, or listeners that write the limits back would set off
    // another round.
    plot.setRelativeSplLimits(-60.0, 0.0);
    EXPECT_EQ(limits.count(), 1) << "the limits shown already";

    // Limits edited by the user in place.
    plot.axisAdjuster()->lowerBox()->setValue(-100.0);
    EXPECT_EQ(plot.axisInterval(QwtPlot::yLeft).minValue(), -100.0);
    // The upper limit is still 0, so the span is now 100 dB and the right axis runs from -50 to
    // 50, its maximum moving although the lower box was edited.
    EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).minValue(), -50.0);
    EXPECT_EQ(plot.axisInterval(QwtPlot::yRight).maxValue(), 50.0);
}

TEST(ApplyAutoEqPlot, HoveringDrawsFullPensAndLeavingFadesThem)
{
    ApplyAutoEqPlot plot;
    // The last argument chooses the axis: false puts the curve on the right one for gains, true on
    // the left one for relative levels.
    QwtPlotCurve *fir = plot.addHighlightableCurve(QPen(Qt::cyan, 2), QStringLiteral("FIR"), false);
    QwtPlotCurve *result = plot.addHighlightableCurve(QPen(Qt::magenta, 2), QStringLiteral("Result"), true);
    EXPECT_EQ(fir->yAxis(), QwtPlot::yRight);
    EXPECT_EQ(result->yAxis(), QwtPlot::yLeft);
    EXPECT_EQ(fir->pen(), Tebik::fadedPen(QPen(Qt::cyan, 2)));

    // Emitting the legend's signal stands for the pointer, so no mouse position or legend layout
    // is involved.
    Q_EMIT plot.legend()->hoveredItemChanged(plot.mainCurve(), nullptr);
    EXPECT_EQ(plot.mainCurve()->pen(), plot.fullPen(plot.mainCurve()));
    EXPECT_EQ(plot.mainCurve()->pen().widthF(), plot.mainCurveWidth());
    Q_EMIT plot.legend()->hoveredItemChanged(fir, plot.mainCurve());
    EXPECT_EQ(plot.mainCurve()->pen(), Tebik::fadedPen(plot.fullPen(plot.mainCurve())));
    EXPECT_EQ(fir->pen(), QPen(Qt::cyan, 2));

    // A new colour keeps the curve faded until it is hovered again.
    Q_EMIT plot.legend()->hoveredItemChanged(nullptr, fir);
    // Neither curve is hovered at this point, so the plot has to remember the new full pen and
    // draw the faded form of it.
    plot.setCurvePen(result, QPen(Qt::green, 3));
    EXPECT_EQ(result->pen(), Tebik::fadedPen(QPen(Qt::green, 3)));
    Q_EMIT plot.legend()->hoveredItemChanged(result, nullptr);
    EXPECT_EQ(result->pen(), QPen(Qt::green, 3));

    // A curve the plot did not add is left alone.
    QwtPlotCurve *other = plot.addCurve(QPen(Qt::gray), QStringLiteral("Other"));
    Q_EMIT plot.legend()->hoveredItemChanged(other, result);
    // The curve came from addCurve(), not addHighlightableCurve(), so there is no full pen on
    // record for it and hovering keeps the pen it was made with.
    EXPECT_EQ(other->pen(), QPen(Qt::gray));
}

/*!
 * How well the swatch of \a item's legend entry reads on the legend's ground:
 * its icon drawn as the legend draws it, on that ground made opaque, and the
 * contrast of its most distinct pixel.
 */
double swatchContrast(const QwtPlotItem *item, const QwtPlotLegendItem *legend)
{
    // The legend's background is translucent; a contrast ratio needs the opaque colour, so what
    // shines through from the canvas is left out.
    QColor ground = legend->backgroundBrush().color();
    ground.setAlpha(255);
    const QSize size = item->legendIconSize();
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined contents. Without the fill, stray pixels around the swatch could
    // pass as the most distinct one.
    image.fill(ground);
    QPainter painter(&image);
    item->legendIcon(0, size).render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    // 1.0 is the ratio of two equal colours and the lowest there is, so an icon that draws nothing
    // ends below the 3:1 asked for.
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, Tebik::contrastRatio(image.pixelColor(x, y), ground));
    return best;
}

} // namespace

/*!
 * Every swatch of the automatic EQ's legends reads at 3:1 on the legend's
 * near-black ground, as a graphic must: the model-curve plot's curves as it
 * makes them, and a curve given a plain blue (the source curve's and the
 * result's colour), also once the ground changes as the style sets it.
 */
TEST(AutoEqLegends, EverySwatchReadsOnTheLegendsGround)
{
    ModelCurvePlot model;
    ApplyAutoEqPlot result;
    // Plain blue cannot pass as it is: its relative luminance is 0.0722, which even on pure black
    // gives (0.0722 + 0.05) / 0.05 = 2.4. The plot has to draw it lighter than it was given.
    QwtPlotCurve *blue = result.addHighlightableCurve(QPen(Qt::blue, 2), QStringLiteral("Result"));
    QwtPlotCurve *navy = result.addHighlightableCurve(QPen(Qt::darkBlue), QStringLiteral("Navy"));
    const auto judge = [](const char *where, const Zuv::Dad::HighlightableCurvePlot &plot,
                          std::initializer_list<const QwtPlotCurve *> curves) {
        for (const QwtPlotCurve *curve : curves)
            EXPECT_GE(swatchContrast(curve, plot.legend()->legendItem()), 3.0)
                << where << ": \"" << curve->title().text().toStdString() << "\"";
    };
    judge("model curve plot", model, {model.sourceCurve(), model.modelCurve()});
    judge("result plot", result, {blue, navy});
    // The pens are not set again after this, so the plot itself has to fit the curves it already
    // holds to the new ground.
    result.setFontBackground(QColor(20, 20, 20));
    judge("result plot on another ground", result, {blue, navy});
    // A colour that reads already is left as it was given.
    result.setCurvePen(blue, QPen(Qt::yellow, 2));
    EXPECT_EQ(result.fullPen(blue), QPen(Qt::yellow, 2));
}
