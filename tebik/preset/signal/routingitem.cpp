/*
 * Stores each value unconditionally and reports whether it differed exactly, while equality allows
 * a small tolerance; a reported change can therefore leave two items still equal.
 */
#include "tebik/preset/signal/routingitem.h"

#include <algorithm>
#include <cmath>

namespace Tebik {

namespace {

bool relativelyEqual(double a, double b)
{
    // Multiplying avoids dividing by zero. Zero matches only zero, NaN nothing; 1.0 and 1.0 +
    // 1e-13 match, as 0.1 <= 1.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

bool RoutingItem::setActive(bool value)
{
    const bool changed = active != value;
    active = value;
    return changed;
}

bool RoutingItem::setExclude(bool value)
{
    const bool changed = exclude != value;
    exclude = value;
    return changed;
}

bool RoutingItem::setGain(double value)
{
    const bool changed = !(gain == value);
    gain = value;
    return changed;
}

bool RoutingItem::setDelay(double value)
{
    const bool changed = !(delay == value);
    delay = value;
    return changed;
}

bool RoutingItem::operator==(const RoutingItem &other) const
{
    return active == other.active && exclude == other.exclude && relativelyEqual(gain, other.gain)
           && relativelyEqual(delay, other.delay);
}

} // namespace Tebik
