// Audience area items over real areas of a working scenario: a test kind
// whose levels are a known function of the point (on the thread pool, with
// the batches it was sent recorded), and the plan view's kind over the real
// simulation; on a laid-out plot of fixed size, checked through item data.

#include "listenerobjectsfixture.h"
#include "rectanglearea.h"
#include "testplot.h"
#include "waituntil.h"

#include "zuv/dad/mapjobqueue.h"
#include "zuv/dad/mappinggrid.h"
#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/simulation/simulation.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_renderer.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

using Zuv::Dad::HandleHit;
using Zuv::Dad::ListenerAreaPlotItem;

namespace {

// Each axis has a weight of its own, so swapped axes or levels stored at the wrong point change
// the result. At (1, 2, 1.5) the level is 50 + 2 - 6 + 1.5 = 47.5.
double knownLevel(const QVector3D &p)
{
    return 50.0 + 2.0 * p.x() - 3.0 * p.y() + p.z();
}

//! Levels of a known function; records every batch and may take a while per point.
class KnownLevelsItem : public ListenerAreaPlotItem
{
public:
    using ListenerAreaPlotItem::ListenerAreaPlotItem;

    // Stands in for a real computation: notes the points it was sent, then maps knownLevel() over
    // them on the thread pool and returns at once. A test can thus look at a level while it is
    // still being computed.
    QFuture<double> computeLevels(const QVector<QVector3D> &points) override
    {
        {
            QMutexLocker lock(&mutex);
            batches.append(points);
        }
        if (launched)
            ++*launched;
        // The delay and the counter are copied so that the lambda captures values and not the
        // item. The pool threads then touch no member of the item, and a later change of delayUs
        // affects the next level but not one under way.
        const int delay = delayUs;
        std::atomic<int> *counter = evaluated;
        // The std::function spells out the result type, so that the mapped future is one of
        // double.
        const QFuture<double> job = QtConcurrent::mapped(points, std::function<double(const QVector3D &)>(
                                                                     [delay, counter](const QVector3D &p) {
                                                                         if (delay > 0)
                                                                             std::this_thread::sleep_for(
                                                                                 std::chrono::microseconds(delay));
                                                                         if (counter)
                                                                             ++*counter;
                                                                         return knownLevel(p);
                                                                     }));
        // Keeps a handle on the shared state of the future, through which a test can ask about the
        // job after the item has cancelled it. jobs and batches grow together, so entry i of one
        // belongs to entry i of the other.
        jobs.append(job);
        return job;
    }

    // The sizes keep the order of the batches and so can be indexed like jobs.
    QList<int> batchSizes() const
    {
        QList<int> sizes;
        for (const auto &batch : batches)
            sizes.append(batch.size());
        return sizes;
    }
    //! The series ends in the same delivery that merges its last level.
    bool done() const { return !isMapPending() && !progressWatcher()->isRunning() && isRasterVisible(); }

    QMutex mutex;
    QList<QVector<QVector3D>> batches;
    QList<QFuture<double>> jobs;
    // Microseconds slept per point. Tests raise it to catch a level while it runs and set it back
    // to 0 to let the rest end quickly.
    int delayUs = 0;
    //! Counts the points computed, when set; outlives the item.
    std::atomic<int> *evaluated = nullptr;
    //! Counts the levels started, when set; outlives the item.
    std::atomic<int> *launched = nullptr;
};

class ListenerAreaPlotItemTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    // The items take their colours from these properties of the plot. Normal and active colours
    // differ, so a test can tell from a symbol which state it was drawn in.
    ListenerAreaPlotItemTest()
    {
        DaduiTest::setUpPlot(plot);
        plot.setProperty("listenerObjectBorderColor", QColor(Qt::gray));
        plot.setProperty("listenerObjectActiveBorderColor", QColor(Qt::white));
        plot.setProperty("handleBorderColor", QColor(Qt::black));
        plot.setProperty("handleBrush", QBrush(Qt::yellow));
        plot.setProperty("handleBrushHighlight", QBrush(Qt::red));
    }

    // Adds an area whose reference point is the origin, 1.5 high. At phi 0 it runs from x = 0 to x
    // = depth and is centred on y = 0, so a depth and width of 20 cover (0, -10) to (20, 10).
    Tebil::ListenerAreaObject *rectangle(double depth, double width, double resolution, double phi = 0.0)
    {
        Tebil::ListenerAreaObject *area = ScenarioDbTest::addRectangle(model, 0.0, 0.0, 1.5, depth, width, phi);
        area->setValue(QStringLiteral("mapping_resolution"), resolution);
        return area;
    }

    // Gives false when the series does not end in time, so callers assert on it before they read
    // any levels.
    static bool finish(const KnownLevelsItem &item) { return ZuvTest::waitUntil([&] { return item.done(); }, 20000); }

    static QImage rendered(QwtPlot &target)
    {
        // Filled before drawing, since a new QImage has undefined pixels and two renderings are
        // compared as whole images.
        QImage image(target.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QwtPlotRenderer().renderTo(&target, image);
        return image;
    }

    //! A second plot drawn as this one is, for an item that renders its raster for the first time.
    void setUpLikePlot(QwtPlot &other) const
    {
        // Carries over the two border colours that the compared images depend on. The handle
        // colours are left out, as the tests that use this plot do not show handles.
        DaduiTest::setUpPlot(other);
        for (const char *name : {"listenerObjectBorderColor", "listenerObjectActiveBorderColor"})
            other.setProperty(name, plot.property(name));
    }

    // Items are locals of the tests and so are destroyed before this member. The order matters,
    // because a Qwt plot by default deletes the items still attached to it.
    QwtPlot plot;
};

TEST_F(ListenerAreaPlotItemTest, TheGridAndItsLevelsFollowTheAreaAndResolution)
{
    struct Case
    {
        double depth;
        double width;
        double resolution;
        // The expected size of the grid, and below it the lattice step of each level from coarse
        // to fine.
        int columns;
        int rows;
        QList<int> steps;
    };
    // 10 m by 4 m at 0.05 m gives 200 by 80 points, enough for three levels. The small areas would
    // have one or two points a side and are raised to 5, and 1200 m at 1 m is held at 500 columns;
    // these are computed in a single level.
    const Case cases[] = {
        {10, 4, 0.05, 200, 80, {9, 3, 1}},
        {1, 1, 1.0, 5, 5, {1}},
        {2, 1, 1.0, 5, 5, {1}},
        {1200, 3, 1.0, 500, 5, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " x " << c.width << " at " << c.resolution);
        Tebil::ListenerAreaObject *area = rectangle(c.depth, c.width, c.resolution);
        KnownLevelsItem item(area, &plot);
        item.update();
        // update() schedules the computation and returns, so right after it there is a pending map
        // and no raster yet.
        EXPECT_FALSE(item.isRasterVisible());
        EXPECT_TRUE(item.isMapPending());
        ASSERT_TRUE(finish(item));
        const Zuv::Dad::MappingData &data = item.mappingData();
        EXPECT_EQ(data.columns(), c.columns);
        EXPECT_EQ(data.points().size(), c.columns * c.rows);
        // Checked with an assertion because the loop below indexes the batches by level.
        ASSERT_EQ(item.batches.size(), c.steps.size());
        // The first batch is the coarsest lattice: its step shows in its column count.
        int seen = 0;
        for (int i = 0; i < c.steps.size(); ++i) {
            const int step = c.steps.at(i);
            // Counts the points at every step-th column and row, starting half a step in. For 200
            // by 80 that is 22 * 9 = 198 at step 9, 67 * 27 = 1809 at step 3 and 16000 at step 1.
            // A level sends just the points that coarser ones have not covered, so the batches
            // hold 198, 1611 and 14191.
            const int lattice = ((step / 2 + c.columns) / step) * ((step / 2 + c.rows) / step);
            EXPECT_EQ(item.batches.at(i).size(), lattice - seen) << "level of step " << step;
            seen = lattice;
        }
        // The whole rectangle is inside the area: the raster is the function everywhere.
        EXPECT_EQ(data.numColumns(), c.columns);
        QVector<double> expected;
        for (const QVector3D &p : data.points())
            expected.append(knownLevel(p));
        // An exact comparison is sound here: both sides come from the same function at the same
        // points. It also shows that levels arriving in several batches end up in row order.
        EXPECT_EQ(data.valueMatrix(), expected);
        EXPECT_NEAR(data.points().first().z(), 1.5, 1e-6);
        area->remove();
    }
}

TEST_F(ListenerAreaPlotItemTest, PointsWhoseCellMissesTheAreaAreNotSentAndReadZero)
{
    // A ring sector has a hole and empty corners within its bounding rectangle, so its grid has
    // points that need no level.
    auto *sector = added<Tebil::ListenerAreaObject>(Tebil::ListenerObject::AnnularSectorArea);
    sector->setValue(QStringLiteral("mapping_resolution"), 0.1);
    KnownLevelsItem item(sector, &plot);
    item.update();
    ASSERT_TRUE(finish(item));

    const Zuv::Dad::MappingData &data = item.mappingData();
    const QPolygonF outline = sector->outline();
    // Sent points are matched by their exact coordinates, without a tolerance, because the batches
    // are filled from the same grid points that are looked up below.
    QSet<QPair<float, float>> sent;
    for (const auto &batch : qAsConst(item.batches))
        for (const QVector3D &p : batch)
            sent.insert({p.x(), p.y()});
    const QVector<double> values = data.valueMatrix();
    ASSERT_EQ(values.size(), data.points().size());
    int inside = 0;
    for (int i = 0; i < values.size(); ++i) {
        const QVector3D p = data.points().at(i);
        const bool wasSent = sent.contains({p.x(), p.y()});
        // Points that were not sent must read exactly 0, which tells them apart from computed
        // ones.
        EXPECT_EQ(values.at(i), wasSent ? knownLevel(p) : 0.0) << p.x() << ", " << p.y();
        // Checked in one direction only. A cell on the border can touch the area while its point
        // lies outside, and such a point may be sent too.
        if (outline.containsPoint(QPointF(p.x(), p.y()), Qt::OddEvenFill)) {
            ++inside;
            EXPECT_TRUE(wasSent) << "a point inside the area is always computed";
        }
    }
    // Without this the loop would also succeed if the outline held no grid point at all.
    EXPECT_GT(inside, 0);
    EXPECT_LT(sent.size(), values.size()) << "the hole and the corners of the ring are left out";
    EXPECT_EQ(std::count(item.mask().cbegin(), item.mask().cend(), true), item.batches.last().size())
        << "the mask marks what the last level sent";
}

TEST_F(ListenerAreaPlotItemTest, ChangesWithin10MsStartOneComputation)
{
    // An area this small is computed in one level, so the number of batches equals the number of
    // computations.
    Tebil::ListenerAreaObject *area = rectangle(1, 1, 1.0);
    KnownLevelsItem item(area, &plot);
    item.update();
    ASSERT_TRUE(finish(item));
    ASSERT_EQ(item.batches.size(), 1);

    // Three requests in a row, with no return to the event loop between them, must be gathered
    // into one. The batch count goes from 1 to 2, not to 4.
    item.scheduleRemap();
    item.scheduleRemap();
    item.update();
    EXPECT_FALSE(item.isRasterVisible());
    ASSERT_TRUE(finish(item));
    EXPECT_EQ(item.batches.size(), 2);
}

TEST_F(ListenerAreaPlotItemTest, MovingTheAreaCancelsTheJobAndHidesTheRasterUntilTheNewCoarseLevel)
{
    Tebil::ListenerAreaObject *area = rectangle(10, 4, 0.05);
    KnownLevelsItem item(area, &plot);
    // Slows the finer levels down: the second has 1611 points at 200 microseconds each, which
    // leaves time to move the area while it runs.
    item.delayUs = 200;
    item.update();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return item.isRasterVisible(); }, 20000)) << "the coarse level arrived";
    // Two jobs mean that the coarse level is merged and the next one started, so the last job is
    // the one to be cancelled.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return item.jobs.size() >= 2; }, 20000));
    const QFuture<double> running = item.jobs.last();
    EXPECT_FALSE(running.isFinished());

    // The test plays the part of the view here: it changes the area and then calls update() on the
    // item itself.
    area->setValue(QStringLiteral("pos_x"), 3.0);
    item.update();
    EXPECT_TRUE(running.isCanceled());
    EXPECT_FALSE(item.isRasterVisible());
    // The cancelled job holds its own copy of the delay; this speeds up the series that starts
    // next.
    item.delayUs = 0;
    ASSERT_TRUE(finish(item));
    // The first point lies half a cell inside the moved edge: 3 + 0.05 / 2 = 3.025. The interval
    // below starts at the edge itself, 3.0.
    EXPECT_NEAR(item.mappingData().points().first().x(), 3.0 + 0.025, 1e-5) << "the grid of the moved area";
    EXPECT_EQ(item.mappingData().interval(Qt::XAxis).minValue(), 3.0);
}

TEST_F(ListenerAreaPlotItemTest, AnAreaThatIsNotComputedShowsNoRasterAndStartsNothing)
{
    Tebil::ListenerAreaObject *area = rectangle(4, 4, 0.5);
    KnownLevelsItem item(area, &plot);
    item.update();
    ASSERT_TRUE(finish(item));
    const int batches = item.batches.size();

    // The area was mapped before, so switching it off has to hide an existing raster as well as
    // keep a new one from starting.
    area->setValue(QStringLiteral("is_computed"), false);
    item.update();
    EXPECT_FALSE(item.isRasterVisible());
    EXPECT_FALSE(item.isMapPending());
    // An explicit request is refused too, not just the one made through update().
    item.scheduleRemap();
    EXPECT_FALSE(item.isMapPending());
    EXPECT_EQ(item.batches.size(), batches);
}

TEST_F(ListenerAreaPlotItemTest, StackingFollowsTheAreasOrder)
{
    Tebil::ListenerAreaObject *low = rectangle(4, 4, 0.5);
    Tebil::ListenerAreaObject *high = rectangle(4, 4, 0.5);
    // The other area stays at 1.5, so this one is the higher of the two and must be stacked above
    // it.
    high->setValue(QStringLiteral("pos_z"), 3.0);
    KnownLevelsItem lowItem(low, &plot);
    KnownLevelsItem highItem(high, &plot);
    lowItem.update();
    highItem.update();
    // Equal indices would give both items the same z, and the order checked at the end could not
    // hold.
    ASSERT_NE(low->stackingIndex(), high->stackingIndex());
    for (const auto &[area, item] : {std::pair{low, &lowItem}, std::pair{high, &highItem}}) {
        // Neighbouring indices lie 0.001 apart and an area's markers 0.0001 above its raster. At
        // index 2 the raster is at 20.002 and its markers at 20.0021, still below the raster of
        // index 3 at 20.003. Labels, at 100, are above them all.
        const double z = 20.0 + 0.001 * area->stackingIndex();
        EXPECT_DOUBLE_EQ(item->z(), z);
        EXPECT_DOUBLE_EQ(item->rasterZ(), z);
        EXPECT_DOUBLE_EQ(item->positionMarker()->z(), z + 0.0001);
        for (const QwtPlotMarker *handle : item->handles())
            EXPECT_DOUBLE_EQ(handle->z(), z + 0.0001);
        EXPECT_EQ(item->label()->z(), 100);
    }
    EXPECT_GT(highItem.z(), lowItem.z());
}

TEST_F(ListenerAreaPlotItemTest, TheRotationHandleStays22PixelsFromItsAnchorAtEveryZoom)
{
    Tebil::ListenerAreaObject *area = rectangle(6, 4, 0.5, 90.0);
    KnownLevelsItem item(area, &plot);
    item.update();
    item.setHandlesVisible(true);
    ASSERT_EQ(item.handles().size(), area->handles().size());
    // Handle 0 is the rotation handle; at least one more is needed for the comparison after the
    // loop to check anything.
    ASSERT_GT(item.handles().size(), 1);
    EXPECT_TRUE(item.rotationLine()->isVisible());
    // Half the axis range in metres, so the scale is changed both ways from where it started.
    for (const double half : {30.0, 5.0, 200.0}) {
        DaduiTest::setUpPlot(plot, -half, half);
        // The distance is fixed in pixels, so the handle's position in metres has to be worked out
        // anew after each change of scale.
        item.scaleChanged();
        const QwtScaleMap x = plot.canvasMap(QwtPlot::xBottom);
        const QwtScaleMap y = plot.canvasMap(QwtPlot::yLeft);
        // The area's first handle is the anchor on the area itself. The item's first handle is
        // drawn away from it, so the two are compared in canvas pixels.
        const QPointF anchor = QwtScaleMap::transform(x, y, area->handles().first());
        const QPointF handle = QwtScaleMap::transform(x, y, item.handles().first()->value());
        EXPECT_NEAR(QLineF(anchor, handle).length(), 22.0, 1e-6) << half;
        // At 90 degrees the handle stands straight above its anchor on screen.
        EXPECT_NEAR(handle.x(), anchor.x(), 1e-6);
        // Canvas y runs downwards, so a smaller value is higher up.
        EXPECT_LT(handle.y(), anchor.y());
        ASSERT_EQ(item.rotationLine()->dataSize(), 2u);
        EXPECT_EQ(item.rotationLine()->sample(0), area->handles().first());
    }
    // The other handles are not offset: they lie exactly on the points that the area gives.
    for (int i = 1; i < item.handles().size(); ++i)
        EXPECT_EQ(item.handles().at(i)->value(), area->handles().at(i)) << i;
}

TEST_F(ListenerAreaPlotItemTest, HitsAreOnTheOutlineAndOnTheHandles)
{
    Tebil::ListenerAreaObject *area = rectangle(20, 20, 1.0);
    KnownLevelsItem item(area, &plot);
    item.update();
    // The square runs from (0, -10) to (20, 10).
    EXPECT_TRUE(item.contains(QPointF(DaduiTest::metresOf(plot, 19), 0)));
    // Together with the line above this puts the reach of the outline between 19 and 21 pixels,
    // measured inwards from the edge at x = 0.
    EXPECT_FALSE(item.contains(QPointF(DaduiTest::metresOf(plot, 21), 0)));
    EXPECT_FALSE(item.contains(QPointF(10, 0))) << "deep inside does not hit";
    EXPECT_TRUE(item.contains(QPointF(10, 10 - DaduiTest::metresOf(plot, 5))));

    // Handles that are hidden cannot be hit: index and priority are both -1.
    EXPECT_EQ(item.handleAt(QPointF(10, 0)), (HandleHit{-1, -1}));
    item.setHandlesVisible(true);
    const QList<QPointF> points = area->handles();
    for (int i = 1; i < points.size(); ++i) {
        // Handles can share a place. indexOf() finds the first of them, and handleAt() can report
        // just one index per point, so later duplicates are passed over.
        if (points.indexOf(points.at(i)) != i)
            continue;
        // A point 7 pixels beside a handle still counts as a hit on it.
        EXPECT_EQ(item.handleAt(points.at(i) + QPointF(DaduiTest::metresOf(plot, 7), 0)).index, i);
        EXPECT_EQ(item.handleAt(points.at(i)).priority, 1);
    }
    // The rotation handle is hit where it is drawn, away from its anchor, hence the item's own
    // position is used here.
    EXPECT_EQ(item.handleAt(item.handles().first()->value()), (HandleHit{0, 1}));
    EXPECT_EQ(item.handleAt(QPointF(10, 0)), (HandleHit{-1, -1}));

    const QwtSymbol *normal = item.handles().at(1)->symbol();
    EXPECT_EQ(normal->brush().color(), QColor(Qt::yellow));
    EXPECT_EQ(normal->size(), QSize(11, 11));
    // Handle 1 changes to the highlight brush while handle 2 keeps the normal one, so the change
    // does not spread.
    item.setActiveHandle(1);
    EXPECT_EQ(item.handles().at(1)->symbol()->brush().color(), QColor(Qt::red));
    EXPECT_EQ(item.handles().at(2)->symbol()->brush().color(), QColor(Qt::yellow));
}

TEST_F(ListenerAreaPlotItemTest, TheMarkerPointsAtTheFrontAndTheLabelNamesTheArea)
{
    Tebil::ListenerAreaObject *area = rectangle(6, 4, 0.5, 0.0);
    // The label is rich text with the name in bold, so characters that mean markup have to be
    // escaped, or "<Balcony>" would be taken for a tag.
    area->setValue(QStringLiteral("name"), QStringLiteral("Stalls & <Balcony>"));
    area->setValue(QStringLiteral("colour"), QStringLiteral("#102030"));
    KnownLevelsItem item(area, &plot);
    item.update();
    EXPECT_EQ(item.label()->text().text(), QStringLiteral("<b>Stalls &amp; &lt;Balcony&gt;</b>"));
    EXPECT_EQ(item.label()->rect(), item.path().boundingRect());
    // The label stays hidden until the item is hovered, though its text and rectangle are already
    // set.
    EXPECT_FALSE(item.label()->isVisible());
    EXPECT_EQ(item.positionMarker()->value(), area->referencePoint());
    EXPECT_EQ(item.positionMarker()->value(), QPointF(0, 0));

    const QwtSymbol *arrow = item.positionMarker()->symbol();
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->style(), QwtSymbol::Path);
    // The arrow's path is in pixels relative to the reference point and begins at its tip, 10
    // pixels away.
    EXPECT_EQ(arrow->path().elementAt(0), QPointF(-10, 0)) << "the tip points to -x at 0 degrees";
    // The area's own colour fills the arrow, with an alpha of 180 that rises to 230 on hovering;
    // the border changes from the normal to the active colour.
    EXPECT_EQ(arrow->brush().color(), QColor(0x10, 0x20, 0x30, 180));
    EXPECT_EQ(arrow->pen().color(), QColor(Qt::gray));

    item.setHovered(true);
    EXPECT_TRUE(item.label()->isVisible());
    EXPECT_EQ(item.positionMarker()->symbol()->brush().color().alpha(), 230);
    EXPECT_EQ(item.positionMarker()->symbol()->pen().color(), QColor(Qt::white));

    area->setValue(QStringLiteral("dir_phi"), 90.0);
    item.update();
    const QPointF tip = item.positionMarker()->symbol()->path().elementAt(0);
    EXPECT_NEAR(tip.x(), 0.0, 1e-9);
    // Turning (-10, 0) counterclockwise by 90 degrees gives (0, -10) where y runs up. In pixels y
    // runs down, so the sign changes and the tip is at (0, 10).
    EXPECT_NEAR(tip.y(), 10.0, 1e-9) << "turned counterclockwise on screen, where y runs down";
}

TEST_F(ListenerAreaPlotItemTest, DeletingTheItemWaitsForTheRunningJob)
{
    Tebil::ListenerAreaObject *area = rectangle(10, 4, 0.05);
    auto item = std::make_unique<KnownLevelsItem>(area, &plot);
    // Makes the job last long enough to be still running when the item is deleted.
    item->delayUs = 500;
    item->update();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !item->jobs.isEmpty() && item->watcher().isRunning(); }, 20000));
    // A copy of the future stays valid after the item and its list of jobs are gone.
    const QFuture<double> running = item->jobs.last();
    item.reset();
    // Asked right after the deletion, with no waiting in the test itself: the destructor has to
    // have waited for the job.
    EXPECT_TRUE(running.isFinished());
}

TEST_F(ListenerAreaPlotItemTest, ClosingAViewOfManyMapsComputesNoMoreThanTheJobsStartedInTheQueue)
{
    // Many slow maps under way, as a view of a large venue is closed. The
    // view stops every map before it deletes any, in an order of its own:
    // otherwise a deletion lets a queued level of another item start, only for
    // the next deletion to wait for it.
    struct Case
    {
        const char *name;
        bool lastFirst;
    };
    // Both orders are tried, as the result must not depend on which item is deleted first.
    for (const Case &c : {Case{"last one first", true}, Case{"first one first", false}}) {
        SCOPED_TRACE(c.name);
        // Declared before the items so that the counters are destroyed after them, as jobs on the
        // pool count through these pointers.
        std::atomic<int> evaluated{0};
        std::atomic<int> launched{0};
        std::vector<std::unique_ptr<KnownLevelsItem>> items;
        for (int i = 0; i < 12; ++i) {
            Tebil::ListenerAreaObject *area = rectangle(10, 4, 0.05);
            items.push_back(std::make_unique<KnownLevelsItem>(area, &plot));
            items.back()->delayUs = 1000;
            items.back()->evaluated = &evaluated;
            items.back()->launched = &launched;
            items.back()->update();
        }
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] {
                // No item may still be pending, and at least one point must have been computed, so
                // that the maps are stopped while work is really under way.
                return evaluated.load() > 0
                       && std::none_of(items.cbegin(), items.cend(),
                                       [](const auto &item) { return item->isMapPending(); });
            },
            20000))
            << "every item has launched its coarse level";
        for (const auto &item : items)
            item->stopMapping();
        // On a slow machine some levels may have finished, and their items gone on to the next.
        int running = 0;
        int points = 0;
        // Adds up the batches of all unfinished jobs. Points already computed in them are counted
        // as well, which makes the sum an upper limit for what may still be evaluated.
        for (const auto &item : items) {
            const QList<int> sizes = item->batchSizes();
            for (int j = 0; j < item->jobs.size(); ++j) {
                if (!item->jobs.at(j).isFinished()) {
                    ++running;
                    points += sizes.value(j);
                }
            }
        }
        EXPECT_LE(running, Zuv::Dad::MapJobQueue::shared()->limit()) << "only the queue's started jobs reached the pool";

        // Both counters are read after the stop and before the first deletion, so the differences
        // below cover the deletions alone.
        const int before = evaluated.load();
        const int launchedBefore = launched.load();
        // Popping from the back deletes the newest item first; the other branch leaves the
        // deletion to the vector.
        if (c.lastFirst) {
            while (!items.empty())
                items.pop_back();
        } else {
            items.clear();
        }
        // What a started job was computing ends; nothing queued behind it starts.
        EXPECT_LE(evaluated.load() - before, points);
        EXPECT_EQ(launched.load() - launchedBefore, 0) << "a level started while the items were deleted";
        EXPECT_EQ(Zuv::Dad::MapJobQueue::shared()->waiting(), 0);
    }
}

TEST_F(ListenerAreaPlotItemTest, ThePlanViewsKindMapsWithTheSimulation)
{
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    Tebil::ListenerAreaObject *area = rectangle(2, 2, 0.5);
    Zuv::Dad::ListenerAreaPlotItemScenario item(area, simulation, manager->scenario(), &plot);
    EXPECT_EQ(item.mappingData().resampleMode(), QwtMatrixRasterData::BilinearInterpolation)
        << "interpolation mode 1 of a new scenario";
    // The mode is changed on the scenario and not on the item, which has to pick it up without a
    // call to update().
    manager->scenario()->setValue(QStringLiteral("interpolation_mode"), 0);
    EXPECT_EQ(item.mappingData().resampleMode(), QwtMatrixRasterData::NearestNeighbour);

    // Switched off, the simulation gives the lowest level everywhere: nothing is mapped, as a raster would show
    // that field as a result.
    item.update();
    EXPECT_FALSE(item.isMapPending());
    EXPECT_FALSE(item.isRasterVisible());

    simulation->setActive(true);
    // Switches the simulation off again even when an assertion ends the test early. Declared after
    // the item, it runs while the item still exists.
    const auto off = qScopeGuard([simulation] { simulation->setActive(false); });
    // No update() is called in between: the item itself follows the simulation's switch, and
    // further down its change of band.
    EXPECT_TRUE(item.isMapPending()) << "switched on, the simulation maps the area";
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return item.isRasterVisible() && !item.progressWatcher()->isRunning(); }, 20000));
    EXPECT_EQ(item.mappingData().valueMatrix().size(), 25) << "2 m at 0.5 m: 5 points a side at least";

    // The old raster belongs to the former band, so it must disappear at once and not stay until
    // new levels arrive.
    simulation->setFrequencyBand(Tebik::OctaveBandSet(3, 24, 24));
    EXPECT_FALSE(item.isRasterVisible());
    EXPECT_TRUE(item.isMapPending());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return item.isRasterVisible(); }, 20000));

    simulation->setActive(false);
    EXPECT_FALSE(item.isRasterVisible());
    EXPECT_FALSE(item.isMapPending()) << "switched off again, no map";
}

TEST_F(ListenerAreaPlotItemTest, TheBeamSteeringKindShowsNothingWithoutArrayOrBand)
{
    Tebil::ListenerAreaObject *area = rectangle(4, 4, 0.5);
    Zuv::Dad::ListenerAreaPlotItemBsa item(area, &plot);
    item.setOutlineStyle(2);
    EXPECT_EQ(item.outlineStyle(), 2);
    // Made before the first request, so that the start of the series cannot be missed.
    QSignalSpy started(item.progressWatcher().get(), &Zuv::Dad::ProgressWatcher::started);
    item.update();
    // Comes right after update(), while that request is still waiting. The two share one series,
    // which is why a single start is expected.
    item.setFrequencies({1000.0, 1100.0});
    EXPECT_TRUE(item.isMapPending()) << "a new band maps again";
    // Without an array the job is over before it began: the progress series ends, nothing is drawn.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] { return started.count() == 1 && !item.isMapPending() && !item.progressWatcher()->isRunning(); }, 5000));
    EXPECT_FALSE(item.isRasterVisible());
}

TEST_F(ListenerAreaPlotItemTest, TheDrawnRasterFollowsEveryChangeOfItsData)
{
    // An item keeps its rendered raster between repaints; after each change
    // it must draw what a new item in the same state draws.
    struct State
    {
        // The defaults are the state that each item is first drawn in; a case then changes one of
        // the three values.
        QwtInterval range{40, 90};
        bool interpolated = false;
        double shift = 0.0;
    };
    struct Case
    {
        const char *name;
        State changed;
    };
    const Case cases[] = {
        {"the colour range", {QwtInterval(55, 70), false, 0.0}},
        {"the interpolation", {QwtInterval(40, 90), true, 0.0}},
        {"the area moved and mapped again", {QwtInterval(40, 90), false, 3.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tebil::ListenerAreaObject *area = rectangle(10, 4, 0.5);
        // The same settings go to the tested item and to the reference, so that they differ only
        // in what was drawn before.
        const auto apply = [&](KnownLevelsItem &item, const State &state) {
            item.setSplInterval(state.range);
            item.setInterpolation(state.interpolated);
        };
        KnownLevelsItem item(area, &plot);
        apply(item, State());
        item.update();
        ASSERT_TRUE(finish(item));
        // This rendering matters beyond the comparison: it makes the item keep a raster, which it
        // must not draw again after the change.
        const QImage before = rendered(plot);

        apply(item, c.changed);
        if (c.changed.shift != 0.0) {
            // The shift is added to the present position, as the reference maps the same area and
            // has to find it in the same place.
            area->setValue(QStringLiteral("pos_x"), area->value(QStringLiteral("pos_x")).toDouble() + c.changed.shift);
            // The view forwards the area's changes.
            item.update();
            ASSERT_TRUE(finish(item));
        }
        const QImage after = rendered(plot);

        // Declared before the reference item, so the item is destroyed first. On its own plot the
        // reference has nothing kept from an earlier rendering.
        QwtPlot fresh;
        setUpLikePlot(fresh);
        KnownLevelsItem reference(area, &fresh);
        apply(reference, c.changed);
        reference.update();
        ASSERT_TRUE(finish(reference));
        // Guards the next check: if the change had no visible effect, an outdated raster would
        // pass as a correct one.
        EXPECT_NE(after, before) << "the change shows";
        EXPECT_EQ(after, rendered(fresh));
        // Takes the area away again, so that each case adds its own.
        area->remove();
    }
}

TEST_F(ListenerAreaPlotItemTest, TheRasterDrawnWhileLevelsArriveEndsAsTheFinestLevel)
{
    Tebil::ListenerAreaObject *area = rectangle(10, 4, 0.05);
    // Both ways of resampling: they key the rendered image differently.
    for (const bool interpolated : {false, true}) {
        SCOPED_TRACE(interpolated ? "bilinear" : "nearest");
        KnownLevelsItem item(area, &plot);
        item.setInterpolation(interpolated);
        item.setSplInterval(QwtInterval(40, 90));
        // Keeps the finer levels busy, so that the coarse raster can be rendered before they
        // arrive.
        item.delayUs = 200;
        item.update();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return item.isRasterVisible(); }, 20000));
        ASSERT_GT(item.levelsLeft(), 0) << "a coarse level is shown while finer ones compute";
        // Drawn in the middle of the series, so that the item holds an image of the coarse level.
        // If it were used again, the last rendering would differ from the reference.
        const QImage coarse = rendered(plot);
        ASSERT_TRUE(finish(item));
        const QImage finest = rendered(plot);

        QwtPlot fresh;
        setUpLikePlot(fresh);
        KnownLevelsItem reference(area, &fresh);
        reference.setInterpolation(interpolated);
        reference.setSplInterval(QwtInterval(40, 90));
        // The reference runs without a delay and is rendered once, after its last level.
        reference.update();
        ASSERT_TRUE(finish(reference));
        EXPECT_NE(finest, coarse);
        EXPECT_EQ(finest, rendered(fresh));
    }
}

TEST_F(ListenerAreaPlotItemTest, LevelsArrivingTogetherAreDrawnByOneReplotAfterTheLast)
{
    // Records, at each replot, how many items had their finest level merged.
    struct CountingPlot : QwtPlot
    {
        void replot() override
        {
            // Noted before the base class draws. The counter is not set until the items exist, so
            // a replot during the plot's setup is recorded as 0.
            seen.append(done ? done() : 0);
            QwtPlot::replot();
        }
        std::function<int()> done;
        QList<int> seen;
    };
    // Declared before the items, which are therefore destroyed while their plot still exists.
    CountingPlot view;
    DaduiTest::setUpPlot(view);
    std::vector<std::unique_ptr<KnownLevelsItem>> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(std::make_unique<KnownLevelsItem>(rectangle(10, 4, 0.05), &view));
    view.done = [&] {
        return int(std::count_if(items.cbegin(), items.cend(), [](const auto &item) { return item->done(); }));
    };
    for (const auto &item : items)
        item->update();
    // Asks the items directly and not the recorded replots, since the replot that shows the last
    // level may come later.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return view.done() == 6; }, 20000));
    int levels = 0;
    for (const auto &item : items)
        levels += item->batches.size();
    ASSERT_GE(levels, 18) << "three levels each";
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !view.seen.isEmpty() && view.seen.last() == 6; }, 5000))
        << "a replot follows the last level";
    // One replot for each level would make the two numbers equal; fewer means that levels arriving
    // close together were drawn together.
    EXPECT_LT(view.seen.size(), levels);
    // Nothing may follow: a replot still due would come within the replot delay.
    QTest::qWait(2 * ListenerAreaPlotItem::LevelReplotMs);
    EXPECT_EQ(view.seen.last(), 6);
    // Exactly one replot saw all six items done, so the last level was drawn once and not again.
    EXPECT_EQ(view.seen.count(6), 1) << "nothing left to draw after the last level";
}

TEST_F(ListenerAreaPlotItemTest, DrawsItsRasterOutlineMarkerAndHandles)
{
    auto *sector = added<Tebil::ListenerAreaObject>(Tebil::ListenerObject::SectorArea);
    sector->setValue(QStringLiteral("mapping_resolution"), 0.2);
    KnownLevelsItem item(sector, &plot);
    item.setSplInterval(QwtInterval(40, 90));
    item.update();
    ASSERT_TRUE(finish(item));
    // Hovering, visible handles and an active handle bring every part of the item into the one
    // picture.
    item.setHovered(true);
    item.setHandlesVisible(true);
    item.setActiveHandle(2);
    QImage image(plot.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QwtPlotRenderer().renderTo(&plot, image);
    // The picture is saved for viewing when the variable names a directory; otherwise the drawing
    // just has to run through.
    if (qEnvironmentVariableIsSet("ZUV_DADUI_RENDER_DIR"))
        image.save(QDir(qEnvironmentVariable("ZUV_DADUI_RENDER_DIR")).filePath(QStringLiteral("area.png")));
    // The value axis keeps the interval that was set, not the smallest and largest level found in
    // the area.
    EXPECT_EQ(item.mappingData().interval(Qt::ZAxis), QwtInterval(40, 90));
}

} // namespace
