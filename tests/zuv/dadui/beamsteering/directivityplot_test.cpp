// The directivity plot over the array of the beam system of a working
// scenario: the arc and frequency grid, the two normalisations, what a
// geometry or a normalisation change recomputes, the deferred refresh of a
// hidden plot, and the 3 dB colour steps; checked through the raster. The
// strip over it: on the canvas at every width, folded onto more rows only
// where one row does not fit, its texts readable on every colour of the map.

#include "beamviewfixture.h"
#include "contrast.h"
#include "directivitystrip.h"
#include "logcapture.h"
#include "waituntil.h"

#include "zuv/dadui/beamsteering/directivityplot.h"

#include <QComboBox>
#include <QLocale>
#include <QDoubleSpinBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <qwt_color_map.h>
#include <qwt_picker.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

using Zuv::Dad::DirectivityData;
using Zuv::Dad::DirectivityPlot;

namespace {

TEST(DirectivityPointTextTest, SixDecimalsPerCoordinate)
{
    EXPECT_EQ(Zuv::Dad::pointToString({1, 0, 2.5}), "(1.000000, 0.000000, 2.500000)");
    EXPECT_EQ(Zuv::Dad::pointToString({1, 0.5, -2}), "(1.000000, 0.500000, -2.000000)");
}

TEST(DirectivityPlotControlTest, ACentreOffThePlaneIsShownButLoggedWithoutEmitting)
{
    QWidget canvas;
    Zuv::Dad::DirectivityPlotControl control(&canvas);
    QSignalSpy geometry(&control, &Zuv::Dad::DirectivityPlotControl::geometryChanged);
    ZuvTest::LogCapture log;
    control.setGeometry({1.5, 0.0, -2.0}, 40.0);
    EXPECT_TRUE(log.lines().isEmpty());
    control.setGeometry({1.5, 0.5, -2.0}, 40.0);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Rotation centre with unexpected y-coord: \"(1.500000, 0.500000, -2.000000)\"")))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(geometry.count(), 0);
    EXPECT_EQ(control.centre().x, 1.5);
    EXPECT_EQ(control.centre().y, 0.0);
    EXPECT_EQ(control.radius(), 40.0);
}

class DirectivityPlotTest : public BeamViews::World
{
protected:
    void SetUp() override
    {
        BeamViews::World::SetUp();
        plot = std::make_unique<DirectivityPlot>();
        plot->resize(900, 500);
    }

    void TearDown() override
    {
        plot.reset();
        BeamViews::World::TearDown();
    }

    //! Column i of the shown values, row 0 first.
    QVector<double> column(int i) const
    {
        const QVector<double> values = plot->data()->valueMatrix();
        QVector<double> result;
        for (int j = 0; j < plot->data()->rows(); ++j)
            result.append(values.at(i + DirectivityData::FrequencyCount * j));
        return result;
    }

    std::unique_ptr<DirectivityPlot> plot;
};

TEST_F(DirectivityPlotTest, AHiddenPlotComputesOnTheNextShowOverTheFixedGrid)
{
    plot->setArray(array);
    DirectivityData *data = plot->data();
    ASSERT_TRUE(data);
    EXPECT_TRUE(plot->isDirty());
    EXPECT_TRUE(std::all_of(data->levels().begin(), data->levels().end(), [](double v) { return v == 0.0; }));
    EXPECT_NEAR(data->frequencies().front(), 133.1667, 1e-3);
    EXPECT_NEAR(data->frequencies().back(), 19966.8333, 1e-3);
    ASSERT_EQ(data->rows(), 181);
    EXPECT_NEAR(data->angleOfRow(0), -89.50, 0.005);
    EXPECT_NEAR(data->angleOfRow(1), -88.51, 0.005);
    EXPECT_NEAR(data->angleOfRow(180), 89.50, 0.005);
    EXPECT_DOUBLE_EQ(data->angleOfRow(90), 0.0);
    EXPECT_EQ(data->radius(), 1000.0);
    EXPECT_EQ(plot->control()->radius(), 1000.0);
    EXPECT_EQ(plot->axisInterval(QwtPlot::xBottom), QwtInterval(100.0, 20000.0));

    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    EXPECT_FALSE(plot->isDirty());
    EXPECT_EQ(data->levels().size(), 181 * 300);
    EXPECT_GT(data->levels().at(90 * 300 + 10), 0.0) << "an absolute level in dB SPL";
    // Normalised to the axis at 0 degrees: the middle row is exactly 0 dB.
    for (int i = 0; i < 300; i += 37)
        EXPECT_NEAR(column(i).at(90), 0.0, 1e-9) << i;
}

TEST_F(DirectivityPlotTest, MaximumPutsEachColumnsTwoLoudestAtZeroAndAnAngleChangeOnlyRenormalises)
{
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    plot->setArray(array);
    const QList<double> absolute = plot->data()->levels();

    QSignalSpy geometry(plot->control(), &Zuv::Dad::DirectivityPlotControl::geometryChanged);
    plot->control()->modeBox()->setCurrentIndex(1);
    EXPECT_TRUE(plot->control()->angleBox()->isHidden());
    for (int i = 0; i < 300; i += 29) {
        QVector<double> c = column(i);
        std::partial_sort(c.begin(), c.begin() + 2, c.end(), std::greater<double>());
        EXPECT_NEAR((c[0] + c[1]) / 2.0, 0.0, 1e-9) << i;
    }
    plot->control()->modeBox()->setCurrentIndex(0);
    EXPECT_FALSE(plot->control()->angleBox()->isHidden());
    plot->control()->angleBox()->setValue(30.0);
    EXPECT_EQ(plot->data()->levels(), absolute) << "no new levels";
    EXPECT_NE(column(5).at(90), 0.0) << "the axis moved off the middle row";
    EXPECT_EQ(geometry.count(), 0);

    plot->control()->radiusBox()->setValue(20.0);
    EXPECT_EQ(geometry.count(), 1);
    EXPECT_EQ(plot->data()->radius(), 20.0);
    EXPECT_NE(plot->data()->levels(), absolute) << "a new radius computes again";

    const Tebik::Point3d centre = plot->data()->acousticCentre();
    plot->control()->xBox()->setValue(centre.x + 2.0);
    plot->control()->resetButton()->click();
    EXPECT_EQ(geometry.count(), 2) << "the reset itself emits nothing";
    EXPECT_EQ(plot->data()->radius(), 1000.0);
    EXPECT_EQ(plot->control()->radius(), 1000.0);
    EXPECT_NEAR(plot->control()->xBox()->value(), centre.x, 0.005);
    EXPECT_EQ(plot->data()->levels(), absolute) << "back to the first geometry";
}

TEST_F(DirectivityPlotTest, TheStripShowsTheCentreWhereTheColumnStandsAndEditsItThere)
{
    // The fixture's column stands at z = 3 m; the strip once showed the centre in the first
    // element's turned frame, so a raised column read as a lowered one.
    plot->setArray(array);
    const Tebik::Point3d world = array->referencePoint({});
    EXPECT_NEAR(world.z, 3.0, 1.0);
    EXPECT_NEAR(plot->control()->zBox()->value(), world.z, 0.005);
    EXPECT_NEAR(plot->control()->xBox()->value(), world.x, 0.005);

    // An edited centre is taken in the same frame: the arc runs round the typed point.
    plot->control()->zBox()->setValue(5.0);
    EXPECT_NEAR(plot->data()->centre().z, 5.0, 1e-9);
    const std::vector<Tebik::Point3d> &points = plot->data()->points();
    const Tebik::Point3d middle = points.at(points.size() / 2);
    EXPECT_NEAR(middle.z, 5.0, 1e-6);
    EXPECT_NEAR(middle.y, world.y, 1e-6) << "the arc stays in the column's plane";
}

TEST_F(DirectivityPlotTest, NewDataTakesTheStripsNormalisationAndStepsColoursBy3dB)
{
    plot->control()->modeBox()->setCurrentIndex(1);
    plot->setArray(array);
    EXPECT_EQ(plot->data()->mode(), 1);
    const QwtColorMap *colours = plot->spectrogram()->colorMap();
    const QwtInterval range(-30.0, 3.0);
    EXPECT_EQ(QColor::fromRgba(colours->rgb(range, -1.5)), QColor(255, 85, 0));
    EXPECT_EQ(QColor::fromRgba(colours->rgb(range, 1.0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor::fromRgba(colours->rgb(range, -28.0)), QColor(0, 0, 170));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString text = DirectivityPlot::trackerText(QPointF(1234.4, -12.34));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text, QStringLiteral("1,234 Hz | -12.3°"));
}

TEST_F(DirectivityPlotTest, TheStripLiesOnTheCanvasAtEveryWidthAndFoldsOnlyWhereOneRowDoesNotFit)
{
    // The application's style widens the strip's boxes only once they are polished, after the plot was built.
    plot->setStyleSheet(DirectivityStrip::applicationLikeStyle());
    plot->setArray(array);
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    const QWidget *strip = plot->control();
    const auto onCanvas = [this] { return DirectivityStrip::offCanvas(plot.get()).isEmpty(); };
    // Laid out once the posted layout requests are through; a strip past the edge never gets there.
    const auto widthFor = [&](int width) {
        plot->resize(width, plot->minimumSizeHint().height());
        ZuvTest::waitUntil(onCanvas, 1000);
    };

    widthFor(1600);
    ASSERT_EQ(DirectivityStrip::rowsOf(strip), 1);
    const int oneRow = strip->width();
    QList<int> rows;
    for (int width = plot->minimumSizeHint().width(); width <= 1600; width += 50) {
        widthFor(width);
        const QStringList problems = DirectivityStrip::offCanvas(plot.get());
        EXPECT_TRUE(problems.isEmpty()) << width << " px: " << problems.join(QLatin1Char('\n')).toStdString();
        rows << DirectivityStrip::rowsOf(strip);
        const int room = plot->canvas()->width() - 2 * strip->x();
        EXPECT_EQ(rows.last() == 1, room >= oneRow)
            << width << " px: " << rows.last() << " rows in " << room << " px of room, one row takes " << oneRow;
        if (rows.size() > 1) {
            EXPECT_LE(rows.last(), rows.at(rows.size() - 2)) << width << " px: a wider canvas takes more rows";
        }
    }
    EXPECT_EQ(rows.first(), 3) << "the plot's least width gives the strip a row for each part";

    // A pixel short of one row: without the angle, normalised to the maximum, one row fits; with the angle
    // back, the strip folds again instead of reaching past the edge.
    widthFor(plot->width() - (plot->canvas()->width() - 2 * strip->x() - oneRow) - 1);
    ASSERT_EQ(plot->canvas()->width() - 2 * strip->x(), oneRow - 1);
    EXPECT_EQ(DirectivityStrip::rowsOf(strip), 2);
    plot->control()->modeBox()->setCurrentIndex(1);
    ZuvTest::waitUntil([strip] { return DirectivityStrip::rowsOf(strip) == 1; }, 1000);
    EXPECT_EQ(DirectivityStrip::rowsOf(strip), 1);
    plot->control()->modeBox()->setCurrentIndex(0);
    ZuvTest::waitUntil([&] { return onCanvas() && DirectivityStrip::rowsOf(strip) == 2; }, 1000);
    const QStringList problems = DirectivityStrip::offCanvas(plot.get());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(DirectivityStrip::rowsOf(strip), 2);
}

/*!
 * The strip lies over the canvas's top, in one row on a wide plot and in a
 * row for each part on the narrowest, each at the plot's least height: the
 * arc's angles run below it, 90° below the strip and -90° at the canvas's
 * bottom, with both ends labelled and the labels of 45° steps a line apart
 * at least; above 90°, where nothing is plotted, the readout reads no angle.
 */
TEST_F(DirectivityPlotTest, TheStripHidesNoAngleAndTheAxisLabelsBothEndsOfTheArc)
{
    plot->setStyleSheet(DirectivityStrip::applicationLikeStyle());
    plot->setArray(array);
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    const QWidget *strip = plot->control();
    const auto *picker = plot->canvas()->findChild<QwtPicker *>();
    ASSERT_TRUE(picker);
    const struct
    {
        int width;
        int rows;
    } cases[] = {{1600, 1}, {plot->minimumSizeHint().width(), 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px wide");
        plot->resize(c.width, plot->minimumSizeHint().height());
        const auto top = [this] { return plot->canvasMap(QwtPlot::yLeft).transform(90.0); };
        ZuvTest::waitUntil(
            [&] {
                return DirectivityStrip::offCanvas(plot.get()).isEmpty() && DirectivityStrip::rowsOf(strip) == c.rows
                       && top() > strip->geometry().bottom();
            },
            1000);
        ASSERT_EQ(DirectivityStrip::rowsOf(strip), c.rows);
        const QwtScaleMap map = plot->canvasMap(QwtPlot::yLeft);
        EXPECT_GT(map.transform(90.0), strip->geometry().bottom())
            << "90° at " << map.transform(90.0) << " px lies under the strip, down to " << strip->geometry().bottom();
        EXPECT_NEAR(map.transform(-90.0), map.p1(), 0.5) << "-90° is not at the canvas's bottom";
        const int line = plot->axisWidget(QwtPlot::yLeft)->fontMetrics().height();
        EXPECT_GE(map.transform(-90.0) - map.transform(45.0), 3 * line) << "45° steps closer than a line of labels";
        const QList<double> labelled = plot->axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick);
        QStringList labels;
        for (const double tick : labelled)
            labels << QString::number(tick);
        EXPECT_TRUE(labelled.contains(90.0) && labelled.contains(-90.0))
            << "labelled: " << labels.join(QLatin1Char(' ')).toStdString();
        const QPoint aboveTheArc(plot->canvas()->width() - 10, int(map.transform(90.0)) - 3);
        EXPECT_TRUE(picker->trackerText(aboveTheArc).isEmpty())
            << picker->trackerText(aboveTheArc).text().toStdString();
    }
}

/*!
 * The strip's labels over the canvas in the colours of the map's ends and
 * middle, with the application's style and without a style sheet: each reads
 * with a contrast of 4.5 at least against what lies behind it.
 */
class DirectivityStripGroundTest : public ::testing::TestWithParam<std::tuple<bool, QRgb>>
{
protected:
    static double contrast(QRgb a, QRgb b) { return ZuvTest::contrast(QColor(a), QColor(b)); }
};

TEST_P(DirectivityStripGroundTest, ItsTextsReadOnTheColoursOfTheMap)
{
    const bool styled = std::get<0>(GetParam());
    const QColor canvasColour = QColor::fromRgb(std::get<1>(GetParam()));
    DirectivityPlot plot;
    plot.setCanvasBackground(canvasColour);
    if (styled)
        plot.control()->setStyleSheet(DirectivityStrip::applicationLikeStyle());
    plot.resize(1200, 400);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    ASSERT_TRUE(ZuvTest::waitUntil([&plot] { return DirectivityStrip::offCanvas(&plot).isEmpty(); }, 2000));
    const QImage shot = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);

    for (const char *text : {"Normalise to", "Centre: x=", "Radius:"}) {
        const QLabel *label = nullptr;
        for (const QLabel *candidate : plot.control()->findChildren<QLabel *>())
            if (candidate->text() == QLatin1String(text))
                label = candidate;
        ASSERT_TRUE(label) << text;
        // What lies behind the text is the colour most of the label shows; the text the one furthest from it.
        const QRect rect(label->mapTo(&plot, QPoint(0, 0)), label->size());
        QHash<QRgb, int> counts;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ++counts[shot.pixel(x, y)];
        QRgb ground = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(ground))
                ground = it.key();
        QRgb ink = ground;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (contrast(it.key(), ground) > contrast(ink, ground))
                ink = it.key();
        EXPECT_GE(contrast(ink, ground), 4.5) << text << ": text " << QColor(ink).name().toStdString() << " on "
                                              << QColor(ground).name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(MapColours, DirectivityStripGroundTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(qRgb(0, 0, 170), qRgb(0, 255, 255), qRgb(255, 255, 0),
                                                              qRgb(255, 0, 0))),
                         [](const ::testing::TestParamInfo<std::tuple<bool, QRgb>> &info) {
                             return std::string(std::get<0>(info.param) ? "Styled" : "Plain")
                                 + QColor::fromRgb(std::get<1>(info.param)).name().mid(1).toStdString();
                         });

} // namespace
