/*
 * Sets the read-only state on a copy of the option, whatever the cell's flags say, before the
 * ordinary painting.
 */
#include "tebik/widgets/tables/readonlydelegate.h"

#include <QStyle>

namespace Tebik {

void ReadOnlyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem readOnly(option);
    readOnly.state |= QStyle::State_ReadOnly;
    QStyledItemDelegate::paint(painter, readOnly, index);
}

} // namespace Tebik
