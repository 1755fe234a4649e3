#pragma once

#include "tebik/binpreset/abstractpresetpreprocessor.h"

namespace Tebik {

//! The preprocessor of single-component devices: presets go as they are.
class TrivialPresetPreprocessor : public AbstractPresetPreprocessor
{
public:
    QList<DPreset *> process(const DPreset &preset, const DeviceData &deviceData) const override;
    //! The only part; throws PresetUnprocessingError for any other number of parts.
    DPreset *unprocess(const QList<DPreset *> &parts, const DeviceData &deviceData) const override;
};

} // namespace Tebik
