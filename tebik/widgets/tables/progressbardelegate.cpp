/*
 * Turns the cell's progress into thousandths, then draws either the centred cell text or a bar
 * painted by the style of a hidden QProgressBar.
 */
#include "tebik/widgets/tables/progressbardelegate.h"

#include "tebik/widgets/tables/tableroles.h"

#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <cmath>

namespace Tebik {

ProgressBarDelegate::ProgressBarDelegate(QWidget *parent)
    : QStyledItemDelegate(parent)
    , mBar(new QProgressBar(parent))
{
    // As a child of the parent widget, the bar would otherwise appear together with it.
    mBar->hide();
}

void ProgressBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // 0.4567 becomes 457 of 1000. A missing value converts to 0 and gives an empty bar, and
    // -0.0004 rounds to 0, so it still counts as a bar.
    const long progress = std::lround(index.data(Progress).toDouble() * 1000);
    if (progress < 0) {
        QStyleOptionViewItem text(option);
        text.displayAlignment = Qt::AlignCenter;
        if (!index.model() || !(index.model()->flags(index) & Qt::ItemIsEditable))
            text.state |= QStyle::State_ReadOnly;
        QStyledItemDelegate::paint(painter, text, index);
        return;
    }
    QStyleOptionProgressBar bar;
    bar.initFrom(mBar);
    // The cell's own values must follow initFrom(), which also copies the hidden bar's rectangle.
    bar.orientation = Qt::Horizontal;
    bar.rect = option.rect;
    bar.minimum = 0;
    bar.maximum = 1000;
    bar.progress = int(progress);
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    QStyle *style = mBar->style();
    style->drawControl(QStyle::CE_ProgressBarContents, &bar, painter, mBar);
    style->drawControl(QStyle::CE_ProgressBarLabel, &bar, painter, mBar);
}

} // namespace Tebik
