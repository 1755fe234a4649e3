#pragma once

#include <QtGlobal>

#include <complex>
#include <vector>

namespace Tebik {

/*!
 * The frequency grid of a complex response: point i lies at the angular
 * frequency i * angularStep (rad/s). A non-zero offset (ms) means the values
 * carry the delay e^(-j*w*offset/1000).
 */
struct SamplingMetaData
{
    //! The empty grid of a curve without data: 48000 Hz, no points.
    SamplingMetaData();
    //! Grid from 0 Hz to sr/2 with nSamples points; angularStep = pi*sr/(nSamples - 1).
    SamplingMetaData(double sr, quint64 nSamples);
    SamplingMetaData(double sr, quint64 nSamples, double angularStep, double offset);
    //! Copy of source's rate and count with a new offset, given in seconds.
    SamplingMetaData(double offsetSeconds, const SamplingMetaData &source);

    //! pi * sr / (nSamples - 1), the subtraction done in unsigned 64-bit arithmetic.
    static double angularStepFor(double sr, quint64 nSamples);

    //! Takes the record's time offset out of the values.
    void removeOffset(std::vector<std::complex<float>> &values) const;

    bool operator==(const SamplingMetaData &other) const;
    bool operator!=(const SamplingMetaData &other) const { return !(*this == other); }

    double sr;
    quint64 nSamples;
    double angularStep;
    double offset;
};

//! The standard grid: 48000 Hz, 8193 points up to the Nyquist frequency.
SamplingMetaData standardGrid();

//! Multiplies value i by e^(-j*i*step*t).
void applyLinearPhase(std::vector<std::complex<float>> &values, double t, double step);

} // namespace Tebik
