// The directivity plot over the array of the beam system of a working
// scenario: the arc and frequency grid, the two normalisations, what a
// geometry or a normalisation change recomputes, the deferred refresh of a
// hidden plot, and the 3 dB colour steps; checked through the raster.

#include "beamviewfixture.h"
#include "logcapture.h"

#include "zuv/dadui/beamsteering/directivityplot.h"

#include <QComboBox>
#include <QLocale>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>

#include <qwt_color_map.h>
#include <qwt_plot_spectrogram.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
    Zuv::Dad::DirectivityPlotContol control(&canvas);
    QSignalSpy geometry(&control, &Zuv::Dad::DirectivityPlotContol::geometryChanged);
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

    QSignalSpy geometry(plot->control(), &Zuv::Dad::DirectivityPlotContol::geometryChanged);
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

} // namespace
