#include "tebik/curves/mlssafrqreader.h"

#include "tebik/curves/measurementstream.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tebik {

namespace {
constexpr qint32 kIdentificationTag = -17186;
constexpr std::streamoff kDataStart = 12;
// More bins than an SPK file can hold could never be stored.
constexpr qint32 kMaxBins = 10000000;
const char *const kHeaderError = "Failed to read MLSSA FRQ header.";

float floatAt(const char *bytes)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

MlssaReadError::MlssaReadError(const std::string &message)
    : std::runtime_error(message)
{
}

MlssaFrqReader::MlssaFrqReader(const std::string &path)
    : mStream(MeasurementStream::openBinary(path))
{
    if (!mStream)
        throw MlssaReadError("Could not open " + path + ".");
    readHeader();
}

MlssaFrqReader::MlssaFrqReader(std::unique_ptr<std::istream> stream)
    : mStream(std::move(stream))
{
    if (!mStream)
        throw MlssaReadError(kHeaderError);
    readHeader();
}

void MlssaFrqReader::readHeader()
{
    char tag[4] = {};
    char spacing[4] = {};
    char count[4] = {};
    // A field cut by the end of the file counts as 0, which every check refuses.
    for (char *field : {tag, spacing, count}) {
        if (!MeasurementStream::readInto(*mStream, field, 4))
            std::memset(field, 0, 4);
    }

    if (qFromLittleEndian<qint32>(tag) != kIdentificationTag)
        throw MlssaReadError("Wrong IdentificationTag.");
    const float deltaKHz = floatAt(spacing);
    const qint32 n = qFromLittleEndian<qint32>(count);
    if (!(deltaKHz > 0.0f) || !std::isfinite(deltaKHz) || n <= 0 || n > kMaxBins)
        throw MlssaReadError(kHeaderError);
    // The rate is the single-precision product the format's own tools form;
    // only the bin product is widened, as 2000 * N overflows 32 bits early.
    const qint64 bins = 2000 * static_cast<qint64>(n) - 2000;
    const float rate = static_cast<float>(bins) * deltaKHz;
    if (!std::isfinite(rate))
        throw MlssaReadError(kHeaderError);
    sampling = SamplingMetaData(static_cast<double>(rate), static_cast<quint64>(n));
}

std::vector<std::complex<float>> MlssaFrqReader::readData()
{
    const std::size_t n = static_cast<std::size_t>(sampling.nSamples);
    std::vector<std::complex<float>> values(n);
    if (!mStream)
        return values;
    mStream->clear();
    std::size_t wanted = n * 8;
    if (const auto total = MeasurementStream::length(*mStream))
        wanted = std::min<std::size_t>(wanted, static_cast<std::size_t>(std::max<qint64>(*total - kDataStart, 0)));
    mStream->seekg(kDataStart);
    std::vector<char> raw(wanted);
    mStream->read(raw.data(), static_cast<std::streamsize>(raw.size()));
    const std::size_t floats = static_cast<std::size_t>(std::max<std::streamsize>(mStream->gcount(), 0)) / 4;
    // A short file leaves the missing parts at 0, as the format's readers always did.
    for (std::size_t j = 0; j < floats && j < 2 * n; ++j) {
        const float part = floatAt(raw.data() + 4 * j) * 0.001f;
        if (j % 2 == 0)
            values[j / 2].real(part);
        else
            values[j / 2].imag(part);
    }
    return values;
}

} // namespace Tebik
