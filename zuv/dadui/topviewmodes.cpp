/*
 * Turns mouse events on the plan view into changes of scenario objects, of the visible region or
 * of the speaker group. TopViewWidget passes events to its current mode; in Move and Modify a
 * press creates a mover, which writes into the object on each move until a release ends it or
 * Escape reverts it. What a press acts on was settled beforehand, through the view's hovered item
 * or Modify's handle item. The view builds the next mode before it destroys the old one, so a
 * destructor here must not touch what the next constructor has just set, such as the cursor.
 */
#include "zuv/dadui/topviewmodes.h"

#include "zuv/dadui/topviewwidget.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include <QMouseEvent>
#include <QPixmap>

#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>

#include <cmath>

namespace Zuv {
namespace Dad {

namespace {

const QString kPosX = QStringLiteral("pos_x");
const QString kPosY = QStringLiteral("pos_y");
// Loudspeaker systems keep their plan position under other column names than listener objects,
// hence two movers with the same arithmetic.
const QString kLsPosX = QStringLiteral("ls.pos_x");
const QString kLsPosY = QStringLiteral("ls.pos_y");

// The cursor goes on the canvas because that child widget lies under the pointer, and its own
// cursor takes precedence over the view's.
void setViewCursor(TopViewWidget *view, const QCursor &cursor)
{
    if (QWidget *canvas = view->canvas())
        canvas->setCursor(cursor);
}

//! The group the Select mode builds: the scenario's first speaker group, made when there is none.
Tebil::SpeakerGroupObject *selectionGroupOf(TopViewWidget *view)
{
    Tebil::DevicesModel *devices = view->devicesModel();
    return devices ? devices->selectionGroup() : nullptr;
}

} // namespace

// Negating the y difference makes the angle run clockwise while plot y points up. From (0, 0), a
// point at (0, 1) gives atan2(-1, 0) = -90 degrees and so 270, one at (0, -1) gives 90 and one at
// (1, 0) gives 0. Two equal points give 0 as well.
double planAngleTo(const QPointF &from, const QPointF &to)
{
    double degrees = std::atan2(-(to.y() - from.y()), to.x() - from.x()) * 180.0 / M_PI;
    if (degrees < 0.0)
        degrees += 360.0;
    // A tiny negative angle rounds up to 360 exactly, which is outside the range.
    return degrees >= 360.0 ? 0.0 : degrees;
}

// Movers.

AbstractMover::AbstractMover(Tebil::AbstractPersistentObject *object)
    : mObject(object)
{
}

AbstractMover::~AbstractMover() = default;

void AbstractMover::finish() {}

ListenerObjectMover::ListenerObjectMover(Tebil::ListenerObject *object, const QPointF &press)
    : AbstractMover(object)
    , mPress(press)
{
    // The stored doubles, not the single-precision position, so that a revert writes back exactly what was there.
    mStart = QPointF(object->value(kPosX).toDouble(), object->value(kPosY).toDouble());
}

// The object keeps its offset from the pointer instead of jumping to it. With a start of (2, 3)
// and a press at (2.4, 3.1), a pointer at (5.4, 2.1) has moved by (3, -1) and puts the object at
// (5, 2).
void ListenerObjectMover::moveTo(const QPointF &point)
{
    // The QPointer is null once the object has been deleted, which can happen in the middle of a
    // drag.
    if (!mObject)
        return;
    mObject->setValue(kPosX, mStart.x() + (point.x() - mPress.x()));
    mObject->setValue(kPosY, mStart.y() + (point.y() - mPress.y()));
}

void ListenerObjectMover::revert()
{
    if (!mObject)
        return;
    mObject->setValue(kPosX, mStart.x());
    mObject->setValue(kPosY, mStart.y());
}

SpeakerMover::SpeakerMover(Tebil::LoudspeakerSystemObject *system, const QPointF &press)
    : AbstractMover(system)
    , mPress(press)
{
    mStart = QPointF(system->value(kLsPosX).toDouble(), system->value(kLsPosY).toDouble());
}

// Each move is computed from the start values, not from the previous move, so rounding errors do
// not add up over a long drag.
void SpeakerMover::moveTo(const QPointF &point)
{
    if (!mObject)
        return;
    mObject->setValue(kLsPosX, mStart.x() + (point.x() - mPress.x()));
    mObject->setValue(kLsPosY, mStart.y() + (point.y() - mPress.y()));
}

void SpeakerMover::revert()
{
    if (!mObject)
        return;
    mObject->setValue(kLsPosX, mStart.x());
    mObject->setValue(kLsPosY, mStart.y());
}

HandleMover::HandleMover(Tebil::ListenerAreaObject *area, int index)
    : AbstractMover(area)
    , mIndex(index)
    , mStart(area->handles().value(index))
{
}

// The handle goes to the pointer itself, without the grab offset the other drags keep. The cast
// also yields null when the area is gone, so no separate check is needed.
void HandleMover::moveTo(const QPointF &point)
{
    if (auto *area = qobject_cast<Tebil::ListenerAreaObject *>(mObject.data()))
        area->moveHandleAndNotify(mIndex, point);
}

void HandleMover::revert()
{
    moveTo(mStart);
}

ListenerPositionRotator::ListenerPositionRotator(Tebil::ListenerPosition *position)
    : AbstractMover(position)
    , mStartPhi(position->dirPhi())
{
}

// The angle is measured from the position as stored now: at (1, 1), a pointer at (1, 4) writes 270
// and one at (4, 1) writes 0.
void ListenerPositionRotator::moveTo(const QPointF &point)
{
    if (!mObject)
        return;
    const QPointF from(mObject->value(kPosX).toDouble(), mObject->value(kPosY).toDouble());
    mObject->setValue(QStringLiteral("dir_phi"), planAngleTo(from, point));
}

void ListenerPositionRotator::revert()
{
    if (mObject)
        mObject->setValue(QStringLiteral("dir_phi"), mStartPhi);
}

SpeakerRotator::SpeakerRotator(Tebil::LoudspeakerSystemObject *system)
    : AbstractMover(system)
    , mStartPhi(system->dirPhi())
{
}

void SpeakerRotator::moveTo(const QPointF &point)
{
    if (!mObject)
        return;
    const QPointF from(mObject->value(kLsPosX).toDouble(), mObject->value(kLsPosY).toDouble());
    mObject->setValue(QStringLiteral("ls.dir_phi"), planAngleTo(from, point));
}

void SpeakerRotator::revert()
{
    if (mObject)
        mObject->setValue(QStringLiteral("ls.dir_phi"), mStartPhi);
}

// Modes.

AbstractTopViewMode::AbstractTopViewMode(TopViewWidget *view)
    : view(view)
{
}

AbstractTopViewMode::~AbstractTopViewMode() = default;

// Empty defaults let a mode override just the events it uses: rectSelected, for instance, matters
// to Select alone.
void AbstractTopViewMode::mouseMove(QMouseEvent *) {}
void AbstractTopViewMode::mousePress(QMouseEvent *) {}
void AbstractTopViewMode::mouseRelease(QMouseEvent *) {}
void AbstractTopViewMode::mouseDoubleClick(QMouseEvent *) {}
void AbstractTopViewMode::cancel() {}
void AbstractTopViewMode::rectSelected(const QRectF &) {}

bool AbstractTopViewMode::isBusy() const
{
    return false;
}

TopViewModeDefault::TopViewModeDefault(TopViewWidget *view)
    : AbstractTopViewMode(view)
{
    // The saved cursor is the one the canvas had before any mode changed it; the view must have
    // stored it before it builds its first mode.
    setViewCursor(view, view->savedCursor());
}

void TopViewModeDefault::mouseMove(QMouseEvent *event)
{
    if (panning) {
        // Both points must be mapped before applyView changes the axes. If the pointer goes from
        // plot x = 2 to x = 3, the centre moves by -1 and the plan follows the pointer.
        const QPointF before = view->plotPointOf(lastPos);
        const QPointF after = view->plotPointOf(event->pos());
        // Kept in pixels, because the plot coordinates of the same pixel differ after every pan
        // step.
        lastPos = event->pos();
        view->setCentre(view->centre() + (before - after));
        view->applyView();
        return;
    }
    view->hoverAt(event);
    setViewCursor(view, view->hoveredItem() ? QCursor(Qt::ArrowCursor) : view->savedCursor());
}

// The view has already dropped right-button presses and those outside the canvas. Until the
// release isBusy is true, so modifier keys switch no mode during a pan.
void TopViewModeDefault::mousePress(QMouseEvent *event)
{
    panning = true;
    lastPos = event->pos();
}

void TopViewModeDefault::mouseRelease(QMouseEvent *)
{
    panning = false;
}

void TopViewModeDefault::mouseDoubleClick(QMouseEvent *event)
{
    // Refreshes the hovered item from this event, so the choice does not depend on an earlier
    // move. With nothing under the pointer both casts fail and nothing is emitted.
    view->hoverAt(event);
    QObject *hovered = view->hoveredObject();
    if (auto *listener = qobject_cast<Tebil::ListenerObject *>(hovered))
        view->emitListenerSelected(listener);
    else if (auto *device = qobject_cast<Tebil::DeviceObject *>(hovered))
        view->emitDeviceSelected(device);
}

TopViewModeMove::TopViewModeMove(TopViewWidget *view)
    : AbstractTopViewMode(view)
{
    setViewCursor(view, Qt::OpenHandCursor);
}

// During a drag the hovered item is left alone, so passing over other items does not change what
// is being moved.
void TopViewModeMove::mouseMove(QMouseEvent *event)
{
    if (mover)
        mover->moveTo(view->plotPointOf(event->pos()));
    else
        view->setHoveredItem(view->itemAt(view->plotPointOf(event->pos())));
}

void TopViewModeMove::mousePress(QMouseEvent *event)
{
    QObject *hovered = view->hoveredObject();
    if (!hovered)
        return;
    const QPointF press = view->plotPointOf(event->pos());
    std::unique_ptr<AbstractMover> next;
    if (auto *listener = qobject_cast<Tebil::ListenerObject *>(hovered))
        next = std::make_unique<ListenerObjectMover>(listener, press);
    else if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(hovered))
        next = std::make_unique<SpeakerMover>(system, press);
    // A hovered object of neither kind starts no drag, and the hand stays open.
    if (!next)
        return;
    setViewCursor(view, Qt::ClosedHandCursor);
    mover = std::move(next);
}

void TopViewModeMove::mouseRelease(QMouseEvent *)
{
    setViewCursor(view, Qt::OpenHandCursor);
    if (mover) {
        mover->finish();
        mover.reset();
    }
}

// Dropping the mover ends the drag although the button is still down: later moves only hover, and
// the release finds nothing to finish.
void TopViewModeMove::cancel()
{
    setViewCursor(view, Qt::OpenHandCursor);
    if (mover) {
        mover->revert();
        mover.reset();
    }
}

TopViewModeModify::TopViewModeModify(TopViewWidget *view)
    : AbstractTopViewMode(view)
{
    setViewCursor(view, QCursor(QPixmap(QStringLiteral(":/cursor/modify.png")), 4, 4));
    for (const auto &item : view->allItems())
        item->setHandlesVisible(true);
    // This mode works with handles, and its mouseMove never updates the hovered item, so a
    // highlight left by the previous mode would stay.
    view->setHoveredItem(nullptr);
    view->replot();
}

// Runs after the next mode's constructor, so it clears handles and leaves the cursor alone. A drag
// cut short here keeps the values written so far, since destroying a mover does not revert it.
TopViewModeModify::~TopViewModeModify()
{
    if (const auto item = handleItem.lock())
        item->setActiveHandle(-1);
    for (const auto &item : view->allItems())
        item->setHandlesVisible(false);
    view->replot();
}

void TopViewModeModify::mouseMove(QMouseEvent *event)
{
    if (mover) {
        mover->moveTo(view->plotPointOf(event->pos()));
        return;
    }
    const QPointF point = view->plotPointOf(event->pos());
    std::shared_ptr<ScenarioPlotItem> best;
    HandleHit bestHit;
    for (const auto &item : view->allItems()) {
        const HandleHit hit = item->handleAt(point);
        // The strict comparison lets the first item win a tie, in the order of allItems:
        // loudspeakers, positions, then areas.
        if (hit.index >= 0 && hit.priority > bestHit.priority) {
            best = item;
            bestHit = hit;
        }
    }
    const auto previous = handleItem.lock();
    // Only a different item is deactivated; on the same item setActiveHandle below simply replaces
    // the index.
    if (previous && previous != best)
        previous->setActiveHandle(-1);
    if (best) {
        handleItem = best;
        best->setActiveHandle(bestHit.index);
    } else {
        handleItem.reset();
    }
}

void TopViewModeModify::mousePress(QMouseEvent *event)
{
    const auto item = handleItem.lock();
    if (!item)
        return;
    // Only the item is remembered between events, so its handle is looked up again at the press
    // point.
    const HandleHit hit = item->handleAt(view->plotPointOf(event->pos()));
    if (hit.index == -1)
        return;
    QObject *object = item->object();
    // The index matters to areas alone; loudspeakers and positions have just their direction to
    // turn, whichever handle was hit.
    if (auto *area = qobject_cast<Tebil::ListenerAreaObject *>(object))
        mover = std::make_unique<HandleMover>(area, hit.index);
    else if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(object))
        mover = std::make_unique<SpeakerRotator>(system);
    else if (auto *position = qobject_cast<Tebil::ListenerPosition *>(object))
        mover = std::make_unique<ListenerPositionRotator>(position);
}

void TopViewModeModify::mouseRelease(QMouseEvent *)
{
    if (mover) {
        mover->finish();
        mover.reset();
    }
}

void TopViewModeModify::cancel()
{
    if (mover) {
        mover->revert();
        mover.reset();
    }
}

TopViewModeSelect::TopViewModeSelect(TopViewWidget *view)
    : AbstractTopViewMode(view)
{
    setViewCursor(view, QCursor(QPixmap(QStringLiteral(":/cursor/arrowplus.png")), 10, 3));
    if (QwtPlotPicker *picker = view->picker()) {
        // The picker takes ownership of the state machine and deletes it when another one, or
        // null, is set.
        picker->setStateMachine(new QwtPickerDragRectMachine);
        picker->setRubberBand(QwtPicker::RectRubberBand);
    }
}

// Cannot strip the machine from a newer Select mode, because the view's setMode ignores a switch
// to the mode it is already in.
TopViewModeSelect::~TopViewModeSelect()
{
    if (QwtPlotPicker *picker = view->picker()) {
        picker->setStateMachine(nullptr);
        picker->setRubberBand(QwtPicker::NoRubberBand);
    }
}

void TopViewModeSelect::mouseMove(QMouseEvent *event)
{
    view->hoverAt(event);
}

void TopViewModeSelect::mousePress(QMouseEvent *)
{
    // Null when the pointer is not over a loudspeaker. While it is set isBusy holds, so letting go
    // of Shift between press and release does not end the mode.
    pressed = qobject_cast<Tebil::LoudspeakerSystemObject *>(view->hoveredObject());
}

void TopViewModeSelect::mouseRelease(QMouseEvent *)
{
    if (!pressed)
        return;
    auto *released = qobject_cast<Tebil::LoudspeakerSystemObject *>(view->hoveredObject());
    Tebil::LoudspeakerSystemObject *system = pressed;
    // Cleared before any return below, so a click that comes to nothing does not leave the mode
    // busy.
    pressed.clear();
    if (released != system)
        return;
    Tebil::SpeakerGroupObject *group = selectionGroupOf(view);
    if (!group)
        return;
    // The toggle comes first, so clicking the current loudspeaker cannot leave it out. With A
    // current, a click on B gives A and B, and a second click on B leaves A.
    group->toggleMember(system);
    if (auto *current = qobject_cast<Tebil::LoudspeakerSystemObject *>(view->currentObject()))
        group->addMember(current);
    if (!group->isEmpty())
        view->emitDeviceSelected(group);
}

void TopViewModeSelect::rectSelected(const QRectF &rect)
{
    // A click ends the picker's drag too, with an empty band: that click belongs to the press and release.
    const QRectF band = rect.normalized();
    // Normalizing turns a drag from (4, 3) to (1, 1) into a 3 by 2 band at (1, 1). A band without
    // width or height counts as empty, so a perfectly straight drag selects nothing.
    if (band.isEmpty())
        return;
    // Otherwise a release after the band, on the loudspeaker where the drag began, would toggle
    // out what the band has just added.
    pressed.clear();
    Tebil::SpeakerGroupObject *group = selectionGroupOf(view);
    if (!group || !view->devicesModel())
        return;
    for (Tebil::LoudspeakerSystemObject *system : view->devicesModel()->loudspeakerSystems()) {
        const QVector3D at = system->position();
        // Tests the system's position, not its drawn outline; points on the band's edge count as
        // inside. A band only adds members, and one that catches nothing still announces a group
        // that already has some.
        if (band.contains(QPointF(at.x(), at.y())))
            group->addMember(system);
    }
    if (!group->isEmpty())
        view->emitDeviceSelected(group);
}

} // namespace Dad
} // namespace Zuv
