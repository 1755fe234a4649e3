/*
 * Converts points between an outer frame and a shifted, rotated one whose z axis may be flipped.
 * The constructor computes the sines and cosines once; map() uses the transpose of the rotation in
 * toLocal() and so undoes it.
 */
#include "tebik/dsp/placement.h"

#include <cmath>

namespace Tebik {

Placement::Placement(double a1, double a2, double a3, const Point3d &pos, bool inverted)
    : position(pos)
    , angle1(a1)
    , zInverted(inverted)
    , sin3(std::sin(a3))
    , cos3(std::cos(a3))
    , sin1(std::sin(a1))
    , cos1(std::cos(a1))
    , sin2(std::sin(a2))
    , cos2(std::cos(a2))
{
}

void Placement::toLocal(Point3d &point) const
{
    // Taken before point is overwritten, since all three results need the old coordinates.
    const Point3d d = point - position;
    point.x = cos1 * cos2 * d.x - cos1 * sin2 * d.y + sin1 * d.z;
    point.y = (sin3 * sin1 * cos2 + cos3 * sin2) * d.x + (cos3 * cos2 - sin3 * sin1 * sin2) * d.y - sin3 * cos1 * d.z;
    point.z = (sin3 * sin2 - cos3 * sin1 * cos2) * d.x + (cos3 * sin1 * sin2 + sin3 * cos2) * d.y + cos3 * cos1 * d.z;
    if (zInverted)
        point.z = -point.z;
}

Point3d Placement::map(const Point3d &local) const
{
    const double px = local.x;
    const double py = local.y;
    // The flip comes last in toLocal(), so it is undone first here.
    const double pz = zInverted ? -local.z : local.z;
    return {cos1 * cos2 * px + (sin1 * sin3 * cos2 + cos3 * sin2) * py + (sin2 * sin3 - cos3 * cos2 * sin1) * pz
                + position.x,
            -cos1 * sin2 * px + (cos3 * cos2 - sin1 * sin3 * sin2) * py + (cos3 * sin1 * sin2 + sin3 * cos2) * pz
                + position.y,
            sin1 * px - cos1 * sin3 * py + cos1 * cos3 * pz + position.z};
}

} // namespace Tebik
