#pragma once

namespace Tebik {

//! A point or vector in space, in metres.
struct Point3d
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Point3d operator-(const Point3d &a, const Point3d &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace Tebik
