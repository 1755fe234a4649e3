// The preview plot of a text curve import, read back through its curve and axes.
#include "zuv/tools/measurementimportcurveplot.h"

#include "tebik/widgets/plots/curvestyle.h"

#include <qwt_scale_div.h>
#include <qwt_scale_engine.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

// The plot is read before any data is set, so these are the values its constructor gives it.
TEST(MeasurementImportCurvePlot, SensitivityOverALogFrequencyAxisInTheSumPen)
{
    MeasurementImportCurvePlot plot;
    EXPECT_EQ(plot.axisTitle(QwtPlot::xBottom).text(), "frequency [Hz]");
    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), "sensitivity [dB]");
    EXPECT_TRUE(dynamic_cast<const QwtLogScaleEngine *>(plot.axisScaleEngine(QwtPlot::xBottom)));
    const QwtScaleDiv &x = plot.axisScaleDiv(QwtPlot::xBottom);
    EXPECT_EQ(x.lowerBound(), 20.0);
    EXPECT_EQ(x.upperBound(), 20000.0);
    // The major ticks must match the shared frequency division tick for tick, not only at the two
    // ends.
    EXPECT_EQ(x.ticks(QwtScaleDiv::MajorTick), Tebik::frequencyScaleDiv().ticks(QwtScaleDiv::MajorTick));
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), 70.0);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 130.0);
    ASSERT_TRUE(plot.curve());
    EXPECT_EQ(plot.curve()->pen(),
              Tebil::curvePen(Tebil::FullCurveId{Tebil::FullCurveId::Sum, Tebil::FullCurveId::Input, 0}));
    EXPECT_TRUE(plot.curve()->title().isEmpty());
}

TEST(MeasurementImportCurvePlot, SamplesReplaceThePointsLeavingOutThoseWithoutAPlaceOnTheAxis)
{
    MeasurementImportCurvePlot plot;
    // Zero has no position on a logarithmic axis, so the pair (0, 50) is dropped with its level:
    // four pairs go in, three points come out, and the first is (20, 90).
    plot.setSamples({0, 20, 1000, 20000}, {50, 90, 95, 80});
    ASSERT_EQ(plot.curve()->dataSize(), 3u);
    EXPECT_EQ(plot.curve()->sample(0), QPointF(20, 90));
    EXPECT_EQ(plot.curve()->sample(2), QPointF(20000, 80));
    // The axes stay fixed whatever the data.
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 130.0);

    // Both setters replace the points: two remain here, not five.
    plot.setCurve({100, 200}, {100, 101});
    ASSERT_EQ(plot.curve()->dataSize(), 2u);
    EXPECT_EQ(plot.curve()->sample(1), QPointF(200, 101));
    // Empty lists are valid input and clear the curve.
    plot.setSamples({}, {});
    EXPECT_EQ(plot.curve()->dataSize(), 0u);
}
