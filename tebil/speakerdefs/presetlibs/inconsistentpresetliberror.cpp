/*
 * Builds the texts of the preset library errors. The two that concern one preset name it through
 * presetIdText(), while the error for too many presets has a fixed text.
 */
#include "tebil/speakerdefs/presetlibs/inconsistentpresetliberror.h"

namespace Tebil {

QString presetIdText(const Tebik::XoverPresetId &presetId)
{
    // The product line id already joins manufacturer and line, so line "a.b", component "c" and
    // preset "d" read "a.b.c.d".
    return presetId.productLineId + QLatin1Char('.') + presetId.speakerComponentId + QLatin1Char('.')
           + presetId.presetId;
}

InconsistentPresetLibErrorMissingPreset::InconsistentPresetLibErrorMissingPreset(const Tebik::XoverPresetId &presetId)
    : InconsistentPresetLibError(QStringLiteral("Inconsistent preset lib: Preset %1 is missing").arg(presetIdText(presetId)))
{
}

InconsistentPresetLibErrorWrongSignature::InconsistentPresetLibErrorWrongSignature(
    const Tebik::XoverPresetId &presetId)
    : InconsistentPresetLibError(
        QStringLiteral("Inconsistent preset lib: DDD signature mismatch for %1").arg(presetIdText(presetId)))
{
}

TooManyPresetsError::TooManyPresetsError()
    : InconsistentPresetLibError(QStringLiteral("Number of presets exceeds number of reserved banks on device."))
{
}

} // namespace Tebil
