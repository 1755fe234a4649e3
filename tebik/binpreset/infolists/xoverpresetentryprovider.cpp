/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "tebik/binpreset/infolists/xoverpresetentryprovider.h"

namespace Tebil {

XoverPresetEntryProvider::~XoverPresetEntryProvider() = default;

} // namespace Tebil
