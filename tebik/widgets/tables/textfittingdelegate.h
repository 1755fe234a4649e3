#pragma once

#include <QStyledItemDelegate>

namespace Tebik {

/*!
 * The ordinary cell, never narrower than its text: a model's size hint is the
 * room it asks for at least, so a column sized to its contents shows longer
 * texts whole instead of cutting them to the hint.
 */
class TextFittingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Tebik
