#pragma once

#include <QFuture>
#include <QList>
#include <QVector3D>

namespace Tebil {
class BeamsteeringArray;
} // namespace Tebil

namespace Zuv {
namespace Dad {

/*!
 * The band level of the array at each point (in order, on the global thread
 * pool) relative to its level 1 m in front of its acoustic centre with its
 * reference filters. The array is copied first and not changed. An array
 * whose reference filters do not fit its outputs gives a cancelled job.
 */
QFuture<double> mapRelativeSpl(const Tebil::BeamsteeringArray &array, const QList<QVector3D> &points,
                               const QList<double> &frequencies);

} // namespace Dad
} // namespace Zuv
