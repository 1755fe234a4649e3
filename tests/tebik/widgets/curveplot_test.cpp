#include "testutil.h"

#include "tebik/widgets/plots/curveplot.h"

#include <QPen>

#include <qwt_legend.h>
#include <qwt_plot_grid.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace Tebik;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

//! Records every run the gapped drawing hands to the line drawing.
class RecordingCurve : public GappedQwtPlotCurve
{
public:
    mutable std::vector<std::pair<int, int>> runs;

    void drawAll(QPainter *painter) const
    {
        drawCurve(painter, Lines, QwtScaleMap(), QwtScaleMap(), QRectF(0, 0, 100, 100), 0, int(dataSize()) - 1);
    }

protected:
    void drawLines(QPainter *, const QwtScaleMap &, const QwtScaleMap &, const QRectF &, int from,
                   int to) const override
    {
        runs.emplace_back(from, to);
    }
};

QList<double> ticks(const QwtScaleDiv &div, QwtScaleDiv::TickType type)
{
    return div.ticks(type);
}

} // namespace

TEST(FrequencyScaleDraw, LabelsWholeKilohertzWithK)
{
    FrequencyScaleDraw draw;
    const std::pair<double, const char *> cases[] = {
        {20000, "20k"}, {1000, "1k"}, {1500, "1500"}, {0, "0"}, {1000.0005, "1k"}, {20, "20"}, {500, "500"}};
    for (const auto &c : cases)
        EXPECT_EQ(draw.label(c.first).text(), QString::fromLatin1(c.second)) << c.first;
}

TEST(FrequencyScaleDiv, UpperBoundedDivisions)
{
    const QwtScaleDiv to30 = frequencyScaleDivTo(30);
    EXPECT_EQ(ticks(to30, QwtScaleDiv::MajorTick), (QList<double>{20, 30}));
    EXPECT_TRUE(ticks(to30, QwtScaleDiv::MediumTick).isEmpty());
    EXPECT_TRUE(ticks(to30, QwtScaleDiv::MinorTick).isEmpty());
    EXPECT_EQ(to30.lowerBound(), 20);
    EXPECT_EQ(to30.upperBound(), 30);

    const QwtScaleDiv full = frequencyScaleDivTo(20000);
    EXPECT_EQ(ticks(full, QwtScaleDiv::MajorTick), (QList<double>{20, 100, 1000, 10000, 20000}));
    EXPECT_EQ(ticks(full, QwtScaleDiv::MediumTick), (QList<double>{50, 500, 5000}));
    EXPECT_EQ(ticks(full, QwtScaleDiv::MinorTick),
              (QList<double>{30, 40, 60, 70, 80, 90, 200, 300, 400, 600, 700, 800, 900, 2000, 3000, 4000, 6000, 7000,
                             8000, 9000}));
}

TEST(FrequencyScaleDiv, FixedDivisions)
{
    const QwtScaleDiv full = frequencyScaleDiv();
    EXPECT_EQ(full.lowerBound(), 20);
    EXPECT_EQ(full.upperBound(), 20000);
    EXPECT_EQ(ticks(full, QwtScaleDiv::MinorTick).size(), 23);
    EXPECT_EQ(frequencyScaleDivFrom100().lowerBound(), 100);
    const QwtScaleDiv phase = phaseScaleDiv();
    EXPECT_EQ(ticks(phase, QwtScaleDiv::MajorTick), (QList<double>{-180, -90, 0, 90, 180}));
    EXPECT_EQ(ticks(phase, QwtScaleDiv::MinorTick).size(), 37);
    EXPECT_TRUE(ticks(phase, QwtScaleDiv::MediumTick).isEmpty());
}

TEST(GappedQwtPlotCurve, DrawsEveryRunOfNumbersOnce)
{
    RecordingCurve curve;
    setGappedSamples(&curve, {{1, 1}, {2, NaN}, {3, NaN}, {4, 4}, {5, 5}, {6, NaN}});
    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    curve.drawAll(&painter);
    EXPECT_EQ(curve.runs, (std::vector<std::pair<int, int>>{{0, 0}, {3, 4}}));
    EXPECT_EQ(curve.boundingRect(), QRectF(QPointF(1, 1), QPointF(5, 5)));
}

TEST(GappedQwtPlotCurve, AllNaNSeriesDrawsNothingAndHasNoBounds)
{
    RecordingCurve curve;
    setGappedSamples(&curve, {{1, NaN}, {2, NaN}});
    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    curve.drawAll(&painter);
    EXPECT_TRUE(curve.runs.empty());
    EXPECT_FALSE(curve.boundingRect().isValid());
    setGappedSamples(&curve, {});
    EXPECT_FALSE(curve.boundingRect().isValid());
}

TEST(CurvePlot, HiddenCurvesLeaveTheLegendAtOnce)
{
    CurvePlot plot(nullptr, QStringLiteral("x"), QStringLiteral("y"));
    auto *legend = new QwtLegend;
    plot.insertLegend(legend);
    CurvePlotCurve *curve = plot.addCurve(QPen(Qt::red), QStringLiteral("left"));
    plot.addCurve(QPen(Qt::blue), QString());
    EXPECT_EQ(legend->legendWidgets(plot.itemToInfo(curve)).size(), 1);
    EXPECT_TRUE(curve->testRenderHint(QwtPlotItem::RenderAntialiased));
    EXPECT_EQ(curve->title().text(), QStringLiteral("left"));

    curve->setVisible(false);
    EXPECT_TRUE(legend->legendWidgets(plot.itemToInfo(curve)).isEmpty());
    curve->setVisible(false);
    EXPECT_TRUE(legend->legendWidgets(plot.itemToInfo(curve)).isEmpty());
    EXPECT_FALSE(curve->isVisible());
    curve->setVisible(true);
    EXPECT_EQ(legend->legendWidgets(plot.itemToInfo(curve)).size(), 1);
}

TEST(CurvePlot, GridColorResetsThePenWidth)
{
    CurvePlot plot(nullptr, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(plot.gridColor(), QColor(100, 100, 100, 50));
    plot.grid()->setPen(QPen(QBrush(Qt::red), 3, Qt::DashLine));
    plot.setProperty("gridColor", QColor(255, 255, 255, 25));
    EXPECT_EQ(plot.gridColor(), QColor(255, 255, 255, 25));
    EXPECT_EQ(plot.grid()->majorPen().widthF(), 0);
    EXPECT_EQ(plot.grid()->minorPen().style(), Qt::SolidLine);
    EXPECT_EQ(plot.grid()->minorPen().color(), QColor(255, 255, 255, 25));
}

TEST(CurvePlot, DeletesItsGridWithoutAutoDelete)
{
    // Leak checkers would report the grid; here it must at least not be deleted twice.
    auto *plot = new CurvePlot(nullptr, QStringLiteral("x"), QStringLiteral("y"));
    plot->setAutoDelete(false);
    delete plot;
}
