#pragma once

namespace Tebik {

/*!
 * Installs the SPK reader through which the DSP library's directivity
 * measurements read their files, after the DSP library's registration.
 * Safe to call any number of times; the application calls it at start.
 */
void registerCurvesLibrary();

} // namespace Tebik
