#pragma once

#include <QVector>

#include <complex>
#include <vector>

namespace Zuv {
namespace Dad {

/*!
 * The impulse-response analysis of delay alignment on the standard grid
 * (48000 Hz, 8193 bins, 16384 samples): a transfer function with the
 * source's latency taken out, its energy over time and the start of the
 * impulse, the first sample more than a hundredth of the peak energy.
 */
struct ImpulseAnalysis
{
    //! 16384 times in ms, latency included.
    QVector<double> times;
    //! The squared impulse response, one value per time.
    QVector<double> energies;
    //! Phase in degrees per bin.
    QVector<double> phases;
    //! When the impulse starts, in ms, latency included.
    double startMs = 0.0;
};

constexpr int kImpulseBins = 8193;
constexpr int kImpulseSamples = 16384;
constexpr double kImpulseSampleRate = 48000.0;
//! 2 pi x 2.9296875 rad/s.
constexpr double kImpulseAngularStep = 18.407769454627694;

//! H_k e^{+j w_k tau} in single precision; tau in seconds.
std::vector<std::complex<float>> removeLatency(const std::vector<std::complex<double>> &response, double latency);
//! The inverse real transform of the bins (scaled by 1/16384), squared sample by sample.
std::vector<double> impulseEnergy(const std::vector<std::complex<float>> &bins);
//! Index of the first energy above a hundredth of the largest; 0 for none.
int impulseStartIndex(const std::vector<double> &energies);
/*!
 * The whole analysis of a transfer function of 8193 bins and the source's
 * latency (s). The start comes from the same energies the plot shows: the
 * real part of the full spectrum's complex inverse transform is the real
 * inverse transform up to a constant factor, which a relative threshold
 * does not see.
 */
ImpulseAnalysis analyseImpulse(const std::vector<std::complex<double>> &response, double latency);

} // namespace Dad
} // namespace Zuv
