#pragma once

namespace Tebik {

/*!
 * Registers the beam-steering module mapper (configuration type 252) and the
 * DA amplifier mappers (4000 crossover, 4001 global, 4002 amplifier presets)
 * with the device configuration repository. Called before it is built.
 */
void registerTkroAndDaBinaryMappers();

} // namespace Tebik
