#pragma once

#include "zuv/dad/mappinglattice.h"

#include <QVector>
#include <QVector3D>

#include <qwt_matrix_raster_data.h>

namespace Zuv {
namespace Dad {

/*!
 * The raster of a sound-pressure map: the value matrix holds the finest
 * level merged so far and is stretched over the x and y intervals its owner
 * sets to the grid's rectangle; the z interval is the colour range. The full
 * grid is kept and refined coarse to fine (see MappingLattice).
 */
class MappingData : public QwtMatrixRasterData
{
public:
    MappingData() = default;

    //! Takes the grid over (row-major) and starts again at level 0.
    void setGrid(const QVector<QVector3D> &points, int columns);
    const QVector<QVector3D> &points() const { return mLattice.points(); }
    int columns() const { return mLattice.columns(); }
    int level() const { return mLattice.level(); }

    QVector<QVector3D> pointsForLevel(int level) const { return mLattice.pointsForLevel(level); }
    int levelColumns(int level) const { return mLattice.levelColumns(level); }
    //! False, the matrix unchanged, for values that do not fill the level.
    bool mergeLevel(const QVector<double> &values, int level);

private:
    MappingLattice mLattice;
};

} // namespace Dad
} // namespace Zuv
