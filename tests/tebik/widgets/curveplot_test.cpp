/*
 * Exercises the scale draws, scale divisions, gapped curve and plot widget that Tebik builds on
 * Qwt. The tests ask the objects for labels, ticks, bounds and pens instead of judging rendered
 * pixels. For the curve, a recording subclass stands in at the last drawing step and keeps the
 * index runs it is given. Expected ticks come as separate major, medium and minor lists, so a
 * value listed at the wrong level fails even if its position is right.
 */
#include "testutil.h"

#include "tebik/widgets/plots/curveplot.h"

#include <QColor>
#include <QPen>

#include <qwt_legend.h>
#include <qwt_plot_grid.h>
#include <qwt_transform.h>

#include <QFont>
#include <QFontMetrics>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace Tebik;

namespace {

// Marks a gap in sample data. NaN compares unequal even to itself, so it serves as input here and
// not as an expected value.
const double NaN = std::numeric_limits<double>::quiet_NaN();

//! Records every run the gapped drawing hands to the line drawing.
class RecordingCurve : public GappedQwtPlotCurve
{
public:
    // Mutable because drawLines() is const. The pairs are inclusive sample indices, in drawing
    // order.
    mutable std::vector<std::pair<int, int>> runs;

    // Enters the drawing without a plot, so default scale maps and an arbitrary canvas are enough.
    // The last argument is an inclusive index: six samples are drawn as 0 to 5.
    void drawAll(QPainter *painter) const
    {
        drawCurve(painter, Lines, QwtScaleMap(), QwtScaleMap(), QRectF(0, 0, 100, 100), 0, int(dataSize()) - 1);
    }

protected:
    // Paints nothing and does not call the base, so what the curve does before this point is the
    // only thing under test.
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
    // 1500 is not a whole number of kilohertz and stays in hertz, and 0 stays "0" although it is a
    // multiple of 1000. 1000.0005 must still read "1k", so the check for whole kilohertz needs a
    // tolerance.
    const std::pair<double, const char *> cases[] = {
        {20000, "20k"}, {1000, "1k"}, {1500, "1500"}, {0, "0"}, {1000.0005, "1k"}, {20, "20"}, {500, "500"}};
    for (const auto &c : cases)
        EXPECT_EQ(draw.label(c.first).text(), QString::fromLatin1(c.second)) << c.first;
}

TEST(SparseLabelScaleDraw, LabelsOfAShortAxisNeverRunTogether)
{
    // The Designer's frequency axis from 20 Hz to 20 kHz and its level axis from 60 to 120 dB, as long as their
    // plots get on a small screen and on a large one.
    const QFont font;
    // The expected ticks follow from the pixels between them. On the logarithmic axis the step
    // from 10000 to 20000 takes log10(2) / 3, about a tenth of the length: 20 pixels of 200, where
    // 20000 loses its label, but 70 of 700, where it keeps it. On the level axis 10 dB takes 10
    // pixels of 60, so every second label goes, and 50 of 300, so all seven stay.
    const struct
    {
        bool frequency;
        int length;
        QList<double> labelled;
    } cases[] = {{true, 200, {20, 100, 1000, 10000}},
                 {true, 700, {20, 100, 1000, 10000, 20000}},
                 {false, 60, {60, 80, 100, 120}},
                 {false, 300, {60, 70, 80, 90, 100, 110, 120}}};
    for (const auto &c : cases) {
        std::unique_ptr<SparseLabelScaleDraw> draw;
        if (c.frequency) {
            draw = std::make_unique<FrequencyScaleDraw>();
            draw->setAlignment(QwtScaleDraw::BottomScale);
            // The scale draw takes ownership of the transformation.
            draw->setTransformation(new QwtLogTransform);
            draw->setScaleDiv(frequencyScaleDiv());
        } else {
            draw = std::make_unique<SparseLabelScaleDraw>();
            draw->setAlignment(QwtScaleDraw::LeftScale);
            // No medium or minor ticks: the seven majors from 60 to 120 are the only candidates
            // for a label.
            draw->setScaleDiv(makeScaleDiv(60, 120, 10, 0, 0));
        }
        draw->move(50, 0);
        // The length must be set before the ticks are requested, since it decides how many pixels
        // lie between neighbouring labels.
        draw->setLength(c.length);
        const QList<double> shown = draw->labelledTicks(font);
        EXPECT_EQ(shown, c.labelled) << c.length;
        const int space = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
        for (int i = 1; i < shown.size(); ++i) {
            // From the lower value to the higher: rightwards, or upwards.
            const QRect before = draw->boundingLabelRect(font, shown.at(i - 1));
            const QRect after = draw->boundingLabelRect(font, shown.at(i));
            // Screen y grows downwards, so on the left axis the higher value has the smaller y,
            // and the gap runs from the top of the lower label to the bottom of the higher one.
            const int apart = c.frequency ? after.left() - before.right() : before.top() - after.bottom();
            EXPECT_GE(apart, space) << c.length << ": " << shown.at(i);
        }
    }
}

TEST(DecibelScaleDraw, SignedWholeDecibelsAndAZeroLabelInItsColour)
{
    DecibelScaleDraw draw;
    draw.setZeroColour(QColor(170, 170, 170));
    // Zero has a tolerance: 1e-12 on either side still reads "0 dB", while 1e-9 is already an
    // ordinary number that rounds to "+0". Other values round to whole decibels, 2.6 to "+3", and
    // positive ones carry their sign.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{0, "0 dB"}, {1e-12, "0 dB"}, {-1e-12, "0 dB"}, {6, "+6"}, {-20, "-20"}, {-12, "-12"},
                 {2.6, "+3"}, {0.4, "+0"}, {1e-9, "+0"}};
    for (const auto &c : cases) {
        const QwtText label = draw.label(c.value);
        EXPECT_EQ(label.text(), QString::fromLatin1(c.text)) << c.value;
        // Qwt sets this attribute when a text is given a colour of its own, so the zero label
        // alone may have it; "+0" must not.
        EXPECT_EQ(label.testPaintAttribute(QwtText::PaintUsingTextColor), label.text() == "0 dB") << c.value;
    }
    EXPECT_EQ(draw.label(0).color(), QColor(170, 170, 170));

    // Without a zero colour the label keeps the scale's text colour; without the zero label 0 is a number.
    DecibelScaleDraw plain;
    EXPECT_FALSE(plain.label(0).testPaintAttribute(QwtText::PaintUsingTextColor));
    plain.setZeroLabel(false);
    EXPECT_EQ(plain.label(0).text(), "0");
}

TEST(DecibelScaleDraw, ZeroColourSetAfterDrawingReachesTheLabel)
{
    // tickLabel() is protected in Qwt; the using declaration makes the cached lookup callable from
    // the test.
    struct CachingDraw : DecibelScaleDraw
    {
        using DecibelScaleDraw::tickLabel;
    };
    QwtPlot plot;
    auto *draw = new CachingDraw;
    // The plot owns the scale draw from here on, hence the plain new without a delete.
    plot.setAxisScaleDraw(QwtPlot::yLeft, draw);
    plot.setAxisScaleDiv(QwtPlot::yLeft, makeScaleDiv(-12, 0, 6, 1, 2));
    // The scale caches its labels; the first request fills the cache.
    EXPECT_FALSE(draw->tickLabel(plot.font(), 0).testPaintAttribute(QwtText::PaintUsingTextColor));
    draw->setZeroColour(Qt::red);
    // The cache is looked up by value, so this second request for 0 would return the uncoloured
    // label if setZeroColour() did not drop what is cached.
    EXPECT_EQ(draw->tickLabel(plot.font(), 0).color(), QColor(Qt::red));
}

TEST(MakeScaleDiv, MajorMediumAndMinorTicksWithoutDuplicates)
{
    // The arguments are lower bound, upper bound, major step, mediums per major step and minors
    // per remaining interval. Here one medium halves 0 to 100 at 50, and one minor halves each
    // half at 25 and 75.
    const QwtScaleDiv percent = makeScaleDiv(0, 100, 100, 1, 1);
    EXPECT_EQ(percent.lowerBound(), 0);
    EXPECT_EQ(percent.upperBound(), 100);
    EXPECT_EQ(ticks(percent, QwtScaleDiv::MajorTick), (QList<double>{0, 100}));
    EXPECT_EQ(ticks(percent, QwtScaleDiv::MediumTick), (QList<double>{50}));
    EXPECT_EQ(ticks(percent, QwtScaleDiv::MinorTick), (QList<double>{25, 75}));

    // One medium splits the step of 6 into intervals of 3, and two minors split those into steps
    // of 1.
    const QwtScaleDiv meter = makeScaleDiv(-12, 0, 6, 1, 2);
    EXPECT_EQ(ticks(meter, QwtScaleDiv::MajorTick), (QList<double>{-12, -6, 0}));
    EXPECT_EQ(ticks(meter, QwtScaleDiv::MediumTick), (QList<double>{-9, -3}));
    EXPECT_EQ(ticks(meter, QwtScaleDiv::MinorTick), (QList<double>{-11, -10, -8, -7, -5, -4, -2, -1}));
}

TEST(MakeScaleDiv, GainScaleHasMinorsEveryQuarterOfFiveDecibels)
{
    const QwtScaleDiv div = makeScaleDiv(-60, 0, 10, 1, 3);
    EXPECT_EQ(ticks(div, QwtScaleDiv::MajorTick), (QList<double>{-60, -50, -40, -30, -20, -10, 0}));
    EXPECT_EQ(ticks(div, QwtScaleDiv::MediumTick), (QList<double>{-55, -45, -35, -25, -15, -5}));
    const QList<double> minors = ticks(div, QwtScaleDiv::MinorTick);
    ASSERT_EQ(minors.size(), 36);
    // Three minors divide 5 dB into steps of 1.25, so -60 to 0 has the 49 positions k = 0 to 48.
    // The 13 multiples of four are skipped, which leaves the 36 minors; i advances only when one
    // is compared.
    for (int i = 0, k = 0; k <= 48; ++k) {
        // Multiples of 5 dB carry the coarser ticks.
        if (k % 4 == 0)
            continue;
        EXPECT_DOUBLE_EQ(minors.at(i++), -60 + k * 1.25) << k;
    }
}

TEST(FrequencyScaleDiv, UpperBoundedDivisions)
{
    // 30 would be a minor tick on a longer scale. As the upper bound it becomes a major one and
    // must not appear a second time among the minors.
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
    // The fixed division has 23 minor ticks where frequencyScaleDivTo(20000) has 20, so the two
    // are not interchangeable although their bounds agree.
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
    // Indices 1, 2 and 5 are gaps. The neighbouring gaps must not yield an empty run between them,
    // nor the last one a run after it, which leaves 0 to 0 and 3 to 4. The bounds end at x = 5
    // because the sample at 6 has no number.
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
    // Without a single number there is no run and no valid rectangle. The same must hold when the
    // samples are then replaced by an empty list.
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
    // The plot takes over the legend, and the curves added afterwards are to show up in it.
    plot.insertLegend(legend);
    CurvePlotCurve *curve = plot.addCurve(QPen(Qt::red), QStringLiteral("left"));
    plot.addCurve(QPen(Qt::blue), QString());
    EXPECT_EQ(legend->legendWidgets(plot.itemToInfo(curve)).size(), 1);
    EXPECT_TRUE(curve->testRenderHint(QwtPlotItem::RenderAntialiased));
    EXPECT_EQ(curve->title().text(), QStringLiteral("left"));

    curve->setVisible(false);
    // Checked without running the event loop in between, so the entry has to go within
    // setVisible() itself. Hiding a hidden curve again must change nothing.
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
    // A wide, dashed red pen, so that the checks below can tell a fully replaced pen from one that
    // was merely recoloured.
    plot.grid()->setPen(QPen(QBrush(Qt::red), 3, Qt::DashLine));
    // Set by name, through the meta-object system. An undeclared name would just create a dynamic
    // property and leave gridColor() as it was.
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
    // With auto-delete off, Qwt's item dictionary only detaches the items when the plot dies, so
    // freeing the grid falls to CurvePlot. There is nothing to assert: the test passes by getting
    // through the delete.
    plot->setAutoDelete(false);
    delete plot;
}
