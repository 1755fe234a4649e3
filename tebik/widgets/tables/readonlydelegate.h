#pragma once

#include <QStyledItemDelegate>

namespace Tebik {

//! The ordinary cell, marked read-only for style sheets.
class ReadOnlyDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Tebik
