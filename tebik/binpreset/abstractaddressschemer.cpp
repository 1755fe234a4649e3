/*
 * Supplies zero offsets for items a family does not override, and the checked arithmetic with
 * which a family lays out its image. Regions are appended end to end, so the order of the
 * reserveRegion calls decides the offsets.
 */
#include "tebik/binpreset/abstractaddressschemer.h"

#include "tebik/binpreset/binaryexceptions.h"

namespace Tebik {

AbstractAddressSchemer::~AbstractAddressSchemer() = default;

quint32 AbstractAddressSchemer::inputEqOffset(quint8) const
{
    return 0;
}

quint32 AbstractAddressSchemer::inputAuxOffset(quint8) const
{
    return 0;
}

quint32 AbstractAddressSchemer::channelNameOffset(quint8) const
{
    return 0;
}

quint32 AbstractAddressSchemer::inputDataOffset(quint8) const
{
    return 0;
}

quint32 AbstractAddressSchemer::reserveRegion(quint64 bytes)
{
    // The addition can wrap for a huge request, so bytes is tested below as well as end. With 60
    // bytes in use, a request for 10 takes 12: it starts at 60 and the next region at 72.
    const quint64 rounded = (bytes + 3) & ~quint64(3);
    const quint64 end = quint64(mImageSize) + rounded;
    // Offsets are stored as 32 bits, and an image is held in one byte array.
    if (bytes > 0x7FFFFFFFu || end > 0x7FFFFFFFu)
        throw TreeExportFailure(QStringLiteral("Image too large: %1 bytes").arg(end));
    const quint32 offset = mImageSize;
    mImageSize = static_cast<quint32>(end);
    return offset;
}

int AbstractAddressSchemer::checkedByteCount(int value, const char *what)
{
    if (value < 0 || value > 255)
        throw TreeExportFailure(QStringLiteral("%1 %2 does not fit the image").arg(value).arg(QLatin1String(what)));
    return value;
}

quint16 AbstractAddressSchemer::tapTotal(quint64 first, const QVector<quint16> &counts)
{
    // Summed in 64 bits so that the limit is tested before the total is narrowed.
    quint64 taps = first;
    for (quint16 n : counts)
        taps += n;
    if (taps > 0xFFFF)
        throw TreeExportFailure(QStringLiteral("%1 FIR coefficients do not fit the image (at most 65535)").arg(taps));
    return quint16(taps);
}

} // namespace Tebik
