/*
 * Filters the header's mouse events: each goes on to QHeaderView if the column under the pointer
 * is listed and is dropped otherwise.
 */
#include "tebik/widgets/tables/partiallysortableheaderview.h"

#include <QMouseEvent>

namespace Tebik {

PartiallySortableHeaderView::PartiallySortableHeaderView(const QList<int> &sortableColumns, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , mSortableColumns(sortableColumns)
{
    // A header created on its own is not clickable by default, and would report no section clicks
    // to sort by.
    setSectionsClickable(true);
}

bool PartiallySortableHeaderView::reactsAt(const QMouseEvent *event) const
{
    // Logical indexes stay with a column when it is moved.
    return mSortableColumns.contains(logicalIndexAt(event->pos()));
}

void PartiallySortableHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (reactsAt(event))
        QHeaderView::mousePressEvent(event);
}

void PartiallySortableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    if (reactsAt(event))
        QHeaderView::mouseMoveEvent(event);
}

void PartiallySortableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (reactsAt(event))
        QHeaderView::mouseReleaseEvent(event);
}

} // namespace Tebik
