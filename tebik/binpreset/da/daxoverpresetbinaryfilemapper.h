#pragma once

#include "tebik/binpreset/abstractpresetbinaryfilemapper.h"
#include "tebik/binpreset/da/daxoveraddressschemer.h"
#include "tebik/binpreset/da/daxoverdeviceblock.h"
#include "tebik/binpreset/extendedbinaryfile.h"

namespace Tebik {
class TreeItem;
}

namespace DAXoverBin {

using BinaryFile = Tebik::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

/*!
 * Converts crossover presets of the DA amplifiers (configuration type 4000)
 * between tree and image: up to six outputs with 32 biquad slots shared by
 * EQs and filter sections (designed at the preset's sample rate), band
 * limiters with 4 sub-band EQs each, scrambled FIR taps, and the speaker
 * metadata. Peak band thresholds are stored as power into the output's
 * impedance and read back as peak voltage.
 */
class PresetBinaryFileMapper : public Tebik::AbstractPresetBinaryFileMapper<BinaryFile>
{
public:
    explicit PresetBinaryFileMapper(const Tebik::PresetDescription *description);
    ~PresetBinaryFileMapper() override;

    AddressSchemer buildSchemer(const Tebik::DPreset &preset) const override;
    void fillTree(Tebik::DPreset &preset, BinaryFile &file) const override;
    /*!
     * Throws TreeExportFailure when an output's EQs and filter sections need
     * more than its 32 biquad slots, or the speaker metadata lacks its two
     * nominal bands.
     */
    void fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const override;

protected:
    quint32 patchedCrcLength(BinaryFile &file) const override;

private:
    void writeOutput(const Tebik::TreeItem *item, const OutputBlock &block, double sampleRate) const;
    void readOutput(Tebik::TreeItem *item, const OutputBlock &block, int slots) const;
};

} // namespace DAXoverBin
