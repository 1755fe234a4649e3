#include "tebik/curves/spkwriter.h"

#include "tebik/curves/spkerrors.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace Tebik {

namespace {

void putBytes(std::ostream &out, const void *data, std::size_t size)
{
    out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
}

void putZeros(std::ostream &out, std::size_t count)
{
    static const char zeros[128] = {};
    while (count > 0) {
        const std::size_t chunk = std::min(count, sizeof zeros);
        putBytes(out, zeros, chunk);
        count -= chunk;
    }
}

void putByte(std::ostream &out, quint8 value)
{
    putBytes(out, &value, 1);
}

void putDouble(std::ostream &out, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char le[8];
    qToLittleEndian<quint64>(bits, le);
    putBytes(out, le, sizeof le);
}

void putFloat(std::ostream &out, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char le[4];
    qToLittleEndian<quint32>(bits, le);
    putBytes(out, le, sizeof le);
}

} // namespace

SpkWriter::SpkWriter(const std::string &path, const SamplingMetaData &sampling, int channels)
    : mSampling(sampling)
{
    checkHeaderValues(channels);
    auto file = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!file->is_open())
        throw SpkWriteError("Could not open " + path + ".");
    mStream = file;
    writeDefaultHeader(channels);
}

SpkWriter::SpkWriter(std::shared_ptr<std::ostream> stream, const SamplingMetaData &sampling, int channels)
    : mStream(std::move(stream))
    , mSampling(sampling)
{
    checkHeaderValues(channels);
    if (!mStream)
        throw SpkWriteError("Failed writing default SPK header.");
    writeDefaultHeader(channels);
}

void SpkWriter::checkHeaderValues(int channels) const
{
    // The header has one byte for the channel count and 32 bits for the bin count;
    // anything else would give a file that reads back as something different.
    if (channels < 0 || channels > 255)
        throw SpkWriteError("Invalid SPK channel count.");
    if (mSampling.nSamples > static_cast<quint64>(std::numeric_limits<qint32>::max()))
        throw SpkWriteError("Invalid SPK sample count.");
    if (!std::isfinite(mSampling.sr))
        throw SpkWriteError("Invalid SPK sample rate.");
}

void SpkWriter::writeDefaultHeader(int channels)
{
    std::ostream &out = *mStream;
    unsigned char count[4];
    qToLittleEndian<quint32>(static_cast<quint32>(mSampling.nSamples & 0xFFFFFFFFu), count);
    putBytes(out, count, sizeof count);
    putDouble(out, mSampling.sr);
    putZeros(out, 2);
    putByte(out, static_cast<quint8>(channels & 0xFF));
    putZeros(out, 1);
    putByte(out, 1);
    putZeros(out, 10);
    putByte(out, 1);
    putByte(out, 1);
    putZeros(out, 2);
    putDouble(out, 1.0);
    putZeros(out, 96);
    putDouble(out, 100.0);
    putDouble(out, 100.0);
    putDouble(out, 1.0);
    putZeros(out, 97);
    if (out.fail() || out.bad())
        throw SpkWriteError("Failed writing default SPK header.");
}

void SpkWriter::writeData(const std::vector<std::complex<float>> &values)
{
    const quint64 n = mSampling.nSamples;
    // A short list is refused before anything is written, so no half channel is left behind.
    if (values.size() < n)
        throw std::out_of_range("invalid vector subscript");
    std::ostream &out = *mStream;
    for (quint64 i = 0; i < n; ++i)
        putFloat(out, values[static_cast<std::size_t>(i)].real());
    for (quint64 i = 0; i < n; ++i)
        putFloat(out, values[static_cast<std::size_t>(i)].imag());
    out.flush();
    if (out.fail() || out.bad())
        throw SpkWriteError("Failed writing SPK data.");
}

} // namespace Tebik
