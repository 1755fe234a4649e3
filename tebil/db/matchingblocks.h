#pragma once

#include <QHash>
#include <QList>

#include <utility>

namespace Tebil {

//! A run that two lists share: a[aStart..aStart+length) equals b[bStart..bStart+length).
struct MatchingBlock
{
    int aStart = 0;
    int bStart = 0;
    int length = 0;

    bool operator==(const MatchingBlock &other) const
    {
        return aStart == other.aStart && bStart == other.bStart && length == other.length;
    }
};

namespace MatchingBlocksDetail {

template<typename T>
MatchingBlock longestRunIn(const QList<T> &a, int aLo, int aHi, const QList<T> &b, int bLo, int bHi)
{
    MatchingBlock best{aLo, bLo, 0};
    QHash<int, int> previous; // run length ending at (i-1, j), keyed by j
    for (int i = aLo; i < aHi; ++i) {
        QHash<int, int> current;
        for (int j = bLo; j < bHi; ++j) {
            if (!(a.at(i) == b.at(j)))
                continue;
            const int length = previous.value(j - 1, 0) + 1;
            current.insert(j, length);
            if (length > best.length)
                best = MatchingBlock{i - length + 1, j - length + 1, length};
        }
        previous.swap(current);
    }
    return best;
}

template<typename T>
void collectBlocks(const QList<T> &a, int aLo, int aHi, const QList<T> &b, int bLo, int bHi,
                   QList<MatchingBlock> &out)
{
    // Iterative on the right-hand part so that long identical tails do not recurse deeply.
    while (aLo < aHi && bLo < bHi) {
        const MatchingBlock run = longestRunIn(a, aLo, aHi, b, bLo, bHi);
        if (run.length == 0)
            return;
        collectBlocks(a, aLo, run.aStart, b, bLo, run.bStart, out);
        out << run;
        aLo = run.aStart + run.length;
        bLo = run.bStart + run.length;
    }
}

} // namespace MatchingBlocksDetail

//! The longest common run; of equally long runs the first by position in a, then in b.
template<typename T = int>
MatchingBlock longestCommonRun(const QList<T> &a, const QList<T> &b)
{
    MatchingBlock run = MatchingBlocksDetail::longestRunIn(a, 0, int(a.size()), b, 0, int(b.size()));
    if (run.length == 0)
        run = MatchingBlock{0, 0, 0};
    return run;
}

//! The common runs of a and b in ascending order of position (longest run first, then recursively).
template<typename T = int>
QList<MatchingBlock> matchingBlocks(const QList<T> &a, const QList<T> &b)
{
    QList<MatchingBlock> blocks;
    MatchingBlocksDetail::collectBlocks(a, 0, int(a.size()), b, 0, int(b.size()), blocks);
    return blocks;
}

/*!
 * Walks the gaps between the matching blocks of an old and a new list, so
 * that a list model turns its rows into the new list with few removals and
 * insertions and views keep the rows that stay. Each gap is first
 * remove(row, count), then insert(row, firstNew, count), which returns how
 * many rows it really inserted (a row that cannot be made may be skipped).
 * Rows inside matching blocks are never touched.
 */
template<typename T, typename Remove, typename Insert>
void walkMatchingGaps(const QList<T> &oldList, const QList<T> &newList, Remove remove, Insert insert)
{
    QList<MatchingBlock> blocks = matchingBlocks(oldList, newList);
    blocks << MatchingBlock{int(oldList.size()), int(newList.size()), 0};
    int oldConsumed = 0;
    int newConsumed = 0;
    int row = 0;
    for (const MatchingBlock &block : std::as_const(blocks)) {
        if (block.aStart > oldConsumed)
            remove(row, block.aStart - oldConsumed);
        int inserted = 0;
        if (block.bStart > newConsumed)
            inserted = insert(row, newConsumed, block.bStart - newConsumed);
        row += inserted + block.length;
        oldConsumed = block.aStart + block.length;
        newConsumed = block.bStart + block.length;
    }
}

} // namespace Tebil
