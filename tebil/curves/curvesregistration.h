#pragma once

namespace Tebil {

//! Registers the curve id for queued signals; calling it again changes nothing.
void registerCurveCalculation();

} // namespace Tebil
