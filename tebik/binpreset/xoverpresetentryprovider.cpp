#include "tebik/binpreset/xoverpresetentryprovider.h"

namespace Tebil {

XoverPresetEntryProvider::~XoverPresetEntryProvider() = default;

} // namespace Tebil
