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

void RowWiseHoverTableView::hideEvent(QHideEvent *event)
{
    // Hidden with its window, the table may get no leave: shown again, it would mark a row the pointer has
    // long left, and so would whatever follows its row.
    if (mHoveredRow != -1) {
        mHoveredRow = -1;
        Q_EMIT hoveredRowChanged(-1);
    }
    QTableView::hideEvent(event);
}

} // namespace Tebik
