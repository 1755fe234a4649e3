// The hover labels of the views that show a scenario's objects: the plan and
// the side view over the plan view tests' scenario, the beam-steering
// dialog's side and top views over the beam views' world. Each view lies on a
// tab widget's page with the pointer moved over the window as the window
// system moves it: the label goes however the pointer leaves its item, and
// lies wholly on the canvas for an item at any edge of it.

#include "beamsteering/beamviewfixture.h"
#include "hoverrig.h"
#include "scenarioviewfixture.h"

#include "zuv/dadui/beamsteering/beamsteeringsideview.h"
#include "zuv/dadui/beamsteering/beamsteeringtopview.h"
#include "zuv/dadui/beamsteering/beamsteeringviewplotcontrol.h"
#include "zuv/dadui/listenerareaplotitem.h"
#include "zuv/dadui/loudspeakerplotitem.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/positionplotitem.h"
#include "zuv/dadui/sideplotitems.h"
#include "zuv/dadui/sideviewcontrols.h"
#include "zuv/dadui/sideviewwidget.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <qwt_plot_spectrogram.h>

#include <cmath>
#include <memory>
#include <tuple>

using DaduiTest::Away;
using DaduiTest::HoverRig;

namespace {

enum class View { Plan, Side, BeamSide, BeamTop };

const char *nameOf(View view)
{
    const char *const names[] = {"Plan", "Side", "BeamSide", "BeamTop"};
    return names[int(view)];
}

const char *nameOf(Qt::Edge edge)
{
    return edge == Qt::LeftEdge ? "Left" : edge == Qt::RightEdge ? "Right" : edge == Qt::TopEdge ? "Top" : "Bottom";
}

const Qt::Edge kEdges[] = {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge};

//! The rectangle of the points, without the NaN gaps of a profile.
QRectF boundsOf(const QVector<QPointF> &points)
{
    QRectF bounds;
    bool any = false;
    for (const QPointF &p : points) {
        if (std::isnan(p.x()) || std::isnan(p.y()))
            continue;
        bounds = any ? bounds.united(QRectF(p, p)) : QRectF(p, p);
        any = true;
    }
    return bounds;
}

//! The middle of the rectangle's side at the edge; plot y grows upwards.
QPointF sideOf(const QRectF &rect, Qt::Edge edge)
{
    switch (edge) {
    case Qt::LeftEdge:
        return QPointF(rect.left(), rect.center().y());
    case Qt::RightEdge:
        return QPointF(rect.right(), rect.center().y());
    case Qt::TopEdge:
        return QPointF(rect.center().x(), rect.bottom());
    case Qt::BottomEdge:
        return QPointF(rect.center().x(), rect.top());
    }
    return rect.center();
}

/*!
 * What the checks need of a view: which object's item a move to a plot point
 * hovers, which one is hovered, an object's label, where its item reaches an
 * edge, and panning.
 */
class ViewAccess
{
public:
    virtual ~ViewAccess() = default;
    virtual QwtPlot *plot() const = 0;
    //! The object whose item a move to the plot point hovers; null for none.
    virtual QObject *objectAt(const QPointF &point) const = 0;
    virtual QObject *hoveredObject() const = 0;
    virtual Zuv::Dad::PlotItemLabel *labelOf(QObject *object) const = 0;
    //! The plot point of the object's item that goes near the edge.
    virtual QPointF anchorOf(QObject *object, Qt::Edge edge) const = 0;
    //! The view panned so that the plot point lies on the canvas pixel.
    virtual void bring(const QPointF &point, const QPoint &canvasPixel) = 0;
    //! The strip of controls over the canvas.
    virtual QWidget *strip() const = 0;

    QPoint canvasPos(const QPointF &point) const
    {
        return QPoint(qRound(plot()->canvasMap(QwtPlot::xBottom).transform(point.x())),
                      qRound(plot()->canvasMap(QwtPlot::yLeft).transform(point.y())));
    }
    QPointF plotPoint(const QPoint &canvasPixel) const
    {
        return QPointF(plot()->canvasMap(QwtPlot::xBottom).invTransform(canvasPixel.x()),
                       plot()->canvasMap(QwtPlot::yLeft).invTransform(canvasPixel.y()));
    }
    //! Whether the canvas pixel lies on the canvas itself, not on a widget over it.
    bool isBareCanvas(const QPoint &pixel, int margin = 0) const
    {
        const QWidget *canvas = plot()->canvas();
        if (!canvas->contentsRect().adjusted(margin, margin, -margin, -margin).contains(pixel))
            return false;
        // The picker's overlay lies over the whole canvas, but lets the pointer through.
        for (const QWidget *child : canvas->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->testAttribute(Qt::WA_TransparentForMouseEvents)
                && child->geometry().adjusted(-margin, -margin, margin, margin).contains(pixel))
                return false;
        return true;
    }
    //! A canvas pixel near the plot point on which the object's item is the one hovered; (-1, -1) for none.
    QPoint pixelOn(QObject *object, const QPointF &near) const
    {
        const QPoint centre = canvasPos(near);
        for (int dy = 0; dy <= 24; ++dy)
            for (int dx = 0; dx <= 12; ++dx)
                for (const QPoint step : {QPoint(dx, -dy), QPoint(-dx, -dy), QPoint(dx, dy), QPoint(-dx, dy)}) {
                    const QPoint pixel = centre + step;
                    if (isBareCanvas(pixel) && objectAt(plotPoint(pixel)) == object)
                        return pixel;
                }
        return QPoint(-1, -1);
    }
    //! A canvas pixel with no item within 20 pixels and no widget over it.
    QPoint emptyPixel() const
    {
        const QRect area = plot()->canvas()->contentsRect();
        for (int y = area.bottom() - 25; y > area.top() + 25; y -= 10)
            for (int x = area.right() - 25; x > area.left() + 25; x -= 10) {
                const QPoint pixel(x, y);
                if (!isBareCanvas(pixel, 20))
                    continue;
                bool clear = true;
                for (int dy = -20; clear && dy <= 20; dy += 5)
                    for (int dx = -20; clear && dx <= 20; dx += 5)
                        clear = !objectAt(plotPoint(pixel + QPoint(dx, dy)));
                if (clear)
                    return pixel;
            }
        return QPoint(-1, -1);
    }
};

//! The item of a scenario view's object, or null.
template <class ScenarioView>
std::shared_ptr<Zuv::Dad::ScenarioPlotItem> scenarioItem(const ScenarioView *view, QObject *object)
{
    return object ? view->itemForObject(object) : nullptr;
}

Zuv::Dad::PlotItemLabel *scenarioLabel(Zuv::Dad::ScenarioPlotItem *item)
{
    if (auto *speaker = dynamic_cast<Zuv::Dad::LoudspeakerPlotItem *>(item))
        return speaker->label();
    if (auto *pin = dynamic_cast<Zuv::Dad::PositionPlotItem *>(item))
        return pin->label();
    if (auto *area = dynamic_cast<Zuv::Dad::ListenerAreaPlotItem *>(item))
        return area->label();
    if (auto *sideSpeaker = dynamic_cast<Zuv::Dad::SpeakerSideScenarioPlotItem *>(item))
        return sideSpeaker->label();
    if (auto *profile = dynamic_cast<Zuv::Dad::ListenerAreaSidePlotItem *>(item))
        return profile->label();
    return nullptr;
}

QPointF planAnchor(QObject *object, Qt::Edge edge)
{
    if (auto *speaker = qobject_cast<Tebil::LoudspeakerSystemObject *>(object))
        return QPointF(speaker->position().x(), speaker->position().y());
    if (auto *position = qobject_cast<Tebil::ListenerPosition *>(object))
        return QPointF(position->position().x(), position->position().y());
    return sideOf(qobject_cast<Tebil::ListenerAreaObject *>(object)->outline().boundingRect(), edge);
}

//! What the plan and the side view have alike: items found through their maps, the strip on the canvas.
template <class View>
class ScenarioViewAccess : public ViewAccess
{
public:
    explicit ScenarioViewAccess(View *view)
        : view(view)
    {
    }
    QwtPlot *plot() const override { return view; }
    QObject *objectAt(const QPointF &point) const override
    {
        const auto item = view->itemAt(point);
        return item ? item->object() : nullptr;
    }
    QObject *hoveredObject() const override { return view->hoveredObject(); }
    Zuv::Dad::PlotItemLabel *labelOf(QObject *object) const override
    {
        return scenarioLabel(scenarioItem(view, object).get());
    }
    QWidget *strip() const override { return view->plotControl(); }

    View *const view;
};

class PlanAccess : public ScenarioViewAccess<Zuv::Dad::TopViewWidget>
{
public:
    using ScenarioViewAccess::ScenarioViewAccess;
    QPointF anchorOf(QObject *object, Qt::Edge edge) const override { return planAnchor(object, edge); }
    void bring(const QPointF &point, const QPoint &canvasPixel) override
    {
        view->setCentre(view->centre() + point - plotPoint(canvasPixel));
        view->applyView();
        view->replot();
    }
};

class SideAccess : public ScenarioViewAccess<Zuv::Dad::SideViewWidget>
{
public:
    using ScenarioViewAccess::ScenarioViewAccess;
    QPointF anchorOf(QObject *object, Qt::Edge edge) const override
    {
        const auto item = scenarioItem(view, object);
        if (auto *speaker = dynamic_cast<Zuv::Dad::SpeakerSideScenarioPlotItem *>(item.get()))
            return sideOf(speaker->sideItem()->boundingRect(), edge);
        if (auto *profile = dynamic_cast<Zuv::Dad::ListenerAreaSidePlotItem *>(item.get()))
            return sideOf(boundsOf(profile->profile()), edge);
        return view->toPlane(qobject_cast<Tebil::ListenerPosition *>(object)->position());
    }
    void bring(const QPointF &point, const QPoint &canvasPixel) override
    {
        view->setCentre(view->centre() + point - plotPoint(canvasPixel));
        view->applyZoom();
        view->replot();
    }
};

/*!
 * The beam views pan only by dragging: the view is dragged in steps of a
 * third of the canvas at most, each within the canvas, as a hand would.
 */
template <class BeamView>
void dragToPixel(ViewAccess &access, BeamView *view, const QPointF &point, const QPoint &canvasPixel)
{
    const QSize size = view->canvas()->contentsRect().size();
    for (int pass = 0; pass < 20; ++pass) {
        const QPoint delta = canvasPixel - access.canvasPos(point);
        if (delta.manhattanLength() == 0)
            return;
        const QPoint step(qBound(-size.width() / 3, delta.x(), size.width() / 3),
                          qBound(-size.height() / 3, delta.y(), size.height() / 3));
        const QPoint from = view->canvas()->geometry().center() - step / 2;
        const QPoint to = from + step;
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        view->replot();
    }
}

//! The beam views hover the topmost of their area items that contains the point.
template <class BeamView>
QObject *beamAreaAt(const BeamView *view, const QList<Tebil::ListenerAreaObject *> &areas, const QPointF &point)
{
    QObject *found = nullptr;
    double z = 0.0;
    for (Tebil::ListenerAreaObject *area : areas) {
        const auto *item = view->itemOf(area);
        if (item && item->contains(point) && (!found || item->z() > z)) {
            found = area;
            z = item->z();
        }
    }
    return found;
}

template <class BeamView>
class BeamAccess : public ViewAccess
{
public:
    BeamAccess(BeamView *view, const QList<Tebil::ListenerAreaObject *> &areas)
        : view(view)
        , areas(areas)
    {
    }
    QwtPlot *plot() const override { return view; }
    QObject *objectAt(const QPointF &point) const override { return beamAreaAt(view, areas, point); }
    QObject *hoveredObject() const override
    {
        const auto *item = view->hoveredItem();
        return item ? item->object() : nullptr;
    }
    Zuv::Dad::PlotItemLabel *labelOf(QObject *object) const override
    {
        const auto *item = view->itemOf(qobject_cast<Tebil::ListenerAreaObject *>(object));
        return item ? item->label() : nullptr;
    }
    void bring(const QPointF &point, const QPoint &canvasPixel) override
    {
        dragToPixel(*this, view, point, canvasPixel);
    }
    QWidget *strip() const override { return view->plotControl(); }

    BeamView *const view;
    const QList<Tebil::ListenerAreaObject *> areas;
};

class BeamSideAccess : public BeamAccess<Zuv::Dad::BeamsteeringSideView>
{
public:
    using BeamAccess::BeamAccess;
    QPointF anchorOf(QObject *object, Qt::Edge edge) const override
    {
        return sideOf(boundsOf(view->itemOf(qobject_cast<Tebil::ListenerAreaObject *>(object))->profile()), edge);
    }
};

class BeamTopAccess : public BeamAccess<Zuv::Dad::BeamsteeringTopView>
{
public:
    using BeamAccess::BeamAccess;
    QPointF anchorOf(QObject *object, Qt::Edge edge) const override { return planAnchor(object, edge); }
};

/*!
 * The checks, for a view shown by the rig with its canvas drawn whole (maps
 * and all) and the pointer away from every item.
 */
class HoverChecks
{
protected:
    /*!
     * Moves the pointer onto the object's item near the plot point, which the
     * view has brought to the canvas pixel; the pixel it went to, (-1, -1)
     * for none on the item.
     */
    QPoint hoverOnto(QObject *object, const QPointF &anchor, const QPoint &canvasPixel)
    {
        view->bring(anchor, canvasPixel);
        const QPoint on = view->pixelOn(object, anchor);
        if (on == QPoint(-1, -1)) {
            ADD_FAILURE() << "no pixel on the item near " << anchor.x() << ", " << anchor.y() << " at "
                          << view->canvasPos(anchor).x() << ", " << view->canvasPos(anchor).y();
            return on;
        }
        rig.pointerTo(rig.onWindow(view->plot()->canvas(), on));
        return on;
    }

    //! The object's label goes when the pointer leaves its item in the given way.
    void expectTheLabelGoes(QObject *object, Away away)
    {
        Zuv::Dad::PlotItemLabel *label = view->labelOf(object);
        ASSERT_TRUE(label);
        ASSERT_FALSE(label->isVisible());
        // In the middle, where the label is clear of every edge.
        const QPointF anchor = view->anchorOf(object, Qt::LeftEdge);
        view->bring(anchor, view->plot()->canvas()->contentsRect().center());
        const QRect canvas = view->plot()->canvas()->contentsRect();
        const QImage before = HoverRig::shown(view->plot(), canvas);

        ASSERT_NE(hoverOnto(object, anchor, view->canvasPos(anchor)), QPoint(-1, -1));
        ASSERT_EQ(view->hoveredObject(), object);
        ASSERT_TRUE(label->isVisible());
        const QRect box = HoverRig::boxOf(view->plot(), label).toAlignedRect() & canvas;
        ASSERT_FALSE(box.isEmpty());
        const QRect inImage = box.translated(-canvas.topLeft());
        EXPECT_TRUE(HoverRig::shown(view->plot(), canvas).copy(inImage) != before.copy(inImage))
            << "the label is not drawn while the pointer is on its item";

        const QPoint empty = view->emptyPixel();
        ASSERT_NE(empty, QPoint(-1, -1));
        rig.goAway(away, view->plot(), rig.onWindow(view->plot()->canvas(), empty),
                   [&] { EXPECT_FALSE(label->isVisible()) << "while the view is hidden"; });
        EXPECT_FALSE(label->isVisible());
        EXPECT_EQ(view->hoveredObject(), nullptr);
        EXPECT_TRUE(HoverRig::shown(view->plot(), canvas).copy(inImage) == before.copy(inImage))
            << "the label is drawn still";
    }

    //! With the object's item 6 pixels inside an edge of the canvas, its label lies wholly on the canvas.
    void expectTheLabelOnTheCanvas(QObject *object, Qt::Edge edge)
    {
        ASSERT_TRUE(object);
        Zuv::Dad::PlotItemLabel *label = view->labelOf(object);
        ASSERT_TRUE(label);
        const QRect before = view->plot()->canvas()->contentsRect();
        const QRect strip = view->strip()->geometry();
        QPoint target = before.center();
        switch (edge) {
        case Qt::LeftEdge:
            target.setX(before.left() + 6);
            break;
        case Qt::RightEdge:
            target.setX(before.right() - 6);
            break;
        case Qt::TopEdge:
            // Right of the strip, which takes the pointer where it lies.
            target = QPoint((strip.right() + before.right()) / 2, before.top() + 6);
            ASSERT_FALSE(strip.adjusted(0, 0, 12, 0).contains(target));
            break;
        case Qt::BottomEdge:
            target.setY(before.bottom() - 6);
            break;
        }
        ASSERT_NE(hoverOnto(object, view->anchorOf(object, edge), target), QPoint(-1, -1));
        ASSERT_EQ(view->hoveredObject(), object);
        ASSERT_TRUE(label->isVisible());
        // The canvas as it is now: new tick labels may have changed its width.
        const QRect canvas = view->plot()->canvas()->contentsRect();
        const QRectF box = HoverRig::boxOf(view->plot(), label);
        EXPECT_TRUE(QRectF(canvas).contains(box))
            << "label " << box.width() << "x" << box.height() << " at " << box.x() << "," << box.y() << " on a canvas "
            << canvas.width() << "x" << canvas.height() << " at " << canvas.x() << "," << canvas.y();
        EXPECT_FALSE(box.intersects(QRectF(view->strip()->geometry()))) << "under the strip";
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        DaduiTest::saveForALook(&rig.tabs, QString::fromLatin1(test->name()).section(QLatin1Char('/'), -1) +
                                               QStringLiteral(".png"));
    }

    //! Shows the view's widget on the rig's first page; the pointer goes to an empty place once \a drawn holds.
    template <class Drawn>
    void show(Drawn drawn)
    {
        ASSERT_TRUE(rig.show(view->plot()));
        ASSERT_TRUE(ZuvTest::waitUntil(drawn, 30000));
        // Drawn with the maps now, not when a deferred replot comes.
        view->plot()->replot();
        const QPoint empty = view->emptyPixel();
        ASSERT_NE(empty, QPoint(-1, -1));
        // Away from every item, so that the first move onto one enters it.
        rig.pointerTo(rig.onWindow(view->plot()->canvas(), empty));
    }

    std::unique_ptr<ViewAccess> view;
    // Made after the view and gone before it: it hands the view back.
    HoverRig rig;
};

// The plan and the side view.

class ScenarioViewHoverTest : public DaduiTest::ScenarioViewTest, public HoverChecks
{
protected:
    void makeView(View which)
    {
        buildScenario();
        if (which == View::Plan) {
            plan = std::make_unique<Zuv::Dad::TopViewWidget>(manager.get(), simulation);
            view = std::make_unique<PlanAccess>(plan.get());
            show([this] {
                for (const auto &entry : plan->areaMap().all())
                    if (!DaduiTest::mapSettled(*entry.second))
                        return false;
                return true;
            });
        } else {
            // "Centre" and "Right" would lie on "Left" in the plane: beyond the distance at which the view shows them.
            system("Centre")->setValue(QStringLiteral("ls.pos_y"), 20.0);
            system("Right")->setValue(QStringLiteral("ls.pos_y"), -20.0);
            side = std::make_unique<Zuv::Dad::SideViewWidget>(manager.get(), simulation);
            // The plane along the aim of "Left", through "Front" and "Back".
            const int row = side->plotControl()->objectsModel()->rowOfObject(system("Left"));
            ASSERT_GE(row, 0);
            side->plotControl()->planeSelector()->setCurrentIndex(row);
            view = std::make_unique<SideAccess>(side.get());
            // Mapped as it shows: in colours, or none where there is nothing to map (no speaker, the simulation off).
            show([this] {
                return !side->isMappingPending()
                       && (side->spectrogram()->isVisible() || !side->noLevelsReason().isEmpty());
            });
            // The fixture's loudspeakers are 6 cm deep: eight times the first zoom makes them some pixels wide.
            const QPoint at = side->canvas()->geometry().center();
            QWheelEvent wheel(at, side->mapToGlobal(at), QPoint(), QPoint(0, 1440), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(side.get(), &wheel);
        }
    }

    QObject *objectNamed(const char *name) const
    {
        const QString text = QString::fromLatin1(name);
        if (QObject *found = system(text))
            return found;
        return listener(text);
    }

    std::unique_ptr<Zuv::Dad::TopViewWidget> plan;
    std::unique_ptr<Zuv::Dad::SideViewWidget> side;
};

class ScenarioViewLabelLeaveTest : public ScenarioViewHoverTest,
                                   public ::testing::WithParamInterface<std::tuple<View, Away>>
{
};

TEST_P(ScenarioViewLabelLeaveTest, TheHoverLabelGoesWhenThePointerLeavesItsItem)
{
    makeView(std::get<0>(GetParam()));
    expectTheLabelGoes(system("Left"), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Ways, ScenarioViewLabelLeaveTest,
                         ::testing::Combine(::testing::Values(View::Plan, View::Side),
                                            ::testing::ValuesIn(DaduiTest::kWaysAway)),
                         [](const ::testing::TestParamInfo<std::tuple<View, Away>> &info) {
                             return std::string(nameOf(std::get<0>(info.param))) +
                                    DaduiTest::nameOf(std::get<1>(info.param));
                         });

class ScenarioViewMenuTest : public ScenarioViewHoverTest, public ::testing::WithParamInterface<View>
{
};

/*!
 * The item's menu takes the pointer while it is open: the item stays marked
 * meanwhile, and its label goes with the first move elsewhere once the menu
 * has closed.
 */
TEST_P(ScenarioViewMenuTest, AnItemStaysMarkedWhileItsMenuIsOpenAndItsLabelGoesWithTheNextMoveElsewhere)
{
    makeView(GetParam());
    QObject *left = system("Left");
    Zuv::Dad::PlotItemLabel *label = view->labelOf(left);
    const QPoint on =
        hoverOnto(left, view->anchorOf(left, Qt::LeftEdge), view->plot()->canvas()->contentsRect().center());
    ASSERT_NE(on, QPoint(-1, -1));
    ASSERT_TRUE(label->isVisible());

    bool menuShown = false;
    bool markedWhileOpen = false;
    QTimer::singleShot(0, [&] {
        menuShown = ZuvTest::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
        markedWhileOpen = view->hoveredObject() == left && label->isVisible();
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    QwtPlot *plot = view->plot();
    const QPoint onView = plot->canvas()->mapTo(plot, on);
    QContextMenuEvent event(QContextMenuEvent::Mouse, onView, plot->mapToGlobal(onView));
    QApplication::sendEvent(plot, &event);
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(markedWhileOpen);

    rig.pointerTo(rig.besideTheView());
    EXPECT_EQ(view->hoveredObject(), nullptr);
    EXPECT_FALSE(label->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Views, ScenarioViewMenuTest, ::testing::Values(View::Plan, View::Side),
                         [](const ::testing::TestParamInfo<View> &info) { return nameOf(info.param); });

class ScenarioViewLabelPlaceTest : public ScenarioViewHoverTest,
                                   public ::testing::WithParamInterface<std::tuple<View, const char *, Qt::Edge>>
{
};

TEST_P(ScenarioViewLabelPlaceTest, TheHoverLabelLiesWhollyOnTheCanvas)
{
    makeView(std::get<0>(GetParam()));
    expectTheLabelOnTheCanvas(objectNamed(std::get<1>(GetParam())), std::get<2>(GetParam()));
}

// A loudspeaker system, a listener position and an area; in the side view the
// position lies 10 m off the plane, faded but hoverable.
INSTANTIATE_TEST_SUITE_P(Edges, ScenarioViewLabelPlaceTest,
                         ::testing::Combine(::testing::Values(View::Plan, View::Side),
                                            ::testing::Values("Left", "Seat", "Front"), ::testing::ValuesIn(kEdges)),
                         [](const ::testing::TestParamInfo<std::tuple<View, const char *, Qt::Edge>> &info) {
                             return std::string(nameOf(std::get<0>(info.param))) + std::get<1>(info.param) +
                                    "Near" + nameOf(std::get<2>(info.param));
                         });

// The beam-steering dialog's side and top views.

class BeamViewHoverTest : public BeamViews::World, public HoverChecks
{
protected:
    void TearDown() override
    {
        // Before the area table they show.
        side.reset();
        top.reset();
        BeamViews::World::TearDown();
    }

    void makeView(View which)
    {
        if (which == View::BeamSide) {
            side = std::make_unique<Zuv::Dad::BeamsteeringSideView>();
            side->setup(table.get(), hoverTable.get(), state.get());
            side->setSpeaker(system, array);
            view = std::make_unique<BeamSideAccess>(side.get(), QList<Tebil::ListenerAreaObject *>{ahead, aside});
            show([this] {
                return side->watcher().isFinished()
                       && side->raster().valueMatrix().size() == side->mappedPoints().size();
            });
        } else {
            top = std::make_unique<Zuv::Dad::BeamsteeringTopView>();
            top->setup(table.get(), hoverTable.get(), state.get());
            top->setSpeaker(system, array);
            view = std::make_unique<BeamTopAccess>(top.get(), QList<Tebil::ListenerAreaObject *>{ahead, aside});
            show([this] {
                for (Tebil::ListenerAreaObject *area : {ahead, aside})
                    if (const auto *item = top->itemOf(area); item && !DaduiTest::mapSettled(*item))
                        return false;
                return true;
            });
        }
    }

    std::unique_ptr<Zuv::Dad::BeamsteeringSideView> side;
    std::unique_ptr<Zuv::Dad::BeamsteeringTopView> top;
};

class BeamViewLabelLeaveTest : public BeamViewHoverTest, public ::testing::WithParamInterface<std::tuple<View, Away>>
{
};

TEST_P(BeamViewLabelLeaveTest, TheHoverLabelGoesWhenThePointerLeavesItsItem)
{
    makeView(std::get<0>(GetParam()));
    expectTheLabelGoes(ahead, std::get<1>(GetParam()));
    EXPECT_EQ(table->highlightedAreaId(), -1) << "its row stays marked";
}

INSTANTIATE_TEST_SUITE_P(Ways, BeamViewLabelLeaveTest,
                         ::testing::Combine(::testing::Values(View::BeamSide, View::BeamTop),
                                            ::testing::ValuesIn(DaduiTest::kWaysAway)),
                         [](const ::testing::TestParamInfo<std::tuple<View, Away>> &info) {
                             return std::string(nameOf(std::get<0>(info.param))) +
                                    DaduiTest::nameOf(std::get<1>(info.param));
                         });

class BeamViewLabelPlaceTest : public BeamViewHoverTest,
                               public ::testing::WithParamInterface<std::tuple<View, Qt::Edge>>
{
};

TEST_P(BeamViewLabelPlaceTest, TheHoverLabelLiesWhollyOnTheCanvas)
{
    makeView(std::get<0>(GetParam()));
    expectTheLabelOnTheCanvas(ahead, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Edges, BeamViewLabelPlaceTest,
                         ::testing::Combine(::testing::Values(View::BeamSide, View::BeamTop),
                                            ::testing::ValuesIn(kEdges)),
                         [](const ::testing::TestParamInfo<std::tuple<View, Qt::Edge>> &info) {
                             return std::string(nameOf(std::get<0>(info.param))) + "AheadNear" +
                                    nameOf(std::get<1>(info.param));
                         });

} // namespace
