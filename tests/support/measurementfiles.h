#pragma once
// Measurement files of the foreign formats, built byte by byte from their
// layouts: MLSSA ".frq" and CLIO ".mls" and ".crp". Shared by the reader
// tests, the import tests and the fuzz seeds.

#include <QByteArray>
#include <QtEndian>

#include <complex>
#include <cstring>
#include <vector>

namespace MeasurementFiles {

inline void putU32(QByteArray &bytes, int at, quint32 value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4);
    // Through replace() rather than data(): the compiler cannot follow the resize and warns of an overflow.
    const quint32 little = qToLittleEndian(value);
    bytes.replace(at, 4, reinterpret_cast<const char *>(&little), 4);
}

inline void putU16(QByteArray &bytes, int at, quint16 value)
{
    if (bytes.size() < at + 2)
        bytes.resize(at + 2);
    const quint16 little = qToLittleEndian(value);
    bytes.replace(at, 2, reinterpret_cast<const char *>(&little), 2);
}

inline void putFloat(QByteArray &bytes, int at, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(bytes, at, bits);
}

//! An MLSSA file: tag, spacing (kHz), count and the stored pairs (thousandths).
inline QByteArray frq(float deltaKHz, qint32 count, const std::vector<std::complex<float>> &stored,
                      qint32 tag = -17186)
{
    QByteArray bytes;
    putU32(bytes, 0, quint32(tag));
    putFloat(bytes, 4, deltaKHz);
    putU32(bytes, 8, quint32(count));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        putFloat(bytes, 12 + 8 * int(i), stored[i].real());
        putFloat(bytes, 16 + 8 * int(i), stored[i].imag());
    }
    return bytes;
}

//! A CLIO MLS file with arrays of size \a m: bin i is (re(i), im(i)), and the
//! skipped first array holds a marker that must never be read.
inline QByteArray mls(quint32 version, quint32 m, quint32 rate, float (*re)(int), float (*im)(int))
{
    QByteArray bytes(956 + 16 * int(m), '\0');
    putU32(bytes, 28, version);
    putU32(bytes, 808, m);
    if (version >= 627)
        putU32(bytes, 816, rate);
    else
        putU16(bytes, 812, quint16(rate));
    for (quint32 i = 0; i < m; ++i) {
        putFloat(bytes, 956 + 8 * int(i), 999.0f);
        putFloat(bytes, 956 + 8 * int(m) + 4 * int(i), re(int(i)));
        putFloat(bytes, 956 + 12 * int(m) + 4 * int(i), im(int(i)));
    }
    return bytes;
}

//! A CLIO Pocket file with the given header fields and samples.
inline QByteArray crp(quint32 chirpSize, quint32 rate, quint8 mode, quint32 start, quint32 stop,
                      const std::vector<float> &samples)
{
    QByteArray bytes(1110, '\0');
    putU32(bytes, 828, chirpSize);
    putU32(bytes, 832, rate);
    bytes[836] = char(mode);
    putU32(bytes, 837, start);
    putU32(bytes, 841, stop);
    for (std::size_t i = 0; i < samples.size(); ++i)
        putFloat(bytes, 1110 + 4 * int(i), samples[i]);
    return bytes;
}

} // namespace MeasurementFiles
