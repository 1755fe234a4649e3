#pragma once
// What the beam-steering side and top views share: panning, zooming about
// the pointer, the hovered area item and its table row, and the style's
// colour map.

#include "zuv/dad/beamsteeringareamodel.h"

#include "tebil/scenario/audience/listenerareaobject.h"

#include <QPoint>
#include <QPointF>

#include <map>
#include <memory>

class QWheelEvent;
class QwtLinearColorMap;
class QwtPlot;

namespace Zuv {
namespace Dad {

//! Where a view looks and how it follows dragging and the wheel.
struct PanZoomState
{
    QPointF centre{0.0, 0.0};
    float zoom = 10.0f; //!< pixels per metre
    bool dragging = false;
    QPoint lastMousePosition;

    void press(const QPoint &widgetPos)
    {
        dragging = true;
        lastMousePosition = widgetPos;
    }
    void release() { dragging = false; }
    //! While dragging the centre follows the mouse; false when no button is held.
    bool drag(const QwtPlot *plot, const QPoint &widgetPos);
    //! 2^(1/4) per standard wheel step about the pointer, the zoom kept within the bounds.
    void wheel(const QwtPlot *plot, const QWheelEvent *event, float minimumZoom, float maximumZoom);
};

//! A new map of the style's mapping colours (a default map without a style), owned by the caller.
QwtLinearColorMap *styleMappingColourMap();
//! How far the plot moved under the mouse between two raw widget positions, in plot units.
QPointF dragShift(const QwtPlot *plot, const QPoint &last, const QPoint &current);
//! The area of a row of the area table; none for a row that has none.
Tebil::ListenerAreaObject *areaOfRow(const BeamsteeringAreaModel *model, int row);

//! Among the items containing the point, the one stacked highest; an earlier one wins a tie.
template <class Item>
Item *topmostItemAt(const std::map<Tebil::ListenerAreaObject *, std::shared_ptr<Item>> &items, const QPointF &point)
{
    Item *found = nullptr;
    for (const auto &entry : items) {
        Item *item = entry.second.get();
        if (item->contains(point) && (!found || item->z() > found->z()))
            found = item;
    }
    return found;
}

/*!
 * Moves the hover from the remembered item to the new one (or none) and
 * highlights the new item's area in the table (-1 for none).
 */
template <class Item>
void moveHover(const std::map<Tebil::ListenerAreaObject *, std::shared_ptr<Item>> &items, std::weak_ptr<Item> &hovered,
               Item *item, BeamsteeringAreaModel *model)
{
    const std::shared_ptr<Item> old = hovered.lock();
    if (old.get() == item)
        return;
    if (old)
        old->setHovered(false);
    hovered.reset();
    int id = -1;
    for (const auto &entry : items) {
        if (item && entry.second.get() == item) {
            hovered = entry.second;
            id = entry.first->id();
            break;
        }
    }
    if (model)
        model->setHighlightedArea(id);
    if (item)
        item->setHovered(true);
}

} // namespace Dad
} // namespace Zuv
