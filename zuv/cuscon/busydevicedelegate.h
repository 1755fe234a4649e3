#pragma once

#include "tebik/widgets/tables/readonlydelegate.h"

class QAbstractItemView;

/*!
 * Paints a device cell and puts a small busy animation at its right end
 * while the model says (Qt::UserRole) that the device's preset is being
 * synchronised.
 */
class BusyDeviceDelegate : public Tebik::ReadOnlyDelegate
{
    Q_OBJECT

public:
    explicit BusyDeviceDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QAbstractItemView *mView;
};
