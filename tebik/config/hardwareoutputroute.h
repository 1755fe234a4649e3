#pragma once

namespace Tebik {

//! How one amplifier channel (hardware output) is used.
struct HardwareOutputRoute
{
    //! Logical output fed by the channel, counted from 0; -1 when the channel is unused.
    int output = -1;
    //! The channel feeds its output with inverted polarity.
    bool inverted = false;
};

inline bool operator==(const HardwareOutputRoute &a, const HardwareOutputRoute &b)
{
    return a.output == b.output && a.inverted == b.inverted;
}
inline bool operator!=(const HardwareOutputRoute &a, const HardwareOutputRoute &b) { return !(a == b); }

} // namespace Tebik
