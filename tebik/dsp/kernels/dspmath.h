#pragma once

namespace Tebik {

//! Pi for the filter and window formulas of this library.
inline constexpr double kPi = 3.14159265358979323846;

} // namespace Tebik
