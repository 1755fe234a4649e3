#pragma once

namespace Zuv {

//! Registers the value types the device table's roles carry; idempotent.
void registerDevicetableLibrary();

} // namespace Zuv
