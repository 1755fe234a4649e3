/*
 * Computes a CRC-16 with polynomial 0x1021 and start value 0xFFFF, one table lookup per byte. The
 * other two functions end in crc16CcittFalseUpdate, which can also continue a CRC over data that
 * comes in pieces.
 */
#include "tebik/binpreset/binarycrc.h"

#include <array>

namespace Tebik {

namespace {

using CrcTable = std::array<quint16, 256>;

CrcTable buildTable()
{
    CrcTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        // The byte enters at the top, as bits are taken highest first. For byte 1, seven shifts
        // give 0x8000 and the eighth leaves 0x1021.
        quint16 crc = static_cast<quint16>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint16>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        table[static_cast<size_t>(byte)] = crc;
    }
    return table;
}

const CrcTable &crcTable()
{
    // Built once, even when conversions on several threads ask at the same time.
    static const CrcTable table = buildTable();
    return table;
}

} // namespace

quint16 crc16CcittFalse(const uchar *data, qint64 length)
{
    return crc16CcittFalseUpdate(0xFFFF, data, length);
}

quint16 crc16CcittFalseUpdate(quint16 crc, const uchar *data, qint64 length)
{
    const CrcTable &table = crcTable();
    // A length of zero or less returns crc unchanged.
    for (qint64 i = 0; i < length; ++i)
        crc = static_cast<quint16>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

quint16 crc16CcittFalse(const QByteArray &bytes)
{
    return crc16CcittFalse(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

} // namespace Tebik
