#include "tebik/widgets/tables/textfittingdelegate.h"

#include <QApplication>
#include <QStyle>

namespace Tebik {

QSize TextFittingDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize asked = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // What the style needs for the text, decoration and margins, as if the model asked for nothing.
    return asked.expandedTo(style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget));
}

} // namespace Tebik
