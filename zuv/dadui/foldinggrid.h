#pragma once

#include <QMargins>
#include <QSize>
#include <QVector>
#include <Qt>

class QGridLayout;
class QLayoutItem;
class QWidget;

namespace Zuv {
namespace Dad {

/*!
 * The grid of a control strip laid over a canvas: its groups of controls in
 * one row, or folded into more rows where the canvas is narrower than the
 * row. Each way to lie places every group in a cell of the grid, and the
 * strip takes the size its groups need, no more. The ways are tried in
 * their order, the widest first.
 */
class FoldingGrid
{
public:
    //! Where a group lies in one way.
    struct Cell
    {
        int row = 0;
        int column = 0;
        int columnSpan = 1;
        Qt::Alignment alignment = {};
    };
    //! One way to lie: a cell for each group, in the groups' order.
    struct Way
    {
        QVector<Cell> cells;
        //! The column that takes what a group spanning columns needs more than those below it; -1 for all alike.
        int stretchColumn = -1;
    };

    /*!
     * Lays \a groups out on \a strip in the first of \a ways, with the margins
     * and spacings given; the grid owns the groups.
     */
    FoldingGrid(QWidget *strip, const QVector<QLayoutItem *> &groups, const QVector<Way> &ways,
                const QMargins &margins, int horizontalSpacing, int verticalSpacing);

    int fold() const { return mFold; }
    //! Places the groups as the way says, and the strip takes its new size.
    void setFold(int way);
    //! The strip's size when it lies in the way.
    QSize sizeIn(int way) const;
    //! The first way no wider than \a room; the last where none is.
    int foldFor(int room) const;

private:
    void placeItems();

    QWidget *const mStrip;
    QGridLayout *const mGrid;
    const QVector<QLayoutItem *> mGroups;
    const QVector<Way> mWays;
    int mFold = 0;
};

} // namespace Dad
} // namespace Zuv
