#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QMouseEvent>

namespace Tebik {

RowWiseHoverTableView::RowWiseHoverTableView(QWidget *parent)
    : QTableView(parent)
{
    setMouseTracking(true);
}

void RowWiseHoverTableView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = indexAt(event->pos()).row();
    if (row == mHoveredRow || state() == EditingState)
        return;
    mHoveredRow = row;
    viewport()->update();
    Q_EMIT hoveredRowChanged(row);
}

void RowWiseHoverTableView::leaveEvent(QEvent *)
{
    mHoveredRow = -1;
    Q_EMIT hoveredRowChanged(-1);
}

} // namespace Tebik
