#include "tebik/binpreset/presetlookups.h"

#include "tebik/preset/tree/dpreset.h"

namespace Tebik {

int intValueAt(const DPreset &preset, const TIAddr &address, int defaultValue)
{
    if (address.isEmpty() || !preset.contains(address))
        return defaultValue;
    return preset.value(address).toInt();
}

bool boolValueAt(const DPreset *preset, const TIAddr &address, bool defaultValue)
{
    if (!preset || address.isEmpty() || !preset->contains(address))
        return defaultValue;
    return preset->value(address).toBool();
}

QString deviceNameOf(const DPreset &preset)
{
    return preset.value(TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString();
}

} // namespace Tebik
