#pragma once

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binarymapperbase.h"
#include "tebik/binpreset/extendedbinaryfile.h"
#include "tebik/config/presetbinaryfilemapperinterface.h"
#include "tebik/preset/tree/dpreset.h"

#include <memory>

namespace Tebik {

/*!
 * Reading, writing and renaming of images, once for every family. File is
 * the family's ExtendedBinaryFile; its device block type provides
 * layout(schemer), which writes every offset of a zero-filled image, and
 * setName(name), which writes the 24-byte preset name field: at most 23
 * Latin-1 bytes and a terminating zero, so a patched image reads back.
 */
template <typename File>
class AbstractPresetBinaryFileMapper : public PresetBinaryFileMapperInterface, public BinaryMapperBase
{
public:
    using Schemer = typename File::SchemerType;
    using DeviceBlock = typename File::DeviceBlockType;

    explicit AbstractPresetBinaryFileMapper(const PresetDescription *description)
        : BinaryMapperBase(description)
    {
    }

    std::unique_ptr<DPreset> binaryToTree(const QByteArray &bytes) const override
    {
        std::unique_ptr<DPreset> preset = newEmptyPreset();
        File file(bytes);
        fillTree(*preset, file);
        return preset;
    }

    QByteArray treeToBinary(const DPreset &preset) const override
    {
        const Schemer schemer = buildSchemer(preset);
        File file(schemer.imageSize());
        try {
            FileBlock header = file.header();
            header.initHeader(schemer);
            header.template deviceBlock<DeviceBlock>().layout(schemer);
            fillBinary(preset, file);
            header.storeCrc(schemer.crcLength());
        } catch (const TreeImportFailure &e) {
            // A record that does not fit the laid-out image: refused, nothing is written outside it.
            throw TreeExportFailure(e.message());
        }
        return file.toByteArray();
    }

    QByteArray patchName(const QByteArray &bytes, const QString &name) const override
    {
        File file(bytes);
        FileBlock header = file.header();
        const quint32 crcLength = patchedCrcLength(file);
        header.template deviceBlock<DeviceBlock>().setName(name);
        // Keep a stored CRC valid over the changed name.
        if (crcLength > 0) {
            header.setCrc(0);
            header.storeCrc(crcLength);
        }
        return file.toByteArray();
    }

    // The family's part.
    virtual Schemer buildSchemer(const DPreset &preset) const = 0;

    virtual std::unique_ptr<DPreset> newEmptyPreset() const
    {
        return std::make_unique<DPreset>(description(), nullptr);
    }

    virtual void fillTree(DPreset &preset, File &file) const = 0;
    //! Writes every record, then presetTypeId, formatVersion and bit 15 of headerFlags.
    virtual void fillBinary(const DPreset &preset, File &file) const = 0;

    /*!
     * How many leading bytes the image's CRC covers, read from the image
     * before patchName changes it; 0 leaves the CRC alone. By default the CRC
     * is refreshed when it is that of the whole image; families whose CRC
     * stops earlier (at their FIR area) answer from their own records.
     */
    virtual quint32 patchedCrcLength(File &file) const { return wholeImageCrcLength(file); }
};

} // namespace Tebik
