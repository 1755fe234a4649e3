/*
 * Paints cells marked as buttons as an item background with a centred icon, and turns clicks and
 * key presses on them into an action or a model update. Painting and event handling share one test
 * of the cell's kind, and cells that fail it are left to QStyledItemDelegate.
 */
#include "tebik/widgets/fancytabledelegate.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/rowwisehovertableview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace Tebik {

namespace {

bool isButtonCell(const QModelIndex &index)
{
    return index.data(CellKind).toString() == QLatin1String("button");
}

} // namespace

FancyTableDelegate::FancyTableDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , mView(view)
{
}

void FancyTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    if (!isButtonCell(index)) {
        QStyleOptionViewItem plain(option);
        if (!(index.flags() & Qt::ItemIsEditable))
            plain.state |= QStyle::State_ReadOnly;
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Taken before the option is stripped below: the style then draws only the cell's background
    // and states, and the icon is painted over them.
    const QIcon icon = opt.icon;
    if (auto *hoverView = qobject_cast<RowWiseHoverTableView *>(mView)) {
        if (hoverView->hoveredRow() == index.row())
            opt.state |= QStyle::State_MouseOver;
    }
    opt.text.clear();
    opt.icon = QIcon();
    opt.decorationSize = QSize();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The caller's size is used because the copy's was cleared. A 16 pixel wide icon in a 100
    // pixel wide cell at x 20 starts at 20 + 84 / 2 = 62.
    const QSize size = option.decorationSize;
    const QRect iconRect(opt.rect.x() + (opt.rect.width() - size.width()) / 2,
                         opt.rect.y() + (opt.rect.height() - size.height()) / 2, size.width(), size.height());
    // Disabled is tested first, so a cell both selected and disabled gets the disabled icon.
    QIcon::Mode mode = QIcon::Normal;
    if (!(option.state & QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (option.state & QStyle::State_Selected)
        mode = QIcon::Selected;
    icon.paint(painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
}

bool FancyTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if ((model->flags(index) & Qt::ItemIsEnabled) && isActivationEvent(event) && isButtonCell(index)) {
        // A cell without an action gives null here and goes to setData(), whose result is ignored:
        // the event counts as handled either way.
        if (auto *action = index.data(Action).value<QAction *>())
            action->activate(QAction::Trigger);
        else
            model->setData(index, QVariant(), Qt::EditRole);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace Tebik
