#pragma once

#include "tebik/binpreset/abstractpresetbinaryfilemapper.h"
#include "tebik/binpreset/da/daglobaladdressschemer.h"
#include "tebik/binpreset/da/daglobaldeviceblock.h"
#include "tebik/binpreset/extendedbinaryfile.h"

namespace Tebik {
class TreeItem;
}

namespace DAGlobalBin {

using BinaryFile = Tebik::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

/*!
 * Converts the global (user) presets of the DA amplifiers (configuration
 * type 4001) between tree and image: device input gains, one input record
 * per output with its EQ and speaker preset reference, the output routing,
 * and the amplifier instances the device type has room for.
 */
class PresetBinaryFileMapper : public Tebik::AbstractPresetBinaryFileMapper<BinaryFile>
{
public:
    explicit PresetBinaryFileMapper(const Tebik::PresetDescription *description);
    ~PresetBinaryFileMapper() override;

    AddressSchemer buildSchemer(const Tebik::DPreset &preset) const override;
    //! Throws TreeImportFailure for more amplifier records than any device has.
    void fillTree(Tebik::DPreset &preset, BinaryFile &file) const override;
    //! Throws TreeExportFailure for more inputs than outputs, or more EQs than an input has bands.
    void fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const override;

private:
    void writeInput(const Tebik::TreeItem *item, const InputBlock &block, int eqBands) const;
    void readInput(Tebik::TreeItem *item, const InputBlock &block, int eqBands) const;
};

} // namespace DAGlobalBin
