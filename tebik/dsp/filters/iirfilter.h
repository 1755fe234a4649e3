#pragma once

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/filter.h"

#include <memory>
#include <utility>
#include <vector>

namespace Tebik {

class TreeItem;

enum class CrossoverCharacteristic : int {
    Critical = 0,
    Bessel = 1,
    Butterworth = 2,
    LinkwitzRiley = 3,
};

/*!
 * A crossover low or high pass: a cascade of biquad sections that together
 * form the bilinear transform, prewarped at the cutoff, of the analog
 * prototype of the chosen characteristic and order. An unknown
 * characteristic makes the constructor throw the plain string
 * "Logical error: Unknown filter type!". The order is not checked here;
 * callers use isValidOrder.
 */
class IirFilter : public Filter
{
public:
    IirFilter(double frequency, int passType, int characteristic, int order, const SamplingMetaData &grid);
    ~IirFilter() override;

    std::complex<double> response(double omega) const override;

    const std::vector<std::unique_ptr<BiquadFilter>> &sections() const { return mSections; }
    double frequency() const { return mFrequency; }
    //! 0 low pass, any other value high pass.
    int passType() const { return mPassType; }
    int characteristic() const { return mCharacteristic; }
    int order() const { return mOrder; }

    //! Writes order, pass type, characteristic and frequency, marked active, into a filter item.
    void writeToItem(TreeItem *item) const;

    static bool isValidOrder(int characteristic, int order);
    //! (a_k, b_k) of section k (1-based) of the low-pass prototype 1 / (1 + a s + b s^2).
    //! Bessel orders above the table up to maxBesselOrder are computed;
    //! beyond that std::domain_error is thrown.
    static std::pair<double, double> sectionPolynomial(int order, int section, int characteristic);

    //! The highest Bessel order a filter can be built with.
    static constexpr int maxBesselOrder = 32;
    /*!
     * The sections (a_k, b_k) of the Bessel low pass of an order from 1 to
     * maxBesselOrder, normalised for 3.01 dB attenuation at the cutoff and
     * computed from the roots of the reverse Bessel polynomial: the real
     * section first, then the pairs by rising quality. Throws
     * std::domain_error for other orders.
     */
    static std::vector<std::pair<double, double>> besselSections(int order);

private:
    std::vector<std::unique_ptr<BiquadFilter>> mSections;
    double mFrequency;
    int mPassType;
    int mCharacteristic;
    int mOrder;
};

} // namespace Tebik
