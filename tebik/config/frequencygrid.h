#pragma once

#include <QtGlobal>

namespace Tebik {

/*!
 * The grid on which every computed response is sampled: n points from 0 Hz
 * to half the sample rate, n = 2^13 + 1, 2^14 + 1 or 2^15 + 1 by sample rate.
 * Point k lies at the angular frequency k * angularStep.
 */
struct FrequencyGrid
{
    explicit FrequencyGrid(double sampleRate);

    //! Number of points for a sample rate: 8193 up to 48 kHz, 16385 up to 96 kHz, else 32769.
    static quint64 pointsFor(double sampleRate);

    double sampleRate;
    quint64 points;
    //! sampleRate * pi / (points - 1), rad/s.
    double angularStep;
    quint64 reserved = 0;
};

} // namespace Tebik
