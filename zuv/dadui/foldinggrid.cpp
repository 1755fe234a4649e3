/*
 * Lays a strip's groups out in one of several prepared arrangements and works out how large the
 * strip would be in each of them. foldFor() measures the arrangements with sizeIn(), which only
 * reads size hints and leaves the grid alone, and setFold() then moves the groups. The constructor
 * sets margins and spacings before it places the first arrangement, and sizeIn() reads them back
 * from the grid.
 */
#include "zuv/dadui/foldinggrid.h"

#include <QGridLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace Zuv {
namespace Dad {

namespace {

/*!
 * The lengths of the lines (columns or rows) that cells of the given sizes
 * and spans need: each at least as long as what lies in it alone, and a span
 * as long as what lies across it (the sum is what counts, not which line
 * takes the rest).
 */
QVector<int> lineLengths(const QVector<std::pair<int, int>> &startAndSpan, const QVector<int> &lengths, int spacing)
{
    int count = 0;
    for (const auto &cell : startAndSpan)
        count = std::max(count, cell.first + cell.second);
    QVector<int> lines(count, 0);
    for (int i = 0; i < startAndSpan.size(); ++i)
        if (startAndSpan.at(i).second == 1)
            lines[startAndSpan.at(i).first] = std::max(lines.at(startAndSpan.at(i).first), lengths.at(i));
    // Spans come after the single cells, since they only add what those leave uncovered. With
    // spacing 6, single cells of 40 and 50 and a span of 100 over both, has is 6 + 40 + 50 = 96,
    // so the last line grows by 4 to 54.
    for (int i = 0; i < startAndSpan.size(); ++i) {
        const int first = startAndSpan.at(i).first;
        const int span = startAndSpan.at(i).second;
        if (span == 1)
            continue;
        int has = spacing * (span - 1);
        for (int line = first; line < first + span; ++line)
            has += lines.at(line);
        lines[first + span - 1] += std::max(0, lengths.at(i) - has);
    }
    return lines;
}

int total(const QVector<int> &lines, int spacing)
{
    // Spacing lies only between lines: 40 and 54 with spacing 6 give 100. No lines give 0, not a
    // negative spacing.
    int sum = spacing * std::max(0, int(lines.size()) - 1);
    for (const int line : lines)
        sum += line;
    return sum;
}

} // namespace

FoldingGrid::FoldingGrid(QWidget *strip, const QVector<QLayoutItem *> &groups, const QVector<Way> &ways,
                         const QMargins &margins, int horizontalSpacing, int verticalSpacing)
    : mStrip(strip)
    , mGrid(new QGridLayout(strip))
    , mGroups(groups)
    , mWays(ways)
{
    // The strip takes the size its groups need; the canvas does not squeeze it.
    mGrid->setSizeConstraint(QLayout::SetFixedSize);
    mGrid->setContentsMargins(margins);
    mGrid->setHorizontalSpacing(horizontalSpacing);
    mGrid->setVerticalSpacing(verticalSpacing);
    placeItems();
}

void FoldingGrid::setFold(int way)
{
    if (way == mFold || way < 0 || way >= mWays.size())
        return;
    mFold = way;
    placeItems();
    // The layout is brought up to date first, so that adjustSize() works with the new arrangement.
    mGrid->activate();
    mStrip->adjustSize();
}

void FoldingGrid::placeItems()
{
    // Taken out without being deleted; a group added again while still in the grid would be listed
    // twice.
    for (QLayoutItem *group : mGroups)
        mGrid->removeItem(group);
    const Way &way = mWays.at(mFold);
    // A grid keeps the columns it once had, so the stretch of the previous arrangement has to be
    // cleared.
    for (int column = 0; column < mGrid->columnCount(); ++column)
        mGrid->setColumnStretch(column, column == way.stretchColumn ? 1 : 0);
    for (int i = 0; i < mGroups.size(); ++i) {
        const Cell &cell = way.cells.at(i);
        mGrid->addItem(mGroups.at(i), cell.row, cell.column, 1, cell.columnSpan, cell.alignment);
    }
    // Set again because the column may not have existed before the groups were added, and the loop
    // above would then have missed it.
    if (way.stretchColumn >= 0)
        mGrid->setColumnStretch(way.stretchColumn, 1);
}

QSize FoldingGrid::sizeIn(int way) const
{
    const Way &cells = mWays.at(way);
    QVector<std::pair<int, int>> columns;
    QVector<std::pair<int, int>> rows;
    QVector<int> widths;
    QVector<int> heights;
    for (int i = 0; i < mGroups.size(); ++i) {
        const QSize hint = mGroups.at(i)->sizeHint();
        columns.append({cells.cells.at(i).column, cells.cells.at(i).columnSpan});
        rows.append({cells.cells.at(i).row, 1});
        widths.append(hint.width());
        heights.append(hint.height());
    }
    const int across = mGrid->horizontalSpacing();
    const int down = mGrid->verticalSpacing();
    const QSize size(total(lineLengths(columns, widths, across), across),
                     total(lineLengths(rows, heights, down), down));
    return size.grownBy(mGrid->contentsMargins());
}

int FoldingGrid::foldFor(int room) const
{
    // The last arrangement is not measured, being the fallback. With widths 900, 600 and 400, a
    // room of 700 gives 1 and a room of 300 gives 2.
    for (int way = 0; way + 1 < mWays.size(); ++way)
        if (sizeIn(way).width() <= room)
            return way;
    return int(mWays.size()) - 1;
}

} // namespace Dad
} // namespace Zuv
