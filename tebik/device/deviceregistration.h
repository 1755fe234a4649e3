#pragma once

namespace Tebik {

/*!
 * Registers the types that requests and devices send through queued
 * connections and QVariants. Safe to call any number of times; requests and
 * devices call it as they are created.
 */
void registerDeviceLibrary();

} // namespace Tebik
