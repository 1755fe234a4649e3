/*
 * Takes preset drags over the device table and passes them to the model, which decides whether a
 * cell accepts them and carries out the drop. Entering checks only the kind of data; each move
 * then asks the model about the cell under the pointer. The handlers replace those of the base
 * class, so they also keep the view's drag state themselves.
 */
#include "zuv/devicetable/devicemanagertableview.h"

#include "tebil/devpresets/lists/poweramppresetmimedata.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "zuv/devicetable/hmxdeviceoverviewdelegate.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace Zuv::Man {

namespace {

QPoint eventPosition(const QDropEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position().toPoint();
#else
    return event->pos();
#endif
}

} // namespace

DeviceManagerTableView::DeviceManagerTableView(QWidget *parent)
    : Tebik::FixedRelativeColumnSizeTableView(parent)
{
    // A click on a value cell opens its choice list at once.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void DeviceManagerTableView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (qobject_cast<const Tebil::XoverPresetMimeData *>(data) || qobject_cast<const Tebil::PowerAmpPresetMimeData *>(data)) {
        event->accept();
        // Has to be set by hand, as the base handler is not called; dropEvent() goes back to
        // NoState.
        setState(DraggingState);
    } else {
        event->ignore();
    }
}

void DeviceManagerTableView::dragMoveEvent(QDragMoveEvent *event)
{
    const QModelIndex index = indexAt(eventPosition(event));
    // The cell's own row is passed, not -1 with the cell as parent as QAbstractItemView does; the
    // model refuses negative rows.
    if (model() && model()->canDropMimeData(event->mimeData(), event->proposedAction(), index.row(), index.column(),
                                            index.parent())) {
        event->setDropAction(event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
}

void DeviceManagerTableView::dropEvent(QDropEvent *event)
{
    const QModelIndex index = indexAt(eventPosition(event));
    if (model())
        model()->dropMimeData(event->mimeData(), event->proposedAction(), index.row(), index.column(), index.parent());
    event->setDropAction(event->proposedAction());
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void DeviceManagerTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Closed before the base call, because with AllEditTriggers a change of the current cell can
    // itself open the next editor.
    if (previous.isValid()) {
        if (auto *delegate = qobject_cast<HmxDeviceOverviewDelegate *>(itemDelegate(previous)))
            delegate->closeEditorFor(previous);
    }
    Tebik::FixedRelativeColumnSizeTableView::currentChanged(current, previous);
}

} // namespace Zuv::Man
