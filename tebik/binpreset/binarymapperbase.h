#pragma once

#include <QtGlobal>

namespace Tebik {

class GenericBinaryFile;
class PresetDescription;

//! Holds the family's preset description (not owned); a mapper keeps no other state.
class BinaryMapperBase
{
public:
    explicit BinaryMapperBase(const PresetDescription *description);
    virtual ~BinaryMapperBase();

    const PresetDescription *description() const { return mDescription; }

    /*!
     * The number of leading bytes the image's stored CRC covers, when the
     * stored CRC is that of the whole image (bytes 44 and 45 counted as zero);
     * 0 when it is not, and for an image without CRC (stored 0xFFFF).
     */
    static quint32 wholeImageCrcLength(const GenericBinaryFile &file);

private:
    const PresetDescription *mDescription;
};

} // namespace Tebik
