/*
 * Decides from the stored checksum whether it covers the image from its first to its last byte.
 */
#include "tebik/binpreset/binarymapperbase.h"

#include "tebik/binpreset/genericbinaryfile.h"
#include "tebik/binpreset/mapperhelpers.h"
#include "tebik/config/presetbinaryfilemapperinterface.h"

namespace Tebik {

BinaryMapperBase::BinaryMapperBase(const PresetDescription *description)
    : mDescription(description)
{
}

BinaryMapperBase::~BinaryMapperBase() = default;

quint32 BinaryMapperBase::wholeImageCrcLength(const GenericBinaryFile &file)
{
    const qint64 size = file.size();
    // The header must be present before bytes 44 and 45 are read, and the size must fit the 32-bit
    // result.
    if (size < qint64(sizeof(tFile)) || size > 0xFFFFFFFFLL)
        return 0;
    const uchar *data = file.data();
    const quint16 crc = imageCrc(data, size);
    // Low byte first: 0x34 at 44 and 0x12 at 45 give 0x1234.
    const quint16 stored = static_cast<quint16>(data[44] | (data[45] << 8));
    // 0xFFFF is what an image without CRC stores.
    return crc == stored && stored != 0xFFFF ? static_cast<quint32>(size) : 0;
}

} // namespace Tebik
