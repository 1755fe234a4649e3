#pragma once

namespace Tebik {

/*!
 * Registers the amplifier-module mappers with the device configuration
 * repository: the full-preset mapper for configuration types 6401 and 6500,
 * the user-preset mapper for 6501. Called before the repository is built.
 */
void registerHmxBinaryMappers();

} // namespace Tebik
