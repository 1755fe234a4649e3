/*
 * Turns raw EQ band records into band parameters plus a flag per band, checking each record before
 * converting its fields.
 */
#include "tebik/preset/signal/cusconeqbands.h"

#include "tebik/preset/signal/illegalcusconvalue.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QtEndian>

namespace Tebik {

std::vector<EqBand>::iterator eqBandsFromBinary(const char *begin, const char *end,
                                                std::vector<EqBand>::iterator out,
                                                const TreeItemDescription &frequency,
                                                const TreeItemDescription &quality,
                                                const TreeItemDescription &gain)
{
    if (!begin || !end || end < begin)
        return out;
    const std::ptrdiff_t records = (end - begin) / eqBandRecordSize;
    for (std::ptrdiff_t i = 0; i < records; ++i, ++out) {
        const char *record = begin + i * eqBandRecordSize;
        // Quality is in bytes 0-3, the flags in 4-5, gain in 6-7 and frequency in 8-9, all
        // little-endian; bytes 10-11 are not read. Flags of 0x9400 have bit 15 set (valid), type 4
        // in bits 8-11 and bit 12 set, so second becomes true.
        const quint16 flags = qFromLittleEndian<quint16>(record + 4);
        const int type = (flags >> 8) & 0xF;
        // The type is checked before the valid marker.
        if (type > 10)
            throw IllegalCusConValue(QStringLiteral("Unsupported EqType %1").arg(type));
        if (!(flags & 0x8000))
            throw IllegalCusConValue(QStringLiteral("tBiquad invalid"));
        // The band is touched only after both checks, so a record they reject leaves its own band
        // as it was.
        BiquadParam &param = out->first;
        param.quality = quality.variantFromBinaryValue(int(qFromLittleEndian<quint32>(record))).toDouble();
        param.gain = gain.variantFromBinaryValue(qFromLittleEndian<quint16>(record + 6)).toDouble();
        param.frequency = frequency.variantFromBinaryValue(qFromLittleEndian<quint16>(record + 8)).toDouble();
        param.eqtype = type;
        out->second = (flags & 0x1000) != 0;
    }
    return out;
}

} // namespace Tebik
