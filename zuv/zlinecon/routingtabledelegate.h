#pragma once

#include <QStyledItemDelegate>

namespace ZlineCon {

/*!
 * Cells of the routing tables: a tick where the model's display value is
 * true, a frame on the cell the model marks as hovered, and dimmed cells
 * where the model disables them. A mouse press toggles an enabled cell
 * through the model's EditRole.
 */
class RoutingTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RoutingTableDelegate(QObject *parent = nullptr);
    ~RoutingTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace ZlineCon
