#pragma once

#include "tebik/binpreset/hmx/hmxpresetbinaryfilemapper.h"

namespace HmxBin {

/*!
 * Converts between user presets of the amplifier modules (configuration
 * type 6501) and their images: the full-preset layout sized by the
 * user-preset description, without coefficients or hardware outputs, and
 * naming its base preset by index in header byte 47. Crossover filters the
 * base preset marks special are written as EQ band sections sized by the
 * base preset's filter.
 */
class UserPresetBinaryFileMapper : public PresetBinaryFileMapper
{
public:
    explicit UserPresetBinaryFileMapper(const Tebik::PresetDescription *description);
    ~UserPresetBinaryFileMapper() override;

    AddressSchemer buildSchemer(const Tebik::DPreset &preset) const override;
    /*!
     * Throws TreeImportFailure "Unsupported number of limiters in User
     * Preset: %1" for an image whose limiter count is neither 0 nor 2.
     */
    void fillTree(Tebik::DPreset &preset, BinaryFile &file) const override;
    void fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const override;

private:
    void readOutput(Tebik::TreeItem *item, const OutputBlock &block, int bands, int limiters) const;
    void writeOutput(const Tebik::DPreset &preset, const Tebik::TreeItem *item, int index,
                     const OutputBlock &block, int peakBands, int rmsBands) const;
};

} // namespace HmxBin
