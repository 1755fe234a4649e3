#pragma once

#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

namespace Zuv::Man {

/*!
 * The device table: crossover and power-amplifier preset selections can be
 * dragged onto device rows, and a cell's open editor closes when another
 * cell becomes current.
 */
class DeviceManagerTableView : public Tebik::FixedRelativeColumnSizeTableView
{
    Q_OBJECT

public:
    explicit DeviceManagerTableView(QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

} // namespace Zuv::Man
