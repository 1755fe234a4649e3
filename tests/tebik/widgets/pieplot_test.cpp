/*
 * Checks how the pie plot turns values into slice angles, fits the circle into the widget and
 * paints it. Slices and values are set separately and may differ in number, so the tests set them
 * in both orders. Angles are read from the plot's marker in sixteenths of a degree, the unit of
 * QPainter, where a full circle is 5760.
 */
#include "tebik/widgets/plots/pieplot.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace Tebik;

namespace {

// Hues 40 degrees apart stay distinct for up to nine slices.
QList<PiePlot::Slice> slices(int n)
{
    QList<PiePlot::Slice> result;
    for (int i = 0; i < n; ++i)
        result << PiePlot::Slice(QBrush(QColor::fromHsv(i * 40, 255, 255)), QStringLiteral("slice %1").arg(i));
    return result;
}

// The first member of a marker's slice is its span.
QList<int> spans(const PiePlot &plot)
{
    QList<int> result;
    for (const auto &slice : plot.marker()->slices)
        result << slice.first;
    return result;
}

} // namespace

TEST(PiePlot, SpansAddUpToTheFullCircle)
{
    struct Case
    {
        QList<double> values;
        QList<int> spans;
    };
    // Spans are shares of 5760: values 2 and 1 give 3840 and 1920. A zero value keeps its slice
    // with span 0, but if the sum is zero there are no spans at all.
    const Case cases[] = {
        {{1, 1, 1}, {1920, 1920, 1920}},
        {{1, 1, 1, 0}, {1920, 1920, 1920, 0}},
        {{2, 1}, {3840, 1920}},
        {{0, 0}, {}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        PiePlot plot;
        plot.setSlices(slices(int(c.values.size())));
        plot.setValues(c.values);
        EXPECT_EQ(spans(plot), c.spans) << c.values.size();
    }
    PiePlot plot;
    plot.setSlices(slices(7));
    plot.setValues({1, 1, 1, 1, 1, 1, 1});
    // 5760 / 7 is 822.86, which cannot be a whole span: six slices of 823 and one of 822 add up to
    // 5760 again.
    const QList<int> seven = spans(plot);
    EXPECT_EQ(seven.count(823), 6);
    EXPECT_EQ(seven.count(822), 1);
}

TEST(PiePlot, NewSlicesGetZeroValues)
{
    PiePlot plot;
    plot.setSlices(slices(2));
    plot.setValues({3, 1});
    plot.setSlices(slices(4));
    EXPECT_EQ(plot.values(), (QList<double>{3, 1, 0, 0}));
    // 3 of 4 parts are 4320 and 1 of 4 is 1440; the slices added later get nothing until they have
    // values.
    EXPECT_EQ(spans(plot), (QList<int>{4320, 1440, 0, 0}));
}

TEST(PiePlot, ExtraValuesGiveSpansOnlyToSlices)
{
    PiePlot plot;
    plot.setValues({1, 1, 1, 1});
    plot.setSlices(slices(2));
    // The shares are still taken from all four values, so two slices fill only half the circle.
    EXPECT_EQ(spans(plot), (QList<int>{1440, 1440}));
    plot.setSlices({});
    EXPECT_TRUE(spans(plot).isEmpty());
    QImage image(400, 300, QImage::Format_ARGB32);
    plot.resize(400, 300);
    // Painting has to cope with having no slices.
    plot.render(&image);
}

TEST(PiePlot, GeometryFollowsTheWidget)
{
    PiePlot plot;
    plot.setSeparatorColor(Qt::red);
    EXPECT_EQ(plot.separatorColor(), QColor(Qt::red));
    EXPECT_EQ(plot.marker()->rtti(), 1000);
    plot.resize(400, 300);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    // The shorter side, 300, less 10 at either end gives 280; centring that in a width of 400
    // leaves 60 on the left.
    EXPECT_EQ(plot.marker()->diameter, 280);
    EXPECT_EQ(plot.marker()->offset, QPoint(60, 10));
}

TEST(PiePlot, DrawsTheFirstSliceFromTwelveOClockClockwise)
{
    PiePlot plot;
    plot.setSlices({PiePlot::Slice(QBrush(Qt::red), QStringLiteral("a")),
                    PiePlot::Slice(QBrush(Qt::blue), QStringLiteral("b"))});
    // One part of four makes the first slice a quarter circle.
    plot.setValues({1, 3});
    plot.resize(400, 300);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    QImage image(plot.canvas()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    const PieMarker *marker = plot.marker();
    QPainter painter(&image);
    // Draws into an image of its own with empty scale maps, as the pie is placed by its offset and
    // diameter.
    marker->draw(&painter, QwtScaleMap(), QwtScaleMap(), QRectF(QPointF(0, 0), image.size()));
    painter.end();
    // (60 + 140, 10 + 140) is (200, 150); the points probed lie about 72 pixels away, well within
    // the radius of 140.
    const QPoint centre = marker->offset + QPoint(marker->diameter / 2, marker->diameter / 2);
    // The first quarter, right of 12 o'clock, is the first slice.
    EXPECT_EQ(image.pixelColor(centre + QPoint(40, -60)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(centre + QPoint(-40, -60)), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(centre + QPoint(40, 60)), QColor(Qt::blue));
}
