/*
 * Normalises an excitation spectrum and uses its power per band to weight squared responses.
 * setSpectrum derives the scale and the mean power of each band; bandWeights multiplies those by
 * the squared scale, and weightedPower integrates a squared response with them. ExcitationContext
 * supplies that integral with a chain's squared magnitude at the band edges, if wanted times a
 * further weight. trapezoidMean needs no spectrum and treats all frequencies alike.
 */
#include "tebik/dsp/audiosystem/excitationspectrum.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace Tebik {

namespace {

double spectrumPower(const std::vector<std::complex<float>> &values)
{
    double sum = 0.0;
    for (const std::complex<float> &x : values)
        sum += x.real() * x.real() + x.imag() * x.imag();
    return sum;
}

/*!
 * Mean of the straight-line interpolated |X|^2 over each band, in bin units.
 * Bins are visited once across all bands, since every band starts where the
 * previous one ended.
 */
std::vector<double> bandPowersOf(const ExcitationSpectrum &s, const std::vector<double> &edges)
{
    if (edges.size() < 2)
        return {};
    const double delta = s.meta.angularStep;
    const std::size_t limit = static_cast<std::size_t>(s.meta.nSamples);
    const auto p = [&s](std::size_t k) {
        const std::complex<float> x = s.values.at(k);
        return static_cast<double>(x.real() * x.real() + x.imag() * x.imag());
    };
    // First bin at or above the lowest edge. Interpolation also reads the bin below it, so it must
    // be at least 1; the negated test rejects NaN too.
    const double first = std::ceil(edges.front() / delta);
    if (!(first >= 1.0))
        throw std::out_of_range("Excitation band set starts below the first spectrum bin");
    if (first > static_cast<double>(s.values.size()))
        throw std::out_of_range("Excitation band set lies beyond the spectrum");
    // Converted only after the range checks, because casting a double that doesn't fit is
    // undefined.
    std::size_t k = static_cast<std::size_t>(first);

    std::vector<double> powers(edges.size() - 1);
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        const double lo = edges[i] / delta;
        const double hi = edges[i + 1] / delta;
        // Bin k is the first at or above lo, so lo lies between bins k - 1 and k, and g is its
        // fraction of that gap.
        const double g = lo - static_cast<double>(k - 1);
        const double t = p(k - 1) + (p(k) - p(k - 1)) * g;
        double area;
        if (static_cast<double>(k) < hi) {
            // area collects twice the integral, halved at the end. For edges at 2.5 and 4.5 and a
            // constant power of 1, the pieces are 1 + 2 + 1 = 4, and 4 * 0.5 / 2 gives the mean 1.
            area = (t + p(k)) * (1.0 - g);
            std::size_t j = k + 1;
            while (static_cast<double>(j) < hi && j < limit) {
                area += p(j - 1) + p(j);
                ++j;
            }
            // The remaining piece runs from the last bin below hi up to hi itself.
            const double h = hi - static_cast<double>(j - 1);
            area += (2.0 * p(j - 1) + (p(j) - p(j - 1)) * h) * h;
            // Carries the bin over, so that the next band starts with the same relation between k
            // and lo.
            k = j;
        } else {
            // Both edges lie in one gap between bins, so a single trapezoid covers the band. k
            // stays, as the next band may start in the same gap.
            const double atHi = p(k - 1) + (p(k) - p(k - 1)) * (hi - static_cast<double>(k - 1));
            area = (t + atHi) * (hi - lo);
        }
        powers[i] = area * 0.5 / (hi - lo);
    }
    return powers;
}

} // namespace

const OctaveBandSet &standardBandSet = defaultBandSet;

// The power is summed from the member, since v has been moved from; values must therefore stay
// declared before power.
ExcitationSpectrum::ExcitationSpectrum(std::vector<std::complex<float>> v, const SamplingMetaData &m)
    : values(std::move(v))
    , meta(m)
    , power(spectrumPower(values))
{
}

ExcitationSpectrumFilter::ExcitationSpectrumFilter(const SamplingMetaData &grid, OctaveBandSet &&bands)
    : Filter(grid)
    , mBands(std::move(bands))
{
}

std::complex<double> ExcitationSpectrumFilter::response(double omega) const
{
    if (!mSpectrum)
        return 1.0;
    // Halves round away from zero: a step of 2 and omega 5 give bin 3. A slightly negative omega
    // still rounds to bin 0.
    const long k = std::lround(omega / mSpectrum->meta.angularStep);
    if (k < 0)
        throw std::out_of_range("Excitation spectrum has no value at a negative frequency");
    return std::complex<double>(mSpectrum->values.at(static_cast<std::size_t>(k))) * mScale;
}

void ExcitationSpectrumFilter::setSpectrum(std::shared_ptr<const ExcitationSpectrum> spectrum)
{
    if (!spectrum)
        throw std::invalid_argument("Excitation spectrum missing");
    // A silent or broken spectrum would give an infinite or NaN scale and turn every level into NaN.
    if (!(spectrum->power > 0.0) || !std::isfinite(spectrum->power))
        throw std::invalid_argument("Excitation spectrum has no usable power");

    // The part of the scale that isn't normalisation, carried over to the new spectrum.
    const double u = mScale / mNorm;
    // With 512 samples in the spectrum, 1024 in the grid and a power of 2, this is sqrt(512 /
    // 2048) = 0.5.
    const double norm = std::sqrt(static_cast<double>(spectrum->meta.nSamples)
                                  / (static_cast<double>(grid().nSamples) * spectrum->power));
    // Can throw, so it runs before any member is assigned; it also has to read the spectrum before
    // the move below.
    std::vector<double> powers = bandPowersOf(*spectrum, mBands.omegas);

    mSpectrum = std::move(spectrum);
    mNorm = norm;
    mScale = u * norm;
    mBandPower = std::move(powers);
}

std::vector<double> ExcitationSpectrumFilter::bandWeights(const OctaveBandSet &b) const
{
    // The range gives the offset of b within this filter's bands: with first at 10, band 2 of b
    // reads mBandPower[12].
    const auto range = mBands.rangeOf(b);
    if (!range)
        return {};
    std::vector<double> weights;
    const std::size_t edges = b.omegas.size();
    for (std::size_t i = 0; i + 1 < edges; ++i)
        weights.push_back(mScale * mScale * mBandPower.at(static_cast<std::size_t>(range->first) + i));
    return weights;
}

double ExcitationSpectrumFilter::weightedPower(const OctaveBandSet &b, const std::vector<double> &v) const
{
    const std::vector<double> w = bandWeights(b);
    const std::vector<double> &omega = b.omegas;
    double sum = 0.0;
    // Trapezoid per band, in units of the grid step. At a step of 10, a band 20 wide with v = 1
    // and weight 0.25 adds 20 * 2 * 0.25 = 10, and 10 / 20 gives 0.5.
    for (std::size_t k = 1; k < omega.size(); ++k)
        sum += (omega[k] - omega[k - 1]) * (v.at(k) + v.at(k - 1)) * w.at(k - 1);
    return sum / (2.0 * grid().angularStep);
}

double ExcitationContext::chainPower() const
{
    std::vector<double> v;
    v.reserve(bands->omegas.size());
    for (double omega : bands->omegas)
        v.push_back(std::norm(chain->response(omega)));
    return excitation->weightedPower(*bands, v);
}

// s needs a value for every edge of the bands; a shorter one throws std::out_of_range.
double ExcitationContext::powerOf(const std::vector<double> &s) const
{
    std::vector<double> v;
    v.reserve(bands->omegas.size());
    for (std::size_t k = 0; k < bands->omegas.size(); ++k)
        v.push_back(s.at(k) * std::norm(chain->response(bands->omegas[k])));
    return excitation->weightedPower(*bands, v);
}

double trapezoidMean(const std::vector<double> &omegas, const std::vector<double> &v)
{
    if (omegas.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // Wider gaps count for more: omegas 0, 1, 3 with values 2, 4, 4 give 6 + 16 = 22, and 0.5 * 22
    // / 3 = 3.67. A single point ends in 0 / 0, hence NaN.
    double sum = 0.0;
    for (std::size_t k = 1; k < omegas.size(); ++k)
        sum += (omegas[k] - omegas[k - 1]) * (v.at(k) + v.at(k - 1));
    return 0.5 * sum / (omegas.back() - omegas.front());
}

} // namespace Tebik
