#include "tebik/binpreset/preprocessexceptions.h"

namespace Tebik {

PresetIncompatible::PresetIncompatible(const QString &presetName, const QString &deviceName, const QString &reason)
    : Exception(QStringLiteral("Preset \"%1\" is not compatible to Device \"%2\": %3").arg(presetName, deviceName, reason))
{
}

PresetUnprocessingError::PresetUnprocessingError(int partCount, const QString &reason)
    : Exception(QStringLiteral("Error unprocessing \"%1\" preset parts: %2").arg(partCount).arg(reason))
{
}

} // namespace Tebik
