#pragma once

#include "tebik/binpreset/abstractpresetbinaryfilemapper.h"
#include "tebik/binpreset/extendedbinaryfile.h"
#include "tebik/binpreset/hmx/hmxaddressschemer.h"
#include "tebik/binpreset/hmx/hmxdeviceblock.h"

namespace Tebik {
class TreeItem;
}

namespace HmxBin {

using BinaryFile = Tebik::ExtendedBinaryFile<AddressSchemer, DeviceBlock>;

/*!
 * Converts between full presets of the amplifier modules (configuration
 * types 6401 and 6500) and their images. Virtual outputs get no record; an
 * output switched off keeps only its mute bit and input type. EQ band slots
 * of an output are filled in the order: special EQs, sections of special
 * filters, ordinary EQs, sections of ordinary filters.
 */
class PresetBinaryFileMapper : public Tebik::AbstractPresetBinaryFileMapper<BinaryFile>
{
public:
    explicit PresetBinaryFileMapper(const Tebik::PresetDescription *description);
    ~PresetBinaryFileMapper() override;

    /*!
     * A tree error while the tree is filled is logged and becomes
     * TreeImportFailure "Failed to build tree."; image errors pass unchanged.
     */
    std::unique_ptr<Tebik::DPreset> binaryToTree(const QByteArray &bytes) const override;

    /*!
     * Throws TreeItemDataOutOfRange for an output "inputtype" above 39 and
     * TreeExportFailure for coefficients the image cannot carry.
     */
    AddressSchemer buildSchemer(const Tebik::DPreset &preset) const override;
    void fillTree(Tebik::DPreset &preset, BinaryFile &file) const override;
    /*!
     * Throws TreeExportFailure for content beyond the records an output
     * owns (more than 32 EQ band records, more filters or band limiters than
     * laid out), and the item conversions' errors.
     */
    void fillBinary(const Tebik::DPreset &preset, BinaryFile &file) const override;

protected:
    //! The CRC stops at the coefficient area; refreshed only when it matched before.
    quint32 patchedCrcLength(BinaryFile &file) const override;

    // Steps shared with the user-preset mapper.
    static void readStereoLinks(Tebik::DPreset &preset, const DeviceBlock &device, int inputCount);
    static void writeStereoLinks(const Tebik::TreeItem *device, const DeviceBlock &block);
    void readOutputEqsAndFilters(Tebik::TreeItem *output, const OutputBlock &block, int bands) const;
    /*!
     * An input record and its tree item, either way. Items the description
     * lacks are skipped on reading; on writing, EQs marked special take the
     * first EQ band records.
     */
    void readInput(Tebik::TreeItem *item, const InputBlock &block, int bands) const;
    void writeInput(const Tebik::TreeItem *item, const InputBlock &block, int eqBands) const;
    /*!
     * Marks n = (v + 1) / 2 EQ band records from \a slot on as in use, v
     * being \a sizeOrder, and advances \a slot by n; when \a filter is
     * active its designed sections go into them. Throws TreeExportFailure
     * past the output's 32 records.
     */
    void writeFilterSections(const Tebik::TreeItem *filter, int sizeOrder, bool special, const OutputBlock &block,
                             int &slot) const;

private:
    void readOutput(Tebik::TreeItem *item, const OutputBlock &block, int bands) const;
    void writeOutput(const Tebik::TreeItem *item, const OutputBlock &block) const;
    void writeCrossoverFir(const Tebik::TreeItem *item, const CrossoverFirView &view) const;
    void writePeakBand(const Tebik::TreeItem *item, const BandPeaklimiterBlock &block, double ohms) const;
    void writeRmsBand(const Tebik::TreeItem *item, const BandRmslimiterBlock &block) const;
};

} // namespace HmxBin
