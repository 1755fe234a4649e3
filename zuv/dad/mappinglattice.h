#pragma once

#include <QVector>
#include <QVector3D>

namespace Zuv {
namespace Dad {

/*!
 * The sample grid of a sound-pressure map, refined in levels: level L takes
 * every 3^L-th row and column, centred in its block (rows and columns with
 * index mod 3^L = 3^L / 2). Coarse levels are computed first; each finer
 * level computes only the points the coarser one did not, and the merge puts
 * the coarse values back into their places of the finer matrix.
 */
class MappingLattice
{
public:
    //! 3^level; 1 for a level of 0 or less, saturating at the int range.
    static int step(int level);

    //! Takes the grid over (row-major, columns per row) and starts again at level 0.
    void setGrid(QVector<QVector3D> points, int columns);

    const QVector<QVector3D> &points() const { return mPoints; }
    int columns() const { return mColumns; }
    //! Whole rows of the grid.
    int rows() const;
    //! The level last merged; 0 after setGrid.
    int level() const { return mLevel; }

    //! Lattice columns (and rows) of a level: (step/2 + columns) / step.
    int levelColumns(int level) const;
    int levelRows(int level) const;

    /*!
     * The points to compute for the level, row-major: the whole lattice of
     * the level, less the points of the level last merged when that lies
     * coarser.
     */
    QVector<QVector3D> pointsForLevel(int level) const;

    /*!
     * Merges the values computed for the level into the matrix (which holds
     * the level last merged) and makes the level the current one. Values
     * that do not fill the level's lattice (a short or foreign job) change
     * nothing: false, with a warning.
     */
    bool mergeLevel(QVector<double> &matrix, const QVector<double> &values, int level);

private:
    QVector<QVector3D> mPoints;
    int mColumns = 0;
    int mLevel = 0;
};

} // namespace Dad
} // namespace Zuv
