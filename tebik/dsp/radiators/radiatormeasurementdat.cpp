/*
 * Reads two blocks of floats into flat cubes, normalises them and sums a power table from the
 * result. Queries at a free frequency blend two neighbouring rows, each interpolated over the
 * angles by atRow. When the requested bands form a range of the stored ones, values and powers
 * pick the rows directly; otherwise they fall back to the base class. The constructor's order
 * matters: the power table is built from magnitudes already divided by the voltage.
 */
#include "tebik/dsp/radiators/radiatormeasurementdat.h"

#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/dsp/radiators/radiatormeasurement_p.h"

#include <QtEndian>

#include <cstring>
#include <optional>

namespace Tebik {

using namespace MeasurementDetail;

namespace {

const char *const kReadError = "Could not read dat file";

//! Bytes from the read position to the end, or nothing when the stream cannot seek.
std::optional<std::uint64_t> bytesLeft(std::istream &stream)
{
    const std::streampos here = stream.tellg();
    if (here == std::streampos(-1))
        return std::nullopt;
    stream.seekg(0, std::ios::end);
    const std::streampos end = stream.tellg();
    // A failed seek leaves the stream in an error state in which the seek back would do nothing,
    // so the state is cleared first.
    stream.clear();
    stream.seekg(here);
    // An unknown size is no error here: the constructor then goes on and lets readFloats detect a
    // short stream.
    if (end == std::streampos(-1) || !stream.good() || end < here)
        return std::nullopt;
    return static_cast<std::uint64_t>(end - here);
}

//! Reads count little-endian floats into out, in chunks so a short stream fails before much is read.
bool readFloats(std::istream &stream, float *out, std::size_t count)
{
    constexpr std::size_t kChunk = 16384;
    char raw[kChunk * 4];
    while (count > 0) {
        const std::size_t n = std::min(count, kChunk);
        if (!stream.read(raw, static_cast<std::streamsize>(n * 4)))
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            // Assembling the value from its bytes gives the same result on any host byte order,
            // and memcpy moves the bits into the float without a pointer cast.
            const quint32 bits = qFromLittleEndian<quint32>(raw + 4 * i);
            std::memcpy(out + i, &bits, sizeof(float));
        }
        out += n;
        count -= n;
    }
    return true;
}

} // namespace

template<int A, int B>
RadiatorMeasurementDat<A, B>::RadiatorMeasurementDat(std::unique_ptr<std::istream> stream, int vStep, int hStep,
                                                     float voltage, OctaveBandSet &&bands, float delay)
    : mBands(std::move(bands))
{
    checkSteps(vStep, hStep);
    // Counted on mBands because the parameter has already been moved from.
    mRows = mBands.omegas.size();
    mColumns = hRowCount(hStep);
    mSlices = static_cast<std::size_t>((B - A) / vStep + 1);
    if (mSlices < 2)
        throw MeasurementInconsistency("Expecting at least two V angles!");
    if (mRows < 2)
        throw MeasurementInconsistency("Expecting at least two frequencies!");
    if (!stream)
        throw MeasurementInconsistency(kReadError);
    mHStep = hStep * kPi / 180.0;
    mVStep = vStep * kPi / 180.0;

    // Only the closing plane of a full circle repeats slice 0 instead of being stored.
    std::vector<bool> stored(mSlices);
    std::size_t storedSlices = 0;
    for (std::size_t s = 0; s < mSlices; ++s) {
        // With a full circle in steps of 10 there are 37 slices, and slice 36 (36 * 10 = 360) is
        // the one not stored. With steps of 7 no slice lands on 360, so all are read. The half and
        // quarter ranges span at most 180 degrees and never reach it.
        stored[s] = static_cast<long>(s) * vStep != 360;
        storedSlices += stored[s] ? 1 : 0;
    }
    const std::size_t plane = mRows * mColumns;
    // Eight bytes are one float of magnitude plus one of phase. For 36 stored slices, 19 H angles
    // and 31 bands that makes 8 * 36 * 19 * 31 = 169632 bytes.
    const std::uint64_t needed = 8ull * storedSlices * plane;
    const std::optional<std::uint64_t> left = bytesLeft(*stream);
    if (left && *left < needed)
        throw MeasurementInconsistency(kReadError);

    mMagnitudes.resize(plane * mSlices);
    mPhases.resize(plane * mSlices);
    bool ok = true;
    for (std::vector<float> *block : {&mMagnitudes, &mPhases}) {
        for (std::size_t s = 0; s < mSlices && ok; ++s) {
            float *slice = block->data() + s * plane;
            // Slice 0 is always stored and read first, so its data are in place when the closing
            // slice copies them. The copy consumes nothing from the stream, which keeps the phase
            // block aligned after the magnitudes.
            if (!stored[s])
                std::memcpy(slice, block->data(), plane * sizeof(float));
            else
                ok = readFloats(*stream, slice, plane);
        }
    }
    // Reading exactly to the last byte does not set the end-of-file flag, so a file of just the
    // needed size passes.
    if (!ok || !stream->good())
        throw MeasurementInconsistency(kReadError);
    stream.reset();

    for (float &m : mMagnitudes)
        m /= voltage;
    for (std::size_t s = 0; s < mSlices; ++s) {
        for (std::size_t i = 0; i < mColumns; ++i) {
            for (std::size_t k = 0; k < mRows; ++k)
                mPhases[index(k, i, s)] += static_cast<float>(mBands.omegas[k]) * delay;
        }
    }

    mPowerTable.assign(mRows, 0.0);
    for (std::size_t i = 0; i < mColumns; ++i) {
        const double w = mHStep * kPowerFactor * mVStep * std::sin(i * mHStep);
        for (std::size_t s = 0; s < mSlices; ++s) {
            for (std::size_t k = 0; k < mRows; ++k) {
                // Summed per frequency row over all angles, so a later power request costs only a
                // table lookup.
                const float m = mMagnitudes[index(k, i, s)];
                mPowerTable[k] += w * static_cast<double>(m * m);
            }
        }
    }
}

template<int A, int B>
std::pair<double, double> RadiatorMeasurementDat<A, B>::atRow(std::size_t k, double theta, double phi) const
{
    const Lerp h = lerpAt(theta / mHStep, mColumns);
    const Lerp v = lerpAt(mapAzimuth<A, B>(phi) / mVStep, mSlices);
    // Interpolates across H within each of the two neighbouring V slices, then between the slices.
    // At least two columns and slices are guaranteed by the constructor, so the + 1 indices exist.
    const auto across = [&](const std::vector<float> &cube) {
        const double lower = lerp(h, cube[index(k, h.k, v.k)], cube[index(k, h.k + 1, v.k)]);
        const double upper = lerp(h, cube[index(k, h.k, v.k + 1)], cube[index(k, h.k + 1, v.k + 1)]);
        return lerp(v, lower, upper);
    };
    return {across(mMagnitudes), across(mPhases)};
}

template<int A, int B>
std::pair<double, double> RadiatorMeasurementDat<A, B>::value(double omega, double theta, double phi) const
{
    // Positions outside the bands are clamped by lerpAt to the first or last row.
    const Lerp r = lerpAt(mBands.bandPosition(omega), mRows);
    const std::pair<double, double> lower = atRow(r.k, theta, phi);
    const std::pair<double, double> upper = atRow(r.k + 1, theta, phi);
    return {lerp(r, lower.first, upper.first), lerp(r, lower.second, upper.second)};
}

template<int A, int B>
RadiatorMeasurement::Spectra RadiatorMeasurementDat<A, B>::values(const OctaveBandSet &bands, double theta,
                                                                  double phi) const
{
    const std::optional<std::pair<int, int>> range = mBands.rangeOf(bands);
    if (!range)
        return RadiatorMeasurement::values(bands, theta, phi);
    Spectra s;
    // The range includes its second index. These rows lie on the requested bands, so no blending
    // over frequency is needed.
    for (int k = range->first; k <= range->second; ++k) {
        const std::pair<double, double> v = atRow(static_cast<std::size_t>(k), theta, phi);
        s.magnitude.push_back(v.first);
        s.phase.push_back(v.second);
    }
    return s;
}

template<int A, int B>
double RadiatorMeasurementDat<A, B>::power(double omega) const
{
    // Outside the measured bands the table has nothing to read: the nearest edge's power stands in.
    double x = mBands.bandPosition(omega);
    const double last = static_cast<double>(mRows - 1);
    // Written as a negation so that a NaN position also ends up at 0 before the conversion to an
    // index.
    if (!(x >= 0.0))
        x = 0.0;
    if (x > last)
        x = last;
    const std::size_t k = static_cast<std::size_t>(x);
    const double t = x - static_cast<double>(k);
    // At the last row there is no next entry; t is 0 there, so repeating the entry changes
    // nothing. A position of 2.25 gives 0.75 of entry 2 plus 0.25 of entry 3.
    const double upper = k + 1 < mRows ? mPowerTable[k + 1] : mPowerTable[k];
    return (1.0 - t) * mPowerTable[k] + t * upper;
}

template<int A, int B>
std::vector<double> RadiatorMeasurementDat<A, B>::powers(const OctaveBandSet &bands) const
{
    const std::optional<std::pair<int, int>> range = mBands.rangeOf(bands);
    if (!range)
        return RadiatorMeasurement::powers(bands);
    // One is added because the range's second index is inclusive while an end iterator is not.
    return std::vector<double>(mPowerTable.begin() + range->first, mPowerTable.begin() + range->second + 1);
}

// These match the extern declarations in the header, which keep other sources from instantiating
// the class themselves.
template class RadiatorMeasurementDat<-90, 90>;
template class RadiatorMeasurementDat<0, 360>;
template class RadiatorMeasurementDat<0, 90>;

} // namespace Tebik
