#pragma once

#include "tebik/widgets/tables/tableroles.h"

#include <QStyledItemDelegate>

class QAbstractItemView;
class QDoubleSpinBox;

namespace Tebik {

/*!
 * The delegate of the EQ and filter tables: the tree table models name each
 * cell's editor kind (EditorKindRole). "valuelist" cells get a combo box,
 * "scalar" cells a spin box, and "button" cells carry a real widget placed
 * into the view, a check box or a remove button (ButtonStyleRole "remove").
 */
class EqTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit EqTableDelegate(QAbstractItemView *view);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    /*!
     * The size the model designs the cell with (Qt::SizeHintRole), wider or
     * higher where the cell's text, or the widget of a "button" cell, needs
     * more in the view's font and style: a column laid out by its cells'
     * needs shows a long value and the cell's widget whole.
     */
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    /*!
     * Whether a "valuelist" cell asks for the width of its choice editor,
     * its text with the arrow beside it, rather than of its text alone: on,
     * the editor opens within its cell where the view gives each column its
     * needs. Off at first: a narrow table that shrinks to its cells' needs
     * had too little room left for its other columns.
     */
    void setChoiceCellsFitTheirEditor(bool on) { mChoiceCellsFitTheirEditor = on; }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    /*!
     * The editor over its cell. A number box whose arrows and frame leave
     * too little room beside its widest value there shows the value alone;
     * a number or choice editor whose text, as typed or chosen, is still
     * wider than the cell widens as far as that text needs, within the view.
     */
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    //! The widget of a "button" cell; the caller takes it.
    virtual QWidget *createIndexWidget(const QModelIndex &index) const;

    /*!
     * Gives the Q editor \a box of \a cell at least the decimals that show
     * every step the cell's value is kept in exactly (StepRole): four for
     * 1/400, where the devices keep Q, so that the editor opens on 0.7075 as
     * the cell shows it, and 0.707 typed is taken as 0.7075, its nearest,
     * instead of becoming 0.70.
     */
    static void takeQualityToItsStep(QDoubleSpinBox *box, const QModelIndex &cell);

protected:
    QAbstractItemView *view() const { return mView; }
    //! The widget the view shows in the "button" cell, made when the cell has none yet.
    QWidget *indexWidgetOf(const QModelIndex &index) const;
    //! What the widget of the "button" cell needs, whether the view shows it yet or not.
    QSize indexWidgetSizeHint(const QModelIndex &index) const;
    //! Commits an editor's change, unless it is still being filled in.
    void onIndexWidgetClicked();

private:
    //! The width of the choice editor of the "valuelist" cell, showing the cell's text with its arrow.
    int choiceEditorWidth(const QModelIndex &index) const;

    QAbstractItemView *mView;
    bool mChoiceCellsFitTheirEditor = false;
};

} // namespace Tebik
