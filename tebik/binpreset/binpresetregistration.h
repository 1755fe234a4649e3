#pragma once

// Registration of this library's conversions with the device configuration
// repository; the application calls these before it builds the repository.
namespace Tebik {

//! The XW mapper for configuration types 250, 251 and 360.
void registerXwBinaryMappers();
//! The trivial and multi-component preprocessors and the binary converter.
void registerPresetConversion();

} // namespace Tebik
