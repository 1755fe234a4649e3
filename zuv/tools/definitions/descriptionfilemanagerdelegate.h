#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace Zuv {
namespace Sui {

/*!
 * Paints the cells of a definition table and puts an uninstall button into
 * every cell whose Qt::UserRole is "button". The button carries the id of
 * Qt::UserRole + 1, takes the cell's tooltip and is enabled with the cell.
 * It is made on the cell's first paint and refreshed on every later one.
 */
class DescriptionFileManagerDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    //! The view is the delegate's parent and receives the buttons.
    explicit DescriptionFileManagerDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void uninstallRequested(QString id);

private:
    QAbstractItemView *mView;
};

} // namespace Sui
} // namespace Zuv
