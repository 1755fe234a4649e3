#include "zuv/app/devicedialogs/modelinfodelegates.h"

#include <QSpinBox>

namespace Zuv::Man {

QWidget *ModelIdDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QSpinBox(parent);
    box->setFrame(false);
    box->setRange(1, 65535);
    box->setPrefix(QStringLiteral("0x"));
    box->setDisplayIntegerBase(16);
    return box;
}

QWidget *VendorSerialDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *box = new QSpinBox(parent);
    box->setFrame(false);
    box->setRange(0, 65534);
    return box;
}

} // namespace Zuv::Man
