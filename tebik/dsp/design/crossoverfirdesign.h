#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <complex>
#include <memory>
#include <vector>

namespace Tebik {

class CrossoverTarget;
class FirFilter;
struct FirDesignSettings;

/*!
 * The crossover FIR of one Designer output: the target, equalised by the
 * smoothed measured response of its speaker, as a minimum-phase FIR (target
 * delay <= 0) or as the windowed impulse around the target delay, scaled to
 * the target SPL when a measurement is used. A target that is 0 everywhere
 * gives zero taps. The design runs on 8193 points of the output grid's rate;
 * the result lies on the output grid with latency 0 and its window attached.
 */
std::unique_ptr<FirFilter> designCrossoverFir(const std::vector<std::complex<float>> &measurementValues,
                                              const SamplingMetaData &measurementGrid,
                                              const FirDesignSettings &settings, const CrossoverTarget &target,
                                              const SamplingMetaData &outputGrid);

//! The design grid of a sample rate: 8193 points up to its Nyquist frequency.
SamplingMetaData crossoverDesignGrid(double sr);

//! The nearest curve point at each grid point; points beyond the curve stay 0.
std::vector<std::complex<double>> resampleCurve(const std::vector<std::complex<float>> &values,
                                                const SamplingMetaData &curveGrid, const SamplingMetaData &grid);

//! Mean of x over 1/fraction octave below and above each point (the bin spacing cancels out).
std::vector<double> smoothFractionalOctave(const std::vector<double> &x, double binHz, double fraction);

//! Centre of the energy of the impulse of a one-sided spectrum, in samples.
double spectrumEnergyCentroid(const std::vector<std::complex<double>> &x);

/*!
 * Replaces the phase of t by a pure delay of delay seconds above the highest
 * point where the target's own group delay exceeds it, continuously.
 */
std::vector<std::complex<double>> linearizeTargetPhase(const std::vector<std::complex<double>> &t,
                                                       const SamplingMetaData &grid, double delay);

/*!
 * The window of a design: ones without windowing, the manual window when one
 * is given, else a taper whose flat part surrounds the expected impulse
 * position peakPosition (in samples).
 */
std::vector<float> firDesignWindow(bool windowing, const std::vector<float> &customWindow, int taps,
                                   double peakPosition);

//! The associated Legendre function of degree l >= 0 and order 1, with the Condon–Shortley sign.
double associatedLegendreP1(int l, double u);

//! t0 plus the Legendre shapes P_1^1 ... P_9^1 over [-1, 1] weighted by x (up to nine values).
std::vector<float> legendreShapedTaps(const std::vector<float> &t0, const std::vector<double> &x);

/*!
 * Taps of the delayed design refined by a Nelder–Mead search over nine
 * Legendre shapes: the level error against |g| and the deviation of the
 * acoustic result's group delay from delay, weighted by the level and
 * 1/frequency.
 */
std::vector<float> optimiseFirTaps(const std::vector<std::complex<double>> &g, const SamplingMetaData &designGrid,
                                   const std::vector<float> &window, const std::vector<std::complex<double>> &s,
                                   double delay);

} // namespace Tebik
