#pragma once

#include <QMetaType>

namespace Tebik {

//! One entry of a preset's routing matrix, from one input to one output.
class RoutingItem
{
public:
    bool active = false;
    bool exclude = false;
    double gain = 0.0;
    double delay = 0.0;

    //! The setters return true when the stored value changed (a NaN always counts as a change).
    bool setActive(bool value);
    bool setExclude(bool value);
    bool setGain(double value);
    bool setDelay(double value);

    //! Flags equal, gain and delay equal up to a relative 1e-12.
    bool operator==(const RoutingItem &other) const;
    bool operator!=(const RoutingItem &other) const { return !(*this == other); }
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::RoutingItem)
