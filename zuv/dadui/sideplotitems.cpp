/*
 * Draws listener areas and loudspeaker systems in a projected side view and converts widget
 * positions to plot positions. A listener area is cut by the view's projection line, and the cut
 * becomes a height profile stroked by two curves. A loudspeaker system is one plot item that
 * builds an outline for each placed component; a wrapper sets its offset, projection, pens and
 * opacity and then has it rebuild. Rebuilds asked for during a database transition wait until it
 * has finished.
 */
#include "zuv/dadui/sideplotitems.h"

#include "zuv/dadui/abstractprojectedplot.h"
#include "zuv/dadui/geomgraphicsitem.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/planegeometry.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/plots/curveplot.h"

#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

#include <qwt_curve_fitter.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>

#include <cmath>
#include <limits>

namespace Zuv {
namespace Dad {

namespace {

Q_LOGGING_CATEGORY(lcSideItems, "zuv.dad.sideitems")

constexpr double sideProfileZ = 20.0;
// Slightly above the outer curve, so that the narrower inner stroke is drawn over the wider one
// and leaves its border visible.
constexpr double sideProfileInnerZ = 20.001;
constexpr double sideLabelZ = 100.0;
constexpr double sideSpeakerZ = 50.0;
//! Half the plane's reach on either side of its origin, in metres.
constexpr double sidePlaneReach = 5000.0;

} // namespace

QPointF eventPlotPosition(const QwtPlot *plot, const QMouseEvent *event)
{
    // The event's position is taken as relative to the plot widget, not to its canvas.
    return widgetPlotPosition(plot, event->pos());
}

QPointF widgetPlotPosition(const QwtPlot *plot, const QPoint &widgetPos)
{
    // The axes push the canvas inwards, and the scale maps count from the canvas edge: with the
    // canvas 60 px from the left, widget x 160 is canvas x 100. The cast is there because
    // mapFrom() takes a non-const parent.
    const QPoint onCanvas = plot->canvas()->mapFrom(const_cast<QwtPlot *>(plot), widgetPos);
    return QPointF(plot->canvasMap(QwtPlot::xBottom).invTransform(onCanvas.x()),
                   plot->canvasMap(QwtPlot::yLeft).invTransform(onCanvas.y()));
}

QPointF zoomedCentre(const QwtPlot *plot, const QPoint &widgetPos, double k)
{
    const QPointF p = widgetPlotPosition(plot, widgetPos);
    const auto shifted = [k](double at, const QwtInterval &range) {
        // Gives the centre that keeps the pointed position in its place on screen when the range
        // shrinks by k. For a range of 0 to 10, a position of 2 and k = 2 it is 2 + (8 - 2) / 4 =
        // 3.5; the new range of 1 to 6 has 2 at a fifth of its width, as before. k must not be
        // zero.
        return at + ((range.maxValue() - at) - (at - range.minValue())) / (2.0 * k);
    };
    return QPointF(shifted(p.x(), plot->axisInterval(QwtPlot::xBottom)),
                   shifted(p.y(), plot->axisInterval(QwtPlot::yLeft)));
}

QColor plotGridColor(const QwtPlotGrid *grid)
{
    return grid->majorPen().color();
}

void setPlotGridColor(QwtPlotGrid *grid, const QColor &colour)
{
    // This overload sets the major and the minor pen alike, so plotGridColor() can read the major
    // one alone. Width 0 makes a cosmetic pen, one pixel wide at any scale.
    grid->setPen(colour, 0.0, Qt::SolidLine);
}

// Audience profile.

ListenerAreaSidePlotItem::ListenerAreaSidePlotItem(QObject *area, AbstractProjectedPlot *plot)
    : ScenarioPlotItem(plot)
    , mArea(qobject_cast<Tebil::ListenerAreaObject *>(area))
    , mView(plot)
    , mOuterCurve(new Tebik::GappedQwtPlotCurve(QString()))
    , mInnerCurve(new Tebik::GappedQwtPlotCurve(QString()))
    , mLabel(new PlotItemLabel(PlotItemLabel::AbovePlotRect))
{
    mOuterCurve->setRenderHint(QwtPlotItem::RenderAntialiased);
    mOuterCurve->setZ(sideProfileZ);
    mInnerCurve->setRenderHint(QwtPlotItem::RenderAntialiased);
    mInnerCurve->setZ(sideProfileInnerZ);
    mLabel->setZ(sideLabelZ);
    mLabel->setVisible(false);
    // Attaching puts the items in the plot's care, and the plot deletes them if it goes first; the
    // destructor therefore goes through releasePlotItem().
    mOuterCurve->attach(plot);
    mInnerCurve->attach(plot);
    mLabel->attach(plot);
}

ListenerAreaSidePlotItem::~ListenerAreaSidePlotItem()
{
    releasePlotItem(mOuterCurve);
    releasePlotItem(mInnerCurve);
    releasePlotItem(mLabel);
}

bool ListenerAreaSidePlotItem::isShown() const
{
    return mOuterCurve->isVisible();
}

void ListenerAreaSidePlotItem::hideAll()
{
    mOuterCurve->setVisible(false);
    mInnerCurve->setVisible(false);
    mLabel->setVisible(false);
}

void ListenerAreaSidePlotItem::appendStretch(const QPointF &from, const QPointF &to, const QLineF &plane)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN point in front of each stretch breaks the curve, so that separate stretches are not
    // joined across the gap between them.
    mProfile.append(QPointF(nan, nan));
    QVector<QPointF> samples;
    // On a polygonal area the two ends are enough, as the profile runs straight between them.
    if (mArea->isPolygonal()) {
        samples << from << to;
    } else {
        // Curved surfaces: samples at most half a metre apart (one more than twice the length in metres).
        const int n = std::max(2, int(std::ceil(2.0 * QLineF(from, to).length())) + 1);
        // There are at least three samples, so the divisor is not zero even for a stretch without
        // length, and the last sample falls on the far end. A stretch of 3.2 m gets 7 + 1 = 8
        // samples, about 0.46 m apart.
        for (int j = 0; j < n; ++j)
            samples << from + (to - from) * (double(j) / (n - 1));
    }
    const QPointF direction(plane.dx(), plane.dy());
    for (const QPointF &g : qAsConst(samples)) {
        const QPointF rel = g - plane.p1();
        double d = QLineF(plane.p1(), g).length();
        // The length has no sign, so the dot product with the plane's direction supplies it: with
        // the origin at (0, 0) and the direction (1, 0), the point (-3, 0) is plotted at -3.
        if (rel.x() * direction.x() + rel.y() * direction.y() < 0.0)
            d = -d;
        mProfile.append(QPointF(d, mArea->heightAt(g)));
    }
}

void ListenerAreaSidePlotItem::update()
{
    // Cleared before any early return, so that contains() cannot hit a profile left from an
    // earlier plane.
    mProfile.clear();
    if (!mArea || !mView) {
        hideAll();
        return;
    }
    const QLineF plane = mView->projectionLine();
    // pointAt() counts in multiples of the line's length, so the projection line has to be one
    // metre long for this to reach 5000 m each way.
    const QLineF reach(plane.pointAt(-sidePlaneReach), plane.pointAt(sidePlaneReach));
    QList<QPointF> crossings = Tebil::Dad::lineOutlineIntersections(reach, mArea->outline());
    // A line that misses the outline or meets it at a single point cuts out no stretch to draw.
    if (crossings.size() < 2) {
        hideAll();
        return;
    }
    // Of three crossings the middle one is dropped, which leaves one stretch from the first to the
    // last.
    if (crossings.size() == 3)
        crossings.removeAt(1);
    if (crossings.size() % 2 != 0) {
        hideAll();
        qCWarning(lcSideItems) << "Listener Area" << mArea->value(QStringLiteral("name")).toString() << "has" << crossings.size()
                               << "intersecs :" << crossings << "NOT IMPLEMENTED";
        return;
    }
    // Crossings are paired as entry and exit, which relies on their being in order along the line.
    // Four crossings, as through both arms of a U, give the stretches 0 to 1 and 2 to 3 with a gap
    // between.
    for (int i = 0; i + 1 < crossings.size(); i += 2)
        appendStretch(crossings.at(i), crossings.at(i + 1), plane);

    const bool curved = !mArea->isPolygonal();
    for (QwtPlotCurve *curve : {static_cast<QwtPlotCurve *>(mOuterCurve), static_cast<QwtPlotCurve *>(mInnerCurve)}) {
        if (curved) {
            // The curve owns its fitter and deletes the one it had, so each curve gets a new one
            // on each update and the two must not share one.
            curve->setCurveFitter(new QwtSplineCurveFitter);
            curve->setCurveAttribute(QwtPlotCurve::Fitted, true);
        } else {
            // The attribute stays on the curve between updates and has to be cleared in case the
            // area was curved before.
            curve->setCurveAttribute(QwtPlotCurve::Fitted, false);
        }
        Tebik::setGappedSamples(curve, mProfile);
        curve->setVisible(true);
    }
    const QPair<QPen, QPen> pens = audienceOutlinePens(plotStyleColour(plot(), "listenerObjectActiveBorderColor"),
                                                       plotStyleColour(plot(), "listenerObjectBorderColor"),
                                                       mArea->colour(), isSelected() || isHovered(), mOutlineStyle);
    mOuterCurve->setPen(pens.first);
    mInnerCurve->setPen(pens.second);
    mLabel->setVisible(isHovered());
    if (isHovered()) {
        // Taken after the new samples are set, since the rectangle follows from them.
        mLabel->setRect(mOuterCurve->boundingRect());
        // The text is rich text, so a name with "<" or "&" in it would be read as markup without
        // the escaping.
        mLabel->setText(QStringLiteral("<b>") + mArea->value(QStringLiteral("name")).toString().toHtmlEscaped() + QStringLiteral("</b>"),
                        QwtText::RichText);
    }
}

bool ListenerAreaSidePlotItem::contains(const QPointF &point) const
{
    if (mProfile.isEmpty() || !isShown())
        return false;
    // The hit is measured to the profile line itself, so a point well below the line misses the
    // area.
    return toPixels(Tebil::Dad::distanceToPolyline(point, QPolygonF(mProfile))) < HitDistance;
}

double ListenerAreaSidePlotItem::z() const
{
    return mOuterCurve->z();
}

QList<QAction *> ListenerAreaSidePlotItem::contextMenuActions() const
{
    return mArea ? mArea->actions() : QList<QAction *>();
}

QObject *ListenerAreaSidePlotItem::object() const
{
    return mArea;
}

// Speaker side drawing.

SpeakerSidePlotItem::SpeakerSidePlotItem(QObject *system)
    : QwtPlotItem(QwtText())
    , mSystem(qobject_cast<Tebil::LoudspeakerSystemObject *>(system))
{
    if (mSystem)
        setTitle(mSystem->name());
    setZ(sideSpeakerZ);
    // Runs before anything can be connected to speakerItemChanged(), so this first build triggers
    // no replot; whoever attaches the item has to see to that.
    rebuild();
    if (mSystem) {
        connect(mSystem, &Tebil::AbstractPersistentObject::somethingChanged, this, &SpeakerSidePlotItem::onChanged);
        connect(mSystem, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                [this](const QString &column, int) { onChanged(column); });
        if (Tebil::ScenarioDbContext *context = mSystem->dbContext())
            connect(context, &Tebil::ScenarioDbContext::transitionFinished, this,
                    &SpeakerSidePlotItem::onTransitionFinished);
    }
}

SpeakerSidePlotItem::~SpeakerSidePlotItem()
{
    clearChildren();
}

Tebil::LoudspeakerSystemObject *SpeakerSidePlotItem::system() const
{
    return mSystem;
}

void SpeakerSidePlotItem::clearChildren()
{
    // The outlines and aim lines are not attached to a plot; this item draws them itself and has
    // to delete them.
    qDeleteAll(mOutlines);
    mOutlines.clear();
    qDeleteAll(mAimLines);
    mAimLines.clear();
}

void SpeakerSidePlotItem::rebuild()
{
    if (!mSystem)
        return;
    // While a transition is open the old children stay and just the flag is set, so many changes
    // in one transition lead to a single rebuild in onTransitionFinished().
    if (const Tebil::ScenarioDbContext *context = mSystem->dbContext(); context && context->transitionDepth() != 0) {
        mRebuildDeferred = true;
        return;
    }
    clearChildren();
    mBounds = QRectF();
    const QList<Tebik::Placement> placements = mSystem->componentPlacements();
    const QTransform offset = QTransform::fromTranslate(mOffset.x(), mOffset.y());
    // A setup that cannot be evaluated places fewer elements than it has; those are not drawn.
    const int count = std::min(mSystem->componentCount(), int(placements.size()));
    for (int i = 0; i < count; ++i) {
        Tebil::LoudspeakerComponentObject *component = mSystem->component(i);
        if (!component)
            continue;
        const Tebik::Placement &placement = placements.at(i);
        auto *outline = new GeomGraphicsItem(component->componentInfo().geometry, QwtText());
        // The left factor applies first: the component is moved to its place within the system,
        // then the whole system by the offset.
        const QTransform transform = Tebil::Dad::projectedOrigin(mProjection, placement) * offset;
        const Tebik::PlaneProjection local = Tebil::Dad::localProjection(mProjection, placement);
        outline->setTransform(transform);
        outline->setProjection(local);
        outline->setPen(mEdgePen);
        // The emptiness test has to come before the append, so that the first outline starts the
        // bounds. Aim lines are left out of them, which keeps the hit test and the label to the
        // outlines.
        mBounds = mOutlines.isEmpty() ? outline->boundingRect() : mBounds.united(outline->boundingRect());
        mOutlines.append(outline);
        if (component->category() != 0)
            continue;
        const auto r = component->componentDescription().referencePoint();
        const QVector3D reference{float(r[0]), float(r[1]), float(r[2])};
        // Both ends go through the outline's own projection and transform, so the aim line follows
        // the component's x axis as it is tilted and looks shorter when seen at an angle.
        const QPointF from = transform.map(local.project(reference));
        const QPointF to = transform.map(local.project(reference + QVector3D(float(AimLineLength), 0, 0)));
        auto *aim = new QwtPlotCurve(QString());
        aim->setPen(mAimPen);
        aim->setSamples(QVector<QPointF>{from, to});
        mAimLines.append(aim);
    }
    Q_EMIT speakerItemChanged();
}

QRectF SpeakerSidePlotItem::boundingRect() const
{
    return mBounds;
}

void SpeakerSidePlotItem::draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
                               const QRectF &canvasRect) const
{
    // Outlines that do not match the components are stale: a rebuild is pending.
    if (!mSystem || mOutlines.size() != mSystem->componentCount())
        return;
    // Set before save(), so the opacity survives restore() and the aim lines fade together with
    // the outlines.
    painter->setOpacity(mOpacity);
    painter->save();
    // All insides first: a part's fill must not cover the edge of the part it joins.
    for (const GeomGraphicsItem *outline : mOutlines)
        outline->fill(painter, xMap, yMap, mFillBrush);
    for (const GeomGraphicsItem *outline : mOutlines)
        outline->draw(painter, xMap, yMap, canvasRect);
    painter->restore();
    if (mAimLinesOn) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        for (const QwtPlotCurve *aim : mAimLines)
            aim->draw(painter, xMap, yMap, canvasRect);
    }
}

void SpeakerSidePlotItem::onChanged(const QString &column)
{
    // Other columns do not lead to a rebuild here. A change of "ls.pos_x", for example, takes
    // effect through the offset that SpeakerSideScenarioPlotItem::updateAppearance() sets.
    if (column == QLatin1String("calc.n_components_wo_baseframe") || column == QLatin1String("component_type") ||
        column == QLatin1String("mount_angle") || column == QLatin1String("ls.cluster_setup") ||
        column.startsWith(QLatin1String("calc.lp.")))
        rebuild();
}

void SpeakerSidePlotItem::onTransitionFinished()
{
    if (!mRebuildDeferred)
        return;
    // Reset before the rebuild, which may set it again if another transition is already open.
    mRebuildDeferred = false;
    rebuild();
}

// The scenario's speaker item.

SpeakerSideScenarioPlotItem::SpeakerSideScenarioPlotItem(QObject *system, QwtPlot *plot)
    : ScenarioPlotItem(plot)
    , mSideItem(new SpeakerSidePlotItem(system))
    , mLabel(new PlotItemLabel(PlotItemLabel::AbovePlotRect))
    , mView(qobject_cast<AbstractProjectedPlot *>(plot))
    , mSystem(qobject_cast<Tebil::LoudspeakerSystemObject *>(system))
    , mSeparator(new QAction(nullptr))
    , mMoveAction(new QAction(QCoreApplication::translate("Zuv::Dad::SideViewWidget", "Move to current plane"), nullptr))
{
    mSideItem->attach(plot);
    mLabel->setZ(sideLabelZ);
    mLabel->setVisible(false);
    mLabel->attach(plot);
    // A rebuild can start from a database signal without the view taking part, so the item itself
    // asks the plot to redraw.
    QObject::connect(mSideItem, &SpeakerSidePlotItem::speakerItemChanged, plot, &QwtPlot::replot);
    mSeparator->setSeparator(true);
    // The action may outlive the item until its deferred deletion: it holds no pointer to it.
    QObject::connect(mMoveAction, &QAction::triggered, mMoveAction,
                     [system = mSystem, view = QPointer<AbstractProjectedPlot>(mView)] {
                         if (system)
                             moveOntoPlane(system, system->position(), view, QStringLiteral("ls.pos_x"),
                                           QStringLiteral("ls.pos_y"));
                     });
}

SpeakerSideScenarioPlotItem::~SpeakerSideScenarioPlotItem()
{
    // The actions have no parent and must be deleted here. Deletion is deferred because a menu may
    // still be delivering a trigger.
    mSeparator->deleteLater();
    mMoveAction->deleteLater();
    releasePlotItem(mLabel);
    // Its children are plain pointers; it is deleted here as its plot may have gone already.
    if (plot())
        mSideItem->detach();
    delete mSideItem;
}

void SpeakerSideScenarioPlotItem::moveToPlane()
{
    if (mSystem)
        moveOntoPlane(mSystem, mSystem->position(), mView, QStringLiteral("ls.pos_x"), QStringLiteral("ls.pos_y"));
}

bool SpeakerSideScenarioPlotItem::contains(const QPointF &point) const
{
    // Tests the bounding rectangle in plot units without a pixel tolerance; a system faded out by
    // its distance from the plane is not hit.
    return mSideItem->isVisible() && mSideItem->boundingRect().contains(point);
}

double SpeakerSideScenarioPlotItem::z() const
{
    return mSideItem->z();
}

QList<QAction *> SpeakerSideScenarioPlotItem::contextMenuActions() const
{
    if (!mSystem)
        return {};
    QList<QAction *> actions = mSystem->contextActions();
    // The separator and the move action still belong to this item, so the caller must not delete
    // them.
    actions << mSeparator << mMoveAction;
    return actions;
}

QObject *SpeakerSideScenarioPlotItem::object() const
{
    return mSystem;
}

void SpeakerSideScenarioPlotItem::updateAppearance()
{
    if (!mSystem || !mView)
        return;
    const QVector3D position = mSystem->position();
    // Falls evenly from 1 on the plane to 0 at FadeDistance; at a quarter of that distance it is
    // 0.75.
    const double opacity = (FadeDistance - mView->distanceFromPlane(position)) / FadeDistance;
    if (opacity <= 0.0) {
        mSideItem->setVisible(false);
        mLabel->setVisible(false);
        // This path skips rebuild() and with it the signal that redraws the plot, so it has to
        // replot by itself.
        replot();
        return;
    }
    mSideItem->setVisible(true);
    const double phi = mSystem->dirPhi() * M_PI / 180.0;
    // Turns an axis about the vertical: at 90 degrees (1, 0, 0) becomes (0, 1, 0), and z is kept.
    // Turning the view's two axes once saves turning the placement of each component.
    const auto turn = [phi](const QVector3D &a) {
        return QVector3D(float(a.x() * std::cos(phi) - a.y() * std::sin(phi)),
                         float(a.x() * std::sin(phi) + a.y() * std::cos(phi)), a.z());
    };
    const Tebik::PlaneProjection plane = mView->planeProjection();
    mSideItem->setOffset(mView->toPlane(position));
    mSideItem->setProjection(Tebik::PlaneProjection(turn(plane.u), turn(plane.v)));
    mSideItem->setOpacity(opacity);
    const bool active = isSelected() || isHovered();
    mSideItem->setEdgePen(QPen(plotStyleColour(plot(), active ? "speakerEdgeColor" : "speakerEdgeInactiveColor")));
    mSideItem->setAimPen(Tebik::makePen(plotStyleColour(plot(), "aimLineBaseColor"), false));
    mSideItem->setAimLinesVisible(isSelected() ? 1 : 0);
    // Has to follow the setters, because it copies the offset, projection and pens into the new
    // children. The opacity and the aim line switch are read when drawing.
    mSideItem->rebuild();
    mLabel->setVisible(isHovered());
    if (isHovered()) {
        // Read after the rebuild, which recomputes the bounds for the new offset and projection.
        mLabel->setRect(mSideItem->boundingRect());
        mLabel->setText(QStringLiteral("<b>") + mSystem->name().toHtmlEscaped() + QStringLiteral("</b><br/>") +
                            coordinatesText(position),
                        QwtText::RichText);
    }
}

} // namespace Dad
} // namespace Zuv
