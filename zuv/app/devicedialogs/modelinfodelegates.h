#pragma once

#include <QStyledItemDelegate>

namespace Zuv::Man {

//! Model ids as hexadecimal, 0x1 to 0xffff.
class ModelIdDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

//! Numeric vendor serials, 0 to 65534.
class VendorSerialDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Zuv::Man
