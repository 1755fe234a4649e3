/*
 * Checks what is laid on or beside a plot: the boxes that edit an axis's limits, the legends in
 * the canvas and the level meter with a scale. Mouse events go through real windows, so the plots
 * are shown, exposed and replotted before any geometry is read. Legend geometry is in canvas
 * coordinates and has to be mapped to the window before the pointer is sent there. What is drawn
 * is judged by grabbing the canvas and searching it for a colour nothing else there uses. The
 * style parameters are one shared instance, so the tests install an icon provider only if there is
 * none and put a changed colour back.
 */
#include "countingiconprovider.h"
#include "pointerrig.h"
#include "waituntil.h"

#include "tebik/widgets/inputs/clickableicon.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPen>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <qwt_plot_canvas.h>
#include <qwt_picker.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>
#include <qwt_scale_widget.h>

#include <memory>

#include <gtest/gtest.h>

using namespace Tebik;

TEST(AxisAdjuster, DecimalsFollowTheStep)
{
    // The decimals follow the size of the step, not its digits: 0.25 gets one decimal just as 0.1
    // does.
    const std::pair<double, int> cases[] = {{5, 0}, {0.1, 1}, {0.25, 1}, {0.01, 2}};
    for (const auto &c : cases) {
        QwtPlot plot;
        // Declared after the plot it works on and so destroyed before it.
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
    // With a step of 5 an upper limit of 20 leaves the lower box at most 15.
    adjuster.upperBox()->setValue(20);
    EXPECT_EQ(adjuster.lowerBox()->maximum(), 15);
    ASSERT_EQ(limits.count(), 1);
    EXPECT_EQ(limits.last(), (QList<QVariant>{-50.0, 20.0}));
    // 40 is clamped to 15, and the upper box may then go down no further than 15 + 5 = 20.
    adjuster.lowerBox()->setValue(40);
    EXPECT_EQ(adjuster.lowerBox()->value(), 15);
    EXPECT_EQ(adjuster.upperBox()->minimum(), 20);
}

TEST(AxisAdjuster, SetLimitsEmitsOnlyForNewValues)
{
    QwtPlot plot;
    AxisAdjuster adjuster(QwtPlot::yLeft, -100, 100, 1, &plot);
    adjuster.setLimits(QwtInterval(-10, 10));
    // The spy starts after the first limits are set, so repeating them must leave it empty.
    QSignalSpy limits(&adjuster, &AxisAdjuster::limitsChanged);
    adjuster.setLimits(QwtInterval(-10, 10));
    EXPECT_EQ(limits.count(), 0);
    // Both limits change, yet one signal has to carry the new pair; a signal per box would report
    // a half-changed range.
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
    // Somewhere else in the window for the focus to go.
    auto *other = new QLineEdit(&window);
    plot->setGeometry(0, 0, 400, 300);
    other->setGeometry(0, 310, 100, 20);
    // The editors have to open with these limits, taken from the plot's axis.
    plot->setAxisScale(QwtPlot::yLeft, -12, 24);
    AxisAdjuster adjuster(QwtPlot::yLeft, -100, 100, 1, plot);
    window.resize(400, 340);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Applies the scale set above before the axis is used.
    plot->replot();
    QwtScaleWidget *axis = plot->axisWidget(QwtPlot::yLeft);
    const QPoint middle = axis->mapTo(&window, axis->rect().center());
    // Starts beside the axis, so that the next move really enters it.
    QTest::mouseMove(window.windowHandle(), QPoint(200, 150));
    QTest::mouseMove(window.windowHandle(), middle);
    // The axis is marked as soon as it is hovered, before any click.
    EXPECT_TRUE(axis->property("isEdited").toBool());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(adjuster.lowerBox()->isVisible());
    EXPECT_EQ(adjuster.lowerBox()->value(), -12);
    EXPECT_EQ(adjuster.upperBox()->value(), 24);
    EXPECT_TRUE(axis->property("isEdited").toBool());
    // The second click on the same spot closes the editors again.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_FALSE(adjuster.lowerBox()->isVisible());

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(adjuster.lowerBox()->isVisible());
    // The focus has to be in an editor first, as only losing it can close them.
    adjuster.lowerBox()->setFocus();
    QApplication::processEvents();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(adjuster.lowerBox()->isVisible());
}

namespace {

// The parameters outlive the test, and so does the provider given to them; its log is therefore a
// lasting one and not a local.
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
        // Lays out the legend, so that its entries have a geometry to point at.
        plot.replot();
        // Parks the pointer away from the entries, so that the first move onto one is a change.
        QTest::mouseMove(plot.windowHandle(), QPoint(250, 10));
    }
    // Gives an empty rectangle if the item has no entry.
    QRect entry(QwtPlotItem *item) const { return legend.legendItem()->legendGeometries(item).value(0); }
    // Mouse events go to the plot's window, while the legend measures in canvas coordinates.
    QPoint inPlot(const QPoint &canvasPoint) const { return plot.canvas()->mapTo(&plot, canvasPoint); }

    CurvePlot plot{nullptr, QStringLiteral("x"), QStringLiteral("y")};
    // Members are initialised in the order they are declared: the comma expression installs the
    // provider before the legend below is built. The value itself is not used.
    bool providerReady = (ensureIconProvider(), true);
    // Comes after the plot, so it is destroyed while the plot still exists.
    HideableLegend legend{&plot, false};
    CurvePlotCurve *first = nullptr;
    CurvePlotCurve *second = nullptr;
};

} // namespace

// The signal carries the item now hovered and then the one before, either of which may be null.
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
    // A spot without an entry: the hover ends with null as the new item.
    QTest::mouseMove(plot.windowHandle(), inPlot(QPoint(400, 20)));
    ASSERT_EQ(hovered.count(), 3);
    EXPECT_EQ(hovered.last().at(0).value<QwtPlotItem *>(), nullptr);
    EXPECT_EQ(hovered.last().at(1).value<QwtPlotItem *>(), second);
    // From one empty spot to another nothing changes, so no fourth signal comes.
    QTest::mouseMove(plot.windowHandle(), inPlot(QPoint(410, 30)));
    EXPECT_EQ(hovered.count(), 3);
}

TEST_F(HideableLegendTest, PressInsideHidesTheLegendAndTheButtonBringsItBack)
{
    const QPoint inside = inPlot(entry(first).center());
    QTest::mouseMove(plot.windowHandle(), inside);
    // Made once the entry is hovered, so the single signal counted below is the hover ending as
    // the legend hides.
    QSignalSpy hovered(&legend, &HideableLegend::hoveredItemChanged);
    QTest::mouseClick(plot.windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(legend.legendItem()->isVisible());
    ClickableIcon *button = legend.showButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->x(), 10);
    // The button sits 10 pixels from the left and bottom edges of the canvas.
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
    // grab() makes the canvas paint itself now, and rgb() leaves alpha out of the comparison.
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
    // (0, 200, 255) in hexadecimal.
    EXPECT_EQ(legend.textPen().color().name().toStdString(), "#00c8ff");
    // Painted so, without a replot: the canvas's cache of its last drawing is not what shows.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return canvasShows(plot.canvas(), entry(first), text); }, 5000))
        << "no pixel of the entry's text in " << text.name().toStdString();

    legend.setTextPen(QPen(Qt::yellow));
    // A later style sheet must not replace the pen the plot gave.
    plot.setStyleSheet(QStringLiteral("QwtPlotCanvas { color: rgb(200, 0, 0); background: rgb(38, 38, 38); }"));
    EXPECT_EQ(legend.textPen().color().name().toStdString(), "#ffff00");
}

namespace {

//! What a case plots where the legend lies, all of it in one green no text or ground of the legend has.
const QColor kPlotted(0, 255, 0);

// A horizontal line over the whole width of the x axis at the height of the given canvas pixel.
// The pixel is converted with the current scale maps, so the plot has to be laid out before.
QwtPlotCurve *curveThrough(QwtPlot &plot, const QPoint &pixel)
{
    const QwtInterval x = plot.axisInterval(QwtPlot::xBottom);
    const double y = plot.canvasMap(QwtPlot::yLeft).invTransform(pixel.y());
    auto *curve = new QwtPlotCurve;
    // Without an entry of its own the curve cannot change the size of the legend box already
    // measured.
    curve->setItemAttribute(QwtPlotItem::Legend, false);
    curve->setPen(QPen(kPlotted, 3.0));
    curve->setSamples(QVector<QPointF>{{x.minValue(), y}, {x.maxValue(), y}});
    // The plot owns its attached items and deletes them.
    curve->attach(&plot);
    return curve;
}

void fillUnder(QwtPlot &plot, const QPoint &pixel)
{
    QwtPlotCurve *fill = curveThrough(plot, pixel);
    fill->setBrush(kPlotted);
    // The brush fills between curve and baseline; with the baseline at the bottom of the axis that
    // is everything below the line.
    fill->setBaseline(plot.axisInterval(QwtPlot::yLeft).minValue());
}

// The grid covers the whole canvas and needs no point; the parameter is there to fit the table of
// cases.
void gridUnder(QwtPlot &plot, const QPoint &)
{
    auto *grid = new QwtPlotGrid;
    // The minor lines make the grid dense enough for some to run through the legend box.
    grid->enableXMin(true);
    grid->enableYMin(true);
    grid->setMajorPen(kPlotted, 0.0);
    grid->setMinorPen(kPlotted, 0.0);
    grid->attach(&plot);
}

//! A marker the plot raises above its curves and labels.
void markerOver(QwtPlot &plot, const QPoint &pixel)
{
    auto *marker = new QwtPlotMarker;
    marker->setSymbol(new QwtSymbol(QwtSymbol::Rect, QBrush(kPlotted), QPen(kPlotted), QSize(12, 12)));
    marker->setValue(plot.canvasMap(QwtPlot::xBottom).invTransform(pixel.x()),
                     plot.canvasMap(QwtPlot::yLeft).invTransform(pixel.y()));
    // Qwt draws items in rising z order, so this marker comes late.
    marker->setZ(1000);
    marker->attach(&plot);
}

//! A shown plot with one titled curve and a legend of the kind a case names, in its canvas.
struct LegendedPlot
{
    std::unique_ptr<QwtPlot> plot;
    // Belongs to the plot above and is valid only as long as that is.
    QwtPlotLegendItem *legend = nullptr;
};

LegendedPlot hideableLegendOnACurvePlot()
{
    ensureIconProvider();
    auto plot = std::make_unique<CurvePlot>(nullptr, QStringLiteral("x"), QStringLiteral("y"));
    auto *legend = new HideableLegend(plot.get(), false);
    plot->addCurve(QPen(Qt::red), QStringLiteral("first curve"))
        ->setSamples(QVector<double>{0, 1}, QVector<double>{0, 1});
    // Moving the pointer does not move the plot, so the legend's item stays valid.
    return {std::move(plot), legend->legendItem()};
}

//! As the optimiser's analyser lays its legend on its rating plot.
LegendedPlot legendTextOnAPlainPlot()
{
    auto plot = std::make_unique<QwtPlot>();
    auto *legend = new QwtPlotLegendItem;
    legend->attach(plot.get());
    new CanvasLegendText(plot.get(), legend);
    auto *curve = new QwtPlotCurve(QStringLiteral("Flow"));
    curve->setSamples(QVector<QPointF>{{0, 0}, {1, 1}});
    curve->attach(plot.get());
    return {std::move(plot), legend};
}

//! The legends laid on a canvas: the kinds every plot's legend is made of.
const struct
{
    const char *name;
    // A function and not a finished plot, so that every case starts with a fresh one.
    LegendedPlot (*make)();
} legendKinds[] = {
    {"a hideable legend", hideableLegendOnACurvePlot},
    {"a plot's own legend in the canvas's colours", legendTextOnAPlainPlot},
};

//! Shows the plot at 500 x 400 and gives the box of its legend on the canvas; none where it did not show.
QRect shownLegendBox(const LegendedPlot &legended)
{
    QwtPlot &plot = *legended.plot;
    plot.setFixedSize(500, 400);
    plot.show();
    // An empty box makes the calling test stop at its own assertion.
    if (!QTest::qWaitForWindowExposed(&plot))
        return QRect();
    plot.replot();
    // In canvas coordinates, as canvasShows() expects them.
    return legended.legend->geometry(plot.canvas()->contentsRect());
}

} // namespace

TEST(CanvasLegends, NothingPlottedShowsInsideTheLegend)
{
    // Four things to plot for each of the two legend kinds make eight cases.
    const struct
    {
        const char *name;
        void (*plot)(QwtPlot &plot, const QPoint &legendCentre);
    } plotted[] = {
        {"a curve through an entry", [](QwtPlot &plot, const QPoint &at) { curveThrough(plot, at); }},
        {"a fill under the entries", fillUnder},
        {"grid lines through the entries", gridUnder},
        {"a marker raised over an entry", markerOver},
    };
    for (const auto &kind : legendKinds)
        for (const auto &c : plotted) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
            LegendedPlot legended = kind.make();
            QwtPlot &plot = *legended.plot;
            // Measured before anything is plotted, as its centre is where the curve, the fill and
            // the marker have to go.
            const QRect box = shownLegendBox(legended);
            ASSERT_FALSE(box.isEmpty());
            c.plot(plot, box.center());
            plot.replot();
            // One pixel of the plotted green inside the box is enough to fail.
            EXPECT_FALSE(canvasShows(plot.canvas(), box, kPlotted))
                << "what is plotted shows in the legend " << box.width() << "x" << box.height();
        }
}

/*!
 * Every legend laid on a canvas stands in an edge of the style's frame
 * colour around its box: on a ground of the canvas's own colour, without it,
 * the curves seemed to break off at the legend's border.
 */
TEST(CanvasLegends, TheLegendsBoxHasAnEdgeInTheStylesFrameColour)
{
    GlobalStyleParams *style = GlobalStyleParams::instance();
    // The parameters are shared with other tests, so the colour is put back at the end.
    const QVariant before = style->property("frameColour");
    // A colour neither the canvas's ground nor the legend's text has.
    const QColor frame(200, 100, 0);
    style->setProperty("frameColour", frame);
    for (const auto &kind : legendKinds) {
        SCOPED_TRACE(kind.name);
        LegendedPlot legended = kind.make();
        QwtPlot &plot = *legended.plot;
        plot.setStyleSheet(QStringLiteral("QwtPlotCanvas { color: white; background: rgb(38, 38, 38); }"));
        const QRect box = shownLegendBox(legended);
        ASSERT_FALSE(box.isEmpty());
        // Strips one pixel thick along the box's border, kept 2 pixels away from the corners so
        // that each stands for its own side.
        const struct
        {
            const char *side;
            QRect strip;
        } sides[] = {
            {"left", QRect(box.left(), box.top() + 2, 1, box.height() - 4)},
            {"top", QRect(box.left() + 2, box.top(), box.width() - 4, 1)},
        };
        for (const auto &side : sides)
            EXPECT_TRUE(canvasShows(plot.canvas(), side.strip, frame))
                << "no edge at the " << side.side << " of the legend " << box.width() << "x" << box.height();
        // 3 pixels in, the edge must have ended, or the box was filled with the frame colour and
        // not just outlined.
        const QRect inside = box.adjusted(3, 3, -3, -3);
        EXPECT_FALSE(canvasShows(plot.canvas(), inside, frame)) << "the edge is drawn inside the box";
    }
    style->setProperty("frameColour", before);
}

TEST_F(HideableLegendTest, TheGroundIsTheCanvasOwnOpaqueUntilThePlotGivesOneOfItsOwnDrawnOpaque)
{
    // Names the ground with its alpha first, as in "#ff262626", and gives a plain text for a brush
    // that is not solid, so that a failure can be read.
    const auto groundName = [this] {
        const QBrush ground = legend.legendItem()->backgroundBrush();
        return ground.style() == Qt::SolidPattern ? ground.color().name(QColor::HexArgb).toStdString()
                                                  : std::string("no solid ground");
    };
    // A translucent ground of the canvas still lets the curves through: the legend's is opaque.
    plot.setStyleSheet(QStringLiteral("QwtPlotCanvas { color: white; background: rgba(38, 38, 38, 128); }"));
    // 38 is 26 in hexadecimal; the canvas's alpha of 128 has become ff.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return groundName() == "#ff262626"; }, 5000)) << groundName();

    legend.setBackgroundBrush(QColor(3, 21, 27, 178));
    // The colour is kept, but its alpha of 178 (b2) is raised to ff for drawing.
    EXPECT_EQ(groundName(), "#ff03151b");
    EXPECT_EQ(legend.backgroundBrush().color().name(QColor::HexArgb).toStdString(), "#b203151b")
        << "the plot is told the ground it gave";
    plot.setStyleSheet(QStringLiteral("QwtPlotCanvas { color: white; background: rgb(60, 60, 60); }"));
    // Lets a late reaction to the new style sheet arrive before the ground is checked.
    QApplication::processEvents();
    EXPECT_EQ(groundName(), "#ff03151b") << "the plot's own ground is kept";

    legend.setBackgroundBrush(QBrush());
    EXPECT_EQ(groundName(), "#ff3c3c3c") << "no brush gives the canvas's ground back";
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
        // The rig puts the plot into its own surroundings and shows it there, so that the ways of
        // leaving can be played through.
        ASSERT_TRUE(rig.show(&plot, QSize(500, 400)));
        plot.replot();
    }

    CurvePlot plot{nullptr, QStringLiteral("x"), QStringLiteral("y")};
    // Has to stand before the legend, which is built with the provider in place.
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
    // Without a hovered entry there would be nothing to end, and the rest would prove nothing.
    ASSERT_EQ(legend.hoveredItem(), first);
    // Started only now, so the hover's beginning is not counted.
    QSignalSpy hovered(&legend, &HideableLegend::hoveredItemChanged);
    rig.goAway(GetParam(), &plot, rig.onWindow(plot.canvas(), plot.canvas()->rect().center()));
    EXPECT_EQ(legend.hoveredItem(), nullptr);
    ASSERT_EQ(hovered.count(), 1) << "the plot is told once";
    // The second argument is the item left, which lets the plot undo its highlight.
    EXPECT_EQ(hovered.last().at(1).value<QwtPlotItem *>(), first);
}

INSTANTIATE_TEST_SUITE_P(Ways, HideableLegendLeaveTest, ::testing::ValuesIn(ZuvTest::kWaysAway),
                         [](const ::testing::TestParamInfo<ZuvTest::Away> &info) {
                             // Names each case after its way of leaving; GoogleTest accepts only
                             // letters, digits and underscores here.
                             return std::string(ZuvTest::nameOf(info.param));
                         });

TEST(HideableLegendTeardown, APickerLeavingAPlotBeingDestroyedIsNotWatchedOnThePlot)
{
    ensureIconProvider();
    auto plot = std::make_unique<CurvePlot>(nullptr, QStringLiteral("x"), QStringLiteral("y"));
    // A tracking picker made before the legend goes first with the canvas and
    // gives the canvas its mouse tracking back while the plot is half destroyed.
    auto *picker = new QwtPicker(plot->canvas());
    // A tracker that is always on makes the picker switch on the canvas's mouse tracking.
    picker->setTrackerMode(QwtPicker::AlwaysOn);
    // No one here deletes the legend: it has to go with the plot, and the QPointer turns null when
    // it does.
    QPointer<HideableLegend> legend = new HideableLegend(plot.get(), false);
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    // Makes sure there is tracking to give back when the picker goes.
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
    // The right button has to be ignored.
    QTest::mouseClick(&meter, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    // Sends a press and a release, and the two together must give one signal.
    QTest::mouseClick(&meter, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(meter.lowerLimit(), -60);
    EXPECT_EQ(meter.scale()->scaleDraw()->scaleDiv().lowerBound(), -60);
    EXPECT_EQ(meter.scale()->scaleDraw()->scaleDiv().upperBound(), 0);
    meter.setInverted(true);
    // With the meter inverted the same range is given again, and its lower limit is then 0 and no
    // longer -60.
    meter.setRange(-60, 0, 6);
    EXPECT_EQ(meter.lowerLimit(), 0);
}
