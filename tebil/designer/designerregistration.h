#pragma once

namespace Tebil {

//! Registers the Designer model's signal argument types; calling it again changes nothing.
void registerDesigner();

} // namespace Tebil
