#pragma once

#include <QLineF>
#include <QList>
#include <QPair>
#include <QPen>
#include <QPointer>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <qwt_plot.h>
#include <qwt_scale_map.h>

QT_BEGIN_NAMESPACE
class QAction;
class QPainter;
class QPainterPath;
class QFont;
QT_END_NAMESPACE

class QwtPlotMarker;
class QwtText;

namespace Zuv {
namespace Dad {

//! The edit handle under a point; (-1, -1) for none.
struct HandleHit
{
    qint32 index = -1;
    qint32 priority = -1;

    bool isHandle() const { return index >= 0; }
    bool operator==(const HandleHit &o) const { return index == o.index && priority == o.priority; }
    bool operator!=(const HandleHit &o) const { return !(*this == o); }
};

/*!
 * What a DAD view draws for one scenario object. Not a Qt object and not a
 * plot item itself: each kind owns and attaches the plot items it needs, and
 * the views drive every kind through this one set of operations (hit test,
 * hover, selection, handles, stacking, context menu). The plot outlives its
 * items; an item made for a plot that has gone away touches nothing.
 */
class ScenarioPlotItem
{
public:
    //! A point closer than this to an outline or line, in pixels, hits it.
    static constexpr double HitDistance = 20.0;

    explicit ScenarioPlotItem(QwtPlot *plot);
    virtual ~ScenarioPlotItem();
    ScenarioPlotItem(const ScenarioPlotItem &) = delete;
    ScenarioPlotItem &operator=(const ScenarioPlotItem &) = delete;

    virtual void setHandlesVisible(bool on);
    //! -1 for none.
    virtual void setActiveHandle(int index);
    //! Point in plot coordinates (metres).
    virtual bool contains(const QPointF &point) const = 0;
    virtual HandleHit handleAt(const QPointF &point) const;
    //! Stacking value for choosing among overlapping items.
    virtual double z() const = 0;
    //! The scenario object's own actions; empty once it is gone.
    virtual QList<QAction *> contextMenuActions() const = 0;
    //! The view's zoom changed.
    virtual void scaleChanged();
    //! The scenario object shown, or null once it is gone.
    virtual QObject *object() const = 0;
    //! Applies pens, symbols, labels and visibility anew from state and style.
    virtual void updateAppearance() = 0;

    QwtPlot *plot() const { return mPlot; }
    //! Canvas maps of the bottom and the left axis.
    QwtScaleMap xMap() const;
    QwtScaleMap yMap() const;

    void setHovered(bool on);
    bool isHovered() const { return mHovered; }
    void setSelected(bool on);
    bool isSelected() const { return mSelected; }

protected:
    //! A distance in plot units as pixels of the x map.
    double toPixels(double distance) const;
    //! Replots when the plot still exists.
    void replot() const;
    //! Whether the point lies on the marker's symbol, as drawn in pixels around the marker.
    bool symbolContains(const QwtPlotMarker *marker, const QPointF &point) const;
    //! The aim handle (0, 0) when the point is closer to the aim line than the hit distance.
    HandleHit aimHandleAt(const QLineF &aimLine, const QPointF &point) const;
    /*!
     * Detaches and deletes an owned, attached plot item; once the plot has
     * gone away it deleted the item itself, so nothing is touched.
     */
    void releasePlotItem(QwtPlotItem *item) const;

private:
    QPointer<QwtPlot> mPlot;
    bool mHovered = false;
    bool mSelected = false;
};

/*!
 * The outer and inner pen with which an audience outline is stroked, outer
 * first; active while hovered or selected. Style 0 is the plain scenario
 * outline, 1 and 2 the beam-steering roles; other styles are faded.
 */
QPair<QPen, QPen> audienceOutlinePens(const QColor &activeColour, const QColor &borderColour,
                                      const QColor &areaColour, bool active, int style);

//! The size a label text takes; nothing for an empty text, whose box is the margins alone.
QSizeF labelTextSize(const QwtText &text, const QFont &font);
//! The box of a label of the text size: 10 px larger each way, centred 3 px above the anchor (pixels).
QRectF labelBoxAbove(const QRectF &anchor, const QSizeF &textSize);
//! The same box centred on the point.
QRectF labelBoxCentred(const QPointF &centre, const QSizeF &textSize);
void drawLabelAbove(QPainter *painter, const QRectF &anchor, const QwtText &text);
void drawLabelCentred(QPainter *painter, const QPointF &centre, const QwtText &text);

//! A colour the view declares as a style property; invalid without a view.
QColor plotStyleColour(const QwtPlot *plot, const char *name);

//! A path in plot coordinates as a canvas polygon of the two linear maps.
QPolygonF pathToCanvasPolygon(const QwtScaleMap &xMap, const QwtScaleMap &yMap, const QPainterPath &path);

} // namespace Dad
} // namespace Zuv
