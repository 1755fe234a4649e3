/*
 * Keeps the value matrix in step with the lattice, which merges into a copy that is stored only
 * when the merge succeeds.
 */
#include "zuv/dadui/mappingdata.h"

namespace Zuv {
namespace Dad {

void MappingData::setGrid(const QVector<QVector3D> &points, int columns)
{
    mLattice.setGrid(points, columns);
}

bool MappingData::mergeLevel(const QVector<double> &values, int level)
{
    QVector<double> matrix = valueMatrix();
    if (!mLattice.mergeLevel(matrix, values, level))
        return false;
    setValueMatrix(matrix, mLattice.levelColumns(level));
    return true;
}

} // namespace Dad
} // namespace Zuv
