#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace Zuv::Dad {

/*!
 * The cells of the developer routing table: a combo of the device's ports
 * for the port columns, a remove button for the button column. The button
 * lives as an index widget of the view and removes its row when clicked.
 */
class RoutingTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RoutingTableDelegate(QAbstractItemView *view);
    ~RoutingTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    void ensureRemoveButton(const QModelIndex &index) const;

    QAbstractItemView *mView;
};

} // namespace Zuv::Dad
