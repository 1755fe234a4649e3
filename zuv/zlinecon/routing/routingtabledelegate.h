#pragma once

#include <QStyledItemDelegate>

namespace ZlineCon {

/*!
 * Cells of the routing tables: a small rounded tile whose colours tell free,
 * taken, conflicting and hovered cells apart (read from the routing roles),
 * with a check mark or a text from the display value. A mouse press toggles
 * an enabled cell through the model's EditRole.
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
