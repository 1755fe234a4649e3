/*
 * Converts points and vectors between a parent frame and a local frame. Sines and cosines are
 * computed once in the constructor, and both rotations use them. toLocal subtracts the position
 * and then rotates; map undoes this in reverse order.
 */
#include "tebik/dsp/geometry/placement.h"

#include <cmath>

namespace Tebik {

// Angles are in radians. Assigning angle1 later does not turn the frame, because the rotations
// read only the stored sines and cosines.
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
    point = point - position;
    rotateToLocal(point);
}

void Placement::rotateToLocal(Point3d &v) const
{
    // Copied because v is overwritten while its old components are still needed. With angle 2 at
    // 90 degrees and the others 0, (1, 0, 0) becomes (0, 1, 0).
    const Point3d d = v;
    v.x = cos1 * cos2 * d.x - cos1 * sin2 * d.y + sin1 * d.z;
    v.y = (sin3 * sin1 * cos2 + cos3 * sin2) * d.x + (cos3 * cos2 - sin3 * sin1 * sin2) * d.y - sin3 * cos1 * d.z;
    v.z = (sin3 * sin2 - cos3 * sin1 * cos2) * d.x + (cos3 * sin1 * sin2 + sin3 * cos2) * d.y + cos3 * cos1 * d.z;
    if (zInverted)
        v.z = -v.z;
}

void Placement::rotateToParent(Point3d &v) const
{
    Point3d d = v;
    if (zInverted)
        d.z = -d.z;
    v.x = cos1 * cos2 * d.x + (sin3 * sin1 * cos2 + cos3 * sin2) * d.y + (sin3 * sin2 - cos3 * sin1 * cos2) * d.z;
    v.y = -cos1 * sin2 * d.x + (cos3 * cos2 - sin3 * sin1 * sin2) * d.y + (cos3 * sin1 * sin2 + sin3 * cos2) * d.z;
    v.z = sin1 * d.x - sin3 * cos1 * d.y + cos3 * cos1 * d.z;
}

Point3d Placement::map(const Point3d &local) const
{
    Point3d p = local;
    rotateToParent(p);
    return {p.x + position.x, p.y + position.y, p.z + position.z};
}

} // namespace Tebik
