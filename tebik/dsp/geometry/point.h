#pragma once

namespace Tebik {

//! A point of a listener object as the simulation takes it: metres, single precision.
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline bool operator==(const Point &a, const Point &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace Tebik
