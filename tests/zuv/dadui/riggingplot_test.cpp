// The rigging plot over line arrays of the speaker-system fixture placed in
// a working scenario (flown frame "fly" with two pin points, boxes with one
// piston each, a ground stack), off screen at fixed sizes; marker positions
// are checked against the placements mapped in the test, not pixels.

#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/sideplotitems.h"

#include "loudspeakerworld.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QStringList>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

#include <cmath>
#include <sstream>

namespace {

using Zuv::Dad::RiggingPlot;

//! Counts the redraws.
class CountingRiggingPlot : public RiggingPlot
{
public:
    void replot() override
    {
        ++replots;
        RiggingPlot::replot();
    }
    int replots = 0;
};

QVector<QPointF> samplesOf(const QwtPlotCurve *curve)
{
    QVector<QPointF> points;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        points << curve->sample(int(i));
    return points;
}

void expectNear(const QVector<QPointF> &actual, const QVector<QPointF> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual.at(i).x(), expected.at(i).x(), 1e-5) << i;
        EXPECT_NEAR(actual.at(i).y(), expected.at(i).y(), 1e-5) << i;
    }
}

class RiggingPlotTest : public LoudspeakerWorld::World
{
protected:
    RiggingPlotTest()
    {
        plot.resize(300, 600);
        plot.updateLayout();
    }

    //! The element positions of every box, mapped by its placement, as (u·p, v·p) + (0, zOffset).
    QVector<QPointF> expectedElements(Tebil::LoudspeakerSystemObject *system, const QVector3D &u,
                                      const QVector3D &v, double zOffset, const QSet<int> &components = {})
    {
        QVector<QPointF> points;
        const QList<Tebik::Placement> placements = system->componentPlacements();
        for (int i = 0; i < system->componentCount(); ++i) {
            Tebil::LoudspeakerComponentObject *component = system->component(i);
            if (component->category() != 0 || (!components.isEmpty() && !components.contains(i)))
                continue;
            for (const Tebik::JsonVec3 &p : component->componentDescription().elementPositions()) {
                const Tebik::Point3d m = placements.at(i).map(Tebik::Point3d{p[0], p[1], p[2]});
                const QVector3D q(float(m.x), float(m.y), float(m.z));
                points << QPointF(double(QVector3D::dotProduct(u, q)), double(QVector3D::dotProduct(v, q)) + zOffset);
            }
        }
        return points;
    }

    CountingRiggingPlot plot;
};

TEST_F(RiggingPlotTest, TheSideViewShowsTheRiggingOfAFlownFreeArray)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}, {"box", 4}});
    line->setValue("ls.pos_z", 3.0);
    line->setValue("ls.pinpoint", 1);
    plot.setObject(line);
    ASSERT_TRUE(plot.sideItem());
    EXPECT_EQ(plot.perspective(), RiggingPlot::Side);
    EXPECT_EQ(plot.axisTitle(QwtPlot::xBottom).text(), "d [m]");
    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), "z [m]");
    EXPECT_TRUE(plot.grid()->isVisible());
    EXPECT_EQ(plot.sideItem()->offset(), QPointF(0, 3));

    const QVector3D g = line->centreOfGravity();
    const QVector3D q = line->pinpointPosition();
    for (QwtPlotItem *item : QList<QwtPlotItem *>{plot.gravityCentreMarker(), plot.pinpointMarker(),
                                                   plot.pinpointLine(), plot.framePinPoints()})
        EXPECT_TRUE(item->isVisible());
    EXPECT_NEAR(plot.gravityCentreMarker()->xValue(), g.x(), 1e-6);
    EXPECT_NEAR(plot.gravityCentreMarker()->yValue(), g.z() + 3.0, 1e-6);
    EXPECT_NEAR(plot.pinpointMarker()->yValue(), q.z() + 3.0, 1e-6);
    expectNear(samplesOf(plot.pinpointLine()), {QPointF(g.x(), g.z() + 3.0), QPointF(q.x(), q.z() + 3.0)});

    // The frame's two pin points, placed by the first placement.
    const Tebik::Placement first = line->componentPlacements().first();
    QVector<QPointF> pins;
    for (const Tebik::Point3d &pin : {Tebik::Point3d{-0.2, 0.0, 0.1}, Tebik::Point3d{0.2, 0.0, 0.1}}) {
        const Tebik::Point3d m = first.map(pin);
        pins << QPointF(m.x, m.z + 3.0);
    }
    expectNear(samplesOf(plot.framePinPoints()), pins);
    EXPECT_NEAR(pins.at(1).y(), q.z() + 3.0, 1e-6);

    // Three boxes, one piston each, none muted.
    expectNear(samplesOf(plot.otherElements()), expectedElements(line, {1, 0, 0}, {0, 0, 1}, 3.0));
    EXPECT_TRUE(plot.otherElements()->isVisible());
    EXPECT_FALSE(plot.mutedElements()->isVisible());

    EXPECT_EQ(plot.picker()->trackerString(QPointF(1.234, -2.5)), "d = 1.23 m | z = -2.50 m");
}

TEST_F(RiggingPlotTest, TopAndObliqueViewsHideTheRiggingAndKeepTheElements)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 4}});
    line->setValue("ls.pos_z", 2.0);
    plot.setObject(line);
    Zuv::Dad::RiggingPlotControl control(&plot);
    ASSERT_EQ(control.perspectiveBox()->count(), 3);
    EXPECT_EQ(control.perspectiveBox()->itemText(2), "Oblique");
    EXPECT_EQ(control.objectName(), "Zuv__Dad__RiggingPlotControl");
    EXPECT_EQ(control.toolTip(), "Perspective");

    control.perspectiveBox()->setCurrentIndex(RiggingPlot::Top);
    EXPECT_EQ(plot.perspective(), RiggingPlot::Top);
    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), "e [m]");
    EXPECT_TRUE(plot.grid()->isVisible());
    for (QwtPlotItem *item : QList<QwtPlotItem *>{plot.gravityCentreMarker(), plot.pinpointMarker(),
                                                   plot.pinpointLine(), plot.framePinPoints()})
        EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(plot.sideItem()->offset(), QPointF(0, 0));
    expectNear(samplesOf(plot.otherElements()), expectedElements(line, {1, 0, 0}, {0, 1, 0}, 0.0));
    EXPECT_EQ(plot.picker()->trackerString(QPointF(1, 2)), "d = 1.00 m | e = 2.00 m");

    control.perspectiveBox()->setCurrentIndex(RiggingPlot::Oblique);
    EXPECT_FALSE(plot.grid()->isVisible());
    EXPECT_TRUE(plot.axisTitle(QwtPlot::xBottom).text().isEmpty());
    EXPECT_TRUE(plot.axisTitle(QwtPlot::yLeft).text().isEmpty());
    EXPECT_TRUE(plot.picker()->trackerString(QPointF(1, 2)).isEmpty());
    expectNear(samplesOf(plot.otherElements()),
               expectedElements(line, {0.70710677f, 0.70710677f, 0}, {-0.5f, 0.5f, 0.70710677f}, 0.0));
    EXPECT_FALSE(plot.framePinPoints()->isVisible());
}

/*!
 * The perspective strip lies whole on the canvas with its margin on both
 * sides, the plot as narrow as it goes: the plot's minimum counts the strip
 * and the axis beside the canvas, also once the strip has taken its size.
 */
TEST_F(RiggingPlotTest, ThePerspectiveStripLiesWholeOnTheCanvasOfTheNarrowestPlot)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 4}});
    plot.setObject(line);
    Zuv::Dad::RiggingPlotControl control(&plot);
    plot.show();
    // The strip's fixed-size layout gives it its size.
    control.layout()->activate();
    ASSERT_EQ(control.size(), control.sizeHint());
    plot.resize(1, plot.height());
    plot.updateLayout();
    const QWidget *canvas = plot.canvas();
    EXPECT_GE(plot.width(), 150);
    EXPECT_TRUE(canvas->rect().contains(control.geometry()))
        << "strip at x " << control.x() << ".." << control.geometry().right() << " on a canvas of " << canvas->width()
        << " px, the plot " << plot.width() << " px";
    EXPECT_GE(canvas->width() - control.geometry().right() - 1, control.x()) << "the margin on the right";
}

/*!
 * The plot's minimum follows the axis beside its canvas: a perspective whose
 * axis needs less (the oblique one has no axis title) lowers it, and the
 * side view raises it again, so that the plot never keeps room another view
 * of it needed.
 */
TEST_F(RiggingPlotTest, TheMinimumWidthFollowsTheAxisOfThePerspectiveShown)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 4}});
    plot.setObject(line);
    Zuv::Dad::RiggingPlotControl control(&plot);
    plot.show();
    control.layout()->activate();
    const int side = plot.minimumWidth();
    ASSERT_EQ(side, plot.neededWidth());
    plot.setPerspective(RiggingPlot::Oblique);
    plot.replot();
    EXPECT_LT(plot.neededWidth(), side) << "the oblique view's axis has no title";
    EXPECT_EQ(plot.minimumWidth(), plot.neededWidth());
    plot.setPerspective(RiggingPlot::Side);
    plot.replot();
    EXPECT_EQ(plot.minimumWidth(), side);
}

/*!
 * Wherever the device editor places the array, from -100 m up to 1000 m, the
 * plot asks for the width it asked for at first: its axis keeps room for the
 * widest label those heights make, so a window made as narrow as it goes
 * does not widen itself when a height of longer labels is typed.
 */
TEST_F(RiggingPlotTest, TheMinimumWidthStaysAtEveryHeightTheEditorOffers)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 4}});
    line->setValue("ls.pos_z", 3.0);
    plot.setObject(line);
    Zuv::Dad::RiggingPlotControl control(&plot);
    plot.show();
    control.layout()->activate();
    const int first = plot.neededWidth();
    for (const double z : {1000.0, -100.0, 999.95, -0.35, 0.0}) {
        line->setValue("ls.pos_z", z);
        plot.replot();
        QStringList labels;
        const QwtScaleDraw *draw = plot.axisScaleDraw(QwtPlot::yLeft);
        for (const double tick : draw->scaleDiv().ticks(QwtScaleDiv::MajorTick))
            labels << draw->label(tick).text();
        EXPECT_EQ(plot.neededWidth(), first) << "at " << z << " m, labels " << labels.join(QLatin1Char(' ')).toStdString();
    }
}

/*!
 * The perspective strip hides no part of the drawing: in each perspective,
 * on a plot as tall as the one beside the plan view and on wide, low and
 * small ones, the drawing lies whole on the canvas and clear of the strip,
 * and it is no smaller than the canvas or the canvas below the strip leaves
 * room for.
 */
TEST_F(RiggingPlotTest, TheDrawingLiesClearOfThePerspectiveStrip)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}, {"box", 4}});
    line->setValue("ls.pos_z", 8.0);
    plot.setObject(line);
    Zuv::Dad::RiggingPlotControl control(&plot);
    plot.show();
    control.layout()->activate();
    for (const int perspective : {int(RiggingPlot::Side), int(RiggingPlot::Top), int(RiggingPlot::Oblique)}) {
        control.perspectiveBox()->setCurrentIndex(perspective);
        ASSERT_EQ(plot.perspective(), perspective);
        for (const QSize &size : {QSize(230, 420), QSize(300, 600), QSize(600, 160), QSize(150, 200)}) {
            plot.resize(size);
            QCoreApplication::processEvents();
            const QRectF bounds = plot.sideItem()->boundingRect();
            const QwtScaleMap x = plot.canvasMap(QwtPlot::xBottom);
            const QwtScaleMap y = plot.canvasMap(QwtPlot::yLeft);
            const QRectF drawn(QPointF(x.transform(bounds.left()), y.transform(bounds.bottom())),
                               QPointF(x.transform(bounds.right()), y.transform(bounds.top())));
            const QRect strip = control.geometry();
            const QSize canvas = plot.canvas()->size();
            std::ostringstream where;
            where << "perspective " << perspective << ", plot " << size.width() << "x" << size.height()
                  << ": the drawing at " << drawn.left() << ".." << drawn.right() << " x " << drawn.top() << ".."
                  << drawn.bottom() << ", the strip at " << strip.left() << ".." << strip.right() << " x "
                  << strip.top() << ".." << strip.bottom() << " on a canvas of " << canvas.width() << "x"
                  << canvas.height();
            EXPECT_FALSE(drawn.intersects(QRectF(strip).adjusted(0, 0, 1, 1))) << where.str();
            EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(canvas)).adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
                << where.str();
            // Its size at the scale the axes give the canvas: no smaller than the canvas, or the canvas below
            // the strip and its margin, leaves room for, but for the few pixels the axes' labels may take
            // from the canvas after the fit.
            const double perPixel = plot.axisScaleDiv(QwtPlot::xBottom).range() / canvas.width();
            const double below = canvas.height() - strip.bottom() - 1 - strip.y();
            const double slack = 4.0;
            const bool fills = bounds.width() / perPixel >= canvas.width() - slack ||
                               bounds.height() / perPixel >= canvas.height() - slack ||
                               bounds.height() / perPixel >= below - slack;
            EXPECT_TRUE(fills) << bounds.width() / perPixel << "x" << bounds.height() / perPixel << " px; "
                               << where.str();
        }
    }
}

TEST_F(RiggingPlotTest, HeightMovesTheSideViewOnlyAndMutingTurnsADotIntoACross)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}, {"box", 4}});
    plot.setObject(line);
    line->setValue("ls.pos_z", 5.0);
    EXPECT_EQ(plot.sideItem()->offset(), QPointF(0, 5));
    expectNear(samplesOf(plot.otherElements()), expectedElements(line, {1, 0, 0}, {0, 0, 1}, 5.0));
    EXPECT_NEAR(plot.gravityCentreMarker()->yValue(), line->centreOfGravity().z() + 5.0, 1e-6);
    plot.setPerspective(RiggingPlot::Top);
    expectNear(samplesOf(plot.otherElements()), expectedElements(line, {1, 0, 0}, {0, 1, 0}, 0.0));
    plot.setPerspective(RiggingPlot::Side);

    // Component 2 is the second box.
    line->component(2)->setValue("calc.muted_elements", QVariant::fromValue(QSet<int>{0}));
    EXPECT_TRUE(plot.mutedElements()->isVisible());
    expectNear(samplesOf(plot.mutedElements()), expectedElements(line, {1, 0, 0}, {0, 0, 1}, 5.0, {2}));
    expectNear(samplesOf(plot.otherElements()), expectedElements(line, {1, 0, 0}, {0, 0, 1}, 5.0, {1, 3}));
    EXPECT_EQ(plot.mutedElements()->symbol()->style(), QwtSymbol::XCross);
    EXPECT_EQ(plot.mutedElements()->symbol()->pen().color(), QColor(Qt::red));

    line->component(2)->setValue("calc.muted_elements", QVariant::fromValue(QSet<int>{}));
    EXPECT_FALSE(plot.mutedElements()->isVisible());
    EXPECT_EQ(plot.otherElements()->dataSize(), 3u);
}

TEST_F(RiggingPlotTest, OnlyRiggingColumnsRedrawAndTheEdgeColourReachesThePinPointsAtOnce)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}});
    plot.setObject(line);
    const struct
    {
        const char *column;
        bool redraws;
    } cases[] = {{"ls.gain", false}, {"ls.pinpoint", true}, {"ls.is_flipped", true}, {"name", false},
                 {"calc.n_components_wo_baseframe", true}, {"ls.pos_z_", false}};
    for (const auto &c : cases) {
        plot.replots = 0;
        Q_EMIT line->somethingChanged(QString::fromLatin1(c.column));
        EXPECT_EQ(plot.replots > 0, c.redraws) << c.column;
    }

    plot.setProperty("speakerEdgeColor", QColor(Qt::magenta));
    EXPECT_EQ(plot.framePinPoints()->symbol()->pen().color(), QColor(Qt::magenta));
    EXPECT_EQ(plot.sideItem()->edgePen().color(), QColor(Qt::white));
    Tebil::LoudspeakerSystemObject *other = place("line", {{"fly", 0}, {"box", 0}});
    plot.setObject(other);
    EXPECT_EQ(plot.sideItem()->edgePen().color(), QColor(Qt::magenta));

    // The old system is no longer watched.
    plot.replots = 0;
    Q_EMIT line->somethingChanged("ls.pinpoint");
    EXPECT_EQ(plot.replots, 0);
    plot.setObject(nullptr);
    EXPECT_FALSE(plot.sideItem());
}

TEST_F(RiggingPlotTest, AxesKeepOneScaleAndGrowOnlyAcrossTheArray)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 0}, {"box", 0}});
    plot.setObject(line);
    const auto check = [&](const QSize &size) {
        plot.resize(size);
        plot.updateLayout();
        plot.fitAxes();
        plot.updateAxes();
        const QRectF bounds = plot.sideItem()->boundingRect();
        const QwtScaleDiv x = plot.axisScaleDiv(QwtPlot::xBottom);
        const QwtScaleDiv y = plot.axisScaleDiv(QwtPlot::yLeft);
        const double canvasW = plot.canvas()->width();
        const double canvasH = plot.canvas()->height();
        EXPECT_NEAR(x.range() / canvasW, y.range() / canvasH, 1e-9);
        EXPECT_LE(x.lowerBound(), bounds.left() + 1e-9);
        EXPECT_GE(x.upperBound(), bounds.right() - 1e-9);
        EXPECT_LE(y.lowerBound(), bounds.top() + 1e-9);
        EXPECT_GE(y.upperBound(), bounds.bottom() - 1e-9);
        return std::make_pair(x.range() - bounds.width(), y.range() - bounds.height());
    };
    // The flat top view of a straight array in a tall canvas: room above and below only.
    plot.setPerspective(RiggingPlot::Top);
    const auto tall = check(QSize(200, 900));
    EXPECT_NEAR(tall.first, 0.0, 1e-9);
    EXPECT_GT(tall.second, 0.0);
    // The tall side view of the same array in a wide canvas: room left and right only.
    plot.setPerspective(RiggingPlot::Side);
    const auto wide = check(QSize(900, 200));
    EXPECT_GT(wide.first, 0.0);
    EXPECT_NEAR(wide.second, 0.0, 1e-9);
}

TEST_F(RiggingPlotTest, TickLabelsKeepApartOnNarrowAndWidePlots)
{
    Tebil::LoudspeakerSystemObject *line = place("line", {{"fly", 0}, {"box", 0}, {"box", 2}, {"box", 4}});
    line->setValue("ls.pos_z", 3.0);
    plot.setObject(line);
    // The narrowest is the least the plot asks for with its perspective strip, as beside the plan view.
    Zuv::Dad::RiggingPlotControl control(&plot);
    control.layout()->activate();
    const int narrowest = plot.neededWidth();
    for (const QSize &size :
         {QSize(narrowest, 300), QSize(220, 300), QSize(300, 600), QSize(600, 160), QSize(900, 900)}) {
        plot.resize(size);
        plot.updateLayout();
        plot.fitAxes();
        plot.updateLayout();
        for (const int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
            const bool horizontal = axis == QwtPlot::xBottom;
            const QList<double> ticks = plot.axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick);
            ASSERT_GE(ticks.size(), 2) << size.width() << "x" << size.height() << " axis " << axis;
            const QwtScaleMap map = plot.canvasMap(axis);
            const QFont font = plot.axisWidget(axis)->font();
            for (int i = 1; i < ticks.size(); ++i) {
                const QSizeF a = plot.axisScaleDraw(axis)->labelSize(font, ticks.at(i - 1));
                const QSizeF b = plot.axisScaleDraw(axis)->labelSize(font, ticks.at(i));
                const double extent = horizontal ? (a.width() + b.width()) / 2 : (a.height() + b.height()) / 2;
                EXPECT_GT(std::abs(map.transform(ticks.at(i)) - map.transform(ticks.at(i - 1))), extent)
                    << size.width() << "x" << size.height() << " axis " << axis << " ticks " << ticks.at(i - 1)
                    << " and " << ticks.at(i);
            }
        }
    }
}

} // namespace
