#include "tebik/curves/clioreaders.h"

#include "tebik/curves/measurementstream.h"
#include "tebik/dsp/kernels/realfft.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Tebik {

namespace {

constexpr std::streamoff kMlsVersionAt = 28;
constexpr std::streamoff kMlsBlockAt = 797;
constexpr std::size_t kMlsBlockSize = 37;
constexpr std::streamoff kMlsDataAt = 956;
constexpr quint32 kMlsNewestVersion = 627;
constexpr std::streamoff kCrpHeaderAt = 824;
constexpr std::size_t kCrpHeaderSize = 23;
constexpr std::streamoff kCrpDataAt = 1110;
constexpr quint32 kMinRate = 32000;
const char *const kMlsHeaderPrefix = "Failed to read CLIO MLS header: ";
const char *const kMlsDataError = "Failed to read CLIO MLS data.";
const char *const kCrpHeaderPrefix = "Failed to read CLIO CRP header: ";
const char *const kCrpDataError = "Failed to read CLIO CRP data.";

float floatAt(const char *bytes)
{
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::vector<float> floatsAt(const std::vector<char> &raw, std::size_t count)
{
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = floatAt(raw.data() + 4 * i);
    return values;
}

//! Whether the stream holds at least \a end bytes; a stream that cannot tell does not.
bool holds(std::istream &stream, qint64 end)
{
    const auto total = MeasurementStream::length(stream);
    return total && *total >= end;
}

std::vector<char> readBytes(std::istream &stream, std::size_t size)
{
    std::vector<char> raw(size);
    stream.read(raw.data(), static_cast<std::streamsize>(size));
    return raw;
}

} // namespace

ClioMlsReadError::ClioMlsReadError(const std::string &message)
    : std::runtime_error(message)
{
}

ClioCrpReadError::ClioCrpReadError(const std::string &message)
    : std::runtime_error(message)
{
}

ClioMlsReader::ClioMlsReader(const std::string &path)
    : mStream(MeasurementStream::openBinary(path))
{
    if (!mStream)
        throw ClioMlsReadError("Could not open " + path + ".");
    readHeader();
}

ClioMlsReader::ClioMlsReader(std::unique_ptr<std::istream> stream)
    : mStream(std::move(stream))
{
    if (!mStream)
        throw ClioMlsReadError(std::string(kMlsHeaderPrefix) + "no data");
    readHeader();
}

void ClioMlsReader::readHeader()
{
    char version[4] = {};
    char block[kMlsBlockSize] = {};
    // A seek after a failed read drops the end-of-file bit: the state
    // reported is everything the reads met.
    std::ios::iostate met = std::ios::goodbit;
    mStream->seekg(kMlsVersionAt);
    MeasurementStream::readInto(*mStream, version, sizeof version);
    met |= mStream->rdstate();
    mStream->seekg(kMlsBlockAt);
    MeasurementStream::readInto(*mStream, block, sizeof block);
    met |= mStream->rdstate();
    mStream->seekg(kMlsDataAt);
    met |= mStream->rdstate();

    const quint32 relBackComp = qFromLittleEndian<quint32>(version);
    mArraySize = qFromLittleEndian<quint32>(block + (808 - kMlsBlockAt));
    if (mArraySize < 16 || mArraySize % 2 != 0)
        throw ClioMlsReadError(kMlsHeaderPrefix + std::to_string(mArraySize) + " is not a valid size");
    if (met != std::ios::goodbit)
        throw ClioMlsReadError(kMlsHeaderPrefix + std::string("file readstate = ")
                               + std::to_string(MeasurementStream::stateNumber(met)));
    if (relBackComp > kMlsNewestVersion)
        throw ClioMlsReadError("Unsupported file version. RelBackComp= " + std::to_string(relBackComp));
    quint32 rate = 0;
    if (relBackComp == kMlsNewestVersion) {
        rate = qFromLittleEndian<quint32>(block + (816 - kMlsBlockAt));
        if (rate < kMinRate)
            throw ClioMlsReadError(kMlsHeaderPrefix + std::to_string(rate) + " is not a valid sampling rate");
    } else {
        rate = qFromLittleEndian<quint16>(block + (812 - kMlsBlockAt));
        if (rate < kMinRate)
            throw ClioMlsReadError(kMlsHeaderPrefix + std::to_string(rate)
                                   + " is not a valid sampling rate. Version RelBackComp="
                                   + std::to_string(relBackComp));
    }
    sampling = SamplingMetaData(static_cast<double>(rate), static_cast<quint64>(mArraySize / 2 + 1));
}

std::vector<std::complex<float>> ClioMlsReader::readData()
{
    const quint64 m = mArraySize;
    const std::size_t n = static_cast<std::size_t>(m / 2 + 1);
    // The arrays lie behind a skipped block of 8 * M bytes; the imaginary
    // parts end 4 * n bytes after the start of the third array.
    if (!mStream || !holds(*mStream, kMlsDataAt + static_cast<qint64>(12 * m + 4 * n)))
        throw ClioMlsReadError(kMlsDataError);
    mStream->seekg(kMlsDataAt + static_cast<std::streamoff>(8 * m));
    const std::vector<char> real = readBytes(*mStream, 4 * n);
    mStream->seekg(static_cast<std::streamoff>(4 * (n - 2)), std::ios::cur);
    const std::vector<char> imag = readBytes(*mStream, 4 * n);
    if (!mStream->good())
        throw ClioMlsReadError(kMlsDataError);

    std::vector<std::complex<float>> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = {floatAt(real.data() + 4 * i), floatAt(imag.data() + 4 * i)};
    return values;
}

ClioCrpReader::ClioCrpReader(const std::string &path)
    : mStream(MeasurementStream::openBinary(path))
{
    if (!mStream)
        throw ClioCrpReadError("Could not open " + path + ".");
    readHeader();
}

ClioCrpReader::ClioCrpReader(std::unique_ptr<std::istream> stream)
    : mStream(std::move(stream))
{
    if (!mStream)
        throw ClioCrpReadError(std::string(kCrpHeaderPrefix) + "no data");
    readHeader();
}

void ClioCrpReader::readHeader()
{
    char block[kCrpHeaderSize] = {};
    std::ios::iostate met = std::ios::goodbit;
    mStream->seekg(kCrpHeaderAt);
    MeasurementStream::readInto(*mStream, block, sizeof block);
    met |= mStream->rdstate();
    mStream->seekg(kCrpDataAt);
    met |= mStream->rdstate();

    mHeader.chirpSize = qFromLittleEndian<quint32>(block + 4);
    mHeader.sampleRate = qFromLittleEndian<quint32>(block + 8);
    mHeader.windowMode = static_cast<quint8>(block[12]);
    mHeader.windowStart = qFromLittleEndian<quint32>(block + 13);
    mHeader.windowStop = qFromLittleEndian<quint32>(block + 17);

    if (mHeader.sampleRate < kMinRate)
        throw ClioCrpReadError(kCrpHeaderPrefix + std::to_string(mHeader.sampleRate)
                               + " is not a valid sampling rate");
    if (mHeader.chirpSize == 0 || mHeader.chirpSize % 32 != 0)
        throw ClioCrpReadError("Failed to import CLIO CRP: chirpSize of " + std::to_string(mHeader.chirpSize)
                               + " is not supported - must be a multiple of 32");
    if (met != std::ios::goodbit)
        throw ClioCrpReadError(kCrpHeaderPrefix + std::string("file readstate = ")
                               + std::to_string(MeasurementStream::stateNumber(met)));
    // A window reaching beyond the samples would weight samples that do not exist.
    if (mHeader.windowStart > mHeader.chirpSize || mHeader.windowStop > mHeader.chirpSize)
        throw ClioCrpReadError(std::string(kCrpHeaderPrefix) + "window " + std::to_string(mHeader.windowStart) + " to "
                               + std::to_string(mHeader.windowStop) + " lies outside the "
                               + std::to_string(mHeader.chirpSize) + " samples");
}

SamplingMetaData ClioCrpReader::samplingMetaData() const
{
    return SamplingMetaData(static_cast<double>(mHeader.sampleRate),
                            static_cast<quint64>(mHeader.chirpSize / 2 + 1));
}

std::vector<float> ClioCrpReader::analysisWindow(const std::vector<float> &samples) const
{
    const std::size_t c = mHeader.chirpSize;
    if (samples.size() < c)
        throw ClioCrpReadError(kCrpDataError);
    const std::size_t start = mHeader.windowStart;
    const std::size_t stop = mHeader.windowStop;
    std::vector<float> w(c, 1.0f);
    for (std::size_t i = 0; i < c; ++i) {
        if (i < start || i >= stop)
            w[i] = 0.0f;
    }
    if (mHeader.windowMode == 0)
        return w;
    if (mHeader.windowMode != 1)
        throw ClioCrpReadError("Failed to read CLIO CRP: " + std::string(1, static_cast<char>(mHeader.windowMode))
                               + " is not supported");

    std::size_t peak = 0;
    for (std::size_t i = 1; i < c; ++i) {
        if (std::abs(samples[i]) > std::abs(samples[peak]))
            peak = i;
    }
    if (peak > stop || peak < start)
        throw ClioCrpReadError("Auto HalfHann: Maximum outside window");
    // The falling half of a Hann window of length L that ends at the stop.
    const qint64 length = 2 * (static_cast<qint64>(stop) - static_cast<qint64>(peak));
    for (std::size_t i = peak + 1; i < stop; ++i) {
        const qint64 n = static_cast<qint64>(i) - (2 * static_cast<qint64>(peak) - static_cast<qint64>(stop));
        const float angle = static_cast<float>(M_PI * static_cast<double>(n) / static_cast<double>(length - 1));
        const float s = std::sin(angle);
        w[i] = s * s;
    }
    return w;
}

std::vector<std::complex<float>> ClioCrpReader::readData()
{
    const std::size_t c = mHeader.chirpSize;
    if (!mStream || !holds(*mStream, kCrpDataAt + static_cast<qint64>(4 * static_cast<quint64>(c))))
        throw ClioCrpReadError(kCrpDataError);
    mStream->seekg(kCrpDataAt);
    const std::vector<char> raw = readBytes(*mStream, 4 * c);
    if (!mStream->good())
        throw ClioCrpReadError(kCrpDataError);
    std::vector<float> x = floatsAt(raw, c);
    const std::vector<float> w = analysisWindow(x);
    for (std::size_t i = 0; i < c; ++i)
        x[i] *= w[i];
    return RealFft(c / 2 + 1).forward(x);
}

} // namespace Tebik
