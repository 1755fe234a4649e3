/*
 * Derives the spacing of frequency grids and turns the phase of responses in proportion to
 * frequency, which shifts them in time. Offsets are stored in milliseconds, while applyLinearPhase
 * takes seconds, so each crossing converts.
 */
#include "tebik/dsp/samplingmetadata.h"

#include "tebik/dsp/kernels/dspmath.h"

#include <cmath>

namespace Tebik {

namespace {
constexpr double kDefaultSampleRate = 48000.0;
constexpr quint64 kStandardPoints = 8193;
} // namespace

SamplingMetaData::SamplingMetaData()
    : SamplingMetaData(kDefaultSampleRate, 0)
{
}

SamplingMetaData::SamplingMetaData(double sr, quint64 nSamples)
    : sr(sr)
    , nSamples(nSamples)
    , angularStep(angularStepFor(sr, nSamples))
    , offset(0.0)
{
}

SamplingMetaData::SamplingMetaData(double sr, quint64 nSamples, double angularStep, double offset)
    : sr(sr)
    , nSamples(nSamples)
    , angularStep(angularStep)
    , offset(offset)
{
}

// The step is derived afresh from rate and count, so a custom step in source is not carried over.
// An offset of 0.002 s is stored as 2.
SamplingMetaData::SamplingMetaData(double offsetSeconds, const SamplingMetaData &source)
    : sr(source.sr)
    , nSamples(source.nSamples)
    , angularStep(angularStepFor(source.sr, source.nSamples))
    , offset(offsetSeconds * 1000.0)
{
}

double SamplingMetaData::angularStepFor(double sr, quint64 nSamples)
{
    // Unsigned wrap-around for a count of 0 is intended: the grid stays defined.
    return kPi * sr / static_cast<double>(nSamples - 1);
}

void SamplingMetaData::removeOffset(std::vector<std::complex<float>> &values) const
{
    // The negative time cancels the delay the values carry. The offset field stays as it is, so a
    // second call would shift the values again.
    applyLinearPhase(values, -offset / 1000.0, angularStep);
}

bool SamplingMetaData::operator==(const SamplingMetaData &other) const
{
    // Compared exactly, so steps that differ only by rounding make two grids unequal.
    return sr == other.sr && nSamples == other.nSamples && angularStep == other.angularStep
           && offset == other.offset;
}

SamplingMetaData standardGrid()
{
    return SamplingMetaData(kDefaultSampleRate, kStandardPoints);
}

void applyLinearPhase(std::vector<std::complex<float>> &values, double t, double step)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Computed from the index rather than accumulated, so rounding errors do not build up
        // along the grid.
        const double angle = -(static_cast<double>(i) * step) * t;
        const float c = static_cast<float>(std::cos(angle));
        const float s = static_cast<float>(std::sin(angle));
        const float re = values[i].real();
        const float im = values[i].imag();
        values[i] = std::complex<float>(re * c - im * s, im * c + re * s);
    }
}

} // namespace Tebik
