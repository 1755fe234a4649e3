#pragma once

namespace Tebik {

/*!
 * Registers this library's meta-types by name (so curves also travel through
 * queued connections), after the preset library's registration. Safe to
 * call any number of times; the application calls it at start.
 */
void registerDspLibrary();

} // namespace Tebik
