#pragma once

// Registration of this library's conversions with the device configuration
// repository; the application calls these before it builds the repository.
namespace Tebik {

/*!
 * Everything this library registers, once: the lower libraries' registration,
 * its meta-types (info list indices, mute states, custom-control values) and
 * the mappers of every family, the preprocessors and the binary converter.
 * Safe to call any number of times; the application calls it at start.
 */
void registerBinpresetLibrary();

//! The XW mapper for configuration types 250, 251 and 360.
void registerXwBinaryMappers();
//! The trivial and multi-component preprocessors and the binary converter.
void registerPresetConversion();

} // namespace Tebik
