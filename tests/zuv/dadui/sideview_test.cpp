// The side view and its parts over a working scenario: audience profiles of
// real areas (and of test outlines) cut by a plane the test sets, the
// loudspeaker side items of the speaker-system fixture's systems, and the
// whole view (plane choice, raster, modes, strip) on an offscreen plot of
// fixed size; checked through samples, item data, axis ranges and signals.

#include "rectanglearea.h"
#include "scenarioviewfixture.h"
#include "testplot.h"

#include "logcapture.h"

#include "zuv/dad/futureresults.h"
#include "zuv/dadui/geomgraphicsitem.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/sideplotitems.h"
#include "zuv/dadui/sideviewcontrols.h"
#include "zuv/dadui/sideviewwidget.h"

#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/file/scenario.h"

#include "tebik/widgets/inputs/placeholdercombobox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/curveplot.h"

#include <QAction>
#include "waituntil.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtConcurrent>

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_spectrogram.h>

#include <cmath>

using Tebil::Dad::UiMode;
using Zuv::Dad::ListenerAreaSidePlotItem;
using Zuv::Dad::SideViewObjectsModel;
using Zuv::Dad::SideViewWidget;
using Zuv::Dad::SpeakerSideScenarioPlotItem;

namespace {

//! An audience area of any outline; its surface height is a tenth of the plan x.
class OutlineArea : public Tebil::ListenerAreaObject
{
public:
    // The record ties the object to a database row, while the outline is handed in and need not
    // match the shape stored there. Only the outline, its bounds and the height carry meaning;
    // grid, surface, normal and handles are fixed answers.
    OutlineArea(Tebil::ListenerObjectsModel *model, const QSqlRecord &record, const QPolygonF &outline)
        : ListenerAreaObject(model, record)
        , mOutline(outline)
    {
    }
    QPolygonF outline() override { return mOutline; }
    // A height that depends on x alone makes profile values easy to check: a crossing at x 30 must
    // come out at 3 m.
    double heightAt(const QPointF &point) override { return point.x() / 10.0; }
    QPointF centre() override { return mOutline.boundingRect().center(); }
    bool isPolygonal() const override { return true; }
    QList<QVector3D> mappingGrid(double) override { return {}; }
    double surfaceArea() override { return 0.0; }
    QVector3D normal() override { return QVector3D(0, 0, 1); }
    QList<QPointF> handles() override { return {}; }
    QSet<QString> moveHandle(int, const QPointF &) override { return {}; }

protected:
    QSize shapeIconSize() const override { return QSize(8, 8); }
    void drawShapeIcon(QPainter &) const override {}

private:
    QPolygonF mOutline;
};

QPolygonF polygonOf(std::initializer_list<QPointF> points)
{
    // The points are taken as given and the outline is not closed here, so callers repeat the
    // first point at the end.
    QPolygonF result;
    for (const QPointF &p : points)
        result << p;
    return result;
}

//! The stretches of a profile: the points between its NaN separators.
QList<QVector<QPointF>> stretchesOf(const QVector<QPointF> &profile)
{
    // A NaN opens a stretch, so the profile must start with one: points ahead of the first NaN are
    // dropped. NaN, a, b, NaN, c, d gives two stretches of two points, and a trailing NaN would
    // show up as an extra empty stretch.
    QList<QVector<QPointF>> stretches;
    for (const QPointF &p : profile) {
        if (std::isnan(p.x()))
            stretches.append(QVector<QPointF>());
        else if (!stretches.isEmpty())
            stretches.last().append(p);
    }
    return stretches;
}

// Side items on a bare plot whose projection line the test sets itself. Items are locals of the
// tests and so go before the plot and the areas they point to; the areas in turn go before the
// model, which belongs to the base class.
class SideItemsTest : public DaduiTest::ScenarioViewTest
{
protected:
    SideItemsTest()
    {
        DaduiTest::setUpPlot(plot);
        // The pen expectations of the tests rest on these colours: gray and white for the area
        // border at rest and active, dark gray and white for the speaker edge unselected and
        // selected.
        plot.setProperty("listenerObjectBorderColor", QColor(Qt::gray));
        plot.setProperty("listenerObjectActiveBorderColor", QColor(Qt::white));
        plot.setProperty("speakerEdgeColor", QColor(Qt::white));
        plot.setProperty("speakerEdgeInactiveColor", QColor(Qt::darkGray));
    }

    OutlineArea *shaped(const QPolygonF &outline)
    {
        // The rectangle is added just to obtain a valid record for the new area. It stays in the
        // model as an object of its own, 1 m by 1 m, next to the area returned here.
        Tebil::ListenerAreaObject *row = ScenarioDbTest::addRectangle(model, 0, 0, 0, 1, 1);
        outlines.push_back(std::make_unique<OutlineArea>(model, row->record(QString()), outline));
        // The fixture keeps ownership. The areas sit behind unique pointers, so a pointer handed
        // out earlier stays valid when a later call makes the vector grow.
        return outlines.back().get();
    }
    Tebil::LoudspeakerSystemObject *placed(const QString &name, double x, double y, double phi = 0.0, double z = 2.0)
    {
        addSystem(name, x, y, phi, z);
        // addSystem() writes straight to the database, so the devices model has to read it again
        // before the system can be found by name.
        manager->devicesModel()->reload();
        return system(name);
    }

    DaduiTest::ProjectedPlot plot;
    std::vector<std::unique_ptr<OutlineArea>> outlines;
};

} // namespace

TEST_F(SideItemsTest, AProfileHasOneStretchPerPairOfCrossings)
{
    // The rectangle reaches from x 0 to 10 and y -4 to 4; it rises by 2 m to its back.
    Tebil::ListenerAreaObject *rect = ScenarioDbTest::addRectangle(model, 0, 0, 1, 10, 8, 0, 2);
    // One item serves all cases in turn, so a profile left over from the case before would be
    // caught, above all by the two that expect nothing.
    ListenerAreaSidePlotItem item(rect, &plot);
    struct Case
    {
        const char *name;
        QLineF plane;
        QList<QVector<QPointF>> stretches;
    };
    // Distances count from the line's first point along its direction, and the line is cut beyond
    // both its ends. From x -5 the edges at 0 and 10 lie at 5 and 15; backwards from x 20 they lie
    // at 20 and 10, so the higher back comes first. Across, at x 5, the height is 1 + 2 * 5 / 10 =
    // 2. The last line, x + y = 14, meets the rectangle in the corner (10, 4) alone, which
    // encloses no stretch.
    const Case cases[] = {
        {"AlongTheDepth", QLineF(-5, 0, -4, 0), {{QPointF(5, 1), QPointF(15, 3)}}},
        {"Backwards", QLineF(20, 0, 19, 0), {{QPointF(10, 3), QPointF(20, 1)}}},
        {"Across", QLineF(5, 0, 5, 1), {{QPointF(-4, 2), QPointF(4, 2)}}},
        {"Missing", QLineF(0, 10, 1, 10), {}},
        {"TouchingACorner", QLineF(9, 5, 10, 4), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plot.line = c.plane;
        // Setting the line is a plain assignment that tells nobody, so the item has to be asked to
        // read it again.
        item.update();
        const auto stretches = stretchesOf(item.profile());
        ASSERT_EQ(stretches.size(), c.stretches.size());
        EXPECT_EQ(item.isShown(), !c.stretches.isEmpty());
        for (int i = 0; i < stretches.size(); ++i) {
            ASSERT_EQ(stretches.at(i).size(), c.stretches.at(i).size());
            for (int j = 0; j < stretches.at(i).size(); ++j) {
                EXPECT_NEAR(stretches.at(i).at(j).x(), c.stretches.at(i).at(j).x(), 1e-6) << j;
                EXPECT_NEAR(stretches.at(i).at(j).y(), c.stretches.at(i).at(j).y(), 1e-6) << j;
            }
        }
    }

    // Shown, the curves carry the profile and the outline pens; hovered, the label names the area.
    plot.line = QLineF(-5, 0, -4, 0);
    rect->setValue(QStringLiteral("name"), QStringLiteral("Floor <1>"));
    // The last case left an empty profile and update() is not called again here, so the changes of
    // name and hover must themselves bring the curves up to date.
    item.setHovered(true);
    // One NaN separator and the two ends of the stretch.
    EXPECT_EQ(item.outerCurve()->dataSize(), 3u);
    EXPECT_EQ(item.outerCurve()->pen().color(), QColor(Qt::white)) << "active outer pen";
    // The active outer width of outline style 0; at rest it would be 3.
    EXPECT_EQ(item.outerCurve()->pen().widthF(), 5.0);
    EXPECT_TRUE(item.label()->isVisible());
    // The label is rich text, so the name has to be escaped, or the text between the angle
    // brackets would be taken for a tag and vanish.
    EXPECT_EQ(item.label()->text().text(), QStringLiteral("<b>Floor &lt;1&gt;</b>"));
    // At distance 10 the plane is over x 5, where the surface is 2 m high, so this point lies on
    // the profile; the next one is 7 m above it.
    EXPECT_TRUE(item.contains(QPointF(10, 2)));
    EXPECT_FALSE(item.contains(QPointF(10, 9)));
    // The point hits the profile itself, yet it yields the default hit: the side profile offers no
    // handle to drag there.
    EXPECT_EQ(item.handleAt(QPointF(10, 2)), Zuv::Dad::HandleHit());
    EXPECT_EQ(item.object(), rect);
    item.setHovered(false);
    EXPECT_FALSE(item.label()->isVisible());
}

TEST_F(SideItemsTest, CurvedAreasAreSampledEveryHalfMetreAndDrawnAsSplines)
{
    auto *sector = added<Tebil::ListenerAreaObject>(Tebil::ListenerObject::SectorArea);
    const QPolygonF outline = sector->outline();
    const QRectF bounds = outline.boundingRect();
    // A plane parallel to the y axis through the middle of the bounds. It starts 5 m ahead of
    // them, so the crossings lie at positive distances.
    plot.line = QLineF(bounds.center().x(), bounds.top() - 5, bounds.center().x(), bounds.top() - 4);
    ListenerAreaSidePlotItem item(sector, &plot);
    item.update();
    const auto stretches = stretchesOf(item.profile());
    ASSERT_EQ(stretches.size(), 1);
    const QVector<QPointF> &samples = stretches.first();
    ASSERT_GE(samples.size(), 3);
    const double step = samples.at(1).x() - samples.at(0).x();
    // Half a metre is the upper bound, not the step itself. The stretch is divided evenly so that
    // the last sample falls on the far crossing: 3.2 m would fit in 7 steps of about 0.457 m
    // rather than 6 of 0.5 and a short rest.
    EXPECT_LE(step, 0.5 + 1e-9);
    for (int i = 1; i < samples.size(); ++i)
        EXPECT_NEAR(samples.at(i).x() - samples.at(i - 1).x(), step, 1e-6) << "evenly spaced";
    EXPECT_TRUE(item.outerCurve()->testCurveAttribute(QwtPlotCurve::Fitted));
    EXPECT_TRUE(item.innerCurve()->testCurveAttribute(QwtPlotCurve::Fitted));

    // A ring crossed through its hole: two stretches with a gap between them. The plane is found
    // among lines across the ring's bounds as one that meets the outline four times.
    auto *ring = added<Tebil::ListenerAreaObject>(Tebil::ListenerObject::AnnularSectorArea);
    const QRectF ringBounds = ring->outline().boundingRect();
    QLineF fourTimes;
    // The ring's default shape is not assumed: horizontal and vertical lines at fortieths of its
    // bounds are tried until one has four crossings. A null line stands for "not found yet" and
    // ends the loop once it is replaced.
    for (int i = 1; i < 40 && fourTimes.isNull(); ++i) {
        for (const QLineF &candidate :
             {QLineF(ringBounds.left(), ringBounds.top() + ringBounds.height() * i / 40.0, ringBounds.left() + 1,
                     ringBounds.top() + ringBounds.height() * i / 40.0),
              QLineF(ringBounds.left() + ringBounds.width() * i / 40.0, ringBounds.top(),
                     ringBounds.left() + ringBounds.width() * i / 40.0, ringBounds.top() + 1)}) {
            // The candidates are 1 m long, so pointAt() counts in metres and the tested segment
            // reaches 5 km to both sides, well past the outline.
            if (Tebil::Dad::lineOutlineIntersections(QLineF(candidate.pointAt(-5000), candidate.pointAt(5000)),
                                                     ring->outline())
                    .size() == 4)
                fourTimes = candidate;
        }
    }
    ASSERT_FALSE(fourTimes.isNull());
    plot.line = fourTimes;
    ListenerAreaSidePlotItem ringItem(ring, &plot);
    ringItem.update();
    const auto ringStretches = stretchesOf(ringItem.profile());
    // Four crossings pair up as first with second and third with fourth; joining all of them would
    // draw a floor across the hole.
    ASSERT_EQ(ringStretches.size(), 2);
    EXPECT_TRUE(ringItem.isShown());
    EXPECT_LT(ringStretches.at(0).last().x(), ringStretches.at(1).first().x()) << "a gap between them";
}

TEST_F(SideItemsTest, OddCrossingsDrawTheOuterStretchOfThreeAndNothingOfFive)
{
    // Along y 5 this outline is met at x 2, 10 and 30. The one at 2 is a corner, where two edges
    // meet and which counts once, and that is what makes the number odd.
    OutlineArea *three = shaped(polygonOf({{1, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 3}, {2, 5}, {1, 0}}));
    // The extra notch between x 20 and 25 adds two crossings, so the line y 5 meets this one at 2,
    // 10, 20, 25 and 30.
    OutlineArea *five = shaped(
        polygonOf({{1, 0}, {30, 0}, {30, 10}, {25, 10}, {25, 3}, {20, 3}, {20, 10}, {10, 10}, {10, 3}, {2, 5}, {1, 0}}));
    plot.line = QLineF(0, 5, 1, 5);
    ListenerAreaSidePlotItem first(three, &plot);
    first.update();
    const auto stretches = stretchesOf(first.profile());
    ASSERT_EQ(stretches.size(), 1);
    // With three crossings the stretch runs from the nearest to the farthest, 2 to 30, and passes
    // over the one at 10.
    EXPECT_NEAR(stretches.first().first().x(), 2.0, 1e-6);
    EXPECT_NEAR(stretches.first().last().x(), 30.0, 1e-6);
    EXPECT_NEAR(stretches.first().last().y(), 3.0, 1e-6) << "the height at x 30";

    // Capturing starts after the first item is done, so the counts belong to the outline with five
    // crossings alone.
    ZuvTest::LogCapture log;
    ListenerAreaSidePlotItem second(five, &plot);
    second.update();
    EXPECT_FALSE(second.isShown());
    EXPECT_FALSE(second.label()->isVisible());
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("NOT IMPLEMENTED")), 1);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Listener Area")), 1);
    // The plane has not changed, yet the second update warns again: the item does not remember
    // that it has already reported the outline.
    second.update();
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("NOT IMPLEMENTED")), 2) << "once per update";
}

TEST_F(SideItemsTest, SpeakersFadeWithTheirDistanceFromThePlane)
{
    struct Case
    {
        double y;
        double opacity; // 0: hidden
    };
    // The values fit 1 - |y| / 15: at 7.5 m on either side half the opacity is left, and from 15 m
    // on the system is hidden rather than drawn fully transparent.
    const Case cases[] = {{0, 1.0}, {7.5, 0.5}, {-7.5, 0.5}, {15, 0.0}, {20, 0.0}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        // Systems are looked up by name and those of earlier cases stay in the scenario, so the
        // names are numbered to keep them apart.
        Tebil::LoudspeakerSystemObject *system = placed(QStringLiteral("S%1").arg(++n), 3, c.y);
        SpeakerSideScenarioPlotItem item(system, &plot);
        item.updateAppearance();
        EXPECT_EQ(item.sideItem()->isVisible(), c.opacity > 0.0);
        if (c.opacity > 0.0) {
            EXPECT_NEAR(item.sideItem()->opacity(), c.opacity, 1e-6);
            // The drawing's origin is the system's distance along the plane and its height, x 3
            // and z 2; how far it stands off the plane shows in the opacity alone.
            EXPECT_EQ(item.sideItem()->offset(), QPointF(3, 2));
            EXPECT_EQ(item.sideItem()->outlines().size(), system->componentCount());
            EXPECT_TRUE(item.contains(item.sideItem()->boundingRect().center()));
        } else {
            // The point is the hidden system's own place, so an invisible item must not catch the
            // pointer there.
            EXPECT_FALSE(item.contains(QPointF(3, 2)));
        }
    }
}

// Selection, not hovering, brings out the aim lines and the bright edge; hovering shows the label.
// The aim curves exist beforehand, so selecting switches their visibility.
TEST_F(SideItemsTest, OnlyTheSelectedSpeakerShowsItsAimLinesAndTheActiveEdge)
{
    Tebil::LoudspeakerSystemObject *system = placed(QStringLiteral("Main"), 0, 0);
    SpeakerSideScenarioPlotItem item(system, &plot);
    item.updateAppearance();
    EXPECT_EQ(item.sideItem()->aimLinesVisible(), 0);
    EXPECT_EQ(item.sideItem()->edgePen().color(), QColor(Qt::darkGray));
    EXPECT_FALSE(item.sideItem()->aimLines().isEmpty()) << "built, only not drawn";
    item.setSelected(true);
    EXPECT_EQ(item.sideItem()->aimLinesVisible(), 1);
    EXPECT_EQ(item.sideItem()->edgePen().color(), QColor(Qt::white));
    EXPECT_EQ(item.sideItem()->aimPen().color().alpha(), 120);
    // An aim line of a system aimed along the plane runs along d, 5000 m long.
    const QwtPlotCurve *aim = item.sideItem()->aimLines().first();
    EXPECT_NEAR(QLineF(aim->sample(0), aim->sample(1)).length(), 5000.0, 1.0);
    // The components may tilt a little, which shortens the run along the distance axis: 4990 of
    // 5000 m allows for about 3.6 degrees.
    EXPECT_GT(aim->sample(1).x() - aim->sample(0).x(), 4990.0);

    item.setHovered(true);
    EXPECT_TRUE(item.label()->isVisible());
    // The place marker %1 stands twice because x and y are both 0. The numbers go through the
    // default locale, so the test also holds where the decimal separator is a comma.
    EXPECT_EQ(item.label()->text().text(),
              QStringLiteral("<b>Main</b><br/>x = %1 m | y = %1 m | z = %2 m")
                  .arg(QLocale().toString(0.0, 'f', 2), QLocale().toString(2.0, 'f', 2)));
    EXPECT_EQ(item.label()->rect(), item.sideItem()->boundingRect());
}

// The action projects the position straight onto the plane. With the plane along the x axis, (3,
// 4, 2) becomes (3, 0, 2): the distance along the plane and the height stay, and just the offset
// from it goes.
TEST_F(SideItemsTest, MoveToCurrentPlaneKeepsTheHeight)
{
    Tebil::LoudspeakerSystemObject *system = placed(QStringLiteral("Main"), 3, 4, 0, 2);
    SpeakerSideScenarioPlotItem item(system, &plot);
    const QList<QAction *> actions = item.contextMenuActions();
    // Guards the index size() - 2 below; the action and its separator are expected at the end,
    // after whatever the item lists before them.
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Move to current plane"));
    actions.last()->trigger();
    EXPECT_EQ(system->value(QStringLiteral("ls.pos_x")).toDouble(), 3.0);
    EXPECT_EQ(system->value(QStringLiteral("ls.pos_y")).toDouble(), 0.0);
    EXPECT_EQ(system->value(QStringLiteral("ls.pos_z")).toDouble(), 2.0);
    // The object has its new value at once, but the change scheduler writes it to the database
    // later, so the stored value has to be waited for.
    EXPECT_TRUE(storedBecomes(QStringLiteral("SELECT pos_y FROM device_loudspeaker_system WHERE device_id=?"),
                              system->id(), 0.0));
}

TEST_F(SideItemsTest, TheSideDrawingRebuildsOnGeometryColumnsAndAfterTransitions)
{
    Tebil::LoudspeakerSystemObject *system = placed(QStringLiteral("Main"), 0, 0);
    Zuv::Dad::SpeakerSidePlotItem item(system);
    EXPECT_EQ(item.z(), 50.0);
    EXPECT_EQ(item.title().text(), QStringLiteral("Main"));
    QSignalSpy rebuilt(&item, &Zuv::Dad::SpeakerSidePlotItem::speakerItemChanged);
    // Names are matched with their case, and "calc.lp." counts at the start of a name only:
    // "calc.lp.max_spl" rebuilds the drawing, "xcalc.lp." does not. A gain changes no geometry and
    // must not cost a rebuild.
    const struct
    {
        const char *column;
        bool rebuilds;
    } cases[] = {{"ls.cluster_setup", true}, {"calc.lp.max_spl", true}, {"mount_angle", true},
                 {"ls.gain", false},         {"LS.CLUSTER_SETUP", false}, {"xcalc.lp.", false}};
    for (const auto &c : cases) {
        rebuilt.clear();
        // The signal is sent without any value having changed, so the item decides by the column
        // name alone.
        Q_EMIT system->somethingChanged(QString::fromLatin1(c.column));
        EXPECT_EQ(rebuilt.count(), c.rebuilds ? 1 : 0) << c.column;
    }

    // The offset alone moves nothing until the rebuild.
    const QRectF before = item.boundingRect();
    // Setting the offset just stores it, so a caller that moves the drawing has to call rebuild()
    // as well.
    item.setOffset(QPointF(10, 1));
    EXPECT_EQ(item.boundingRect(), before);
    item.rebuild();
    EXPECT_NEAR(item.boundingRect().left(), before.left() + 10, 1e-6);
    EXPECT_NEAR(item.boundingRect().top(), before.top() + 1, 1e-6);

    // Inside a transition the rebuild waits for its end.
    rebuilt.clear();
    {
        // While the guard lives, rebuild() notes that one is due and sends no signal. The end of
        // the scope ends the transition, and the noted rebuild then runs once, so nobody has to
        // ask again.
        Tebil::ScenarioDbContext::TransitionGuard transition(system->dbContext());
        item.rebuild();
        EXPECT_TRUE(item.isRebuildDeferred());
        EXPECT_EQ(rebuilt.count(), 0);
    }
    EXPECT_FALSE(item.isRebuildDeferred());
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST(FutureResults, AreAllResultsInOrderOrNoneWhenCancelled)
{
    const QList<int> inputs{1, 2, 3, 4};
    // std::function states the result type that the mapping needs, which a bare lambda does not
    // carry.
    const QFuture<double> job =
        QtConcurrent::mapped(inputs, std::function<double(const int &)>([](const int &i) { return i * 1.5; }));
    // The job is not waited for here, so the function has to wait itself; the results come in the
    // order of the inputs, whichever thread finishes first.
    EXPECT_EQ(Zuv::Dad::futureResultList(job), (QList<double>{1.5, 3.0, 4.5, 6.0}));
    // The future is driven by hand to make the cancellation certain. It must also be reported
    // finished, or waiting for it would never return.
    QFutureInterface<double> cancelled;
    cancelled.reportStarted();
    cancelled.cancel();
    cancelled.reportFinished();
    EXPECT_TRUE(Zuv::Dad::futureResultList(cancelled.future()).isEmpty());
}

// The view.

namespace {

// The whole view with mouse and key events sent to it. The event functions work on the plot
// pointer, which is null until makeView() has run, so a test calls that before it moves, presses
// or turns anything.
class SideViewTest : public DaduiTest::ScenarioViewTest, public DaduiTest::PlotEvents
{
protected:
    // The view works on the manager and the simulation of the base class, so it has to go while
    // both still exist.
    ~SideViewTest() override { view.reset(); }

    void makeView()
    {
        view = std::make_unique<SideViewWidget>(manager.get(), simulation);
        view->resize(700, 400);
        view->show();
        // No real pointer rests on the test's window. The view heeds the Control key just while it
        // is under the mouse, so the attribute is set by hand.
        view->setAttribute(Qt::WA_UnderMouse, true);
        // From here on the event functions act on this view.
        plot = view.get();
    }
    Tebil::ListenerPosition *addPosition(const QString &name, double x, double y, double z, double phi = 0.0)
    {
        auto *position = added<Tebil::ListenerPosition>(Tebil::ListenerObject::Position);
        position->setValue(QStringLiteral("name"), name);
        position->setValue(QStringLiteral("pos_x"), x);
        position->setValue(QStringLiteral("pos_y"), y);
        position->setValue(QStringLiteral("pos_z"), z);
        position->setValue(QStringLiteral("dir_phi"), phi);
        return position;
    }
    // Chooses the plane as code does, not as a user: setCurrentIndex() does not emit activated(),
    // so the link to the edited object stays on.
    void select(QObject *object)
    {
        const int row = view->plotControl()->objectsModel()->rowOfObject(object);
        // A row of -1 would clear the choice without a word and let the test go on with the
        // default plane.
        ASSERT_GE(row, 0);
        view->plotControl()->planeSelector()->setCurrentIndex(row);
    }
    bool mapped() const
    {
        // Returns at once when nothing is pending, so a change has to set the pending flag before
        // it returns; otherwise the old raster would pass for the new one.
        return ZuvTest::waitUntil([&] { return !view->isMappingPending(); }, 20000);
    }

    std::unique_ptr<SideViewWidget> view;
};

} // namespace

TEST_F(SideViewTest, TheObjectsModelListsSystemsThenPositions)
{
    for (int i = 0; i < 3; ++i)
        addSystem(QStringLiteral("S%1").arg(i), 0, i * 3);
    manager->devicesModel()->reload();
    // Built when the systems are already there and the positions are not, so the signal spy sees
    // the positions arrive.
    SideViewObjectsModel objects(manager->devicesModel(), model);
    QSignalSpy inserted(&objects, &QAbstractItemModel::rowsInserted);
    addPosition(QStringLiteral("P1"), 1, 1, 1);
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row. The position is row 0 in its own model and
    // has to be shifted by the three systems.
    EXPECT_EQ(inserted.first().at(1).toInt(), 3) << "the first position comes after the systems";
    addPosition(QStringLiteral("P2"), 2, 2, 1);
    ScenarioDbTest::addRectangle(model, 0, 0, 0, 5, 5);
    // Three systems and two positions; the audience area is in the listener model too but is not
    // listed.
    ASSERT_EQ(objects.rowCount(), 5);
    const struct
    {
        int row;
        // 0 is a loudspeaker system, 1 a listener position and 2 a row outside the list, here -1
        // and 5.
        int kind;
    } kinds[] = {{-1, 2}, {0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}};
    for (const auto &c : kinds)
        EXPECT_EQ(objects.kindOfRow(c.row), c.kind) << c.row;
    EXPECT_EQ(objects.index(3).data().toString(), QStringLiteral("P1"));
    EXPECT_EQ(objects.index(0).data().toString(), QStringLiteral("S0"));
    EXPECT_EQ(objects.index(4).data(Qt::UserRole).value<QObject *>(), listener(QStringLiteral("P2")));
    EXPECT_EQ(objects.index(1).data(Qt::UserRole).value<QObject *>(), system(QStringLiteral("S1")));
    EXPECT_FALSE(objects.index(1).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(objects.rowOfObject(system(QStringLiteral("S2"))), 2);
    EXPECT_EQ(objects.rowOfObject(listener(QStringLiteral("P2"))), 4);
    EXPECT_EQ(objects.rowOfObject(nullptr), -1);
}

TEST_F(SideViewTest, ThePlaneFollowsTheChosenObjectAndItsSize)
{
    addSystem(QStringLiteral("Main"), 0, 0, 90, 6);
    manager->devicesModel()->reload();
    Tebil::ListenerPosition *low = addPosition(QStringLiteral("Low"), 2, 3, 1.2, 0);
    Tebil::ListenerPosition *high = addPosition(QStringLiteral("High"), 2, 3, 6, 0);
    makeView();
    // The choice is cleared by hand, because the list picks its first object by itself as soon as
    // it has one.
    view->plotControl()->planeSelector()->setCurrentIndex(-1);
    EXPECT_EQ(view->projectionLine(), QLineF(0, 0, 1, 0)) << "nothing chosen";
    EXPECT_EQ(view->planeSize(), QSizeF(30, 10));

    struct Case
    {
        const char *name;
        QObject *object;
        double height;
    };
    // The plane reaches 1 m above the position but is at least 5 m high: 6 + 1 gives 7, while 1.2
    // + 1 would give 2.2 and is raised to 5.
    const Case cases[] = {
        {"LowPosition", low, 5.0},
        {"HighPosition", high, 7.0},
    };
    for (const Case &c : cases) {
        select(c.object);
        EXPECT_EQ(view->projectionLine().p1(), QPointF(2, 3)) << c.name;
        EXPECT_NEAR(view->planeSize().height(), c.height, 1e-6) << c.name;
        EXPECT_EQ(view->planeSize().width(), 30.0) << c.name;
    }

    // A loudspeaker aimed down the y axis, over an area 12 m along its aim.
    Tebil::ListenerAreaObject *floor = ScenarioDbTest::addRectangle(model, 0, -4, 0, 12, 6, 90, 3);
    select(system(QStringLiteral("Main")));
    // Angles turn towards negative y: at 90 degrees the plane's direction is (0, -1), not (0, 1).
    EXPECT_NEAR(view->projectionLine().p2().y(), -1.0, 1e-9);
    const QLineF ray(0, 0, 0, -5000);
    const QList<QPointF> crossings = Tebil::Dad::lineOutlineIntersections(ray, floor->outline());
    ASSERT_FALSE(crossings.isEmpty());
    // The plane ends 2 m behind the last crossing, so a far edge at 16 m gives a width of 18. The
    // 30 m seen before is a default for an aim that meets no area, not a lower limit.
    EXPECT_NEAR(view->planeSize().width(), QLineF(QPointF(0, 0), crossings.last()).length() + 2, 1e-6);
    // The higher of the array's end and the area's top of 3 m counts, and 1 m of room is added
    // above it.
    EXPECT_NEAR(view->planeSize().height(), std::max(Tebil::Dad::arrayEndHeight(system(QStringLiteral("Main"))), 3.0) + 1,
                1e-6);
    floor->remove();
}

TEST_F(SideViewTest, TheMapIsRefinedCoarseToFineOverTheClampedRaster)
{
    manager->scenario()->setValue(QStringLiteral("side_view_resolution"), 1.0);
    makeView();
    ASSERT_TRUE(mapped());
    EXPECT_EQ(view->planeSize(), QSizeF(30, 10));
    // 30 m at a resolution of 1 m gives 30 columns. The 10 m of height would give just 10 rows,
    // which is why the minimum of 20 applies.
    EXPECT_EQ(view->mappingData()->columns(), 30);
    EXPECT_EQ(view->mappingData()->points().size(), 30 * 20) << "rows clamped up to 20";
    EXPECT_EQ(view->levelsStarted(), 2) << "L = ceil(ln 4 / ln 3)";
    EXPECT_FALSE(view->spectrogram()->isVisible()) << "no speaker, the simulation off: no levels to colour";
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return !view->progressWatcher()->isRunning(); }, 5000))
        << "the progress series ends with the last level";
    DaduiTest::saveForALook(view.get(), QStringLiteral("sideview.png"));
    // The raster starts 1 m behind the plane's origin, so its 30 m reach from -1 to 29.
    EXPECT_EQ(view->mappingData()->interval(Qt::XAxis), QwtInterval(-1, 29));
    EXPECT_EQ(view->mappingData()->interval(Qt::YAxis), QwtInterval(0, 10));
    // The first point: first column, lowest row, on the x axis.
    const QVector3D first = view->mappingData()->points().first();
    // Points lie in the middle of their cells. Columns are 1 m wide, so the first is at -1 + 0.5;
    // the 20 rows over 10 m are 0.5 m high, so the lowest is at 0.25.
    EXPECT_NEAR(first.x(), -0.5, 1e-6);
    EXPECT_NEAR(first.z(), 0.25, 1e-6);

    // Interpolation redraws only; the resolution maps again.
    const int started = view->levelsStarted();
    // Resampling affects how the finished raster is drawn, so neither a new map nor a new level
    // may start.
    manager->scenario()->setValue(QStringLiteral("interpolation_mode"), 0);
    EXPECT_EQ(view->mappingData()->resampleMode(), QwtMatrixRasterData::NearestNeighbour);
    EXPECT_FALSE(view->isMappingPending());
    EXPECT_EQ(view->levelsStarted(), started);

    // A plane 600 m wide at 5 cm: 500 columns at most.
    ScenarioDbTest::addRectangle(model, 0, 0, 0, 598, 4);
    // The area's 598 m and the 2 m behind it make 600 m. At 5 cm that would be 12000 columns, so
    // the limit of 500 takes hold; 10 m of height at 5 cm give 200 rows.
    manager->scenario()->setValue(QStringLiteral("side_view_resolution"), 0.05);
    // The flag must be up right after the change, or the wait below would end at once on the old
    // raster.
    EXPECT_TRUE(view->isMappingPending());
    ASSERT_TRUE(mapped());
    EXPECT_NEAR(view->planeSize().width(), 600.0, 1e-6);
    EXPECT_EQ(view->mappingData()->columns(), 500);
    EXPECT_EQ(view->mappingData()->points().size(), 500 * 200);

    view->setSplLimits(QwtInterval(50, 90));
    EXPECT_EQ(view->mappingData()->interval(Qt::ZAxis), QwtInterval(50, 90));
}

/*!
 * The fit keeps the floor on the canvas's foot and lays the plane's top below
 * the strip over the canvas's top, filling the room it leaves in the tighter
 * dimension: on a low canvas the height limits the scale, on a narrow one the
 * width. A wheel's zoom is the user's, no longer the fit.
 */
TEST_F(SideViewTest, TheFitLaysThePlaneBelowTheStrip)
{
    makeView();
    const struct
    {
        const char *name;
        QSize size;
        // At 700 px the 30 m wide plane takes about 23 px per metre and so some 233 px of height.
        // That fits a canvas 400 px high but not one of 200, where the height sets the scale
        // instead. At 320 px the plane needs just about 107 px of height.
        bool heightLimits;
    } sizes[] = {
        {"wide", QSize(700, 400), false},
        {"low", QSize(700, 200), true},
        {"narrow and high", QSize(320, 500), false},
    };
    for (const auto &c : sizes) {
        SCOPED_TRACE(c.name);
        view->resize(c.size);
        // Delivers the resize and layout events, so that the maps and the strip's geometry read
        // below belong to the new size.
        QCoreApplication::processEvents();
        const QRectF plane = view->fittedContent();
        ASSERT_TRUE(plane.isValid());
        EXPECT_EQ(plane.height(), std::ceil(view->planeSize().height()));
        const QwtScaleMap xMap = view->canvasMap(QwtPlot::xBottom);
        const QwtScaleMap yMap = view->canvasMap(QwtPlot::yLeft);
        // bottom() is the rectangle's larger y value, which in plot coordinates is the top of the
        // plane.
        const double top = yMap.transform(plane.bottom());
        // The scales span the canvas inside its frame; the view scales by its outer size, a few pixels of slack.
        const double foot = std::max(yMap.p1(), yMap.p2());
        // QRect::bottom() is the last row inside the strip, so the free room begins one row below
        // it.
        const int roomTop = view->plotControl()->geometry().bottom() + 1;
        EXPECT_GE(top, roomTop - 0.5) << "the strip covers the plane's top";
        EXPECT_NEAR(yMap.transform(0.0), foot, 0.5) << "the floor left the canvas's foot";
        if (c.heightLimits)
            EXPECT_NEAR(top, roomTop, 3.0) << "the room below the strip is not filled";
        else
            EXPECT_NEAR(xMap.transform(plane.right()) - xMap.transform(plane.left()), std::abs(xMap.pDist()), 3.0)
                << "the canvas's width is not filled";
    }
    wheel(QPointF(5, 3), 120);
    EXPECT_TRUE(view->fittedContent().isNull()) << "a zoomed view still claims to show its fit";
}

/*!
 * With nothing to map, no speaker or the simulation off, every level is the
 * lowest: the plane shows no colours, where it showed a field of the lowest
 * one, and says why in the room below its strip; with a speaker and the
 * simulation on it shows its levels and says nothing.
 */
TEST_F(SideViewTest, WithoutLevelsToShowThePlaneShowsNoColoursAndSaysWhy)
{
    makeView();
    const auto *hint = view->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_NE(hint, nullptr) << "the plane says nothing";
    const struct
    {
        const char *name;
        bool speaker;
        bool on;
        // Null marks the case in which levels are expected and the hint has to be silent.
        const char *says;
    } cases[] = {{"nothing placed, simulation off", false, false, "No speaker to map"},
                 {"nothing placed, simulation on", false, true, "No speaker to map"},
                 {"a speaker, simulation on", true, true, nullptr},
                 {"a speaker, simulation off", true, false, "\"Simulation On\""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The speaker is added once; the second case that needs it finds it in place.
        if (c.speaker && system(QStringLiteral("Main")) == nullptr) {
            addSystem(QStringLiteral("Main"), 0, 0);
            manager->devicesModel()->reload();
        }
        simulation->setActive(c.on);
        if (!c.says) {
            // The levels come from a real simulation run, so the wait is long; the other cases
            // have nothing to compute.
            EXPECT_TRUE(ZuvTest::waitUntil([&] { return view->spectrogram()->isVisible(); }, 60000))
                << "the levels never show";
            EXPECT_EQ(hint->text(), QString());
            continue;
        }
        ASSERT_TRUE(mapped());
        EXPECT_FALSE(view->spectrogram()->isVisible()) << "a field of the lowest level reads as a result";
        EXPECT_TRUE(hint->text().contains(QString::fromLatin1(c.says))) << hint->text().toStdString();
        // The text is set before it is painted, and the text rectangle stays null until the hint
        // has been laid out on the plane.
        EXPECT_TRUE(ZuvTest::waitUntil([hint] { return !hint->textRect().isNull(); }, 5000))
            << "\"" << hint->text().toStdString() << "\" is not drawn on the plane";
    }
}

TEST_F(SideViewTest, TheWheelZoomsWithinItsLimitsAroundThePointer)
{
    makeView();
    const QPointF target(5, 3);
    // Taken before the zoom: this pixel has to show the same plot point afterwards.
    const QPoint pos = canvasPos(target);
    const double old = view->scale();
    wheel(target, 120);
    // One notch of 120 scales by the fourth root of 2, about 1.189, so four notches double the
    // scale.
    EXPECT_NEAR(view->scale(), old * std::pow(2.0, 0.25), 1e-4 * old);
    // The target was rounded to a whole pixel, hence a tolerance of 5 cm instead of equality.
    EXPECT_NEAR(view->canvasMap(QwtPlot::xBottom).invTransform(pos.x()), target.x(), 0.05);
    EXPECT_NEAR(view->canvasMap(QwtPlot::yLeft).invTransform(pos.y()), target.y(), 0.05);
    // At either limit further turns leave the view where it is: the shift
    // towards the pointer once carried it away, faster with every turn.
    const auto axes = [&] {
        return std::make_pair(view->axisInterval(QwtPlot::xBottom), view->axisInterval(QwtPlot::yLeft));
    };
    // Ten notches in each event, sixty times over, run far past the upper limit of 1000 from any
    // starting scale.
    for (int i = 0; i < 60; ++i)
        wheel(target, 1200);
    EXPECT_NEAR(view->scale(), 1000.0, 1e-3);
    const auto zoomedIn = axes();
    wheel(target, 1200);
    EXPECT_EQ(axes(), zoomedIn);
    for (int i = 0; i < 60; ++i)
        wheel(target, -1200);
    EXPECT_NEAR(view->scale(), 0.1, 1e-6);
    const auto zoomedOut = axes();
    for (int i = 0; i < 20; ++i)
        wheel(target, -1200);
    EXPECT_EQ(axes(), zoomedOut);
}

TEST_F(SideViewTest, KeysModesAndTheStripFollowEachOther)
{
    makeView();
    QPushButton *move = view->plotControl()->moveButton();
    key(QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(view->uiMode(), UiMode::Move);
    EXPECT_TRUE(move->isChecked());
    EXPECT_EQ(view->canvas()->cursor().shape(), Qt::OpenHandCursor);
    // Once the pointer has left, the release of Control may go to another widget, so leaving must
    // end the mode that the key began.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_EQ(view->uiMode(), UiMode::Default);
    EXPECT_FALSE(move->isChecked());

    view->setAttribute(Qt::WA_UnderMouse, false);
    key(QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(view->uiMode(), UiMode::Default) << "the pointer is elsewhere";
    view->setAttribute(Qt::WA_UnderMouse, true);

    move->click();
    EXPECT_EQ(view->uiMode(), UiMode::Move);
    // Releasing Control returns to the default mode even when the button and not the key switched
    // to moving.
    key(QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(view->uiMode(), UiMode::Default);
    // The view does not take on this value: the mode stays at the default and the button stays up.
    view->setMode(static_cast<UiMode>(2));
    EXPECT_EQ(view->uiMode(), UiMode::Default);
    EXPECT_FALSE(move->isChecked());

    QSignalSpy listeners(view.get(), &SideViewWidget::listenerDoubleClicked);
    QSignalSpy devices(view.get(), &SideViewWidget::deviceDoubleClicked);
    // The pointer moves there first, so that the hovered object is settled before the double
    // click; over an empty spot there is none to report.
    moveTo(QPointF(10, 8));
    mouse(QEvent::MouseButtonDblClick, QPointF(10, 8), Qt::LeftButton);
    release(QPointF(10, 8));
    EXPECT_EQ(listeners.count() + devices.count(), 0) << "empty plot";
}

TEST_F(SideViewTest, MoveDragsAPositionWithinThePlaneAndEscapePutsItBack)
{
    Tebil::ListenerPosition *seat = addPosition(QStringLiteral("Seat"), 4, 1, 1.2, 0);
    // A plane at 30 degrees, so that a drag along it changes x and y.
    Tebil::ListenerPosition *aimed = addPosition(QStringLiteral("Aimed"), 0, 0, 1.5, 30);
    makeView();
    select(aimed);
    const QLineF plane = view->projectionLine();
    // The direction has length 1 with dx = cos 30 degrees, about 0.866, so a drag along the plane
    // splits into x and y by its two components.
    ASSERT_NEAR(plane.dx(), std::cos(M_PI / 6), 1e-6);
    view->setMode(UiMode::Move);

    // A press on empty canvas starts nothing.
    moveTo(QPointF(20, 8));
    press(QPointF(20, 8));
    EXPECT_FALSE(view->mode()->isBusy());
    EXPECT_EQ(view->canvas()->cursor().shape(), Qt::OpenHandCursor);
    release(QPointF(20, 8));
    key(QEvent::KeyPress, Qt::Key_Escape);
    // The height is written as a float because QVector3D stores floats; the double 1.2 would not
    // be the same number.
    EXPECT_EQ(seat->position(), QVector3D(4, 1, 1.2f)) << "Escape without a drag does nothing";

    // The pin's tip stands at the seat's plane point; grab it just above.
    const QVector3D start = seat->position();
    const QPointF tip = view->toPlane(start);
    const QPointF grip(tip.x(), tip.y() + DaduiTest::metresOf(*view, 8));
    moveTo(grip);
    // Ends the test here if the grip misses the pin; the press would otherwise start no drag and
    // the later checks would mislead.
    ASSERT_EQ(view->hoveredObject(), seat);
    QStringList writes;
    QObject::connect(seat, &Tebil::AbstractPersistentObject::somethingChanged, seat,
                     [&writes](const QString &column) { writes << column; });
    press(grip);
    ASSERT_TRUE(view->mode()->isBusy());
    // The pointer lands on whole pixels: the expected move is what the view maps them to.
    moveTo(grip + QPointF(2, 1));
    const QPoint from = canvasPos(grip);
    const QPoint to = canvasPos(grip + QPointF(2, 1));
    const double dd = view->canvasMap(QwtPlot::xBottom).invTransform(to.x()) -
                      view->canvasMap(QwtPlot::xBottom).invTransform(from.x());
    const double dz = view->canvasMap(QwtPlot::yLeft).invTransform(to.y()) -
                      view->canvasMap(QwtPlot::yLeft).invTransform(from.y());
    // One mouse move writes the three coordinates once each and in this order, and nothing else on
    // the object.
    EXPECT_EQ(writes, (QStringList{"pos_x", "pos_y", "pos_z"}));
    const QVector3D moved = seat->position();
    // Moving 2 m along the plane adds about 1.73 to x and takes about 1 from y, while the height
    // follows the pointer directly.
    EXPECT_NEAR(moved.x(), start.x() + dd * plane.dx(), 1e-4);
    EXPECT_NEAR(moved.y(), start.y() + dd * plane.dy(), 1e-4);
    EXPECT_NEAR(moved.z(), start.z() + dz, 1e-4);
    EXPECT_NEAR(dd, 2.0, 0.1);
    EXPECT_NEAR(view->distanceFromPlane(moved), view->distanceFromPlane(start), 1e-4)
        << "the distance from the plane stays";

    key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(view->mode()->isBusy());
    // Escape restores the position from before the press exactly, not by moving back the same
    // distance, which could leave a rounding error.
    EXPECT_EQ(seat->position(), start);
}

TEST_F(SideViewTest, TheLinkFollowsTheEditedObjectUntilAChoiceByHand)
{
    addSystem(QStringLiteral("Main"), 0, 0);
    manager->devicesModel()->reload();
    Tebil::ListenerPosition *seat = addPosition(QStringLiteral("Seat"), 4, 1, 1.2);
    Tebil::ListenerAreaObject *floor = ScenarioDbTest::addRectangle(model, 0, 0, 0, 5, 5);
    makeView();
    Zuv::Dad::SideViewPlotControl *strip = view->plotControl();
    EXPECT_TRUE(strip->linkButton()->isChecked());

    // The object edited elsewhere becomes the chosen plane as long as the link is on, and its item
    // in the view is selected.
    view->setCurrentObject(seat);
    EXPECT_EQ(strip->selectedListenerPosition(), seat);
    EXPECT_EQ(strip->selectedKind(), 1);
    EXPECT_TRUE(view->itemForObject(seat)->isSelected());
    view->setCurrentObject(floor);
    EXPECT_EQ(strip->selectedListenerPosition(), seat) << "an area is not listed";

    // A choice by hand switches the link off; switching it on jumps to the edited object.
    Q_EMIT strip->planeSelector()->activated(0);
    EXPECT_FALSE(strip->linkButton()->isChecked());
    strip->planeSelector()->setCurrentIndex(0);
    // With the link off the strip keeps the loudspeaker, but the view remembers the seat, and
    // switching the link back on has it to jump to.
    view->setCurrentObject(seat);
    EXPECT_EQ(strip->selectedSystem(), system(QStringLiteral("Main")));
    strip->linkButton()->setChecked(true);
    EXPECT_EQ(strip->selectedListenerPosition(), seat);
}

TEST_F(SideViewTest, ThePlaneWaitsForADragToEnd)
{
    Tebil::ListenerPosition *seat = addPosition(QStringLiteral("Seat"), 4, 0, 1.2, 0);
    Tebil::ListenerPosition *aimed = addPosition(QStringLiteral("Aimed"), 0, 0, 1.5, 0);
    makeView();
    select(aimed);
    view->setMode(UiMode::Move);
    // The plane runs along the x axis from the origin, so the seat appears at distance 4 and at
    // its own height.
    const QPointF grip(4, 1.2 + DaduiTest::metresOf(*view, 8));
    moveTo(grip);
    ASSERT_EQ(view->hoveredObject(), seat);
    press(grip);
    ASSERT_TRUE(view->mode()->isBusy());

    // While the drag lasts, the plane stays where it was; the release brings it up to date.
    aimed->setValue(QStringLiteral("dir_phi"), 90.0);
    // A plane that turned in the middle of a drag would give the pointer's position another
    // meaning and make the held object jump.
    EXPECT_EQ(view->projectionLine(), QLineF(0, 0, 1, 0));
    release(grip);
    EXPECT_NEAR(view->projectionLine().p2().y(), -1.0, 1e-9);
    // The release turns the plane to 90 degrees, and the raster of the old plane is no longer
    // valid, so a new map is due at once.
    EXPECT_TRUE(view->isMappingPending());
}

TEST_F(SideItemsTest, StaleOutlinesAreNotDrawn)
{
    Tebil::LoudspeakerSystemObject *system = placed(QStringLiteral("Main"), 0, 0);
    QImage image(100, 100, QImage::Format_ARGB32);
    const auto drew = [&](const Zuv::Dad::SpeakerSidePlotItem &item) {
        // A draw that goes ahead leaves the item's opacity on the painter.
        QPainter painter(&image);
        item.draw(&painter, plot.canvasMap(QwtPlot::xBottom), plot.canvasMap(QwtPlot::yLeft), QRectF(0, 0, 100, 100));
        // A new painter starts at opacity 1, so 0.5 shows that draw() got past its check of the
        // outlines; the pixels themselves are not read.
        return painter.opacity() == 0.5;
    };
    // Declared outside the scope so that the item outlives the transition and can be drawn again
    // after it.
    std::unique_ptr<Zuv::Dad::SpeakerSidePlotItem> item;
    {
        // Built inside a transition, the item has no outlines for the system's components yet.
        Tebil::ScenarioDbContext::TransitionGuard transition(system->dbContext());
        item = std::make_unique<Zuv::Dad::SpeakerSidePlotItem>(system);
        item->setOpacity(0.5);
        EXPECT_TRUE(item->outlines().isEmpty());
        // The system already has components and the item has no outlines for them; drawing has to
        // be skipped until the counts agree.
        EXPECT_FALSE(drew(*item));
    }
    // The end of the transition has run the rebuild that was put off in the constructor, without a
    // call from here.
    EXPECT_EQ(item->outlines().size(), system->componentCount());
    EXPECT_TRUE(drew(*item));
}

TEST_F(SideViewTest, AnEmptyPlaneChoiceSaysWhatItWillList)
{
    makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QComboBox *selector = view->plotControl()->planeSelector();
    ASSERT_EQ(selector->count(), 0);
    EXPECT_EQ(selector->toolTip(), "The side view cuts the room along the vertical plane through the loudspeaker "
                                   "system or listener position chosen here; add one on the Scenario tab to list it.");
    auto *box = qobject_cast<Tebik::PlaceholderComboBox *>(selector);
    ASSERT_TRUE(box) << "an empty box without a word";
    EXPECT_EQ(box->placeholderText(), "Speaker or listener");
    // The placeholder reads whole in the box's text field.
    QStyleOptionComboBox option;
    // initFrom() fills in just the general widget state, so the combo box's own flag is set by
    // hand before the style is asked for the text field.
    option.initFrom(selector);
    option.editable = false;
    const QRect field = selector->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                          selector);
    // Measured in italics, whose width can differ from that of the box's regular font.
    QFont italic = selector->font();
    italic.setItalic(true);
    EXPECT_LE(QFontMetrics(italic).horizontalAdvance(box->placeholderText()), field.width());

    // The first object takes the place of the placeholder.
    addSystem(QStringLiteral("Main"), 0, 0);
    manager->devicesModel()->reload();
    ASSERT_GT(selector->count(), 0);
    // The first object is chosen without a click, so the view has a real plane as soon as there is
    // something to cut through.
    EXPECT_EQ(selector->currentIndex(), 0);
}

TEST_F(SideViewTest, ThePlaneChoiceShowsWholeNamesThatArriveAfterTheFirstShow)
{
    makeView();
    QComboBox *selector = view->plotControl()->planeSelector();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Read after the window is exposed, so that this is the width of the finished layout and not
    // of a widget yet to be placed.
    const int before = selector->width();
    EXPECT_GE(before, 200);
    addSystem(QStringLiteral("My Demo Two-Way 12 left"), 0, 0);
    manager->devicesModel()->reload();
    ASSERT_GT(selector->count(), 0);
    // The box widens when the layout next runs, not within reload(), so the width is waited for.
    // The size hint is read anew each time, as it grows with the name.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return selector->width() >= selector->sizeHint().width(); }, 5000))
        << selector->width() << " < " << selector->sizeHint().width() << ": the name is clipped";
    EXPECT_GT(selector->width(), before);
}
