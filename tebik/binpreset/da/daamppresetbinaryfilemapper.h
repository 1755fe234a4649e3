#pragma once

#include "tebik/binpreset/abstractpresetbinaryfilemapper.h"
#include "tebik/binpreset/da/daampaddressschemer.h"
#include "tebik/binpreset/da/daampdeviceblock.h"
#include "tebik/binpreset/extendedbinaryfile.h"

namespace DAAmpBin {

using BinaryFile = Tebik::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

/*!
 * Converts power amplifier descriptions (configuration type 4002) between
 * tree and image: operation modes with their inputs, outputs and power over
 * load, and the power supplies with their limiters. Lists end at their
 * first record not in use.
 */
class PresetBinaryFileMapper : public Tebik::AbstractPresetBinaryFileMapper<BinaryFile>
{
public:
    explicit PresetBinaryFileMapper(const Tebik::PresetDescription *description);
    ~PresetBinaryFileMapper() override;

    AddressSchemer buildSchemer(const Tebik::DPreset &preset) const override;
    void fillTree(Tebik::DPreset &preset, BinaryFile &file) const override;
    //! Throws TreeExportFailure for more power points on an output than its records hold.
    void fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const override;
};

} // namespace DAAmpBin
