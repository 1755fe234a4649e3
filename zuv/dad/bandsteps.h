#pragma once

#include "tebik/preset/signal/din.h"

#include <QList>
#include <QPointF>

namespace Zuv {
namespace Dad {

/*!
 * Turns band levels (centre frequency in Hz, level) into a staircase: each
 * band becomes two points at its lower and upper base-ten edge with the band's
 * level, so a line through them draws every band flat over its width.
 */
QList<QPointF> bandLevelsToSteps(Tebik::Din::BandType bandType, const QList<QPointF> &bandLevels);

} // namespace Dad
} // namespace Zuv
