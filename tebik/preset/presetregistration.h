#pragma once

namespace Tebik {

/*!
 * Registers this library's value types with Qt's meta-type system (names,
 * comparators), so they travel in QVariants and queued connections. Safe to
 * call any number of times; the application calls it at start, before it
 * uses presets, and so does whatever needs the types first.
 */
void registerPresetLibrary();

} // namespace Tebik
