#pragma once

#include "tebik/binpreset/structwrapperbase.h"

#include <QtGlobal>

namespace Tebik {

class AbstractAddressSchemer;

#pragma pack(push, 1)
//! The 60-byte header at the start of every image.
struct tFile
{
    quint32 headerOffset;
    quint32 payloadSize;
    quint32 formatVersion;
    quint32 reserved12;
    quint32 nameOffset;
    quint32 auxOffset;
    quint32 deviceBlockOffset;
    quint32 presetTypeId;
    quint8 reserved32[12];
    quint16 crc;
    quint8 reserved46;
    quint8 userPresetByte;
    quint16 word48;
    quint16 headerFlags;
    quint8 inputEqBandCount;
    quint8 outputEqBandCount;
    quint8 byte54;
    quint8 limiterCount;
    quint8 inputCount;
    quint8 outputCount;
    quint8 byte58;
    quint8 byte59;
};
#pragma pack(pop)
static_assert(sizeof(tFile) == 60, "image header layout");

//! The header of an image, and the root of every view into it.
class FileBlock : public StructWrapperBase<tFile>
{
public:
    //! Bit of headerFlags set once all records of an image are written.
    static constexpr quint16 completeFlag = 0x8000;

    /*!
     * The header over \a size bytes at \a data. Throws TreeImportFailure
     * "Filesize too small (%1, expected >%2)" when they cannot hold it.
     */
    FileBlock(uchar *data, qint64 size);

    quint32 headerOffset() const { return record()->headerOffset; }
    quint32 payloadSize() const { return record()->payloadSize; }
    quint32 formatVersion() const { return record()->formatVersion; }
    quint32 nameOffset() const { return record()->nameOffset; }
    quint32 auxOffset() const { return record()->auxOffset; }
    quint32 deviceBlockOffset() const { return record()->deviceBlockOffset; }
    quint32 presetTypeId() const { return record()->presetTypeId; }
    quint16 crc() const { return record()->crc; }
    quint8 userPresetByte() const { return record()->userPresetByte; }
    quint16 word48() const { return record()->word48; }
    quint16 headerFlags() const { return record()->headerFlags; }
    quint8 inputEqBandCount() const { return record()->inputEqBandCount; }
    quint8 outputEqBandCount() const { return record()->outputEqBandCount; }
    quint8 byte54() const { return record()->byte54; }
    quint8 limiterCount() const { return record()->limiterCount; }
    quint8 inputCount() const { return record()->inputCount; }
    quint8 outputCount() const { return record()->outputCount; }
    quint8 byte58() const { return record()->byte58; }
    quint8 byte59() const { return record()->byte59; }

    void setFormatVersion(quint32 version) { record()->formatVersion = version; }
    void setPresetTypeId(quint32 id) { record()->presetTypeId = id; }
    void setCrc(quint16 crc) { record()->crc = crc; }
    void setUserPresetByte(quint8 value) { record()->userPresetByte = value; }
    void setHeaderFlags(quint16 flags) { record()->headerFlags = flags; }
    //! Whether headerFlags marks all records as written, and marking it so.
    bool isComplete() const { return headerFlags() & completeFlag; }
    void markComplete() { setHeaderFlags(headerFlags() | completeFlag); }

    //! Fills the header fields the schemer answers for.
    void initHeader(const AbstractAddressSchemer &schemer);

    //! Address of the device block, checked as one byte.
    uchar *deviceBlockAddress() const;

    //! The device block as a \a Block view, checked as a whole record.
    template <typename Block>
    Block deviceBlock() const
    {
        return pointer<Block>(deviceBlockOffset());
    }

    /*!
     * Stores at byte 44 the CRC of the first \a crcLength bytes as they stand.
     * Throws TreeExportFailure when the image is shorter than \a crcLength.
     */
    void storeCrc(quint32 crcLength);
};

} // namespace Tebik
