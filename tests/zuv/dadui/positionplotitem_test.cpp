// Listener position items over real positions of a working scenario (with the
// real simulation, switched off, so levels read as the lowest double) on
// laid-out plots of fixed size.

#include "listenerobjectsfixture.h"
#include "testplot.h"
#include "waituntil.h"

#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/positionplotitem.h"

#include <QAction>
#include <QPointer>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

using Zuv::Dad::HandleHit;
using Zuv::Dad::PositionPlotItem;
using Zuv::Dad::PositionSidePlotItem;
using Zuv::Dad::PositionTopPlotItem;

namespace {

// Both plots are laid out before a test starts, so pixel distances can be turned into metres with
// metresOf(). They are fixture members and outlive the items, which the tests create as locals on
// them.
class PositionPlotItemTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    PositionPlotItemTest()
    {
        DaduiTest::setUpPlot(plan);
        DaduiTest::setUpPlot(side);
    }

    // Adds the position to the scenario and then writes its columns one by one. The angle phi is
    // in degrees and turns clockwise in the plan: 0 faces +x and 90 faces -y.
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

    QwtPlot plan;
    DaduiTest::ProjectedPlot side;
};

TEST_F(PositionPlotItemTest, LevelsReadWithOneDecimalAndMinusInfinityFromMinus100)
{
    // The cut lies at -100 itself: -99.9 still reads as a number while -100.0 already reads as
    // minus infinity. The first case checks rounding, 85.26 to 85.3.
    const std::pair<double, const char *> cases[] = {
        {85.26, "85.3"}, {0.0, "0.0"}, {-99.9, "-99.9"}, {-100.0, "-\u221E"}, {-150.0, "-\u221E"},
        {std::numeric_limits<double>::lowest(), "-\u221E"}};
    for (const auto &[level, text] : cases)
        EXPECT_EQ(PositionPlotItem::levelText(level), QString::fromUtf8(text)) << level;
}

TEST_F(PositionPlotItemTest, TheLabelNamesThePositionWithLevelsAndCoordinates)
{
    // The name holds characters that mean something in rich text. They must come out escaped in
    // the label, or "<1>" would be taken for a tag and vanish.
    Tebil::ListenerPosition *position = addPosition(QStringLiteral("FOH <1> & co"), 1.5, -2.0, 1.2);
    // Levels arrive later through the event loop, so this has to be checked before anything waits.
    // Until then the label shows a single dash in place of both levels.
    ASSERT_FALSE(position->hasValidLevels());
    EXPECT_EQ(PositionPlotItem::labelText(position),
              QStringLiteral("<b>FOH &lt;1&gt; &amp; co</b><br/>-<br/>x = 1.50 m | y = -2.00 m | z = 1.20 m"));

    // The switched-off simulation answers with the lowest level there is.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return position->hasValidLevels(); }, 5000));
    EXPECT_EQ(PositionPlotItem::labelText(position),
              QString::fromUtf8("<b>FOH &lt;1&gt; &amp; co</b><br/>-∞ dB (-∞ dBA)<br/>x = 1.50 m | y = -2.00 m | z = 1.20 m"));
}

TEST_F(PositionPlotItemTest, ThePlanItemPinsThePositionAndAimsFromIt)
{
    Tebil::ListenerPosition *position = addPosition(QStringLiteral("Seat"), 2.0, 3.0, 1.0, 90.0);
    PositionTopPlotItem item(position, &plan);
    item.update();
    EXPECT_EQ(item.object(), position);
    EXPECT_EQ(item.z(), 29);
    EXPECT_EQ(item.marker()->value(), QPointF(2, 3));
    EXPECT_EQ(item.marker()->title().text(), QStringLiteral("Seat"));
    EXPECT_EQ(item.marker()->plot(), &plan);
    EXPECT_EQ(item.aimCurve()->plot(), &plan);
    // The line runs from the position to a point 5000 m away in the facing direction. From (2, 3)
    // at 90 degrees that end is (2, -4997), far beyond the plot, so the line appears to have no
    // end.
    ASSERT_EQ(item.aimCurve()->dataSize(), 2u);
    EXPECT_EQ(item.aimCurve()->sample(0), QPointF(2, 3));
    EXPECT_NEAR(item.aimCurve()->sample(1).x(), 2.0, 1e-9);
    EXPECT_NEAR(item.aimCurve()->sample(1).y(), 3.0 - 5000.0, 1e-9) << "90 degrees faces -y";
    EXPECT_EQ(item.label()->anchor(), QPointF(2, 3));
    EXPECT_EQ(item.label()->mode(), 0);

    const QwtSymbol *symbol = item.marker()->symbol();
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->style(), QwtSymbol::Pixmap);
    EXPECT_EQ(symbol->pixmap().size(), QSize(23, 32));
    // The pin point is at the bottom middle of the 23 by 32 pixel image, so the tip marks the
    // position and the picture stands above it.
    EXPECT_EQ(symbol->pinPoint(), QPointF(11, 32));
    // The label is given the outline of the symbol, so that it can be placed around the pin and
    // not over it.
    EXPECT_EQ(item.label()->rect(), QRectF(symbol->boundingRect()));

    // The pin stands above its point: a little above hits, a little below does not.
    EXPECT_TRUE(item.contains(QPointF(2, 3 + DaduiTest::metresOf(plan, 10))));
    EXPECT_FALSE(item.contains(QPointF(2, 3 - DaduiTest::metresOf(plan, 10))));
    // The image reaches about 12 pixels to either side of its tip, so 30 pixels to the right
    // misses although the height is right.
    EXPECT_FALSE(item.contains(QPointF(2 + DaduiTest::metresOf(plan, 30), 3 + DaduiTest::metresOf(plan, 10))));
}

TEST_F(PositionPlotItemTest, HoverShowsTheLabelAndHighlightsThePin)
{
    Tebil::ListenerPosition *position = addPosition(QStringLiteral("Seat"), 0, 0, 1);
    PositionTopPlotItem item(position, &plan);
    item.update();
    EXPECT_FALSE(item.label()->isVisible());
    // The plain picture is kept for comparison at the end, where leaving both hover and selection
    // must bring back exactly the same image.
    const QImage normal = item.marker()->symbol()->pixmap().toImage();
    item.setHovered(true);
    EXPECT_TRUE(item.label()->isVisible());
    EXPECT_EQ(item.marker()->symbol()->pixmap().toImage(),
              position->icon(1).pixmap(QSize(23, 32), QIcon::Selected).toImage());
    item.setHovered(false);
    // Selection and hovering share the highlighted picture but not the label: a selected pin that
    // is not hovered stays without one.
    item.setSelected(true);
    EXPECT_FALSE(item.label()->isVisible()) << "only hovering shows the label";
    EXPECT_EQ(item.marker()->symbol()->pixmap().toImage(),
              position->icon(1).pixmap(QSize(23, 32), QIcon::Selected).toImage());
    item.setSelected(false);
    EXPECT_EQ(item.marker()->symbol()->pixmap().toImage(), normal);
}

TEST_F(PositionPlotItemTest, TheAimLineIsAHandleWithin20Pixels)
{
    // Facing +x from x = -10 puts the origin 10 m along the line, so points at x = 0 differ from
    // it in their y distance alone.
    Tebil::ListenerPosition *position = addPosition(QStringLiteral("Seat"), -10, 0, 1, 0);
    PositionTopPlotItem item(position, &plan);
    item.update();
    // The aim line runs along +x from (-10, 0).
    EXPECT_EQ(item.handleAt(QPointF(0, DaduiTest::metresOf(plan, 19))), (HandleHit{0, 0}));
    EXPECT_EQ(item.handleAt(QPointF(0, -DaduiTest::metresOf(plan, 19.9))), (HandleHit{0, 0}));
    // The limit is exclusive: 19.9 pixels still hits, exactly 20 does not. A miss is reported as
    // -1 in both parts of the hit.
    EXPECT_EQ(item.handleAt(QPointF(0, DaduiTest::metresOf(plan, 20.0))), (HandleHit{-1, -1}));
    // The line starts at the position and does not run backwards. The nearest point is its start,
    // 25 pixels away and so out of reach.
    EXPECT_EQ(item.handleAt(QPointF(-10 - DaduiTest::metresOf(plan, 25), 0)), (HandleHit{-1, -1}))
        << "behind the position";

    const QColor base(200, 100, 50);
    EXPECT_EQ(item.aimCurve()->pen().widthF(), 1.0);
    // At rest the line has the base colour with alpha 120 and a width of 1; as the active handle
    // it becomes opaque and 2 wide.
    EXPECT_EQ(item.aimCurve()->pen().color(), QColor(200, 100, 50, 120));
    item.setActiveHandle(0);
    EXPECT_EQ(item.activeHandle(), 0);
    EXPECT_EQ(item.aimCurve()->pen().widthF(), 2.0);
    EXPECT_EQ(item.aimCurve()->pen().color(), base);
    item.setActiveHandle(-1);
    EXPECT_EQ(item.aimCurve()->pen().widthF(), 1.0);

    // The plot's property replaces the default base colour. Setting it does not restyle the curve
    // by itself in this test; the next call on the handles picks it up, with the same alpha of
    // 120.
    plan.setProperty("aimLineBaseColor", QColor(Qt::green));
    item.setHandlesVisible(true);
    EXPECT_EQ(item.aimCurve()->pen().color(), QColor(0, 255, 0, 120));
}

TEST_F(PositionPlotItemTest, TheSideItemFadesWithTheDistanceFromThePlane)
{
    // The position lies 3 m off the plane. An opacity of 0.8 agrees with a linear fade that
    // reaches zero at 15 m: 1 - 3 / 15. In the side view the point is drawn at distance along the
    // plane and height, here (5, 1.25).
    Tebil::ListenerPosition *position = addPosition(QStringLiteral("Seat"), 5, 3, 1.25);
    PositionSidePlotItem item(position, &side);
    item.update();
    EXPECT_NEAR(item.opacity(), 0.8, 1e-6);
    EXPECT_EQ(item.marker()->value(), QPointF(5, 1.25));
    EXPECT_TRUE(item.marker()->isVisible());
    EXPECT_EQ(item.aimCurve()->plot(), nullptr) << "no aim line in the plane";
    auto *symbol = dynamic_cast<const Zuv::Dad::SemiTransparentPixmapSymbol *>(item.marker()->symbol());
    ASSERT_TRUE(symbol);
    EXPECT_NEAR(symbol->opacity(), 0.8, 1e-6);
    EXPECT_EQ(item.handleAt(QPointF(5, 1.25)), (HandleHit{-1, -1}));

    // The other side of the plane, where y is negative: the distance counts without its sign, and
    // at 15 m the marker is hidden altogether.
    position->setValue(QStringLiteral("pos_y"), -15.0);
    item.update();
    EXPECT_FALSE(item.marker()->isVisible()) << "hidden at 15 m";
    item.setHovered(true);
    EXPECT_FALSE(item.label()->isVisible()) << "a hidden position shows no label";

    // The hover state was set while the marker was hidden and is remembered. Back on the plane the
    // label appears after update(), with no second setHovered().
    position->setValue(QStringLiteral("pos_y"), 0.0);
    item.update();
    EXPECT_TRUE(item.marker()->isVisible());
    EXPECT_TRUE(item.label()->isVisible());
}

TEST_F(PositionPlotItemTest, MoveToCurrentPlaneWritesTheFootOfThePerpendicular)
{
    // The plane stands over the line x = 1. The foot of the perpendicular from (5, 3) is (1, 3),
    // beyond the end of the segment at y = 2, so the segment gives a direction and does not bound
    // the plane. The height stays 1.7.
    side.line = QLineF(1, 1, 1, 2);
    Tebil::ListenerPosition *position = addPosition(QStringLiteral("Seat"), 5, 3, 1.7);
    auto item = std::make_unique<PositionSidePlotItem>(position, &side);
    item->update();
    const QList<QAction *> actions = item->contextMenuActions();
    ASSERT_GE(actions.size(), 2);
    // The position's own actions come first and unchanged, followed by a separator and the one
    // action this item adds.
    EXPECT_EQ(actions.mid(0, actions.size() - 2), position->actions());
    EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator());
    QAction *move = actions.last();
    EXPECT_EQ(move->text(), QStringLiteral("Move to current plane"));

    move->trigger();
    EXPECT_EQ(position->position(), QVector3D(1, 3, 1.7f));

    // The actions go with the item, later.
    QPointer<QAction> guard(move);
    item.reset();
    // The actions are deleted with deleteLater(), which needs an event loop to act. Sending the
    // deferred deletions by hand carries them out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(PositionPlotItemTest, AGonePositionOffersNothing)
{
    Tebil::ListenerPosition *position = addPosition(QStringLiteral("Seat"), 5, 3, 1.7);
    PositionSidePlotItem sideItem(position, &side);
    PositionTopPlotItem topItem(position, &plan);
    // Fetched while the position still exists, so it can be triggered after the removal, as from a
    // menu left open.
    QAction *move = sideItem.moveToPlaneAction();
    position->remove();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !sideItem.object(); }, 5000));
    EXPECT_EQ(sideItem.object(), nullptr);
    EXPECT_EQ(topItem.object(), nullptr);
    EXPECT_TRUE(sideItem.contextMenuActions().isEmpty());
    EXPECT_TRUE(topItem.contextMenuActions().isEmpty());
    EXPECT_EQ(topItem.handleAt(QPointF(5, 3)), (HandleHit{-1, -1}));
    // These calls have no expectation of their own: the test passes if they return without
    // touching the position that is gone.
    move->trigger();
    sideItem.moveToPlane();
    sideItem.update();
    topItem.update();
}

} // namespace
