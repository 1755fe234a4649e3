// The FIR coefficient plot with its window curves, and the target response
// plot that feeds the weighted channel sum back into the EQ plot. Reference
// levels are computed here from the inputs, and the plots are read back
// through their items.
#include "zuv/designer/plots/curveplotpicker.h"
#include "zuv/designer/plots/fircoeffplot.h"
#include "zuv/designer/plots/targetfrplot.h"

#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/tables/tableroles.h"

#include "plotsamples.h"

#include <QStandardItemModel>

#include <qwt_scale_div.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using DesignerTest::xOf;
using DesignerTest::yOf;
using Tebil::FullCurveId;

namespace {

const FullCurveId firOut2{FullCurveId::Fir, FullCurveId::Output, 2};
const FullCurveId firIn0{FullCurveId::Fir, FullCurveId::Input, 0};
const FullCurveId totalOut2{FullCurveId::Net, FullCurveId::Output, 2};

QList<double> constant(double value, int n = 1000)
{
    QList<double> list;
    for (int i = 0; i < n; ++i)
        list << value;
    return list;
}

//! A flat spectrum of magnitude \a magnitude on the standard 48 kHz grid.
Tebik::ComplexCurve flatSpectrum(float magnitude)
{
    const Tebik::SamplingMetaData grid = Tebik::standardGrid();
    QList<std::complex<float>> values;
    for (quint64 i = 0; i < grid.nSamples; ++i)
        values << std::complex<float>(0, magnitude);
    return Tebik::ComplexCurve(values, grid);
}

} // namespace

TEST(FirCoeffPlot, EachFirCurveHasAWindowCurveThatFollowsItsVisibility)
{
    FirCoeffPlot plot;
    plot.createCurves({firIn0, totalOut2, firOut2});
    plot.replot();

    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), "amplitude");
    EXPECT_EQ(plot.axisTitle(QwtPlot::xBottom).text(), "time [ms]");
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), -1.1);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.1);
    EXPECT_TRUE(plot.axisAutoScale(QwtPlot::xBottom));
    EXPECT_FALSE(plot.hasRightAxis());

    EXPECT_EQ(plot.windowItem(totalOut2), nullptr);
    EXPECT_EQ(plot.itemsOf(totalOut2).size(), 1);
    for (const FullCurveId &id : {firIn0, firOut2}) {
        Tebik::CurvePlotCurve *window = plot.windowItem(id);
        ASSERT_TRUE(window);
        EXPECT_NE(window, plot.curveItem(id));
        EXPECT_TRUE(plot.itemsOf(id).contains(window));
        EXPECT_EQ(plot.itemsOf(id).size(), 2);
        EXPECT_TRUE(window->title().isEmpty());
        EXPECT_EQ(window->pen(), Tebil::firCoefficientPen(id));
        EXPECT_EQ(window->pen().widthF(), 1.0);
    }
    EXPECT_EQ(plot.windowItem(firOut2)->pen().color(), QColor::fromHsv(37 + 120, 130, 200));
    EXPECT_EQ(plot.windowItem(firIn0)->pen().color(), QColor::fromHsv(37, 5, 90));

    // Coefficients and window over the same times.
    const QList<double> t{0, 0.5, 1, 1.5};
    plot.setCurveSamples(firOut2, t, {0.1, 1, -0.3, 0});
    plot.setWindowSamples(firOut2, t, {0.2, 1, 0.6, 0.1});
    EXPECT_EQ(yOf(plot.curveItem(firOut2)), (QList<double>{0.1, 1, -0.3, 0}));
    EXPECT_EQ(xOf(plot.windowItem(firOut2)), t);
    EXPECT_EQ(yOf(plot.windowItem(firOut2)), (QList<double>{0.2, 1, 0.6, 0.1}));
    plot.replot();
    // The linear time axis scales itself to the samples.
    EXPECT_LE(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
    EXPECT_GE(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.5);
    EXPECT_LT(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 2.0);

    // An empty window hides only the window.
    plot.setWindowSamples(firOut2, t, {});
    EXPECT_FALSE(plot.windowItem(firOut2)->isVisible());
    EXPECT_TRUE(plot.curveItem(firOut2)->isVisible());
    plot.setWindowSamples(firOut2, t, {1, 1, 1, 1});
    EXPECT_TRUE(plot.windowItem(firOut2)->isVisible());

    // Hiding the id hides both; a window for an id without one is ignored.
    plot.setVisibleCurves({firIn0, totalOut2});
    EXPECT_FALSE(plot.curveItem(firOut2)->isVisible());
    EXPECT_FALSE(plot.windowItem(firOut2)->isVisible());
    EXPECT_TRUE(plot.windowItem(firIn0)->isVisible());
    plot.setWindowSamples(totalOut2, t, {1, 1, 1, 1});
    EXPECT_EQ(plot.itemsOf(totalOut2).size(), 1);
}

TEST(FirCoeffPlot, TheAxisEditorSetsTheRangeWithoutStoringIt)
{
    FirCoeffPlot plot;
    Q_EMIT plot.axisAdjuster()->limitsChanged(-0.5, 0.25);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), -0.5);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 0.25);
}

namespace {

//! The target plot as the target response editor builds it.
class TargetFrPlotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot.setFixedSize(600, 400);
    }

    //! Shows exactly the listed channels.
    void showChannels(const QList<int> &shown)
    {
        for (int i = 0; i < TargetFrPlot::channelCount; ++i)
            plot.setChannelVisible(shown.contains(i), i);
    }

    TargetFrPlot plot;
    const QList<double> &frequencies = Tebik::eqPlotFrequencies();
};

} // namespace

TEST_F(TargetFrPlotTest, SixChannelCurvesAndATargetCurveInTheirPens)
{
    plot.replot();
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), -30.0);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 10.0);
    ASSERT_EQ(plot.channelCurves().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(plot.channelCurves().at(i)->pen(), Tebil::outputNetCurvePen(i));
        EXPECT_TRUE(plot.channelCurves().at(i)->title().isEmpty());
    }
    EXPECT_EQ(plot.targetCurve()->pen(),
              Tebil::curvePen(FullCurveId{FullCurveId::ExtraCurve, FullCurveId::Output, 0}));
    EXPECT_TRUE(plot.baseResponse().isEmpty());
    EXPECT_TRUE(plot.targetLevels().isEmpty());
}

TEST_F(TargetFrPlotTest, BaseResponseIsTheSumOfShownChannelsWeightedByTheTarget)
{
    plot.setTargetResponse(flatSpectrum(2.0f)); // +6.0206 dB
    EXPECT_TRUE(plot.targetCurve()->isVisible());
    // Without channel series the base response stays as it was.
    EXPECT_TRUE(plot.baseResponse().isEmpty());

    auto series = std::make_shared<TargetFrCachedForPlot>(
        TargetFrCachedForPlot{constant(1.0), constant(0.5), constant(4.0)});
    showChannels({});
    plot.setChannelSeries(series);
    ASSERT_EQ(plot.baseResponse().size(), 1000);
    EXPECT_EQ(plot.baseResponse(), constant(0.0));

    showChannels({0, 1});
    ASSERT_EQ(plot.baseResponse().size(), 1000);
    for (int k = 0; k < 1000; k += 111)
        EXPECT_NEAR(plot.baseResponse().at(k), 3.0, 1e-6) << k;
    // The EQ plot multiplies its own (unity) response by the base response.
    const QList<double> sum = yOf(plot.mainCurve());
    ASSERT_EQ(sum.size(), 1000);
    EXPECT_EQ(xOf(plot.mainCurve()), frequencies);
    EXPECT_NEAR(sum.at(500), 20 * std::log10(3.0), 1e-5);

    // A hidden target no longer weights the sum.
    plot.setTargetResponse(Tebik::ComplexCurve());
    EXPECT_FALSE(plot.targetCurve()->isVisible());
    EXPECT_NEAR(plot.baseResponse().at(0), 1.5, 1e-12);
    EXPECT_EQ(plot.targetLevels().size(), 1000);
}

TEST_F(TargetFrPlotTest, TheTargetIsResampledLinearlyFromItsBinLevels)
{
    // Bins 10 Hz apart (2401 of them) whose magnitude grows with the bin.
    const double spacing = 10.0;
    QList<std::complex<float>> values;
    for (int n = 0; n < 2401; ++n)
        values << std::complex<float>(float(0.001 * (n + 1)), float(0.0005 * n));
    plot.setTargetResponse(Tebik::ComplexCurve(values, Tebik::SamplingMetaData(48000, 2401, 2 * M_PI * spacing, 0)));
    plot.setChannelSeries(std::make_shared<TargetFrCachedForPlot>(TargetFrCachedForPlot{constant(1.0)}));

    const auto binLevel = [&values](int n) {
        const std::complex<float> x = values.at(n);
        return double(10.0f * std::log10(std::max(x.real() * x.real() + x.imag() * x.imag(), 1.1754944e-38f)));
    };
    const QList<double> levels = plot.targetLevels();
    ASSERT_EQ(levels.size(), 1000);
    for (int k = 0; k < 1000; ++k) {
        const double p = frequencies.at(k) / spacing;
        const int n = int(std::floor(p));
        const double expected = n >= 2400 ? binLevel(2400) : (1 - (p - n)) * binLevel(n) + (p - n) * binLevel(n + 1);
        ASSERT_NEAR(levels.at(k), expected, 1e-9) << k;
    }
    EXPECT_EQ(xOf(plot.targetCurve()), frequencies);
    EXPECT_EQ(yOf(plot.targetCurve()), levels);
    // Above the last bin (24 kHz) nothing is read past the series: the plot ends at 20 kHz here.
    EXPECT_NEAR(levels.last(), (1 - (2000.0 - 2000)) * binLevel(2000), 1e-6);

    // A spectrum without a usable spacing hides the target.
    plot.setTargetResponse(Tebik::ComplexCurve(values, Tebik::SamplingMetaData(48000, 2401, 0.0, 0)));
    EXPECT_FALSE(plot.targetCurve()->isVisible());
}

TEST_F(TargetFrPlotTest, ChannelCurvesShowTheirSeriesWithTheCurrentEq)
{
    // One bell of +6 dB at 1 kHz, as an EQ table row gives it.
    QStandardItemModel eq(1, 5);
    const QVariantList row{true, 4, 1000.0, 6.0, 2.0};
    for (int column = 0; column < 5; ++column)
        eq.setData(eq.index(0, column), row.at(column), Tebik::RawValueRole);
    eq.setData(eq.index(0, 0), 48000.0, Tebik::SampleRateRole);
    plot.setModel(&eq);
    const std::unique_ptr<Tebik::Filter> bell = Tebik::eqFilterForRow(&eq, 0);
    ASSERT_TRUE(bell);

    QList<double> rising;
    for (int k = 0; k < 1000; ++k)
        rising << 0.001 * (k + 1);
    // Seven series: the seventh has no curve and is left out.
    TargetFrCachedForPlot all{rising, constant(0.0), constant(2.0), constant(1.0), constant(1.0), constant(1.0),
                              constant(100.0)};
    showChannels({0, 1, 2});
    plot.setChannelSeries(std::make_shared<TargetFrCachedForPlot>(all));

    for (const int j : {0, 1, 2}) {
        const QList<double> level = yOf(plot.channelCurves().at(j));
        ASSERT_EQ(level.size(), 1000) << j;
        EXPECT_EQ(xOf(plot.channelCurves().at(j)), frequencies);
        for (int k = 0; k < 1000; k += 37) {
            const std::complex<double> e = bell->response(2 * M_PI * frequencies.at(k));
            const double expected = 10 * std::log10(std::max(std::norm(e * all.at(j).at(k)), DBL_MIN));
            ASSERT_NEAR(level.at(k), expected, 1e-9) << j << " at " << k;
        }
    }
    EXPECT_EQ(plot.channelCurves().at(3)->dataSize(), 0u);
    EXPECT_NEAR(plot.baseResponse().at(0), 0.001 + 0 + 2.0, 1e-12);

    // The EQ curve is the bell times the base response.
    const QList<double> total = yOf(plot.mainCurve());
    const std::complex<double> e = bell->response(2 * M_PI * frequencies.at(566));
    EXPECT_NEAR(total.at(566), 10 * std::log10(std::norm(e * (rising.at(566) + 2.0))), 1e-6);
    plot.setModel(nullptr);
}
