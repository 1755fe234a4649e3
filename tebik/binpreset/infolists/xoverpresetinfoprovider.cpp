#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"

namespace Tebik {

XoverPresetInfoProvider::~XoverPresetInfoProvider() = default;

} // namespace Tebik
