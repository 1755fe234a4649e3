/*
 * Lets the style draw the cell without text, then places the two lines itself. Painting and size
 * hint share one geometry: UiScale::px(16) on the left, px(5) on the other sides and px(2) between
 * the lines. A margin changed in one must be changed in the other, or text is cut off.
 */
#include "tebik/widgets/tables/twolineitemdelegate.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace Tebik {

TwoLineItemDelegate::TwoLineItemDelegate(int firstLineRole, int secondLineRole, QObject *parent)
    : QStyledItemDelegate(parent)
    , mFirstLineRole(firstLineRole)
    , mSecondLineRole(secondLineRole)
{
}

void TwoLineItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Otherwise the style would draw the display text beneath the two lines.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const int h = opt.fontMetrics.height();
    const QRect area = opt.rect.adjusted(UiScale::px(16), UiScale::px(5), -UiScale::px(5), -UiScale::px(5));
    const QRect first(area.left(), area.top(), area.width(), h);
    const QString second = index.data(mSecondLineRole).toString();
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter, index.data(mFirstLineRole).toString());
    if (!second.isEmpty()) {
        const GlobalStyleParams *params = GlobalStyleParams::instance();
        // Without a GlobalStyleParams instance, the palette's placeholder colour serves as the
        // weak one.
        painter->setPen(params ? params->weakFontColor() : opt.palette.color(QPalette::PlaceholderText));
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: with a top of 5, a
        // line height of 14 and a gap of 2, the second line starts at 18 + 1 + 2 = 21.
        painter->drawText(QRect(area.left(), first.bottom() + 1 + UiScale::px(2), area.width(), h),
                          Qt::AlignLeft | Qt::AlignVCenter, second);
    }
    painter->restore();
}

QSize TwoLineItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int h = option.fontMetrics.height();
    // The lines are drawn indented and are not elided: the cell needs their
    // width with the indent, or a long name is cut off.
    QStyleOptionViewItem opt(option);
    // Brings in a font the model sets for the cell; paint() draws with that font, so the widths
    // must be measured in it.
    initStyleOption(&opt, index);
    const QFontMetrics metrics(opt.font);
    const int lines = std::max(metrics.horizontalAdvance(index.data(mFirstLineRole).toString()),
                               metrics.horizontalAdvance(index.data(mSecondLineRole).toString()));
    // With margins of 16 and 5, a longest line of 120 needs 141; a wider ordinary hint wins.
    const int width = std::max(QStyledItemDelegate::sizeHint(option, index).width(),
                               UiScale::px(16) + lines + UiScale::px(5));
    // Both lines are counted even when the second is empty, so such a cell is no lower than the
    // others: a line height of 14 gives 28 + 10 + 2 = 40 at unscaled margins.
    return QSize(width, 2 * h + 2 * UiScale::px(5) + UiScale::px(2));
}

} // namespace Tebik
