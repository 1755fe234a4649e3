#pragma once

#include "tebik/binpreset/abstractpresetbinaryfilemapper.h"
#include "tebik/binpreset/extendedbinaryfile.h"
#include "tebik/binpreset/xw/xwaddressschemer.h"
#include "tebik/binpreset/xw/xwdeviceblock.h"

namespace Tebik {
class TreeItem;
}

namespace XwBin {

using BinaryFile = Tebik::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

/*!
 * Converts between preset trees of the XW description (configuration types
 * 250, 251 and 360) and XW images. A multi-component system preset is split
 * into one preset per component before it comes here.
 */
class PresetBinaryFileMapper : public Tebik::AbstractPresetBinaryFileMapper<BinaryFile>
{
public:
    explicit PresetBinaryFileMapper(const Tebik::PresetDescription *description);
    ~PresetBinaryFileMapper() override;

    AddressSchemer buildSchemer(const Tebik::DPreset &preset) const override;
    /*!
     * Throws TreeImportFailure "File not valid" or "Biquads already
     * calculated" for an image not to be read; on any failure the preset is
     * left as it was.
     */
    void fillTree(Tebik::DPreset &preset, BinaryFile &file) const override;
    /*!
     * Throws TreeExportFailure for content that has no place in the layout:
     * FIR taps beyond their area, a beam text area shorter than the text
     * field, input limiters, more EQ bands or records than reserved.
     */
    void fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const override;

private:
    void writeInput(const Tebik::TreeItem *item, const InputBlock &block, const AddressSchemer &schemer) const;
    void writeOutput(const Tebik::TreeItem *item, const OutputBlock &block, const AddressSchemer &schemer) const;
    void writeHardwareInput(const Tebik::TreeItem *item, const HardwareInputView &block) const;
    void readInput(Tebik::TreeItem *item, const InputBlock &block, quint32 version, int eqBands) const;
    void readOutput(Tebik::TreeItem *item, const OutputBlock &block, quint32 version, int eqBands,
                    int limiterCount, int bandLimiterBands) const;
    void readHardwareInput(Tebik::TreeItem *item, const HardwareInputView &block) const;
};

} // namespace XwBin
