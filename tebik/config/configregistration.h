#pragma once

namespace Tebik {

/*!
 * Registers this library's meta-types and installs the preset XML file
 * writer behind DPreset::save, after the preset library's registration.
 * Safe to call any number of times; the application calls it at start, and
 * so does whatever needs it first (the configuration repository).
 */
void registerConfigLibrary();

} // namespace Tebik
