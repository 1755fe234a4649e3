/*
 * Evaluates the wanted EQ curve as the product of two cut-off filters, a chain of band filters and
 * a power-law slope, all set up in the constructor so that response() only reads them. Separate
 * helpers multiply filter responses into a sampled curve in place, converting its frequencies from
 * Hz to rad/s on the way.
 */
#include "tebik/dsp/design/targetresponse.h"

#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/tree/treeitem.h"

#include <cmath>
#include <stdexcept>

namespace Tebik {

namespace {
constexpr double kTargetReferenceOmega = 6283.185307179586; // 2 pi * 1 kHz
constexpr double kTargetTwoPi = 6.283185307179586;
constexpr int kTargetHighPass = 1;
constexpr int kTargetLowPass = 0;
} // namespace

// log10(20) - 1 is log10(2), so the exponent gives slopeDbOctave per doubling of frequency: -3 dB
// yields about -0.498, and 2^-0.498 is 0.708. mSlopeScale is computed from mSlopeExponent, which
// must therefore stay declared before it.
TargetResponse::TargetResponse(const AutoEqConfig &config, const SamplingMetaData &grid)
    : Filter(grid)
    , mLowCutOff(std::make_unique<IirFilter>(config.lowCutOffFreq, kTargetHighPass, config.lowCutOffFilterChar,
                                             config.lowCutOffOrder, grid))
    , mHighCutOff(std::make_unique<IirFilter>(config.highCutOffFreq, kTargetLowPass, config.highCutOffFilterChar,
                                              config.highCutOffOrder, grid))
    , mEqChain(std::make_unique<SerialFilter>(grid))
    , mSlopeExponent(0.05 * config.slopeDbOctave / (std::log10(20.0) - 1.0))
    , mSlopeScale(std::pow(kTargetReferenceOmega, -mSlopeExponent))
{
    for (const EqBand &band : config.biquads) {
        if (band.second)
            mEqChain->appendFilter(std::make_shared<BiquadFilter>(band.first, grid));
    }
}

// Defined here because the header only forward-declares the filter types that the unique_ptr
// members delete.
TargetResponse::~TargetResponse() = default;

std::complex<double> TargetResponse::response(double omega) const
{
    const double s = std::pow(omega, mSlopeExponent) * mSlopeScale;
    const std::complex<double> h = mEqChain->response(omega) * (mHighCutOff->response(omega) * mLowCutOff->response(omega));
    const std::complex<double> r = s * h;
    // At omega 0 a falling slope makes s infinite; times a zero from the high-pass that is NaN,
    // which would spread through later sums.
    if (std::isnan(r.real()))
        return 0.0;
    return r;
}

double filterMagnitude(const Filter &filter, double omega)
{
    const std::complex<double> h = filter.response(omega);
    return std::hypot(h.real(), h.imag());
}

bool isValidFilterOrder(int characteristic, int order)
{
    return IirFilter::isValidOrder(characteristic, order);
}

} // namespace Tebik

namespace Tebil {

void applyFilterToCurve(QList<std::complex<double>> &values, const QList<double> &frequencies,
                        const Tebik::Filter &filter)
{
    // Checked before the loop, so a curve that is too short is left untouched; surplus values stay
    // unmultiplied.
    if (values.size() < frequencies.size())
        throw std::out_of_range("Curve has fewer values than frequencies");
    for (int i = 0; i < frequencies.size(); ++i)
        values[i] *= filter.response(Tebik::kTargetTwoPi * frequencies[i]);
}

void applyFilterItemsToCurve(QList<std::complex<double>> &values, const QList<double> &frequencies,
                             const QList<Tebik::TreeItem *> &items, double fs)
{
    for (const Tebik::TreeItem *item : items) {
        if (!item->childValue(QStringLiteral("active")).toBool())
            continue;
        const std::unique_ptr<Tebik::Filter> filter = Tebik::filterFromItem(item, fs);
        applyFilterToCurve(values, frequencies, *filter);
    }
}

} // namespace Tebil
