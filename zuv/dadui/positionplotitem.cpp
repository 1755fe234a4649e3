/*
 * Shows a listener position in a plot as a pin with a hover label and, in the top view, an aim
 * line. update() asks the subclass for a placement and passes its point, opacity and line on to
 * the marker, label and curve. A change of hover or selection needs only updateSymbol(), which
 * reuses the opacity stored by the last update(). The side view derives that opacity from the
 * distance to its plane and adds a menu action that moves the position onto it.
 */
#include "zuv/dadui/positionplotitem.h"

#include "zuv/dadui/abstractprojectedplot.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/scenario/audience/listenerobject.h"

#include "tebik/widgets/guihelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QLocale>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>

namespace Zuv {
namespace Dad {

namespace {

constexpr double itemZ = 29.0;

//! Writes the foot of the position's perpendicular on the view's plane.
void movePositionToPlane(Tebil::ListenerPosition *position, const AbstractProjectedPlot *view)
{
    if (!position || !view)
        return;
    // Plane coordinates carry no depth, so going there and back drops the offset from the plane.
    // Only x and y are written; the stored height stays as it was.
    const QVector3D onPlane = view->toWorld(view->toPlane(position->position()));
    position->setValue(QStringLiteral("pos_x"), static_cast<double>(onPlane.x()));
    position->setValue(QStringLiteral("pos_y"), static_cast<double>(onPlane.y()));
}

} // namespace

PositionPlotItem::PositionPlotItem(QObject *position, bool hasAimLine, QwtPlot *plot)
    : ScenarioPlotItem(plot)
    , mHasAimLine(hasAimLine)
    , mMarker(new QwtPlotMarker)
    , mLabel(new PlotItemLabel(PlotItemLabel::AroundAnchor))
    , mAimLine(new QwtPlotCurve(QString()))
    , mPosition(qobject_cast<Tebil::ListenerPosition *>(position))
{
    mMarker->setZ(itemZ);
    // Gives the marker a first symbol only. The place has to wait for update(), because
    // placement() is the subclass's and cannot be reached from this constructor.
    updateSymbol();
    mMarker->attach(plot);
    mLabel->attach(plot);
    if (mHasAimLine) {
        mAimLine->setRenderHint(QwtPlotItem::RenderAntialiased);
        mAimLine->setZ(itemZ);
        mAimLine->attach(plot);
    } else {
        // The curve exists even without an aim line, but stays unattached.
        mAimLine->hide();
    }
}

PositionPlotItem::~PositionPlotItem()
{
    releasePlotItem(mMarker);
    releasePlotItem(mLabel);
    if (mHasAimLine)
        releasePlotItem(mAimLine);
    else
        delete mAimLine;
}

Tebil::ListenerPosition *PositionPlotItem::position() const
{
    return mPosition;
}

void PositionPlotItem::update()
{
    if (!mPosition)
        return;
    const Placement place = placement();
    // Must be stored before updateSymbol(), which reads it for both visibility and the new symbol.
    mOpacity = place.opacity;
    updateSymbol();
    placementUpdated();
    mMarker->setTitle(mPosition->valueAt(2).toString());
    if (mHasAimLine)
        mAimLine->setSamples(QVector<QPointF>{place.aimLine.p1(), place.aimLine.p2()});
    mMarker->setValue(place.position);
    mLabel->setAnchor(place.position);
    mLabel->setText(labelText(mPosition), QwtText::RichText);
}

void PositionPlotItem::updateSymbol()
{
    const bool highlighted = isHovered() || isSelected();
    // Visibility is settled before the early return below, so a pin that has faded out is hidden
    // although its symbol is not rebuilt.
    mLabel->setVisible(isHovered() && mOpacity > 0.0);
    mMarker->setVisible(mOpacity > 0.0);
    if (!mPosition || mOpacity <= 0.0)
        return;
    const QPixmap pixmap = mPosition->icon(1).pixmap(QSize(PinWidth, PinHeight),
                                                     highlighted ? QIcon::Selected : QIcon::Normal);
    // The symbol's opacity is fixed at construction, so each change needs a new one. The marker
    // takes ownership in setSymbol() and deletes the symbol it held before.
    auto *symbol = new SemiTransparentPixmapSymbol(mOpacity, pixmap);
    // Has to precede boundingRect(), which is then relative to the pin point, just as the label
    // expects its rectangle around the anchor.
    symbol->setPinPoint(PinPoint);
    mLabel->setRect(symbol->boundingRect());
    mMarker->setSymbol(symbol);
}

// Does nothing here. update() calls it after the symbol is rebuilt but before the marker and label
// move; scaleChanged() calls it too.
void PositionPlotItem::placementUpdated()
{
}

bool PositionPlotItem::contains(const QPointF &point) const
{
    return symbolContains(mMarker, point);
}

double PositionPlotItem::z() const
{
    return mMarker->z();
}

QList<QAction *> PositionPlotItem::contextMenuActions() const
{
    return mPosition ? mPosition->actions() : QList<QAction *>();
}

void PositionPlotItem::scaleChanged()
{
    placementUpdated();
}

QObject *PositionPlotItem::object() const
{
    return mPosition;
}

void PositionPlotItem::updateAppearance()
{
    updateSymbol();
}

QString PositionPlotItem::levelText(double level)
{
    // Levels of -100 and below read as minus infinity, others get one decimal: 94.26 gives 94.3 in
    // a locale with a decimal point.
    if (level <= -100.0)
        return QStringLiteral("-\u221E");
    return QLocale().toString(level, 'f', 1);
}

QString PositionPlotItem::labelText(Tebil::ListenerPosition *position)
{
    // The label is rich text, so a name such as "A<B" must be escaped or part of it would be taken
    // for a tag.
    QString text = QStringLiteral("<b>") + position->valueAt(2).toString().toHtmlEscaped() + QStringLiteral("</b><br/>");
    if (position->hasValidLevels()) {
        text += QCoreApplication::translate("Zuv::Dad::PositionPlotItem", "%1 dB (%2 dBA)")
                    .arg(levelText(position->value(QStringLiteral("calc.spl_total")).toDouble()),
                         levelText(position->value(QStringLiteral("calc.spl_aweighted")).toDouble()));
    } else {
        text += QStringLiteral("-");
    }
    text += QStringLiteral("<br/>") + coordinatesText(position->position());
    return text;
}

PositionTopPlotItem::PositionTopPlotItem(QObject *position, QwtPlot *plot)
    : PositionPlotItem(position, true, plot)
{
    // update() sets only the curve's points, so the pen needs its first value here.
    updateAimPen();
}

PositionPlotItem::Placement PositionTopPlotItem::placement() const
{
    Placement place;
    if (Tebil::ListenerPosition *listener = position()) {
        place.aimLine = listener->aimLine(AimLineLength);
        // The pin sits at the start of the aim line, so both always come from the same call.
        place.position = place.aimLine.p1();
    }
    return place;
}

HandleHit PositionTopPlotItem::handleAt(const QPointF &point) const
{
    // Works from a fresh placement, not the curve's samples, so a hit matches the position's
    // current data even before the next update().
    return position() ? aimHandleAt(placement().aimLine, point) : HandleHit();
}

void PositionTopPlotItem::setActiveHandle(int handle)
{
    if (handle == mActiveHandle)
        return;
    mActiveHandle = handle;
    updateAimPen();
    replot();
}

void PositionTopPlotItem::setHandlesVisible(bool on)
{
    if (!on)
        return;
    updateAimPen();
    replot();
}

void PositionTopPlotItem::updateAimPen()
{
    aimCurve()->setPen(Tebik::makePen(plotStyleColour(plot(), "aimLineBaseColor"), mActiveHandle == 0));
}

PositionSidePlotItem::PositionSidePlotItem(QObject *position, QwtPlot *view)
    : PositionPlotItem(position, false, view)
    , mView(qobject_cast<AbstractProjectedPlot *>(view))
    , mSeparator(new QAction(nullptr))
    , mMoveAction(new QAction(QCoreApplication::translate("Zuv::Dad::SideViewWidget", "Move to current plane"), nullptr))
{
    mSeparator->setSeparator(true);
    // The action may outlive the item until its deferred deletion: it holds no pointer to it.
    QObject::connect(mMoveAction, &QAction::triggered, mMoveAction,
                     [listener = QPointer<Tebil::ListenerPosition>(this->position()), view = mView] {
                         movePositionToPlane(listener, view);
                     });
}

PositionSidePlotItem::~PositionSidePlotItem()
{
    // The actions have no parent, so the item must let them go. Deferring this keeps an action
    // alive if the item is destroyed while its triggered signal is still being delivered.
    mSeparator->deleteLater();
    mMoveAction->deleteLater();
}

PositionPlotItem::Placement PositionSidePlotItem::placement() const
{
    Placement place;
    Tebil::ListenerPosition *listener = position();
    if (!listener || !mView)
        return place;
    const QVector3D p = listener->position();
    place.position = mView->toPlane(p);
    // On the plane this is 1, at half of FadeDistance 0.5, at the full distance 0. Beyond that it
    // turns negative, which updateSymbol() treats as hidden.
    place.opacity = (FadeDistance - mView->distanceFromPlane(p)) / FadeDistance;
    return place;
}

QList<QAction *> PositionSidePlotItem::contextMenuActions() const
{
    if (!position())
        return {};
    QList<QAction *> actions = PositionPlotItem::contextMenuActions();
    // The same two actions are handed out on every call and remain the item's, so a caller must
    // not delete them.
    actions << mSeparator << mMoveAction;
    return actions;
}

void PositionSidePlotItem::moveToPlane()
{
    movePositionToPlane(position(), mView);
}

} // namespace Dad
} // namespace Zuv
