#pragma once

#include "tebik/widgets/eq/eqtabledelegate.h"

namespace ZlineCon {

/*!
 * The delegate of a channel's transposed EQ table: numbered band buttons in
 * the first row, number icons for the custom-control bands, editors that
 * write every step at once, the frame of the hovered band's column, and the
 * band the pointer is over.
 */
class YurelEqTableDelegate : public Tebik::EqTableDelegate
{
    Q_OBJECT

public:
    explicit YurelEqTableDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QWidget *createIndexWidget(const QModelIndex &index) const override;

    //! The single step of the quality editor at the value.
    static double qualityStep(double value);

Q_SIGNALS:
    void elementHovered(int eqId);
};

} // namespace ZlineCon
