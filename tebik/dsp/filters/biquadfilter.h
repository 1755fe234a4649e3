#pragma once

#include "tebik/preset/signal/biquadparam.h"
#include "tebik/dsp/filters/filter.h"

namespace Tebik {

class TreeItem;

//! EQ band and crossover section types, the same numbers as an EQ item's "eqtype".
enum class BiquadType : int {
    LP6 = 0,
    LP12 = 1,
    HP6 = 2,
    HP12 = 3,
    Bell = 4,
    LSH6 = 5,
    LSH12 = 6,
    HSH6 = 7,
    HSH12 = 8,
    AP6 = 9,
    AP12 = 10,
};

/*!
 * One first- or second-order IIR section designed by the bilinear transform,
 * prewarped at its frequency, for the sample rate of its grid.
 * An eqtype outside 0..10 makes the constructor throw the plain string
 * "Illegal Biquad Type".
 */
class BiquadFilter : public Filter
{
public:
    //! H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
    struct Coefficients
    {
        double a1;
        double a2;
        double b0;
        double b1;
        double b2;
    };

    BiquadFilter(const BiquadParam &param, const SamplingMetaData &grid);
    BiquadFilter(double frequency, int eqtype, double quality, double gain, const SamplingMetaData &grid);

    std::complex<double> response(double omega) const override;
    //! The section's response at z^-1 = z1 and z^-2 = z2; NaN where the denominator vanishes or is NaN.
    static std::complex<double> responseAt(const Coefficients &c, std::complex<double> z1, std::complex<double> z2);

    const BiquadParam &param() const { return mParam; }
    const Coefficients &coefficients() const { return mCoefficients; }

    //! Writes the band's parameters, marked active, into an EQ item.
    void writeToItem(TreeItem *item) const;

    //! Digital coefficients of a section for the sample rate sr.
    static Coefficients design(const BiquadParam &param, double sr);

private:
    BiquadParam mParam;
    Coefficients mCoefficients;
};

} // namespace Tebik
