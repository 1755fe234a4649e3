// The delay-alignment plot offscreen over the simulation tests' scenario:
// bars at the arrival times up to the levels, the highlighted bar and its
// label, dotted undetermined bars and the time axis on the next 100 ms.

#include "simulationworld.h"
#include "waituntil.h"

#include "zuv/dad/delayalignment/delayalignmentmodel.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/signal/octavebandset.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <qwt_plot_canvas.h>
#include <qwt_plot_shapeitem.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

using Zuv::Dad::DelayAlignmentModel;
using Zuv::Dad::DelayAlignmentPlot;

TEST(DelayAlignmentPlotText, TrackerShowsTimeAndLevel)
{
    EXPECT_EQ(Zuv::Dad::delayAlignmentTrackerText({12.34, 88.06}),
              QLocale().toString(12.3, 'f', 1) + QStringLiteral(" ms | ") + QLocale().toString(88.1, 'f', 1)
                  + QStringLiteral(" dB"));
}

class DelayPlot : public SimulationWorld::World
{
protected:
    bool valuesOf(const DelayAlignmentModel &model, Tebil::LoudspeakerSystemObject *source) const
    {
        return ZuvTest::waitUntil(
            [&] {
                return std::holds_alternative<double>(model.arrivalTimeOf(source))
                       && std::holds_alternative<double>(model.levelOf(source));
            },
            10000);
    }
    //! Two sources of the fixture, the second moved to x = \a secondX, in the band the plan view's selector sets.
    std::pair<Tebil::LoudspeakerSystemObject *, Tebil::LoudspeakerSystemObject *>
    placePair(const QString &first, const QString &second, double secondX)
    {
        Tebil::LoudspeakerSystemObject *a = placeManaged(first);
        Tebil::LoudspeakerSystemObject *b = placeManaged(second);
        if (!a || !b)
            return {nullptr, nullptr};
        b->setValue(QStringLiteral("ls.pos_x"), secondX);
        reloadedDevices();
        // A band as the plan view's selector sets one: the levels are measured in it.
        qobject_cast<Tebil::Simulation *>(manager->simulation())->setFrequencyBand(Tebik::OctaveBandSet(9, -4, 24));
        return {a, b};
    }
    //! A new listener position at x = \a x, the one the model listens at, with the simulation on.
    Tebil::ListenerPosition *listeningAt(DelayAlignmentModel &model, double x)
    {
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        auto *listener = qobject_cast<Tebil::ListenerPosition *>(
            listeners->objectAt(listeners->rowOfId(listeners->createObject(Tebil::ListenerObject::Position))));
        if (!listener)
            return nullptr;
        listener->setValue(QStringLiteral("pos_x"), x);
        qobject_cast<Tebil::Simulation *>(manager->simulation())->setActive(true);
        model.setListener(listener);
        return listener;
    }
};

TEST_F(DelayPlot, BarsStandAtTheArrivalsAndTheAxisEndsOnTheNextHundredMilliseconds)
{
    Tebil::LoudspeakerSystemObject *near = nullptr;
    Tebil::LoudspeakerSystemObject *far = nullptr;
    std::tie(near, far) = placePair(QStringLiteral("near"), QStringLiteral("far"), -10.0);
    ASSERT_TRUE(near && far);
    DelayAlignmentModel model(manager.get());
    DelayAlignmentPlot plot;
    plot.resize(600, 400);
    plot.setModel(&model);
    model.setReferenceSource(near);
    ASSERT_TRUE(plot.barOf(near) && plot.barOf(far));

    // Nothing known yet: no bar, the axis at 0 .. 100 ms, the level axis fixed.
    EXPECT_FALSE(plot.barOf(far)->line->isVisible());
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 100.0);
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 120.0);

    Tebil::ListenerPosition *listener = listeningAt(model, 20.0);
    ASSERT_TRUE(listener);
    ASSERT_TRUE(valuesOf(model, near) && valuesOf(model, far));

    plot.setHighlightedSource(far);
    const double t = std::get<double>(model.arrivalTimeOf(far));
    const double level = std::get<double>(model.levelOf(far));
    DelayAlignmentPlot::Bar *bar = plot.barOf(far);
    ASSERT_TRUE(bar->line->isVisible());
    const QRectF shape = bar->line->shape().boundingRect();
    EXPECT_NEAR(shape.left(), t, 1e-9);
    EXPECT_NEAR(shape.right(), t, 1e-9);
    // From 0 dB to the level, whichever is lower.
    EXPECT_NEAR(shape.top(), std::min(0.0, level), 1e-9);
    EXPECT_NEAR(shape.bottom(), std::max(0.0, level), 1e-9);
    EXPECT_EQ(bar->line->pen().width(), 3);
    EXPECT_TRUE(bar->label->isVisible());
    EXPECT_EQ(bar->label->text().text(),
              QStringLiteral("far\n(%1 | %2)").arg(Zuv::Dad::formatMilliseconds(t), Zuv::Dad::formatDecibels(level)));
    EXPECT_EQ(bar->label->anchor(), QPointF(t, level));
    DelayAlignmentPlot::Bar *other = plot.barOf(near);
    EXPECT_EQ(other->line->pen().color().alpha(), 204);
    EXPECT_FALSE(other->label->isVisible());
    EXPECT_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), std::max(1.0, std::ceil(t / 100.0)) * 100.0);

    // Without a reference every bar is undetermined and dotted.
    model.setReferenceSource(nullptr);
    EXPECT_EQ(other->line->pen().style(), Qt::DotLine);

    // A later arrival widens the axis to the next 100 ms.
    model.setReferenceSource(near);
    listener->setValue(QStringLiteral("pos_x"), 60.0);
    ASSERT_TRUE(valuesOf(model, far));
    const double later = std::get<double>(model.arrivalTimeOf(far));
    ASSERT_GT(later, 100.0);
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] { return plot.axisScaleDiv(QwtPlot::xBottom).upperBound() == std::ceil(later / 100.0) * 100.0; }, 2000));
}

/*!
 * Two loud sources a metre apart, their bars a few milliseconds apart, each
 * highlighted in turn: the label of the one it reads goes where it hides
 * no part of the other's bar, where it stood above the bar's top over both.
 */
TEST_F(DelayPlot, AHighlightedBarsLabelHidesNoOtherBar)
{
    Tebil::LoudspeakerSystemObject *front = nullptr;
    Tebil::LoudspeakerSystemObject *back = nullptr;
    std::tie(front, back) = placePair(QStringLiteral("front"), QStringLiteral("back"), -1.0);
    ASSERT_TRUE(front && back);
    DelayAlignmentModel model(manager.get());
    DelayAlignmentPlot plot;
    plot.resize(600, 400);
    plot.setModel(&model);
    model.setReferenceSource(front);
    ASSERT_TRUE(listeningAt(model, 20.0));
    ASSERT_TRUE(valuesOf(model, front) && valuesOf(model, back));
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.replot();

    const auto pixels = [&plot](const QRectF &box) {
        return QRectF(QwtScaleMap::transform(plot.canvasMap(QwtPlot::xBottom), plot.canvasMap(QwtPlot::yLeft),
                                             box.topLeft()),
                      QwtScaleMap::transform(plot.canvasMap(QwtPlot::xBottom), plot.canvasMap(QwtPlot::yLeft),
                                             box.bottomRight()))
            .normalized();
    };
    const struct
    {
        const char *name;
        Tebil::LoudspeakerSystemObject *read;
        Tebil::LoudspeakerSystemObject *other;
    } cases[] = {{"front read", front, back}, {"back read", back, front}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        plot.setHighlightedSource(c.read);
        const Zuv::Dad::PlotItemLabel *label = plot.barOf(c.read)->label;
        ASSERT_TRUE(label->isVisible());
        const QRectF box = label->labelBox(plot.canvasMap(QwtPlot::xBottom), plot.canvasMap(QwtPlot::yLeft),
                                           plot.canvas()->font());
        const QRectF bar = pixels(plot.barOf(c.other)->line->shape().boundingRect()).adjusted(-1, 0, 1, 0);
        const QRectF read = pixels(plot.barOf(c.read)->line->shape().boundingRect());
        ASSERT_LT(std::abs(bar.center().x() - read.center().x()), box.width()) << "the bars lie too far apart to meet";
        EXPECT_FALSE(box.intersects(bar)) << "the label " << box.x() << "," << box.y() << " " << box.width() << "x"
                                          << box.height() << " hides the other bar at x = " << bar.center().x();
        EXPECT_FALSE(box.intersects(read.adjusted(-1, 0, 1, 0))) << "the label hides the bar it reads";
        EXPECT_TRUE(plot.canvas()->contentsRect().contains(box.toAlignedRect())) << "the label leaves the canvas";
    }
}

} // namespace
