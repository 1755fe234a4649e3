/*
 * Provides one shared empty Info, built on first use, for failed lookups.
 */
#include "tebik/binpreset/infolists/poweramppresetinfoprovider.h"

namespace Tebik {

const PowerAmpPresetInfoProvider::Info &PowerAmpPresetInfoProvider::emptyInfo()
{
    static const Info empty;
    return empty;
}

} // namespace Tebik
