#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace Tebik {

//! Roles of the general table delegates, from Qt::UserRole + 256 up.
enum FancyTableRole {
    //! QString: the cell's kind; "button" cells are drawn and clicked as buttons.
    CellKind = 512,
    //! QAction pointer: what a "button" cell triggers.
    Action = 515,
};

/*!
 * The delegate of general tables: a cell whose kind (role CellKind) is
 * "button" shows its decoration as a button and, when enabled, triggers its
 * action on activation, or without one asks the model to set an empty value
 * with the edit role. Other cells are drawn as usual.
 */
class FancyTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FancyTableDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QAbstractItemView *mView;
};

} // namespace Tebik
