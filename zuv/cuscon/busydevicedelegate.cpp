/*
 * The first paint of a cell creates its animated label as the view's index widget; later paints
 * find it there and only switch its visibility.
 */
#include "zuv/cuscon/busydevicedelegate.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QMovie>

BusyDeviceDelegate::BusyDeviceDelegate(QAbstractItemView *view)
    : Tebik::ReadOnlyDelegate(view)
    , mView(view)
{
}

void BusyDeviceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Tebik::ReadOnlyDelegate::paint(painter, option, index);
    QWidget *busy = mView->indexWidget(index);
    if (!busy) {
        auto *label = new QLabel(mView);
        // Owned by the label, the movie goes when the view deletes that index widget.
        auto *movie = new QMovie(QStringLiteral("://resources/minibusy.gif"), QByteArray(), label);
        label->setMovie(movie);
        movie->start();
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStyleSheet(QStringLiteral("padding-right: 5px;"));
        mView->setIndexWidget(index, label);
        busy = label;
    }
    // A changed role shows at the cell's next paint; an unset one reads as false and hides the
    // label.
    busy->setVisible(index.data(Qt::UserRole).toBool());
}
