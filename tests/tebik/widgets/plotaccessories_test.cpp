#include "countingiconprovider.h"
#include "pointerrig.h"
#include "waituntil.h"

#include "tebik/widgets/inputs/clickableicon.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPen>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <qwt_plot_canvas.h>
#include <qwt_picker.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_widget.h>

#include <gtest/gtest.h>

using namespace Tebik;

TEST(AxisAdjuster, DecimalsFollowTheStep)
{
    const std::pair<double, int> cases[] = {{5, 0}, {0.1, 1}, {0.25, 1}, {0.01, 2}};
    for (const auto &c : cases) {
        QwtPlot plot;
        AxisAdjuster adjuster(QwtPlot::yLeft, -100, 100, c.first, &plot);
        EXPECT_EQ(adjuster.lowerBox()->decimals(), c.second) << c.first;
        EXPECT_EQ(adjuster.upperBox()->decimals(), c.second) << c.first;
    }
}

TEST(AxisAdjuster, LimitsStayOneStepApart)
{
    QwtPlot plot;
    AxisAdjuster adjuster(QwtPlot::yLeft, -100, 100, 5, &plot);
    adjuster.setLimits(QwtInterval(-50, 50));
    QSignalSpy limits(&adjuster, &AxisAdjuster::limitsChanged);
    adjuster.upperBox()->setValue(20);
    EXPECT_EQ(adjuster.lowerBox()->maximum(), 15);
    ASSERT_EQ(limits.count(), 1);
    EXPECT_EQ(limits.last(), (QList<QVariant>{-50.0, 20.0}));
    adjuster.lowerBox()->setValue(40);
    EXPECT_EQ(adjuster.lowerBox()->value(), 15);
    EXPECT_EQ(adjuster.upperBox()->minimum(), 20);
}

TEST(AxisAdjuster, SetLimitsEmitsOnlyForNewValues)
{
    QwtPlot plot;
    AxisAdjuster adjuster(QwtPlot::yLeft, -100, 100, 1, &plot);
    adjuster.setLimits(QwtInterval(-10, 10));
    QSignalSpy limits(&adjuster, &AxisAdjuster::limitsChanged);
    adjuster.setLimits(QwtInterval(-10, 10));
    EXPECT_EQ(limits.count(), 0);
    adjuster.setLimits(QwtInterval(-30, 40));
    ASSERT_EQ(limits.count(), 1);
    EXPECT_EQ(limits.last(), (QList<QVariant>{-30.0, 40.0}));
    EXPECT_EQ(adjuster.lowerBox()->value(), -30);
    EXPECT_EQ(adjuster.upperBox()->value(), 40);
}

TEST(AxisAdjuster, ClicksOnTheAxisToggleTheEditorsAndFocusLossClosesThem)
{
    QWidget window;
    auto *plot = new QwtPlot(&window);
    auto *other = new QLineEdit(&window);
    plot->setGeometry(0, 0, 400, 300);
    other->setGeometry(0, 310, 100, 20);
    plot->setAxisScale(QwtPlot::yLeft, -12, 24);
    AxisAdjuster adjuster(QwtPlot::yLeft, -100, 100, 1, plot);
    window.resize(400, 340);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    plot->replot();
    QwtScaleWidget *axis = plot->axisWidget(QwtPlot::yLeft);
    const QPoint middle = axis->mapTo(&window, axis->rect().center());
    QTest::mouseMove(window.windowHandle(), QPoint(200, 150));
    QTest::mouseMove(window.windowHandle(), middle);
    EXPECT_TRUE(axis->property("isEdited").toBool());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(adjuster.lowerBox()->isVisible());
    EXPECT_EQ(adjuster.lowerBox()->value(), -12);
    EXPECT_EQ(adjuster.upperBox()->value(), 24);
    EXPECT_TRUE(axis->property("isEdited").toBool());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_FALSE(adjuster.lowerBox()->isVisible());

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(adjuster.lowerBox()->isVisible());
    adjuster.lowerBox()->setFocus();
    QApplication::processEvents();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(adjuster.lowerBox()->isVisible());
}

namespace {

void ensureIconProvider()
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    if (!params->iconProvider())
        params->applyStyle(QString(), QString(),
                           std::make_unique<WidgetsTest::CountingIconProvider>(&WidgetsTest::lastingLog()));
}

//! A shown plot with two titled curves and the legend in the canvas.
class HideableLegendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plot.setFixedSize(500, 400);
        first = plot.addCurve(QPen(Qt::red), QStringLiteral("first curve"));
        second = plot.addCurve(QPen(Qt::blue), QStringLiteral("second curve"));
        first->setSamples(QVector<double>{0, 1}, QVector<double>{0, 1});
        second->setSamples(QVector<double>{0, 1}, QVector<double>{1, 0});
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        plot.replot();
        QTest::mouseMove(plot.windowHandle(), QPoint(250, 10));
    }
    QRect entry(QwtPlotItem *item) const { return legend.legendItem()->legendGeometries(item).value(0); }
    QPoint inPlot(const QPoint &canvasPoint) const { return plot.canvas()->mapTo(&plot, canvasPoint); }

    CurvePlot plot{nullptr, QStringLiteral("x"), QStringLiteral("y")};
    bool providerReady = (ensureIconProvider(), true);
    HideableLegend legend{&plot, false};
    CurvePlotCurve *first = nullptr;
    CurvePlotCurve *second = nullptr;
};

} // namespace

TEST_F(HideableLegendTest, HoveringEntriesReportsTheItems)
{
    ASSERT_FALSE(entry(first).isEmpty());
    QSignalSpy hovered(&legend, &HideableLegend::hoveredItemChanged);
    QTest::mouseMove(plot.windowHandle(), inPlot(entry(first).center()));
    ASSERT_EQ(hovered.count(), 1);
    QTest::mouseMove(plot.windowHandle(), inPlot(entry(second).center()));
    ASSERT_EQ(hovered.count(), 2);
    EXPECT_EQ(hovered.last().at(0).value<QwtPlotItem *>(), second);
    EXPECT_EQ(hovered.last().at(1).value<QwtPlotItem *>(), first);
    QTest::mouseMove(plot.windowHandle(), inPlot(QPoint(400, 20)));
    ASSERT_EQ(hovered.count(), 3);
    EXPECT_EQ(hovered.last().at(0).value<QwtPlotItem *>(), nullptr);
    EXPECT_EQ(hovered.last().at(1).value<QwtPlotItem *>(), second);
    QTest::mouseMove(plot.windowHandle(), inPlot(QPoint(410, 30)));
    EXPECT_EQ(hovered.count(), 3);
}

TEST_F(HideableLegendTest, PressInsideHidesTheLegendAndTheButtonBringsItBack)
{
    const QPoint inside = inPlot(entry(first).center());
    QTest::mouseMove(plot.windowHandle(), inside);
    QSignalSpy hovered(&legend, &HideableLegend::hoveredItemChanged);
    QTest::mouseClick(plot.windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(legend.legendItem()->isVisible());
    ClickableIcon *button = legend.showButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->x(), 10);
    EXPECT_EQ(button->y(), plot.canvas()->height() - button->sizeHint().height() - 10);
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.last().at(0).value<QwtPlotItem *>(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(legend.legendItem()->isVisible());
    EXPECT_FALSE(button->isVisible());
}

namespace {

//! Whether the canvas, as it paints itself now, shows a pixel of \a colour within \a rect.
bool canvasShows(QWidget *canvas, const QRect &rect, const QColor &colour)
{
    const QImage painted = canvas->grab(rect).toImage();
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (painted.pixelColor(x, y).rgb() == colour.rgb())
                return true;
    return false;
}

} // namespace

TEST_F(HideableLegendTest, EntriesAreDrawnInTheCanvasTextColourUntilThePlotGivesAPenOfItsOwn)
{
    // The canvas's colours as a window's style sheet gives them; a text colour that no grey, red or blue
    // drawn before can have.
    const QColor text(0, 200, 255);
    plot.setStyleSheet(QStringLiteral("QwtPlotCanvas { color: rgb(0, 200, 255); background: rgb(38, 38, 38); }"));
    EXPECT_EQ(legend.textPen().color().name().toStdString(), "#00c8ff");
    // Painted so, without a replot: the canvas's cache of its last drawing is not what shows.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return canvasShows(plot.canvas(), entry(first), text); }, 5000))
        << "no pixel of the entry's text in " << text.name().toStdString();

    legend.setTextPen(QPen(Qt::yellow));
    plot.setStyleSheet(QStringLiteral("QwtPlotCanvas { color: rgb(200, 0, 0); background: rgb(38, 38, 38); }"));
    EXPECT_EQ(legend.textPen().color().name().toStdString(), "#ffff00");
}

/*!
 * A legend entry hovered on a plot on a tab widget's page: the hover (the
 * highlighted curve) ends however the pointer, or the plot, goes away,
 * also where no move over the canvas tells it.
 */
class HideableLegendLeaveTest : public ::testing::TestWithParam<ZuvTest::Away>
{
protected:
    void SetUp() override
    {
        first = plot.addCurve(QPen(Qt::red), QStringLiteral("first curve"));
        first->setSamples(QVector<double>{0, 1}, QVector<double>{0, 1});
        auto *strip = new PlotControl(plot.canvas());
        strip->setFixedSize(200, 30);
        ASSERT_TRUE(rig.show(&plot, QSize(500, 400)));
        plot.replot();
    }

    CurvePlot plot{nullptr, QStringLiteral("x"), QStringLiteral("y")};
    bool providerReady = (ensureIconProvider(), true);
    HideableLegend legend{&plot, false};
    CurvePlotCurve *first = nullptr;
    // Made after the plot and gone before it: it hands the plot back.
    ZuvTest::PointerRig rig;
};

TEST_P(HideableLegendLeaveTest, TheHoveredEntryEndsWhenThePointerLeaves)
{
    const QRect entry = legend.legendItem()->legendGeometries(first).value(0);
    ASSERT_FALSE(entry.isEmpty());
    // From beside the plot: a move to where the pointer already is is no move.
    rig.pointerTo(rig.besideTheView());
    rig.pointerTo(rig.onWindow(plot.canvas(), entry.center()));
    ASSERT_EQ(legend.hoveredItem(), first);
    QSignalSpy hovered(&legend, &HideableLegend::hoveredItemChanged);
    rig.goAway(GetParam(), &plot, rig.onWindow(plot.canvas(), plot.canvas()->rect().center()));
    EXPECT_EQ(legend.hoveredItem(), nullptr);
    ASSERT_EQ(hovered.count(), 1) << "the plot is told once";
    EXPECT_EQ(hovered.last().at(1).value<QwtPlotItem *>(), first);
}

INSTANTIATE_TEST_SUITE_P(Ways, HideableLegendLeaveTest, ::testing::ValuesIn(ZuvTest::kWaysAway),
                         [](const ::testing::TestParamInfo<ZuvTest::Away> &info) {
                             return std::string(ZuvTest::nameOf(info.param));
                         });

TEST(HideableLegendTeardown, APickerLeavingAPlotBeingDestroyedIsNotWatchedOnThePlot)
{
    ensureIconProvider();
    auto plot = std::make_unique<CurvePlot>(nullptr, QStringLiteral("x"), QStringLiteral("y"));
    // A tracking picker made before the legend goes first with the canvas and
    // gives the canvas its mouse tracking back while the plot is half destroyed.
    auto *picker = new QwtPicker(plot->canvas());
    picker->setTrackerMode(QwtPicker::AlwaysOn);
    QPointer<HideableLegend> legend = new HideableLegend(plot.get(), false);
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    ASSERT_TRUE(plot->canvas()->hasMouseTracking());
    plot.reset();
    EXPECT_TRUE(legend.isNull());
}

TEST(ScaleLevelMeter, LeftReleaseEmitsClicked)
{
    ScaleLevelMeter meter;
    meter.resize(60, 200);
    meter.setRange(-60, 0, 6);
    meter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    QSignalSpy clicked(&meter, &ScaleLevelMeter::clicked);
    QTest::mouseClick(&meter, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&meter, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(meter.lowerLimit(), -60);
    EXPECT_EQ(meter.scale()->scaleDraw()->scaleDiv().lowerBound(), -60);
    EXPECT_EQ(meter.scale()->scaleDraw()->scaleDiv().upperBound(), 0);
    meter.setInverted(true);
    meter.setRange(-60, 0, 6);
    EXPECT_EQ(meter.lowerLimit(), 0);
}
