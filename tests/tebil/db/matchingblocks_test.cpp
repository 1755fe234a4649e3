/*
 * Checks how two lists are compared by their common runs, and how the gaps between those runs turn
 * the old list into the new one. The first half compares blocks of start in a, start in b and
 * length with expected ones. The second half hands two callbacks to the gap walk, one removing and
 * one inserting; they edit a working list and write down their steps, so both the result and the
 * path to it are checked. The insertion callback returns how many rows it made, and the walk goes
 * on from that number.
 */
#include "testutil.h"

#include "tebil/db/matchingblocks.h"

#include <QStringList>

#include <ostream>
#include <vector>

using Tebil::MatchingBlock;

namespace Tebil {
// GoogleTest finds this through the namespace of its argument, so it must stay in Tebil; a failed
// comparison then prints a block as (0,1,3).
inline void PrintTo(const MatchingBlock &b, std::ostream *os)
{
    *os << "(" << b.aStart << "," << b.bStart << "," << b.length << ")";
}
} // namespace Tebil

struct BlocksCase
{
    const char *name;
    QList<int> a;
    QList<int> b;
    QList<MatchingBlock> blocks;
};

class ObjectsModelMatchingBlocks : public ::testing::TestWithParam<BlocksCase>
{
};

TEST_P(ObjectsModelMatchingBlocks, FindsCommonRunsInOrder)
{
    const QList<MatchingBlock> blocks = Tebil::matchingBlocks(GetParam().a, GetParam().b);
    const std::vector<MatchingBlock> actual(blocks.cbegin(), blocks.cend());
    const std::vector<MatchingBlock> expected(GetParam().blocks.cbegin(), GetParam().blocks.cend());
    EXPECT_EQ(actual, expected);
}

// Blocks must rise in both lists, so a moved element can be lost. In moved_last_to_front, 1,2,3
// matches at a 0 and b 1; the 5 lies after that run in a but before it in b and gets no block. In
// tie_first_in_a_wins, two runs have length 2, and 1,2 wins because it starts first in a. In
// runs_on_both_sides, shorter runs are found on either side of the longest, 3,4,5.
INSTANTIATE_TEST_SUITE_P(
    ObjectsModelBlockCases, ObjectsModelMatchingBlocks,
    ::testing::Values(
        BlocksCase{"equal", {1, 2, 3}, {1, 2, 3}, {{0, 0, 3}}},
        BlocksCase{"deleted_middle", {1, 2, 3}, {1, 3}, {{0, 0, 1}, {2, 1, 1}}},
        BlocksCase{"appended", {1, 2, 3}, {1, 2, 3, 4}, {{0, 0, 3}}},
        BlocksCase{"inserted_front", {2, 3}, {1, 2, 3}, {{0, 1, 2}}},
        BlocksCase{"empty_old", {}, {1}, {}},
        BlocksCase{"empty_new", {1, 2}, {}, {}},
        BlocksCase{"nothing_common", {1, 2}, {3, 4}, {}},
        BlocksCase{"moved_last_to_front", {1, 2, 3, 4, 5}, {5, 1, 2, 3}, {{0, 1, 3}}},
        BlocksCase{"tie_first_in_a_wins", {1, 2, 9, 3, 4}, {3, 4, 8, 1, 2}, {{0, 3, 2}}},
        BlocksCase{"runs_on_both_sides", {1, 2, 7, 3, 4, 5, 8, 6}, {1, 2, 3, 4, 5, 6},
                   {{0, 0, 2}, {3, 2, 3}, {7, 5, 1}}}),
    [](const ::testing::TestParamInfo<BlocksCase> &info) { return std::string(info.param.name); });

TEST(ObjectsModelMatchingBlocks, LongestCommonRunPrefersTheFirstFound)
{
    // Length counts before position: 1,2 beats the earlier single 7. On the next line both
    // candidates have length 1, so the 1 at a 0 wins although the 2 comes first in b.
    EXPECT_EQ(Tebil::longestCommonRun({7, 1, 2}, {1, 2, 7}), (MatchingBlock{1, 0, 2}));
    EXPECT_EQ(Tebil::longestCommonRun({1, 5, 2}, {2, 1}), (MatchingBlock{0, 1, 1}));
    // With nothing in common only the length is fixed; the start positions are left open.
    EXPECT_EQ(Tebil::longestCommonRun({1}, {2}).length, 0);
}

// The gap walk over elements of any comparable type: each gap is one removal
// range and then one insertion range at the same row, and applying them turns
// the old list into the new one.
struct GapCase
{
    const char *name;
    QStringList oldList;
    QStringList newList;
    // The expected calls in order: "-row+count" for a removal and "+row:first+count" for an
    // insertion, where first is an index into the new list.
    QStringList steps;
};

class MatchingGapWalk : public ::testing::TestWithParam<GapCase>
{
};

TEST_P(MatchingGapWalk, TurnsTheOldListIntoTheNewWithFewSteps)
{
    QStringList list = GetParam().oldList;
    QStringList steps;
    Tebil::walkMatchingGaps(
        GetParam().oldList, GetParam().newList,
        [&](int row, int count) {
            // The row counts in the list as already edited, not in the old one. In "swapped",
            // inserting y at row 0 gives y, x, y, so the old y is removed at row 2 though it began
            // at row 1.
            steps << QStringLiteral("-%1+%2").arg(row).arg(count);
            for (int i = 0; i < count; ++i)
                list.removeAt(row);
        },
        [&](int row, int first, int count) {
            steps << QStringLiteral("+%1:%2+%3").arg(row).arg(first).arg(count);
            for (int i = 0; i < count; ++i)
                list.insert(row + i, GetParam().newList.at(first + i));
            return count;
        });
    EXPECT_EQ(list, GetParam().newList);
    EXPECT_EQ(steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    GapCases, MatchingGapWalk,
    ::testing::Values(GapCase{"removed_middle", {"x", "y", "z"}, {"x", "z"}, {"-1+1"}},
                      GapCase{"swapped", {"x", "y"}, {"y", "x"}, {"+0:0+1", "-2+1"}},
                      GapCase{"from_empty", {}, {"x", "y"}, {"+0:0+2"}},
                      GapCase{"to_empty", {"x", "y"}, {}, {"-0+2"}},
                      GapCase{"unchanged", {"x", "y"}, {"x", "y"}, {}},
                      GapCase{"replaced_middle", {"a", "b", "c", "d"}, {"a", "q", "r", "d"}, {"-1+2", "+1:1+2"}}),
    [](const ::testing::TestParamInfo<GapCase> &info) { return std::string(info.param.name); });

TEST(MatchingGapWalk, MovesOnByTheRowsReallyInserted)
{
    // An insertion that makes fewer rows than asked (an unreadable record) must
    // not shift the later removals past the rows that exist.
    QStringList list{"a", "z"};
    const QStringList target{"a", "bad", "b", "y"};
    QStringList steps;
    Tebil::walkMatchingGaps(
        list, target,
        [&](int row, int count) {
            steps << QStringLiteral("-%1+%2").arg(row).arg(count);
            for (int i = 0; i < count; ++i)
                list.removeAt(row);
        },
        [&](int row, int first, int count) {
            int made = 0;
            // The count made so far is also the offset of the next row, so a skipped "bad" leaves
            // no hole: "b" goes to row 1 and "y" to row 2, and 2 is returned for the 3 asked.
            for (int i = 0; i < count; ++i)
                if (target.at(first + i) != QLatin1String("bad"))
                    list.insert(row + made++, target.at(first + i));
            steps << QStringLiteral("+%1:%2").arg(row).arg(made);
            return made;
        });
    EXPECT_EQ(list, (QStringList{"a", "b", "y"}));
    EXPECT_EQ(steps, (QStringList{"-1+1", "+1:2"}));
}
