#include "tebik/binpreset/xoverpresetinfoprovider.h"

namespace Tebik {

XoverPresetInfoProvider::~XoverPresetInfoProvider() = default;

} // namespace Tebik
