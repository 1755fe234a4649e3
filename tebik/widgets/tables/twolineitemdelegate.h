#pragma once

#include <QStyledItemDelegate>

namespace Tebik {

//! Two lines per cell: the first-line role's text, and below it, in the weak
//! font colour, the second-line role's text when there is one.
class TwoLineItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TwoLineItemDelegate(int firstLineRole, int secondLineRole, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int mFirstLineRole;
    int mSecondLineRole;
};

} // namespace Tebik
