#pragma once

#include <QList>

namespace Tebil {

//! A run that two id lists share: a[aStart..aStart+length) equals b[bStart..bStart+length).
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

//! The longest common run; of equally long runs the first by position in a, then in b.
MatchingBlock longestCommonRun(const QList<int> &a, const QList<int> &b);

//! The common runs of a and b in ascending order of position (longest run first, then recursively).
QList<MatchingBlock> matchingBlocks(const QList<int> &a, const QList<int> &b);

} // namespace Tebil
