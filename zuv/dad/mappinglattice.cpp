/*
 * Picks the points of a grid to compute level by level, coarse to fine, and puts the results
 * together. pointsForLevel() lists what a level still needs and mergeLevel() weaves the values
 * into the caller's matrix. Both go by the level last merged, so a level has to be merged before
 * the next finer one is asked for.
 */
#include "zuv/dad/mappinglattice.h"

#include <QDebug>

#include <limits>

namespace Zuv {
namespace Dad {

// Squares the base for each bit of the level: 5 (binary 101) gives 3 * 81 = 243. Both factors are
// capped at the int range, so their product fits qint64.
int MappingLattice::step(int level)
{
    qint64 result = 1;
    qint64 base = 3;
    constexpr qint64 limit = std::numeric_limits<int>::max();
    for (int e = level; e > 0; e >>= 1) {
        if (e & 1)
            result = std::min(result * base, limit);
        base = std::min(base * base, limit);
    }
    return static_cast<int>(result);
}

void MappingLattice::setGrid(QVector<QVector3D> points, int columns)
{
    mPoints = std::move(points);
    mColumns = columns;
    mLevel = 0;
}

// An incomplete last row is not counted: 10 points in 4 columns make 2 rows.
int MappingLattice::rows() const
{
    return mColumns > 0 ? mPoints.size() / mColumns : 0;
}

// Counts the indices s/2, s/2 + s and so on below the column count: with s = 3, 10 columns give 3
// (1, 4, 7) and 11 give 4.
int MappingLattice::levelColumns(int level) const
{
    const int s = step(level);
    return (s / 2 + mColumns) / s;
}

int MappingLattice::levelRows(int level) const
{
    const int s = step(level);
    return (s / 2 + rows()) / s;
}

QVector<QVector3D> MappingLattice::pointsForLevel(int level) const
{
    if (level == 0 && mLevel == 0)
        return mPoints.mid(0, rows() * mColumns);
    const int s = step(level);
    const int half = s / 2;
    const int done = step(mLevel);
    // Points of the lattice merged last have this remainder in both directions.
    const int skipped = s + half;
    const int rowCount = rows();
    QVector<QVector3D> result;
    result.reserve(levelRows(level) * levelColumns(level));
    for (int r = half; r < rowCount; r += s) {
        // For level 0 after level 1, done is 3 and skipped is 1, so row 4, column 7 is left out.
        // If the level last merged is not coarser, no remainder reaches skipped and nothing is
        // left out.
        const bool rowDone = r % done == skipped;
        for (int c = half; c < mColumns; c += s) {
            if (!(rowDone && c % done == skipped))
                result.append(mPoints.at(r * mColumns + c));
        }
    }
    return result;
}

bool MappingLattice::mergeLevel(QVector<double> &matrix, const QVector<double> &values, int level)
{
    const int c = levelColumns(level);
    const int r = levelRows(level);
    const qint64 expected = qint64(c) * r;
    const bool refines = mLevel == level + 1;
    // Of a 3 x 3 block of the finer lattice, the middle entry was computed before.
    const qint64 kept = refines ? qint64((r + 1) / 3) * ((c + 1) / 3) : 0;
    if ((refines && matrix.size() != kept) || values.size() + kept != expected) {
        qWarning() << "Mapping values of level" << level << "do not fit the grid:" << values.size() << "new and"
                   << kept << "kept values for" << expected << "points";
        return false;
    }
    if (refines) {
        // A 3 x 3 lattice takes 8 fresh values and one old value at its centre. Both inputs are
        // consumed in row-major order, the order pointsForLevel() lists the points in.
        QVector<double> merged(static_cast<int>(expected));
        const double *old = matrix.constData();
        const double *fresh = values.constData();
        double *out = merged.data();
        for (int row = 0; row < r; ++row) {
            const bool oldRow = row % 3 == 1;
            for (int column = 0; column < c; ++column)
                *out++ = oldRow && column % 3 == 1 ? *old++ : *fresh++;
        }
        matrix = std::move(merged);
    } else {
        matrix = values;
    }
    mLevel = level;
    return true;
}

} // namespace Dad
} // namespace Zuv
