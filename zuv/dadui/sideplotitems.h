#pragma once

#include "zuv/dadui/scenarioplotitem.h"

#include "tebik/dsp/geometry/planeprojection.h"

#include <QBrush>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <qwt_plot_item.h>

class QAction;
class QMouseEvent;
class QwtPlotCurve;
class QwtPlotGrid;

namespace Tebik {
class GappedQwtPlotCurve;
} // namespace Tebik

namespace Tebil {
class ListenerAreaObject;
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AbstractProjectedPlot;
class GeomGraphicsItem;
class PlotItemLabel;

//! A position in the plot widget's coordinates, taken in its canvas, in plot coordinates of the bottom and left axes.
QPointF widgetPlotPosition(const QwtPlot *plot, const QPoint &widgetPos);
/*!
 * The centre, in plot coordinates, that keeps the point under widgetPos in
 * place when the plot's axis ranges shrink by the factor k.
 */
QPointF zoomedCentre(const QwtPlot *plot, const QPoint &widgetPos, double k);
//! A mouse event's position, taken in the plot's canvas, in plot coordinates of the bottom and left axes.
QPointF eventPlotPosition(const QwtPlot *plot, const QMouseEvent *event);
//! The colour of the grid's major pen.
QColor plotGridColor(const QwtPlotGrid *grid);
//! The grid's pen becomes a solid cosmetic pen of the colour.
void setPlotGridColor(QwtPlotGrid *grid, const QColor &colour);

/*!
 * The profile of an audience area in a vertical-plane view: the surface
 * height over the distance along the plane, one stretch per pair of outline
 * crossings, with the area's outline pens and a name label on hover.
 */
class ListenerAreaSidePlotItem : public ScenarioPlotItem
{
public:
    ListenerAreaSidePlotItem(QObject *area, AbstractProjectedPlot *plot);
    ~ListenerAreaSidePlotItem() override;

    //! Cuts the area with the plot's plane again and restyles the curves.
    void update();

    bool contains(const QPointF &point) const override;
    double z() const override;
    QList<QAction *> contextMenuActions() const override;
    QObject *object() const override;
    void updateAppearance() override { update(); }

    int outlineStyle() const { return mOutlineStyle; }
    void setOutlineStyle(int style) { mOutlineStyle = style; }
    //! (d, z) points; a NaN point before each stretch.
    const QVector<QPointF> &profile() const { return mProfile; }
    Tebik::GappedQwtPlotCurve *outerCurve() const { return mOuterCurve; }
    Tebik::GappedQwtPlotCurve *innerCurve() const { return mInnerCurve; }
    PlotItemLabel *label() const { return mLabel; }
    //! Whether the curves show.
    bool isShown() const;

private:
    void hideAll();
    void appendStretch(const QPointF &from, const QPointF &to, const QLineF &plane);

    QPointer<Tebil::ListenerAreaObject> mArea;
    AbstractProjectedPlot *const mView;
    QVector<QPointF> mProfile;
    Tebik::GappedQwtPlotCurve *const mOuterCurve;
    Tebik::GappedQwtPlotCurve *const mInnerCurve;
    PlotItemLabel *const mLabel;
    int mOutlineStyle = 0;
};

/*!
 * Every element of one loudspeaker system drawn in elevation: a wireframe
 * outline per cabinet and frame and an aim line per cabinet, projected onto
 * a plane and placed at an offset in the plot. Knows nothing of scenes or
 * selection; its owner sets place, plane and pens and then rebuilds.
 */
class SpeakerSidePlotItem : public QObject, public QwtPlotItem
{
    Q_OBJECT

public:
    static constexpr double AimLineLength = 5000.0;

    explicit SpeakerSidePlotItem(QObject *system);
    ~SpeakerSidePlotItem() override;

    // These store only: the drawing follows at the next rebuild (opacity, switch and pens at the next draw).
    void setOffset(const QPointF &offset) { mOffset = offset; }
    void setProjection(const Tebik::PlaneProjection &projection) { mProjection = projection; }
    void setOpacity(double opacity) { mOpacity = opacity; }
    void setAimLinesVisible(int on) { mAimLinesOn = on; }
    void setEdgePen(const QPen &pen) { mEdgePen = pen; }
    void setAimPen(const QPen &pen) { mAimPen = pen; }
    //! Paints the parts' insides before their edges, so that what lies under the drawing stays under it.
    void setFillBrush(const QBrush &brush) { mFillBrush = brush; }

    //! Builds the outlines and aim lines anew; postponed while the scenario is in a transition.
    void rebuild();

    QRectF boundingRect() const override;
    void draw(QPainter *painter, const QwtScaleMap &xMap, const QwtScaleMap &yMap,
              const QRectF &canvasRect) const override;

    QPointF offset() const { return mOffset; }
    double opacity() const { return mOpacity; }
    int aimLinesVisible() const { return mAimLinesOn; }
    const QPen &edgePen() const { return mEdgePen; }
    const QPen &aimPen() const { return mAimPen; }
    const QBrush &fillBrush() const { return mFillBrush; }
    const Tebik::PlaneProjection &projection() const { return mProjection; }
    const QList<GeomGraphicsItem *> &outlines() const { return mOutlines; }
    const QList<QwtPlotCurve *> &aimLines() const { return mAimLines; }
    bool isRebuildDeferred() const { return mRebuildDeferred; }
    Tebil::LoudspeakerSystemObject *system() const;

Q_SIGNALS:
    void speakerItemChanged();

private:
    void clearChildren();
    void onChanged(const QString &column);
    void onTransitionFinished();

    QList<GeomGraphicsItem *> mOutlines;
    QList<QwtPlotCurve *> mAimLines;
    QPointF mOffset;
    QRectF mBounds;
    QPen mEdgePen{Qt::white};
    QPen mAimPen;
    QBrush mFillBrush;
    double mOpacity = 1.0;
    int mAimLinesOn = 1;
    Tebik::PlaneProjection mProjection{QVector3D(1, 0, 0), QVector3D(0, 0, 1)};
    bool mRebuildDeferred = false;
    QPointer<Tebil::LoudspeakerSystemObject> mSystem;
};

/*!
 * A loudspeaker system in the vertical-plane view: its side drawing placed
 * where the system lies relative to the plane, faded by its horizontal
 * distance from it, coloured by hover and selection, with aim lines only
 * while selected, a hover label and "Move to current plane".
 */
class SpeakerSideScenarioPlotItem : public ScenarioPlotItem
{
public:
    //! From this horizontal distance from the plane on (metres) the system is hidden.
    static constexpr double FadeDistance = 15.0;

    SpeakerSideScenarioPlotItem(QObject *system, QwtPlot *plot);
    ~SpeakerSideScenarioPlotItem() override;

    bool contains(const QPointF &point) const override;
    double z() const override;
    QList<QAction *> contextMenuActions() const override;
    QObject *object() const override;
    void updateAppearance() override;

    //! The system onto the foot of its perpendicular on the plane; its height stays.
    void moveToPlane();

    SpeakerSidePlotItem *sideItem() const { return mSideItem; }
    PlotItemLabel *label() const { return mLabel; }
    QAction *moveToPlaneAction() const { return mMoveAction; }

private:
    SpeakerSidePlotItem *const mSideItem;
    PlotItemLabel *const mLabel;
    AbstractProjectedPlot *const mView;
    QPointer<Tebil::LoudspeakerSystemObject> mSystem;
    QAction *const mSeparator;
    QAction *const mMoveAction;
};

} // namespace Dad
} // namespace Zuv
