#pragma once

namespace Tebil {

//! Installs the device manager's maker of user-preset models. Idempotent.
void registerDevicesuiLibrary();

} // namespace Tebil
