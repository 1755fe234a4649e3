#pragma once

namespace Tebil {

//! Registers the types the device management signals carry; safe to call more than once.
void registerDevicesLibrary();

} // namespace Tebil
