// The beam-steering result views' shared band and colour scale, their band
// strips, and the side and top views over a working scenario with the
// array the simulation builds: maps checked through raster values against
// the array's own levels, navigation through axis ranges, hover through the
// area table's highlight.

#include "beamviewfixture.h"

#include "zuv/dad/relativespl.h"
#include "zuv/dadui/beamsteering/beamsteeringsideview.h"
#include "zuv/dadui/beamsteering/beamsteeringtopview.h"
#include "zuv/dadui/beamsteering/beamsteeringviewplotcontrol.h"
#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/loudspeakerplotitem.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/sideplotitems.h"

#include "tebil/scenario/audience/listenerareaobject.h"

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/plots/plotaccessories.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QWheelEvent>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_widget.h>

#include <gtest/gtest.h>

using Zuv::Dad::BeamsteeringSharedViewState;
using Zuv::Dad::BeamsteeringSideView;
using Zuv::Dad::BeamsteeringTopView;
using Zuv::Dad::BeamsteeringViewPlotControl;

namespace {

// The state starts with a selection of its own, and its setters emit only when the stored value
// really moves. Two controls and two views share one state, so a signal for an unchanged value
// would make them refresh for nothing.
TEST(BeamsteeringSharedViewStateTest, StartsAtTheTwelfthOctaveBandNear2kHzOverMinus30To0dB)
{
    BeamsteeringSharedViewState state;
    EXPECT_EQ(state.bandType(), 5);
    EXPECT_EQ(state.bandIndex(), 77);
    EXPECT_EQ(state.splLimits(), QwtInterval(-30.0, 0.0));
    EXPECT_EQ(state.bandFrequencies(), Tebik::Din::bandGridFrequencies(5, 77));
    // Attached after the starting values are read, so the count covers only the setters below: 77
    // and 5 are already set and stay silent, and 78 is the first real change.
    QSignalSpy changed(&state, &BeamsteeringSharedViewState::bandSelectionChanged);
    state.setBandIndex(77);
    state.setBandType(5);
    EXPECT_EQ(changed.count(), 0);
    state.setBandIndex(78);
    EXPECT_EQ(changed.count(), 1);
}

// Indices of different band types do not correspond, so a type change has to find its new index by
// frequency: the highest band whose centre is at or below the old centre, or the first band when
// there is none. Nearest would be a different rule: from 16 kHz the search stops at the third with
// that same centre, index 28.
TEST(BeamsteeringSharedViewStateTest, ANewBandTypeKeepsTheLastBandNotAboveTheOldCentre)
{
    struct Case
    {
        // One row is a starting selection, the type switched to, and the index that must result.
        int fromType, fromIndex, toType, expected;
    };
    const Case cases[] = {
        {5, 77, 2, 6},   // 2054 Hz: the 1995 Hz octave, the next one (3981 Hz) is above
        {5, 77, 0, 0},   // the whole range has one band
        {2, 6, 5, 76},   // 1995 Hz back to twelfths: 1995 Hz itself
        {5, 0, 2, 0},    // below every octave but the first
        {2, 9, 3, 28},   // 16 kHz: the 16 kHz third, not the 20 kHz one above it
        {0, 0, 2, 6},    // the whole range counts as 2 kHz
    };
    for (const Case &c : cases) {
        BeamsteeringSharedViewState state;
        // The type goes first because changing it picks a new index, which would overwrite one set
        // earlier. For {2, 9, 3, 28}, setting type 2 first lands on octave 6, and the next call
        // then moves it to 9.
        state.setBandType(c.fromType);
        state.setBandIndex(c.fromIndex);
        // Created after the starting selection is in place, so the count of one below means that
        // type and index change together under a single signal.
        QSignalSpy changed(&state, &BeamsteeringSharedViewState::bandSelectionChanged);
        state.setBandType(c.toType);
        EXPECT_EQ(state.bandType(), c.toType);
        EXPECT_EQ(state.bandIndex(), c.expected) << c.fromType << " " << c.fromIndex << " -> " << c.toType;
        EXPECT_EQ(changed.count(), 1);
    }
}

// The comparison is relative to the size of the values, not an absolute tolerance. That is why a
// difference of 1e-13 is ignored next to -30 but counts as a change next to 0.
TEST(BeamsteeringSharedViewStateTest, LimitsChangeOnlyBeyondATrillionthAndZeroNeverMatchesNonZero)
{
    BeamsteeringSharedViewState state;
    QSignalSpy changed(&state, &BeamsteeringSharedViewState::splLimitsChanged);
    // The step is 1e-13 on 30, a ratio of about 3e-15 and far below 1e-12, so the limits count as
    // unchanged.
    state.setSplLimits(-30.0000000000001, 0.0);
    EXPECT_EQ(changed.count(), 0);
    state.setSplLimits(-30.0, 1e-13);
    ASSERT_EQ(changed.count(), 1);
    // The signal's second argument is the maximum, and it has to carry the new value unrounded.
    EXPECT_EQ(changed.at(0).at(1).toDouble(), 1e-13);
    EXPECT_EQ(state.splLimits().maxValue(), 1e-13);
    // No order check: the editor keeps its own.
    state.setSplLimits(5.0, -5.0);
    // Limits in descending order are stored as given and announced like others, so code reading
    // them cannot assume that the minimum is the smaller one.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(state.splLimits().minValue(), 5.0);
}

// Roles 0 to 2 become the role plus one, but -1 shares code 3 with role 2. Plain addition would
// give 0 for it.
TEST(BeamsteeringSharedViewStateTest, RolesMapToTheDrawingCodes)
{
    EXPECT_EQ(Zuv::Dad::areaRolePlotCode(0), 1);
    EXPECT_EQ(Zuv::Dad::areaRolePlotCode(1), 2);
    EXPECT_EQ(Zuv::Dad::areaRolePlotCode(2), 3);
    EXPECT_EQ(Zuv::Dad::areaRolePlotCode(-1), 3);
}

// The path under test runs from one box to the state and from there to both controls. The controls
// hold no link to each other, so the state is the single source of the selection.
TEST(BeamsteeringViewPlotControlTest, ControlsFollowTheSharedBandAndNeverEachOther)
{
    QWidget canvasA;
    QWidget canvasB;
    BeamsteeringViewPlotControl a(&canvasA);
    BeamsteeringViewPlotControl b(&canvasB);
    // Before a state is set, the type box already has its seven entries, while the band selector
    // is empty.
    EXPECT_EQ(a.bandTypeBox()->currentText(), QStringLiteral("broadband"));
    EXPECT_EQ(a.bandTypeBox()->count(), 7);
    EXPECT_EQ(a.bandSelectorBox()->count(), 0);
    EXPECT_EQ(a.bandSelectorBox()->toolTip(), QStringLiteral("Input Signal"));

    BeamsteeringSharedViewState state;
    a.setViewState(&state);
    b.setViewState(&state);
    EXPECT_EQ(a.bandTypeBox()->currentText(), QStringLiteral("1/12 octave"));
    EXPECT_EQ(a.bandSelectorBox()->currentIndex(), 77);
    EXPECT_EQ(a.bandSelectorBox()->count(), Tebik::Din::bandCount(5));

    QSignalSpy changed(&state, &BeamsteeringSharedViewState::bandSelectionChanged);
    // findText matches the whole text by default, so "octave" does not hit "1/12 octave". The
    // choice turns twelfth 77 into octave 6.
    a.bandTypeBox()->setCurrentIndex(a.bandTypeBox()->findText(QStringLiteral("octave")));
    // Refilling the selector changes its own current index along the way. If that were written
    // back to the state, a second signal would appear here and the band could end up wrong.
    EXPECT_EQ(changed.count(), 1) << "refilling the selector moved no band";
    EXPECT_EQ(state.bandType(), 2);
    EXPECT_EQ(state.bandIndex(), 6);
    // The loop includes the control that was operated: its selector must also take the index the
    // state worked out.
    for (BeamsteeringViewPlotControl *control : {&a, &b}) {
        EXPECT_EQ(control->bandTypeBox()->currentIndex(), 2);
        EXPECT_EQ(control->bandSelectorBox()->currentIndex(), 6);
        EXPECT_EQ(control->bandSelectorBox()->currentText(), Tebik::Din::bandNames(2).at(6));
    }

    // The other direction: a band picked in the second control has to reach the first through the
    // state.
    b.bandSelectorBox()->setCurrentIndex(3);
    EXPECT_EQ(state.bandIndex(), 3);
    EXPECT_EQ(a.bandSelectorBox()->currentIndex(), 3);
}

TEST(BeamsteeringViewPlotControlTest, WithoutAStateChoicesOnlyMoveTheBoxes)
{
    QWidget canvas;
    BeamsteeringViewPlotControl control(&canvas);
    {
        // This state is destroyed at the end of the block while the control lives on, so the
        // choices below must work without touching it.
        BeamsteeringSharedViewState state;
        control.setViewState(&state);
    }
    // The selector's entries depend on the type alone, so it can be refilled with no state
    // present.
    control.bandTypeBox()->setCurrentIndex(3);
    EXPECT_EQ(control.bandSelectorBox()->count(), Tebik::Din::bandCount(3));
    control.bandSelectorBox()->setCurrentIndex(4);
    EXPECT_EQ(control.bandSelectorBox()->currentIndex(), 4);
}

// Adds a shown side view to the scenario. It is set up with the table, hover table and state but
// without a speaker, so each test decides when the first map starts by calling setSpeaker.
class BeamSideViewTest : public BeamViews::World
{
protected:
    void SetUp() override
    {
        // Must run first: it creates the table, hover table and state whose raw pointers the view
        // receives below.
        BeamViews::World::SetUp();
        view = std::make_unique<BeamsteeringSideView>();
        view->resize(800, 400);
        view->show();
        // The tests turn canvas geometry into mouse positions, so the window has to be laid out
        // and on screen before they run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->setup(table.get(), hoverTable.get(), state.get());
    }

    void TearDown() override
    {
        // The view goes before the objects it was given pointers to, which the base then releases.
        view.reset();
        BeamViews::World::TearDown();
    }

    // Waits until the current map has reached the raster. A finished watcher is not enough, since
    // without a job nothing is running either and the raster holds just four zeros. One value per
    // mapped point shows that the result has been handed over.
    bool mapped() const
    {
        return ZuvTest::waitUntil(
            [&] { return view->watcher().isFinished() && view->raster().valueMatrix().size() == view->mappedPoints().size(); },
            30000);
    }

    std::unique_ptr<BeamsteeringSideView> view;
};

// Points are cell centres stored row by row from the bottom, starting 1 m behind the origin. Cells
// are 0.2 m wide and high, so point 0 is at x = 0.1 - 1 = -0.9, z = 0.1. Index 151 is one full row
// of 150 plus one, giving x = -0.7, z = 0.3.
TEST_F(BeamSideViewTest, WithoutASpeakerTheRasterIs150By50PointsOverTheDefaultExtent)
{
    EXPECT_EQ(view->extent(), QSizeF(30.0, 10.0));
    EXPECT_EQ(view->projectionLine(), QLineF(0, 0, 1, 0));
    view->startMapping();
    EXPECT_EQ(view->columns(), 150);
    const QList<QVector3D> &points = view->mappedPoints();
    ASSERT_EQ(points.size(), 150 * 50);
    const double dx = 30.0 / 150;
    const double dz = 10.0 / 50;
    // The points hold single-precision coordinates, so the expected doubles are narrowed before
    // comparing.
    EXPECT_FLOAT_EQ(points.at(0).x(), float(0.5 * dx - 1.0));
    EXPECT_FLOAT_EQ(points.at(0).z(), float(0.5 * dz));
    EXPECT_FLOAT_EQ(points.at(151).x(), float(1.5 * dx - 1.0)) << "row 1, column 1";
    EXPECT_FLOAT_EQ(points.at(151).z(), float(1.5 * dz));
    EXPECT_FALSE(view->watcher().isRunning()) << "no array: nothing computed";
    // startMapping lays out the points even without an array, but the raster then has only a 2 by
    // 2 block of zeros' worth of values, while its x interval already covers the extent.
    EXPECT_EQ(view->raster().valueMatrix(), QVector<double>(4, 0.0));
    EXPECT_EQ(view->raster().interval(Qt::XAxis), QwtInterval(-1.0, 29.0));
}

// setSpeaker alone starts the map. Absolute values are checked at one point and differences at
// others, which together show that a single reference applies to the whole raster.
TEST_F(BeamSideViewTest, TheMapIsTheArraysLevelAlongTheAimRelativeToOneReference)
{
    view->setSpeaker(system, array);
    const QLineF aim = view->projectionLine();
    EXPECT_EQ(aim.p1(), QPointF(1, 2));
    // The line has unit length, so pointAt(t) on it is the plan position t metres from the
    // speaker.
    EXPECT_NEAR(aim.length(), 1.0, 1e-12);
    // The area placed at (11, -8) is 10 m along +x and 10 m along -y from the speaker at (1, 2),
    // about 14 m away.
    EXPECT_GT(view->extent().width(), 10.0) << "reaches past the area ahead";
    EXPECT_GE(view->extent().height(), 4.0) << "above the array's top";
    ASSERT_TRUE(mapped());
    const QVector<double> values = view->raster().valueMatrix();
    const QList<QVector3D> &points = view->mappedPoints();
    const QList<double> band = state->bandFrequencies();
    // Asking for one point alone must give the same value as the full map, so the reference cannot
    // depend on which points are requested.
    QFuture<double> first = Zuv::Dad::mapRelativeSpl(*array, {points.at(0)}, band);
    first.waitForFinished();
    EXPECT_NEAR(values.at(0), first.resultAt(0), 1e-9);
    for (const int i : {1, points.size() / 2, points.size() - 1}) {
        const QPointF plan(points.at(i).x(), points.at(i).y());
        const double angle = QLineF(aim.p1(), plan).angleTo(aim);
        // A point behind the speaker is seen at 180 degrees from the aim; the second term folds
        // that to 0, so both directions of the line pass.
        EXPECT_NEAR(std::min(angle, std::abs(180.0 - angle)), 0.0, 1e-3) << "on the aim line or behind it";
        // Map values are relative while ownLevel has no reference. Subtracting point 0 on both
        // sides cancels the reference.
        EXPECT_NEAR(values.at(i) - values.at(0),
                    ownLevel(*array, band, points.at(i)) - ownLevel(*array, band, points.at(0)), 1e-9);
    }
    EXPECT_EQ(view->raster().interval(Qt::ZAxis), QwtInterval(-30.0, 0.0));
}

// The band moves twice straight after setSpeaker: the type change goes from twelfth 77 to octave
// 6, then the index goes to 3. Results of the earlier selections must not end up in the raster.
TEST_F(BeamSideViewTest, ASecondMapBeforeTheFirstEndsShowsOnlyTheSecond)
{
    view->setSpeaker(system, array);
    state->setBandType(2);
    state->setBandIndex(3);
    ASSERT_TRUE(mapped());
    const QList<QVector3D> &points = view->mappedPoints();
    const QList<double> band = Tebik::Din::bandGridFrequencies(2, 3);
    // The job lists two points, so its result 1 belongs to map point 400.
    QFuture<double> job = Zuv::Dad::mapRelativeSpl(*array, {points.at(0), points.at(400)}, band);
    job.waitForFinished();
    const QVector<double> values = view->raster().valueMatrix();
    EXPECT_NEAR(values.at(0), job.resultAt(0), 1e-9);
    EXPECT_NEAR(values.at(400), job.resultAt(1), 1e-9);
}

TEST_F(BeamSideViewTest, VirtualAreasAreDashedLinesAlongTheAimAndWidenTheExtent)
{
    view->setSpeaker(system, array);
    const QLineF aim = view->projectionLine();
    const QPointF far = aim.pointAt(99.0);
    // Each virtual area is given as two points in x, y, z. The side view keeps the distance along
    // the aim as x and the height as y, so this line runs from (0, 1) to (99, 2).
    view->setVirtualAreas({{aim.x1(), aim.y1(), 1.0, far.x(), far.y(), 2.0}});
    ASSERT_EQ(view->virtualAreaLines().size(), 1u);
    QwtPlotCurve *line = view->virtualAreaLines().front();
    EXPECT_NEAR(line->sample(0).x(), 0.0, 1e-4);
    EXPECT_NEAR(line->sample(1).x(), 99.0, 1e-3);
    EXPECT_EQ(line->sample(1).y(), 2.0);
    EXPECT_EQ(line->pen().style(), Qt::DashLine);
    EXPECT_EQ(line->pen().widthF(), 3.0);
    EXPECT_EQ(line->pen().color(), QColor(Qt::gray));
    EXPECT_NEAR(view->extent().width(), 100.0, 1e-3) << "the line's reach + 1 m";
    view->startMapping();
    EXPECT_EQ(view->columns(), 300) << "at most 300 points a row";

    // The colour is set by property name and must reach the curve already drawn, hence the check
    // on the same pointer as before.
    view->setProperty("virtAreaColor", QColor(Qt::red));
    EXPECT_EQ(line->pen().color(), QColor(Qt::red));
    view->setVirtualAreas({});
    EXPECT_TRUE(view->virtualAreaLines().empty());
}

// One notch of 120 scales the zoom by 2 to the power 0.25, about 1.19, so four notches double it.
// The zoom stays between 0.1 and 1000.
TEST_F(BeamSideViewTest, TheWheelZoomsAboutThePointerWithinItsBounds)
{
    view->setSpeaker(system, array);
    const float zoom = view->zoom();
    // Off centre on purpose: at the centre, zooming about the pointer and zooming about the middle
    // of the view would look the same.
    const QPoint at = view->canvas()->geometry().center() + QPoint(60, -30);
    const QPointF before = Zuv::Dad::widgetPlotPosition(view.get(), at);
    QWheelEvent up(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    QCoreApplication::sendEvent(view.get(), &up);
    EXPECT_NEAR(view->zoom(), zoom * std::pow(2.0, 0.25), 1e-4);
    // Brings the axes up to date with the new zoom before the position under the pointer is read
    // again.
    view->updateAxes();
    const QPointF after = Zuv::Dad::widgetPlotPosition(view.get(), at);
    EXPECT_NEAR(after.x(), before.x(), 0.05);
    EXPECT_NEAR(after.y(), before.y(), 0.05);
    // 200 notches would multiply the zoom by 2 to the power 50, so only the upper bound can stop
    // it at 1000.
    for (int i = 0; i < 200; ++i)
        QCoreApplication::sendEvent(view.get(), &up);
    EXPECT_EQ(view->zoom(), 1000.0f);
    QWheelEvent down(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // From 1000 down to 0.1 is a factor of 10000, about 54 notches; the rest push against the
    // lower bound.
    for (int i = 0; i < 400; ++i)
        QCoreApplication::sendEvent(view.get(), &down);
    EXPECT_FLOAT_EQ(view->zoom(), 0.1f);
    // At the limit a turn no longer moves the view towards the pointer.
    view->updateAxes();
    const QPointF atTheLimit = Zuv::Dad::widgetPlotPosition(view.get(), at);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendEvent(view.get(), &down);
    view->updateAxes();
    EXPECT_EQ(Zuv::Dad::widgetPlotPosition(view.get(), at), atTheLimit);
}

// Hover runs both ways: the mouse over a section sets the table's highlighted area, and a row
// hovered in the table sets the view's hovered item.
TEST_F(BeamSideViewTest, HoveringASectionHighlightsItsRowAndLeavingItClearsIt)
{
    view->setSpeaker(system, array);
    view->replot();
    Zuv::Dad::ListenerAreaSidePlotItem *section = view->itemOf(ahead);
    ASSERT_TRUE(section);
    ASSERT_TRUE(section->isShown());
    EXPECT_EQ(section->outlineStyle(), 1) << "a sound area";
    // A point of the section's profile, as a widget position.
    QPointF onProfile;
    // Profile points with a NaN height have no position on the canvas, so the last point with a
    // real height is taken.
    for (const QPointF &p : section->profile())
        if (!std::isnan(p.y()))
            onProfile = p;
    // transform yields canvas coordinates, but the view takes mouse events in its own, so the
    // point is mapped once more below.
    const QPoint canvasPos(int(view->transform(QwtPlot::xBottom, onProfile.x())),
                           int(view->transform(QwtPlot::yLeft, onProfile.y())));
    const QPoint widgetPos = view->canvas()->mapTo(view.get(), canvasPos);
    QTest::mouseMove(view.get(), widgetPos);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return view->hoveredItem() == section; }, 2000));
    EXPECT_EQ(table->highlightedAreaId(), ahead->id());
    EXPECT_EQ(view->canvas()->cursor().shape(), Qt::ArrowCursor);

    // Sent straight to the view, so its effect can be checked at once. The canvas corner stands
    // for a spot with no section under it.
    QMouseEvent away(QEvent::MouseMove, view->canvas()->geometry().topLeft() + QPoint(3, 3), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &away);
    EXPECT_EQ(view->hoveredItem(), nullptr);
    // -1 means that no area is highlighted.
    EXPECT_EQ(table->highlightedAreaId(), -1);

    // From the table: the row's area is hovered here.
    Q_EMIT hoverTable->hoveredRowChanged(0);
    // Row 0 of the table belongs to the area ahead, so its section is the one expected.
    EXPECT_EQ(view->hoveredItem(), section);
}

TEST_F(BeamSideViewTest, DraggingMovesTheViewWithTheMouse)
{
    view->setSpeaker(system, array);
    const QPoint start = view->canvas()->geometry().center();
    const QwtInterval x0 = view->axisInterval(QwtPlot::xBottom);
    QMouseEvent press(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &press);
    // Measured before the move, because dragging shifts the scale. Pulling 50 pixels to the right
    // must lower the axis minimum by this distance, which keeps the grabbed point under the mouse.
    const double metres = view->invTransform(QwtPlot::xBottom, start.x() + 50) - view->invTransform(QwtPlot::xBottom, start.x());
    QMouseEvent move(QEvent::MouseMove, start + QPoint(50, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, start + QPoint(50, 0), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &release);
    EXPECT_NEAR(view->axisInterval(QwtPlot::xBottom).minValue(), x0.minValue() - metres, 1e-6);
}

// Losing the speaker resets the extent and the projection line but leaves the visible axis range
// alone, so the picture does not jump.
TEST_F(BeamSideViewTest, WithoutASpeakerTheExtentReturnsToItsDefaultWithoutRefit)
{
    view->setSpeaker(system, array);
    const QwtInterval fitted = view->axisInterval(QwtPlot::xBottom);
    system->remove();
    // Either outcome will do: the item is gone, or it remains without a system.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !view->speakerItem() || !view->speakerItem()->system(); }, 2000));
    view->updateExtent();
    EXPECT_EQ(view->extent(), QSizeF(30.0, 10.0));
    EXPECT_EQ(view->projectionLine(), QLineF(0, 0, 1, 0));
    EXPECT_EQ(view->axisInterval(QwtPlot::xBottom), fitted);
}

// Builds on the side view's fixture so that both views exist at once and can share one state. The
// top view is shown but not set up here, which lets a test look at it bare or change areas first.
class BeamTopViewTest : public BeamSideViewTest
{
protected:
    void SetUp() override
    {
        BeamSideViewTest::SetUp();
        top = std::make_unique<BeamsteeringTopView>();
        top->resize(700, 500);
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
    }

    void TearDown() override
    {
        // Released first, in reverse order of creation, while the table and hover table still
        // exist.
        top.reset();
        BeamSideViewTest::TearDown();
    }

    // An item passes through waiting, computing and shown. The raster check is needed because an
    // item that had nothing to map is neither pending nor running.
    static bool done(const Zuv::Dad::ListenerAreaPlotItem *item)
    {
        return ZuvTest::waitUntil(
            [&] { return !item->isMapPending() && !item->progressWatcher()->isRunning() && item->isRasterVisible(); },
            30000);
    }

    //! The item's finest values against the array's own levels in the band.
    void expectBand(const Zuv::Dad::ListenerAreaPlotItem *item, const QList<double> &band)
    {
        const QVector<QVector3D> &points = item->mappingData().points();
        const QVector<double> values = item->mappingData().valueMatrix();
        // Equal sizes let one index name the same point in both lists.
        ASSERT_EQ(values.size(), points.size());
        ASSERT_GT(points.size(), 2);
        const int last = points.size() - 1;
        // Last minus first removes the reference from the map values, so they can be held against
        // ownLevel, which has none.
        EXPECT_NEAR(values.at(last) - values.at(0),
                    ownLevel(*array, band, points.at(last)) - ownLevel(*array, band, points.at(0)), 1e-9);
    }

    std::unique_ptr<BeamsteeringTopView> top;
};

// The axis width is the canvas width in pixels divided by 10. Minimum and maximum adding up to 0
// means the view is centred on the origin.
TEST_F(BeamTopViewTest, StartsAtTheOriginAtTenPixelsPerMetreOverTheCanvas)
{
    EXPECT_EQ(top->centre(), QPointF(0, 0));
    EXPECT_EQ(top->zoom(), 10.0f);
    const QwtInterval x = top->axisInterval(QwtPlot::xBottom);
    EXPECT_NEAR(x.width(), top->canvas()->width() / 10.0, 1e-9) << "the canvas, not the plot";
    EXPECT_NEAR(x.minValue() + x.maxValue(), 0.0, 1e-9);
    const QPoint at = top->canvas()->geometry().center();
    QWheelEvent down(at, top->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    for (int i = 0; i < 100; ++i)
        QCoreApplication::sendEvent(top.get(), &down);
    // The lower bound is 0.02 here, against 0.1 in the side view; the upper one is 1000 in both.
    EXPECT_FLOAT_EQ(top->zoom(), 0.02f) << "only zooms without a speaker item";
    QWheelEvent up(at, top->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    for (int i = 0; i < 200; ++i)
        QCoreApplication::sendEvent(top.get(), &up);
    EXPECT_EQ(top->zoom(), 1000.0f);
}

TEST_F(BeamTopViewTest, AreasMapTheSharedBandAndFollowABandChangeAndTheSharedLimits)
{
    top->setup(table.get(), hoverTable.get(), state.get());
    Zuv::Dad::ListenerAreaPlotItemBsa *item = top->itemOf(ahead);
    ASSERT_TRUE(item);
    // With no array the request is still worked off, so pending turns false although no raster
    // appears.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !item->isMapPending(); }, 5000));
    EXPECT_FALSE(item->isRasterVisible()) << "no array yet: nothing mapped";
    top->setSpeaker(system, array);
    ASSERT_TRUE(top->speakerItem());
    EXPECT_TRUE(top->speakerItem()->isSelected());
    ASSERT_TRUE(done(item));
    expectBand(item, state->bandFrequencies());
    EXPECT_EQ(item->outlineStyle(), 1);

    state->setBandType(2);
    // Checked straight after the setter: the item must be marked as pending before control
    // returns, or the wait below could accept the old map.
    EXPECT_TRUE(item->isMapPending()) << "a band change re-maps";
    ASSERT_TRUE(done(item));
    // The type change alone moves twelfth 77 to octave 6, which is the band expected here.
    expectBand(item, Tebik::Din::bandGridFrequencies(2, 6));

    // An area made after the change maps that band.
    Tebil::ListenerAreaObject *later = addArea(14.0, -14.0);
    // The item has to exist as soon as the area is added, and it must take the band from the
    // state, not the band the view started with.
    Zuv::Dad::ListenerAreaPlotItemBsa *laterItem = top->itemOf(later);
    ASSERT_TRUE(laterItem);
    ASSERT_TRUE(done(laterItem));
    expectBand(laterItem, Tebik::Din::bandGridFrequencies(2, 6));

    // Limits edited in the side view recolour the top view.
    Q_EMIT view->axisAdjuster()->limitsChanged(-40.0, 5.0);
    EXPECT_EQ(state->splLimits(), QwtInterval(-40.0, 5.0));
    EXPECT_EQ(item->mappingData().interval(Qt::ZAxis), QwtInterval(-40.0, 5.0));
    EXPECT_EQ(top->axisInterval(QwtPlot::yRight), QwtInterval(-40.0, 5.0));
    EXPECT_EQ(view->raster().interval(Qt::ZAxis), QwtInterval(-40.0, 5.0));
    EXPECT_FALSE(item->isMapPending()) << "limits only recolour";

    // A second setup changes nothing.
    BeamsteeringSharedViewState other;
    // The view stays with the state from its first setup, so a band change in this one must not
    // trigger a map.
    top->setup(table.get(), hoverTable.get(), &other);
    other.setBandType(0);
    EXPECT_FALSE(item->isMapPending());

    top->setSpeaker(nullptr, nullptr);
    EXPECT_FALSE(top->speakerItem());
}

TEST_F(BeamTopViewTest, HoveringAnOutlineHighlightsItsRowAndTheTableHoversItHere)
{
    top->setup(table.get(), hoverTable.get(), state.get());
    top->setSpeaker(system, array);
    top->replot();
    Zuv::Dad::ListenerAreaPlotItemBsa *item = top->itemOf(ahead);
    ASSERT_TRUE(item);
    // The first path element is a corner in plot coordinates, which puts the pointer on the
    // outline itself and not inside the area.
    const QPointF corner = item->path().elementAt(0);
    const QPoint canvasPos(qRound(top->transform(QwtPlot::xBottom, corner.x())),
                           qRound(top->transform(QwtPlot::yLeft, corner.y())));
    QMouseEvent over(QEvent::MouseMove, top->canvas()->mapTo(top.get(), canvasPos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(top.get(), &over);
    EXPECT_EQ(top->hoveredItem(), item);
    EXPECT_TRUE(item->isHovered());
    EXPECT_EQ(table->highlightedAreaId(), ahead->id());
    EXPECT_EQ(top->canvas()->cursor().shape(), Qt::ArrowCursor);

    QMouseEvent away(QEvent::MouseMove, top->canvas()->geometry().topLeft() + QPoint(3, 3), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(top.get(), &away);
    EXPECT_EQ(top->hoveredItem(), nullptr);
    EXPECT_FALSE(item->isHovered());
    EXPECT_EQ(table->highlightedAreaId(), -1);

    Q_EMIT hoverTable->hoveredRowChanged(0);
    EXPECT_EQ(top->hoveredItem(), item);
    // Row -1 means that the pointer has left the table, and it clears the hovered item here as
    // well.
    Q_EMIT hoverTable->hoveredRowChanged(-1);
    EXPECT_EQ(top->hoveredItem(), nullptr);
}

TEST_F(BeamTopViewTest, AnAreaNotComputedShowsNoMap)
{
    // Set before setup, so the item is created for an area already marked this way.
    ahead->setValue(QStringLiteral("is_computed"), 0);
    Tebil::ListenerAreaObject *computed = addArea(14.0, -14.0);
    top->setup(table.get(), hoverTable.get(), state.get());
    top->setSpeaker(system, array);
    Zuv::Dad::ListenerAreaPlotItemBsa *item = top->itemOf(ahead);
    ASSERT_TRUE(item);
    // From (1, 2) this area lies towards (19, 18), nearly at right angles to the aim along +x, -y.
    EXPECT_FALSE(top->itemOf(aside)) << "out of sight: no item";
    ASSERT_TRUE(top->itemOf(computed));
    // The second area serves as the yardstick: once its map is shown, the missing raster on the
    // first is a decision and not just a map still on its way.
    ASSERT_TRUE(done(top->itemOf(computed)));
    EXPECT_FALSE(item->isRasterVisible());
}

} // namespace
