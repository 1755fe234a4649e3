#include "zuv/dad/bandsteps.h"

#include <cmath>

namespace Zuv {
namespace Dad {

QList<QPointF> bandLevelsToSteps(Tebik::Din::BandType bandType, const QList<QPointF> &bandLevels)
{
    // The whole range counts as one octave-wide band around its centre.
    double bandsPerOctave = Tebik::Din::bandsPerOctave(bandType);
    if (bandsPerOctave <= 0.0)
        bandsPerOctave = 1.0;
    const double upperFactor = std::pow(10.0, 3.0 / (20.0 * bandsPerOctave));
    const double lowerFactor = std::pow(10.0, -3.0 / (20.0 * bandsPerOctave));
    QList<QPointF> steps;
    steps.reserve(bandLevels.size() * 2);
    for (const QPointF &band : bandLevels) {
        steps.append(QPointF(band.x() * lowerFactor, band.y()));
        steps.append(QPointF(band.x() * upperFactor, band.y()));
    }
    return steps;
}

} // namespace Dad
} // namespace Zuv
