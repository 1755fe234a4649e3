#include "tebik/binpreset/poweramppresetinfoprovider.h"

namespace Tebik {

const PowerAmpPresetInfoProvider::Info &PowerAmpPresetInfoProvider::emptyInfo()
{
    static const Info empty;
    return empty;
}

} // namespace Tebik
