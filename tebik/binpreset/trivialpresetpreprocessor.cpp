#include "tebik/binpreset/trivialpresetpreprocessor.h"

#include "tebik/binpreset/preprocessexceptions.h"

namespace Tebik {

QList<DPreset *> TrivialPresetPreprocessor::process(const DPreset &, const DeviceData &) const
{
    return {};
}

DPreset *TrivialPresetPreprocessor::unprocess(const QList<DPreset *> &parts, const DeviceData &) const
{
    if (parts.size() != 1)
        throw PresetUnprocessingError(int(parts.size()), QStringLiteral("Not Implemented"));
    return parts.first();
}

} // namespace Tebik
