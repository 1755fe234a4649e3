#include "tebil/db/matchingblocks.h"

#include <QHash>

namespace Tebil {

namespace {

MatchingBlock longestRunIn(const QList<int> &a, int aLo, int aHi, const QList<int> &b, int bLo,
                           int bHi)
{
    MatchingBlock best{aLo, bLo, 0};
    QHash<int, int> previous; // run length ending at (i-1, j), keyed by j
    for (int i = aLo; i < aHi; ++i) {
        QHash<int, int> current;
        for (int j = bLo; j < bHi; ++j) {
            if (a.at(i) != b.at(j))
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

void collectBlocks(const QList<int> &a, int aLo, int aHi, const QList<int> &b, int bLo, int bHi,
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

} // namespace

MatchingBlock longestCommonRun(const QList<int> &a, const QList<int> &b)
{
    MatchingBlock run = longestRunIn(a, 0, a.size(), b, 0, b.size());
    if (run.length == 0)
        run = MatchingBlock{0, 0, 0};
    return run;
}

QList<MatchingBlock> matchingBlocks(const QList<int> &a, const QList<int> &b)
{
    QList<MatchingBlock> blocks;
    collectBlocks(a, 0, a.size(), b, 0, b.size(), blocks);
    return blocks;
}

} // namespace Tebil
