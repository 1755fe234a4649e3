/*
 * Draws a loudspeaker system as a set of Qwt items that share one anchor, the start of the
 * system's direction line. The constructor creates and attaches the fixed items, and update()
 * places them and fills in the content. Hover and selection go through updateAppearance(), which
 * redoes only the symbol and the outlines. Outlines are thrown away and rebuilt as a whole, and a
 * request made during a transition is remembered in a flag until onTransitionFinished(). The
 * system is held weakly, so methods that need it check it first.
 */
#include "zuv/dadui/loudspeakerplotitem.h"

#include "zuv/dadui/geomgraphicsitem.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/audience/planegeometry.h"

#include "tebik/widgets/guihelpers.h"

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

namespace Zuv {
namespace Dad {

namespace {

// The order from bottom to top is outlines, then aim line and icon, then the group ring.
constexpr double loudspeakerItemZ = 30.0;
constexpr double groupMarkerZ = 30.1;
constexpr double outlineZ = 29.9;

} // namespace

// An object of another type leaves mSystem null: nothing is connected and update() does nothing.
// Positions, label text and outlines are not set here but by the first update().
LoudspeakerPlotItem::LoudspeakerPlotItem(QObject *system, QwtPlot *plot)
    : ScenarioPlotItem(plot)
    , mSymbolMarker(new QwtPlotMarker)
    , mGroupMarker(new QwtPlotMarker)
    , mAimLine(new QwtPlotCurve(QString()))
    , mLabel(new PlotItemLabel(PlotItemLabel::AroundAnchor))
    , mSystem(qobject_cast<Tebil::LoudspeakerSystemObject *>(system))
{
    mAimLine->setRenderHint(QwtPlotItem::RenderAntialiased);
    mAimLine->setZ(loudspeakerItemZ);
    mSymbolMarker->setZ(loudspeakerItemZ);
    if (mSystem) {
        connect(mSystem, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                &LoudspeakerPlotItem::onComponentChanged);
        if (Tebil::ScenarioDbContext *context = mSystem->dbContext())
            connect(context, &Tebil::ScenarioDbContext::transitionFinished, this,
                    &LoudspeakerPlotItem::onTransitionFinished);
    }
    mGroupMarker->setZ(groupMarkerZ);
    mGroupMarker->setRenderHint(QwtPlotItem::RenderAntialiased);
    updateSymbol();
    updateGroupMarker();
    mGroupMarker->setVisible(mGroupMarkerVisible);
    updateAimPen();
    // The aim line and the icon have the same z, so the order of attaching decides: the icon,
    // attached later, is painted over the line.
    mAimLine->attach(plot);
    mSymbolMarker->attach(plot);
    mGroupMarker->attach(plot);
    mLabel->attach(plot);
}

LoudspeakerPlotItem::~LoudspeakerPlotItem()
{
    clearOutlines();
    releasePlotItem(mSymbolMarker);
    releasePlotItem(mGroupMarker);
    releasePlotItem(mAimLine);
    releasePlotItem(mLabel);
}

Tebil::LoudspeakerSystemObject *LoudspeakerPlotItem::system() const
{
    return mSystem;
}

void LoudspeakerPlotItem::update()
{
    if (!mSystem)
        return;
    updateSymbol();
    // Inside a transition only this step is put off; the icon, aim line and label below still
    // follow at once.
    rebuildOutlines();
    const QLineF aim = mSystem->directionLine(AimLineLength);
    mSymbolMarker->setValue(aim.p1());
    mGroupMarker->setValue(aim.p1());
    mAimLine->setSamples(QVector<QPointF>{aim.p1(), aim.p2()});
    // The label is rich text, so the name is escaped: "A<B" becomes "A&lt;B" and is shown as typed
    // instead of being read as markup.
    mLabel->setText(QStringLiteral("<b>") + mSystem->name().toHtmlEscaped() + QStringLiteral("</b><br/>")
                        + coordinatesText(mSystem->position()),
                    QwtText::RichText);
    mLabel->setAnchor(aim.p1());
}

void LoudspeakerPlotItem::updateSymbol()
{
    // The label depends on hovering alone, while the highlighted icon also shows for a selected
    // system.
    mLabel->setVisible(isHovered());
    if (!mSystem)
        return;
    const bool highlighted = isHovered() || isSelected();
    const QPixmap pixmap = mSystem->icon(2).pixmap(QSize(IconSize, IconSize),
                                                   highlighted ? QIcon::Selected : QIcon::Normal);
    // Pixmap y runs downwards: turning by dir_phi is clockwise on screen, as the aim line.
    auto *symbol = new QwtSymbol(QwtSymbol::Pixmap);
    symbol->setPixmap(pixmap.transformed(QTransform().rotate(mSystem->dirPhi()), Qt::SmoothTransformation));
    // The rectangle is taken after turning, since the pixmap grows with the angle: a square icon
    // at 45 degrees is about 1.41 times as wide.
    mLabel->setRect(symbol->boundingRect());
    // The marker takes ownership of the symbol and deletes the one it had.
    mSymbolMarker->setSymbol(symbol);
}

void LoudspeakerPlotItem::clearOutlines()
{
    for (GeomGraphicsItem *outline : qAsConst(mOutlines))
        releasePlotItem(outline);
    mOutlines.clear();
}

void LoudspeakerPlotItem::rebuildOutlines()
{
    if (!mSystem)
        return;
    // Checked before anything is cleared, so the old outlines stay visible during the transition.
    // However many requests come in, the flag leads to one rebuild at the end.
    if (const Tebil::ScenarioDbContext *context = mSystem->dbContext(); context && context->transitionDepth() != 0) {
        mRebuildDeferred = true;
        return;
    }
    const QColor edge = plotStyleColour(plot(), isHovered() || isSelected() ? "speakerEdgeColor" : "speakerEdgeInactiveColor");
    clearOutlines();
    const QList<Tebik::Placement> placements = mSystem->componentPlacements();
    const QVector3D position = mSystem->position();
    // QTransform applies the last call first: points are turned about the system's origin, then
    // moved. The angle is negated because plot y runs upwards, unlike pixmap y. With dirPhi 90 and
    // position (10, 5), the point (1, 0) turns to (0, -1) and lands at (10, 4).
    const QTransform system = QTransform().translate(position.x(), position.y()).rotate(-mSystem->dirPhi());
    // A setup that cannot be evaluated places fewer components than it has; those are not drawn.
    const int count = std::min(mSystem->componentCount(), int(placements.size()));
    for (int i = 0; i < count; ++i) {
        auto *outline = new GeomGraphicsItem(mSystem->component(i)->componentInfo().geometry, QwtText());
        const Tebik::Placement &placement = placements.at(i);
        // The left factor acts first: the component is put in its place within the system, then
        // the system's turn and position are applied. Swapping the factors would turn the outline
        // before the component's offset is added.
        outline->setTransform(Tebil::Dad::projectedOrigin(mPlanProjection, placement) * system);
        outline->setProjection(Tebil::Dad::localProjection(mPlanProjection, placement));
        outline->setPen(QPen(edge));
        outline->setZ(outlineZ);
        outline->attach(plot());
        mOutlines.append(outline);
    }
}

void LoudspeakerPlotItem::onTransitionFinished()
{
    if (!mRebuildDeferred)
        return;
    // Cleared before the call, so that a rebuild deferred once more can set the flag again.
    mRebuildDeferred = false;
    rebuildOutlines();
}

void LoudspeakerPlotItem::onComponentChanged(const QString &column, int)
{
    // Only these columns lead to new outlines here. The index is ignored because all components
    // are rebuilt together.
    if (column == QLatin1String("calc.n_components_wo_baseframe") || column == QLatin1String("component_type")
        || column == QLatin1String("mount_angle")) {
        rebuildOutlines();
        replot();
    }
}

void LoudspeakerPlotItem::updateAimPen()
{
    // Handle 0 is the aim handle, the only one of this item; -1 means none is active.
    mAimLine->setPen(Tebik::makePen(plotStyleColour(plot(), "aimLineBaseColor"), mActiveHandle == 0));
}

void LoudspeakerPlotItem::updateGroupMarker()
{
    const QPen pen(QBrush(plotStyleColour(plot(), "groupMarkerColor")), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // The transparent fill keeps the icon visible, as the ring lies above it.
    mGroupMarker->setSymbol(
        new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::transparent), pen, QSize(GroupMarkerSize, GroupMarkerSize)));
}

void LoudspeakerPlotItem::setGroupMarkerVisible(bool on)
{
    if (on == mGroupMarkerVisible)
        return;
    mGroupMarkerVisible = on;
    mGroupMarker->setVisible(on);
}

void LoudspeakerPlotItem::setHandlesVisible(bool on)
{
    // The aim line itself serves as the handle and stays on the plot, so there is nothing to hide.
    if (!on)
        return;
    updateAimPen();
    replot();
}

void LoudspeakerPlotItem::setActiveHandle(int handle)
{
    // Repeated calls with the same handle cost no replot.
    if (handle == mActiveHandle)
        return;
    mActiveHandle = handle;
    updateAimPen();
    replot();
}

// Only the icon counts as a hit on the item; the aim line is tested by handleAt().
bool LoudspeakerPlotItem::contains(const QPointF &point) const
{
    return symbolContains(mSymbolMarker, point);
}

HandleHit LoudspeakerPlotItem::handleAt(const QPointF &point) const
{
    return mSystem ? aimHandleAt(mSystem->directionLine(AimLineLength), point) : HandleHit();
}

double LoudspeakerPlotItem::z() const
{
    return mSymbolMarker->z();
}

QList<QAction *> LoudspeakerPlotItem::contextMenuActions() const
{
    return mSystem ? mSystem->contextActions() : QList<QAction *>();
}

QObject *LoudspeakerPlotItem::object() const
{
    return mSystem;
}

// The outlines are included because their edge colour depends on hover and selection; during a
// transition they take the new colour only at its end.
void LoudspeakerPlotItem::updateAppearance()
{
    updateSymbol();
    rebuildOutlines();
}

} // namespace Dad
} // namespace Zuv
