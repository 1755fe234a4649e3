#pragma once

#include "tebik/dsp/filters/filter.h"

#include <QList>

#include <complex>
#include <memory>

namespace Tebik {

struct AutoEqConfig;
class IirFilter;
class SerialFilter;
class TreeItem;

/*!
 * The wanted overall response of automatic EQ: a band between a high-pass and
 * a low-pass cut-off, tilted by a constant slope through 0 dB at 1 kHz and
 * shaped by the active EQ bands.
 */
class TargetResponse : public Filter
{
public:
    TargetResponse(const AutoEqConfig &config, const SamplingMetaData &grid);
    ~TargetResponse() override;

    //! 0 where the slope and the cut-offs give no number (omega 0 with a falling slope).
    std::complex<double> response(double omega) const override;

    const IirFilter &lowCutOff() const { return *mLowCutOff; }
    const IirFilter &highCutOff() const { return *mHighCutOff; }
    const SerialFilter &eqChain() const { return *mEqChain; }

private:
    std::unique_ptr<IirFilter> mLowCutOff;
    std::unique_ptr<IirFilter> mHighCutOff;
    std::unique_ptr<SerialFilter> mEqChain;
    double mSlopeExponent;
    double mSlopeScale;
};

//! |filter.response(omega)|.
double filterMagnitude(const Filter &filter, double omega);

/*!
 * Whether a cut-off of the characteristic can have the order: at least 1;
 * Critical and Butterworth any order, Bessel up to 10, Linkwitz-Riley even
 * orders; never for another characteristic.
 */
bool isValidFilterOrder(int characteristic, int order);

} // namespace Tebik

namespace Tebil {

//! Multiplies each value by the filter's response at its frequency (Hz); values must not be fewer than frequencies.
void applyFilterToCurve(QList<std::complex<double>> &values, const QList<double> &frequencies,
                        const Tebik::Filter &filter);
/*!
 * Multiplies the values by the filter of each active item at the sample rate
 * fs, in list order. Tree errors propagate; values already multiplied stay so.
 */
void applyFilterItemsToCurve(QList<std::complex<double>> &values, const QList<double> &frequencies,
                             const QList<Tebik::TreeItem *> &items, double fs);

} // namespace Tebil
