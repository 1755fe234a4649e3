#include "tebik/curves/spkreader.h"

#include "tebik/curves/spkerrors.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Tebik {

namespace {
constexpr std::streamoff kHeaderSize = 256;
constexpr quint32 kMaxBins = 10000000;
const char *const kHeaderError = "Could not read spk header.";
const char *const kChannelError = "Could not read channel.";
} // namespace

SpkReader::SpkReader(std::unique_ptr<std::istream> stream)
    : mStream(std::move(stream))
{
    try {
        if (!mStream)
            throw SpkReadError(kHeaderError);
        readHeader();
    } catch (...) {
        mStream.reset();
        throw;
    }
}

void SpkReader::readHeader()
{
    unsigned char count[4] = {};
    unsigned char rate[8] = {};
    char skipped[2] = {};
    unsigned char channelByte = 0;
    mStream->read(reinterpret_cast<char *>(count), sizeof count);
    mStream->read(reinterpret_cast<char *>(rate), sizeof rate);
    mStream->read(skipped, sizeof skipped);
    mStream->read(reinterpret_cast<char *>(&channelByte), 1);
    mStream->seekg(kHeaderSize);

    const quint32 n = qFromLittleEndian<quint32>(count);
    const quint64 rateBits = qFromLittleEndian<quint64>(rate);
    double sr = 0.0;
    std::memcpy(&sr, &rateBits, sizeof sr);
    // The rate feeds every frequency of the curve: a NaN or infinity is as unusable as a short header.
    if (!mStream->good() || n > kMaxBins || !std::isfinite(sr))
        throw SpkReadError(kHeaderError);
    // A file stream seeks past its end without complaint: a file shorter than its header is refused here.
    const std::optional<qint64> left = remainingBytes();
    if (left && *left < 0)
        throw SpkReadError(kHeaderError);

    channels = channelByte;
    sampling = SamplingMetaData(sr, static_cast<quint64>(n));
}

qint64 SpkReader::announcedBytes() const
{
    return qint64(kHeaderSize) + qint64(channels) * qint64(sampling.nSamples) * 8;
}

std::optional<qint64> SpkReader::remainingBytes()
{
    const std::streampos here = mStream->tellg();
    if (here == std::streampos(-1))
        return std::nullopt;
    mStream->seekg(0, std::ios::end);
    const std::streampos end = mStream->tellg();
    mStream->clear();
    mStream->seekg(here);
    if (end == std::streampos(-1) || !mStream->good())
        return std::nullopt;
    return static_cast<qint64>(end - here);
}

std::vector<std::complex<float>> SpkReader::readChannel()
{
    if (!mStream)
        throw SpkReadError(kChannelError);
    const std::size_t n = static_cast<std::size_t>(sampling.nSamples);
    const qint64 needed = static_cast<qint64>(n) * 8;
    // Refuse before allocating when the stream holds less than the header announced.
    const std::optional<qint64> left = remainingBytes();
    if (left && *left < needed)
        throw SpkReadError(kChannelError);

    std::vector<char> raw(n * 8);
    if (n > 0)
        mStream->read(raw.data(), static_cast<std::streamsize>(raw.size()));
    if (!mStream->good())
        throw SpkReadError(kChannelError);

    std::vector<std::complex<float>> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const quint32 reBits = qFromLittleEndian<quint32>(raw.data() + 4 * i);
        const quint32 imBits = qFromLittleEndian<quint32>(raw.data() + 4 * (n + i));
        float re = 0.0f;
        float im = 0.0f;
        std::memcpy(&re, &reBits, sizeof re);
        std::memcpy(&im, &imBits, sizeof im);
        values[i] = std::complex<float>(re, im);
    }
    return values;
}

} // namespace Tebik
