#pragma once

#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/samplingmetadata.h"
#include "tebik/preset/signal/octavebandset.h"

#include <complex>
#include <memory>
#include <vector>

namespace Tebik {

//! An excitation signal's spectrum X_k on its grid, with its total power.
struct ExcitationSpectrum
{
    ExcitationSpectrum(std::vector<std::complex<float>> values, const SamplingMetaData &meta);

    const std::vector<std::complex<float>> values;
    const SamplingMetaData meta;
    //! Sum of |X_k|^2, each term in single precision, summed in double.
    const double power;
};

/*!
 * A filter that responds with an excitation spectrum, normalised so that its
 * total power on the filter's grid is 1, and that knows the spectrum's mean
 * power in each band of its band set. Without a spectrum it responds 1 and
 * cannot weight.
 */
class ExcitationSpectrumFilter : public Filter
{
public:
    ExcitationSpectrumFilter(const SamplingMetaData &grid, OctaveBandSet &&bands);

    //! X_k * scale at the nearest bin; beyond the spectrum throws std::out_of_range.
    std::complex<double> response(double omega) const override;

    /*!
     * Takes a new spectrum, keeping any extra amplitude factor. Throws
     * std::invalid_argument for an empty pointer or a spectrum without finite,
     * positive power, and std::out_of_range when the band set reaches beyond
     * the spectrum or below its first bin; nothing changes then.
     */
    void setSpectrum(std::shared_ptr<const ExcitationSpectrum> spectrum);

    //! scale^2 times the band powers of \a b's bands; empty when b lies outside this filter's bands.
    std::vector<double> bandWeights(const OctaveBandSet &b) const;
    /*!
     * Power of the excitation after a response whose squared magnitude is
     * \a v at the edges of \a b. Throws std::out_of_range without a spectrum,
     * for a band set outside this filter's bands or a v shorter than b's edges.
     */
    double weightedPower(const OctaveBandSet &b, const std::vector<double> &v) const;

    const std::shared_ptr<const ExcitationSpectrum> &spectrum() const { return mSpectrum; }
    double scale() const { return mScale; }
    double norm() const { return mNorm; }
    const OctaveBandSet &bands() const { return mBands; }
    //! Mean |X|^2 per band in bin units; empty until a spectrum is set.
    const std::vector<double> &bandPower() const { return mBandPower; }

private:
    std::shared_ptr<const ExcitationSpectrum> mSpectrum;
    double mScale = 1.0;
    double mNorm = 1.0;
    OctaveBandSet mBands;
    std::vector<double> mBandPower;
};

//! One question for an excitation-weighted power; borrows all three.
struct ExcitationContext
{
    const ExcitationSpectrumFilter *excitation = nullptr;
    const Filter *chain = nullptr;
    const OctaveBandSet *bands = nullptr;

    //! Power of the excitation at the chain's output.
    double chainPower() const;
    //! Same with an extra squared magnitude \a s at each band edge.
    double powerOf(const std::vector<double> &s) const;
};

//! The band set of the excitation weighting: 242 edges at 1/24 octave from band index -133.
extern const OctaveBandSet &standardBandSet;

//! Mean of v over omegas by the trapezoid rule; NaN for fewer than two points.
double trapezoidMean(const std::vector<double> &omegas, const std::vector<double> &v);

} // namespace Tebik
