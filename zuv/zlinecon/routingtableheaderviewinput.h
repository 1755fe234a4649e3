#pragma once

#include <QHeaderView>

namespace ZlineCon {

/*!
 * Row header of the routing tables: each channel as a rounded bar in its
 * colour (BackgroundRole), its outputs (Qt::UserRole + 2) in bold and its
 * name after them; rows the model marks with Qt::UserRole + 3 are dimmed.
 */
class RoutingTableHeaderViewInput : public QHeaderView
{
    Q_OBJECT

public:
    explicit RoutingTableHeaderViewInput(QWidget *parent = nullptr);
    ~RoutingTableHeaderViewInput() override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

} // namespace ZlineCon
