/*
 * Places a checked header view over raw image bytes, fills it from the layout and stores the
 * checksum. The constructor turns the header's own offset into the base for stored offsets, so
 * later views resolve against it. When writing, initHeader() comes early and storeCrc() last,
 * since the checksum covers the bytes as they are at that moment.
 */
#include "tebik/binpreset/fileblock.h"

#include "tebik/binpreset/abstractaddressschemer.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binarycrc.h"

namespace Tebik {

namespace {

tFile *checkedHeader(uchar *data, qint64 size)
{
    if (!data || size < qint64(sizeof(tFile)))
        throw TreeImportFailure(QStringLiteral("Filesize too small (%1, expected >%2)")
                                    .arg(data ? size : 0)
                                    .arg(sizeof(tFile)));
    return reinterpret_cast<tFile *>(data);
}

// Base of the stored offsets, relative to the image start.
qint64 baseOf(uchar *data, qint64 size)
{
    // With a header offset of 1000, a stored offset of 1040 means image byte 40. Widening to 64
    // bits before negating keeps the result from wrapping.
    return -qint64(checkedHeader(data, size)->headerOffset);
}

} // namespace

FileBlock::FileBlock(uchar *data, qint64 size)
    : StructWrapperBase<tFile>(checkedHeader(data, size), baseOf(data, size), data, data + size)
{
}

void FileBlock::initHeader(const AbstractAddressSchemer &schemer)
{
    tFile *h = record();
    h->formatVersion = 1;
    h->inputCount = schemer.inputCount();
    h->outputCount = schemer.outputCount();
    h->inputEqBandCount = schemer.inputEqBandCount();
    h->outputEqBandCount = schemer.outputEqBandCount();
    h->byte54 = schemer.byte54();
    h->limiterCount = schemer.limiterCount();
    h->byte58 = schemer.byte58();
    h->byte59 = schemer.byte59();
    h->word48 = schemer.word48();
    h->payloadSize = schemer.imageSize() - AbstractAddressSchemer::headerSize;
    h->headerOffset = 0;
    h->deviceBlockOffset = schemer.deviceBlockOffset();
    h->auxOffset = schemer.auxOffset();
    h->nameOffset = schemer.nameOffset();
}

uchar *FileBlock::deviceBlockAddress() const
{
    return bytesAt(deviceBlockOffset(), 1);
}

void FileBlock::storeCrc(quint32 crcLength)
{
    const qint64 size = upperBound() - lowerBound();
    if (qint64(crcLength) > size)
        throw TreeExportFailure(
            QStringLiteral("CRC length %1 exceeds the image size %2").arg(crcLength).arg(size));
    // The sum is taken before the field is written, so its previous content counts when the range
    // includes it.
    setCrc(crc16CcittFalse(lowerBound(), crcLength));
}

} // namespace Tebik
