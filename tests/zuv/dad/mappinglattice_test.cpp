// The refinement levels of a sound-pressure map's grid: which points each
// level computes and how the merge fits the coarser values in.

#include "zuv/dad/mappinglattice.h"

#include "logcapture.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

using Zuv::Dad::MappingLattice;

namespace {

//! A grid whose point of row r and column c is (c, r, 0), so points name their place.
QVector<QVector3D> grid(int rows, int columns)
{
    // The points are laid out row by row, so the point of row r and column c sits at index r *
    // columns + c, the same order in which the merged matrix is read below.
    QVector<QVector3D> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            points.append(QVector3D(float(c), float(r), 0.0f));
    return points;
}

double known(const QVector3D &p)
{
    // The half keeps even the point (0, 0) away from zero, so a cell left at 0.0 can never pass
    // for a computed one. Row 2, column 3 gives 203.5. All terms are exact in a double, which lets
    // the tests compare without a tolerance.
    return 100.0 * p.y() + p.x() + 0.5;
}

QVector<double> valuesAt(const QVector<QVector3D> &points)
{
    QVector<double> values;
    for (const QVector3D &p : points)
        values.append(known(p));
    return values;
}

//! The number of levels the views use for a grid.
int levelCount(int rows, int columns)
{
    // A 9 x 9 grid gives log3(9 / 4.9) = 0.55, rounded up to one level; 80 x 200 gives log3(16.3)
    // = 2.54, so three levels, 2 down to 0. A side of 4 or less gives no level at all, and the
    // refinement loop would not run.
    return int(std::ceil(std::log(std::min(rows, columns) / 4.9) / std::log(3.0)));
}

TEST(MappingLattice, StepsArePowersOfThree)
{
    // A negative level counts as level 0. 3^19 = 1162261467 is the largest power of three that an
    // int holds; 3^20 would overflow.
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1}, {1, 3}, {2, 9}, {3, 27}, {5, 243}, {19, 1162261467}};
    for (const auto &[level, step] : cases)
        EXPECT_EQ(MappingLattice::step(level), step) << "level " << level;
    EXPECT_EQ(MappingLattice::step(40), std::numeric_limits<int>::max()) << "saturates";
}

TEST(MappingLattice, LevelColumnsCountTheCentredLattice)
{
    struct Case
    {
        int columns;
        int level;
        int expected;
    };
    // The lattice starts half a step in, at step / 2. With 11 columns, level 1 takes columns 1, 4,
    // 7 and 10, so four; with 10 columns the last of these falls off and three remain. At level 2,
    // 200 columns hold 4, 13, ... 193, which is 22. A single column has no column 1, so level 1 is
    // empty there.
    const Case cases[] = {{9, 0, 9}, {9, 1, 3}, {9, 2, 1}, {10, 1, 3}, {10, 2, 1}, {11, 1, 4}, {1, 1, 0}, {200, 2, 22}};
    for (const Case &c : cases) {
        MappingLattice lattice;
        lattice.setGrid(grid(1, c.columns), c.columns);
        EXPECT_EQ(lattice.levelColumns(c.level), c.expected) << c.columns << " columns, level " << c.level;
    }
}

TEST(MappingLattice, TheFinerLevelComputesOnlyWhatTheCoarserLeftOut)
{
    MappingLattice lattice;
    lattice.setGrid(grid(9, 9), 9);
    EXPECT_EQ(lattice.pointsForLevel(1),
              (QVector<QVector3D>{{1, 1, 0}, {4, 1, 0}, {7, 1, 0}, {1, 4, 0}, {4, 4, 0}, {7, 4, 0}, {1, 7, 0}, {4, 7, 0},
                                {7, 7, 0}}));
    QVector<double> matrix;
    // The matrix goes in empty and is resized by the merge: level 1 of a 9 x 9 grid is a 3 x 3
    // lattice.
    ASSERT_TRUE(lattice.mergeLevel(matrix, valuesAt(lattice.pointsForLevel(1)), 1));
    EXPECT_EQ(lattice.level(), 1);
    EXPECT_EQ(matrix.size(), 9);

    const QVector<QVector3D> fine = lattice.pointsForLevel(0);
    // 81 grid points less the 9 that level 1 has already computed.
    ASSERT_EQ(fine.size(), 72);
    for (const QVector3D &p : fine)
        EXPECT_FALSE(int(p.x()) % 3 == 1 && int(p.y()) % 3 == 1) << "computed before: " << p.x() << ", " << p.y();

    // Coarse values are marked so their places show after the merge.
    for (double &v : matrix)
        v = -v;
    // The merge has to interleave the 9 negated values with the 72 new ones. A coarse value that
    // was dropped, moved or recomputed would show the wrong sign or the wrong number in the check
    // below.
    ASSERT_TRUE(lattice.mergeLevel(matrix, valuesAt(fine), 0));
    ASSERT_EQ(matrix.size(), 81);
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            const bool old = r % 3 == 1 && c % 3 == 1;
            const double value = known(QVector3D(float(c), float(r), 0));
            EXPECT_EQ(matrix.at(r * 9 + c), old ? -value : value) << "row " << r << " column " << c;
        }
    }
}

TEST(MappingLattice, AFullRefinementEqualsTheFunctionOnTheWholeGrid)
{
    // 5 x 5 is the smallest grid here and still gives one level. 17 x 500 takes its two levels
    // from the short side, and 500 x 500 runs through five.
    const std::pair<int, int> sizes[] = {{9, 9}, {5, 5}, {7, 10}, {80, 200}, {30, 28}, {17, 500}, {500, 500}};
    for (const auto &[rows, columns] : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(rows).arg(columns).toStdString());
        MappingLattice lattice;
        const QVector<QVector3D> points = grid(rows, columns);
        lattice.setGrid(points, columns);
        const int levels = levelCount(rows, columns);
        QVector<double> matrix;
        QSet<QPair<int, int>> computed;
        int sent = 0;
        // Levels must run from the coarsest to the finest, since each batch leaves out what the
        // coarser levels have computed and each merge builds on the matrix of the level before.
        for (int level = levels - 1; level >= 0; --level) {
            const QVector<QVector3D> batch = lattice.pointsForLevel(level);
            sent += batch.size();
            for (const QVector3D &p : batch)
                computed.insert({int(p.x()), int(p.y())});
            ASSERT_TRUE(lattice.mergeLevel(matrix, valuesAt(batch), level));
            // After each merge the matrix covers the whole lattice of that level, not just the new
            // batch. For 80 x 200 at level 2 that is 22 columns by 9 rows, 198 values.
            EXPECT_EQ(matrix.size(), lattice.levelColumns(level) * lattice.levelRows(level));
        }
        // The two counts work together: a point sent twice raises the sum, and a missing point
        // balanced by a repeated one would still leave the set too small.
        EXPECT_EQ(sent, rows * columns) << "no point is computed twice";
        EXPECT_EQ(computed.size(), rows * columns);
        EXPECT_EQ(matrix, valuesAt(points));
    }
}

TEST(MappingLattice, ANewGridStartsOver)
{
    MappingLattice lattice;
    lattice.setGrid(grid(9, 9), 9);
    QVector<double> matrix;
    ASSERT_TRUE(lattice.mergeLevel(matrix, valuesAt(lattice.pointsForLevel(1)), 1));
    ASSERT_TRUE(lattice.mergeLevel(matrix, valuesAt(lattice.pointsForLevel(0)), 0));

    // The same points are set again, so it is the call itself, not a change of size, that has to
    // discard the progress. The level already stood at 0 after the last merge; the nine points and
    // the replaced matrix are what show the new start.
    lattice.setGrid(grid(9, 9), 9);
    EXPECT_EQ(lattice.level(), 0);
    EXPECT_EQ(lattice.pointsForLevel(1).size(), 9) << "the whole lattice of the first level";
    ASSERT_TRUE(lattice.mergeLevel(matrix, QVector<double>(9, 7.0), 1));
    EXPECT_EQ(matrix, QVector<double>(9, 7.0)) << "the first merge replaces the matrix";
}

TEST(MappingLattice, ValuesThatDoNotFitTheLevelChangeNothing)
{
    MappingLattice lattice;
    lattice.setGrid(grid(9, 9), 9);
    // Two values that suit no level of this grid, so an untouched matrix can be told from a
    // cleared or resized one.
    QVector<double> matrix{1.0, 2.0};
    ZuvTest::LogCapture log;
    EXPECT_FALSE(lattice.mergeLevel(matrix, QVector<double>(8, 0.0), 1)) << "one value short";
    EXPECT_EQ(matrix, (QVector<double>{1.0, 2.0}));
    EXPECT_EQ(lattice.level(), 0);

    // The two stale values do not get in the way: the first merge after setGrid takes no account
    // of what the matrix held.
    ASSERT_TRUE(lattice.mergeLevel(matrix, QVector<double>(9, 1.0), 1));
    EXPECT_FALSE(lattice.mergeLevel(matrix, QVector<double>(81, 0.0), 0)) << "a whole grid where 72 are due";
    EXPECT_EQ(matrix, QVector<double>(9, 1.0));
    EXPECT_EQ(lattice.level(), 1);
    // One warning for each of the two refusals; the merge that succeeded in between adds none.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("do not fit the grid")), 2);
}

} // namespace
