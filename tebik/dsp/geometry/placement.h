#pragma once

#include "tebik/dsp/geometry/point3d.h"

namespace Tebik {

/*!
 * A position with an orientation: the local frame of a speaker or radiator.
 * Angle 1 turns about the y axis, angle 2 about z and angle 3 about x; a point
 * goes into the frame by Rx(angle3) * Ry(angle1) * Rz(angle2) applied to its
 * offset from the position, optionally mirrored in z.
 */
class Placement
{
public:
    Placement() = default;
    Placement(double angle1, double angle2, double angle3, const Point3d &position, bool zInverted);

    //! Replaces \a point, given in the parent frame, by its local coordinates.
    void toLocal(Point3d &point) const;
    //! The inverse of toLocal: a point in local coordinates, given in the parent frame.
    Point3d map(const Point3d &local) const;
    //! Turns a vector given in the local frame into the parent's axes: mirror first, then the transposed rotation.
    void rotateToParent(Point3d &vector) const;
    //! The inverse of rotateToParent: the rotation, then the mirror.
    void rotateToLocal(Point3d &vector) const;
    /*!
     * Turns a direction given in the parent frame into the local frame; the
     * position plays no part, so points need toLocal instead.
     */
    void unmapDirection(Point3d &direction) const { rotateToLocal(direction); }

    Point3d position;
    double angle1 = 0.0;
    bool zInverted = false;
    double sin3 = 0.0;
    double cos3 = 1.0;
    double sin1 = 0.0;
    double cos1 = 1.0;
    double sin2 = 0.0;
    double cos2 = 1.0;
};

} // namespace Tebik
