#pragma once

#include <QStyledItemDelegate>

class QProgressBar;

namespace Tebik {

//! Draws the cell's Progress role (0 to 1) as a progress bar with the cell
//! text on it; a negative progress shows the text alone, centred.
class ProgressBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProgressBarDelegate(QWidget *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    //! Never shown: supplies the style and palette of the bars.
    QProgressBar *mBar;
};

} // namespace Tebik
