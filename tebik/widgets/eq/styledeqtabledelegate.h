#pragma once

#include "tebik/widgets/eq/eqtabledelegate.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

namespace Zuv {
namespace Sui {

/*!
 * The delegate of every EQ table: spin boxes for numbers, painted icon
 * buttons for on/off and remove cells, the EQ id of the hovered row, and a
 * frame across the row of the band hovered in the EQ plot.
 */
class StyledEqTableDelegate : public Tebik::EqTableDelegate
{
    Q_OBJECT

public:
    explicit StyledEqTableDelegate(QAbstractItemView *view);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    //! A "button" cell paints its icon in the size the model designs it with: it has no widget to make room for.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    //! The single step of the plain number editor at \a value.
    static double adaptiveStep(double value);

Q_SIGNALS:
    //! The RowRole of the row under the pointer; -1 over no row.
    void elementHovered(int eqId);

private:
    int mHoveredId = -1;
    //! Compared with without asking the view: the viewport still sends events
    //! while the view is being destroyed.
    QPointer<QWidget> mViewport;
};

//! The delegate of the paste dialogs' tables: the whole hovered row shows
//! as under the mouse.
class SelectableEqTableDelegate : public StyledEqTableDelegate
{
    Q_OBJECT

public:
    explicit SelectableEqTableDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int mHoveredRow = -1;
};

//! One exclusive choice per cell, painted as a rounded block.
class RadioButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RadioButtonDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace Sui
} // namespace Zuv
