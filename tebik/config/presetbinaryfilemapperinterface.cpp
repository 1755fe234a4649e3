/*
 * Anchors the abstract mapper by defining its virtual destructor out of line.
 */
#include "tebik/config/presetbinaryfilemapperinterface.h"

namespace Tebik {

PresetBinaryFileMapperInterface::~PresetBinaryFileMapperInterface() = default;

} // namespace Tebik
