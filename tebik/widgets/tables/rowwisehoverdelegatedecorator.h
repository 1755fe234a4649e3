#pragma once

#include <QAbstractItemDelegate>

namespace Tebik {

class RowWiseHoverTableView;

/*!
 * Wraps a delegate so that the whole selectable row under the mouse is drawn
 * hovered; every operation but painting goes to the wrapped delegate, which
 * is also the decorator's parent.
 */
class RowWiseHoverDelegateDecorator : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    RowWiseHoverDelegateDecorator(QAbstractItemDelegate *decorated, RowWiseHoverTableView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    QVector<int> paintingRoles() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemDelegate *mDecorated;
    RowWiseHoverTableView *mView;
};

} // namespace Tebik
