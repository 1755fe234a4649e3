#pragma once

#include <QHeaderView>

namespace ZlineCon {

/*!
 * Row header of the routing tables: each channel as a tile in its colour
 * (BackgroundRole) rounded at the left, its outputs (OutputsTextRole) in
 * bold and its name after them; rows the model marks with DimmedRole get a
 * paler tile, and their text the colour that reads on it.
 */
class RoutingTableHeaderViewInput : public QHeaderView
{
    Q_OBJECT

public:
    explicit RoutingTableHeaderViewInput(QWidget *parent = nullptr);
    ~RoutingTableHeaderViewInput() override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    //! Wide enough for the outputs and the name as paintSection draws them.
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

} // namespace ZlineCon
