/*
 * Turns mouse movement and wheel steps into a new centre and zoom, and supplies the colour map and
 * the row-to-area lookup. The functions read the plot's current scales but never change them, so a
 * caller has to rescale its axes after a drag or a wheel step.
 */
#include "zuv/dadui/beamsteering/beamviewnavigation.h"

#include "zuv/dadui/sideplotitems.h"

#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QWheelEvent>

#include <qwt_color_map.h>
#include <qwt_plot.h>

#include <algorithm>
#include <cmath>

namespace Zuv {
namespace Dad {

QwtLinearColorMap *styleMappingColourMap()
{
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        if (QwtLinearColorMap *colours = style->mappingColorMap())
            return colours;
    return new QwtLinearColorMap;
}

QPointF dragShift(const QwtPlot *plot, const QPoint &last, const QPoint &current)
{
    const auto toPlot = [plot](const QPoint &p) {
        return QPointF(plot->invTransform(QwtPlot::xBottom, p.x()), plot->invTransform(QwtPlot::yLeft, p.y()));
    };
    // The positions are relative to the widget, not the canvas, but on a linear scale that
    // constant offset cancels out in the difference.
    return toPlot(current) - toPlot(last);
}

bool PanZoomState::drag(const QwtPlot *plot, const QPoint &widgetPos)
{
    if (!dragging)
        return false;
    // At 10 pixels per metre, a drag of 20 pixels to the right gives a shift of 2 m, so the centre
    // moves 2 m to the left and the plan follows the mouse.
    centre -= dragShift(plot, lastMousePosition, widgetPos);
    lastMousePosition = widgetPos;
    return true;
}

void PanZoomState::wheel(const QwtPlot *plot, const QWheelEvent *event, float minimumZoom, float maximumZoom)
{
    // One standard step is 120, so k is 2^0.25, about 1.19, and four steps double the zoom. Near a
    // limit the clamp wins: from 950 with a maximum of 1000, one step up gives 1000, a ratio of
    // about 1.05.
    const double k = std::pow(2.0, event->angleDelta().y() / 480.0);
    const float next = std::clamp(float(zoom * k), minimumZoom, maximumZoom);
    // Only the zoom that the limits leave moves the view towards the pointer.
    centre = zoomedCentre(plot, event->position().toPoint(), double(next) / double(zoom));
    // Set last, because the ratio above needs the old zoom.
    zoom = next;
}

Tebil::ListenerAreaObject *areaOfRow(const BeamsteeringAreaModel *model, int row)
{
    if (!model)
        return nullptr;
    QObject *object =
        model->index(row, 0).data(Tebil::ListenerObjectsModel::ListenerObjectRole).value<Tebil::ListenerObject *>();
    // A row whose object is null or of another listener type gives null here.
    return qobject_cast<Tebil::ListenerAreaObject *>(object);
}

} // namespace Dad
} // namespace Zuv
