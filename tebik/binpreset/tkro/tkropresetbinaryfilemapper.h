#pragma once

#include "tebik/binpreset/abstractpresetbinaryfilemapper.h"
#include "tebik/binpreset/extendedbinaryfile.h"
#include "tebik/binpreset/tkro/tkroaddressschemer.h"
#include "tebik/binpreset/tkro/tkrodeviceblock.h"

#include <functional>

namespace Tebik {
class TreeItem;
class TreeItemDescription;
} // namespace Tebik

namespace TkroBin {

using BinaryFile = Tebik::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

/*!
 * Converts presets of the beam-steering modules (configuration type 252)
 * between tree and image. One input, any number of outputs with 16 biquad
 * slots each shared by "eq" items and crossover filter sections, band
 * limiters with their own sub-band EQs, scrambled FIR taps with a CRC per
 * channel, and a text blob. Writes format version 5, reads 1 to 5.
 */
class PresetBinaryFileMapper : public Tebik::AbstractPresetBinaryFileMapper<BinaryFile>
{
public:
    explicit PresetBinaryFileMapper(const Tebik::PresetDescription *description);
    ~PresetBinaryFileMapper() override;

    /*!
     * Throws TreeImportFailure "Max number of biquads per output (%1)
     * exceeded: %2" when an output's EQs and filter sections need more than
     * 16 slots; a blob of 4096 characters or more is left out with a warning.
     */
    AddressSchemer buildSchemer(const Tebik::DPreset &preset) const override;
    void fillTree(Tebik::DPreset &preset, BinaryFile &file) const override;
    //! Throws TreeItemDataOutOfRange for an output "inputtype" outside 0..39.
    void fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const override;

    using SlotAccess = std::function<Tebik::BiquadView(int)>;
    /*!
     * Writes the sections of one crossover filter into the slots from \a slot
     * on and advances \a slot by the slots the filter reserves, (order + 1) / 2;
     * an inactive filter reserves none. Slots the design leaves over are
     * marked valid and inactive. Throws TreeExportFailure past \a slotCount.
     */
    static void writeFilterSections(const Tebik::TreeItem *filter, double sampleRate,
                                    const Tebik::PresetDescription *description, const SlotAccess &slots,
                                    int slotCount, int &slot);

protected:
    quint32 patchedCrcLength(BinaryFile &file) const override;

private:
    void writeInput(const Tebik::TreeItem *item, const InputBlock &block, int eqBands) const;
    void writeOutput(const Tebik::TreeItem *item, const OutputBlock &block, int slots) const;
    void readInput(Tebik::TreeItem *item, const InputBlock &block, int eqBands) const;
    void readOutput(Tebik::TreeItem *item, const OutputBlock &block, int slots, quint32 version) const;
};

} // namespace TkroBin
