/*
 * Finds the factor that scales a curve to a mean magnitude of 1 over its dominant band. The
 * magnitudes are smoothed to locate the band, but the mean is taken from the unsmoothed ones, so a
 * narrow peak or notch has less say in the band's limits than in the mean. Callers have to handle
 * an empty result.
 */
#include "tebil/curves/meanmagnitude.h"

#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/design/crossoverfirdesign.h"

#include <algorithm>
#include <cmath>

namespace Tebil {

std::optional<std::pair<std::size_t, std::size_t>> aboveLevelBand(const std::vector<double> &values, double ratio)
{
    if (values.empty())
        return std::nullopt;
    const double threshold = ratio * *std::max_element(values.cbegin(), values.cend());
    const auto above = [threshold](double v) { return v > threshold; };
    const auto first = std::find_if(values.cbegin(), values.cend(), above);
    if (first == values.cend())
        return std::nullopt;
    // The reverse search always succeeds once the forward one has. For values 0, 0.2, 1, 0.5, 0.05
    // and ratio 0.1 the threshold is 0.1, and the result is 1 and 3.
    const auto last = std::find_if(values.crbegin(), values.crend(), above);
    return std::make_pair(static_cast<std::size_t>(first - values.cbegin()),
                          static_cast<std::size_t>(values.crend() - last - 1));
}

std::optional<double> inverseMeanMagnitude(const Tebik::ComplexCurve &curve)
{
    const auto n = static_cast<std::size_t>(curve.values.size());
    if (n == 0)
        return std::nullopt;
    std::vector<float> magnitudes(n);
    std::vector<double> wide(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::complex<float> &v = curve.values.at(static_cast<int>(i));
        magnitudes[i] = std::hypot(v.real(), v.imag());
        wide[i] = magnitudes[i];
    }
    // The smoothing window depends on the bin index only, so the spacing is not needed.
    const std::vector<double> smoothed = Tebik::smoothFractionalOctave(wide, 1.0, 6.0);
    const auto band = aboveLevelBand(smoothed, 0.1);
    // The sum below leaves out the band's last bin, so a band of one bin would have nothing to
    // average.
    if (!band || band->second <= band->first)
        return std::nullopt;
    float sum = 0.0f;
    for (std::size_t i = band->first; i < band->second; ++i)
        sum += magnitudes[i];
    // Written as a negated comparison so that a NaN sum is refused as well; the second test
    // catches a sum that overflowed to infinity.
    if (!(sum > 0.0f) || !std::isfinite(sum))
        return std::nullopt;
    // A band from 1 to 3 with magnitudes 0.2 and 1.0 in bins 1 and 2 gives 2 / 1.2, about 1.67.
    return static_cast<double>(static_cast<float>(band->second - band->first) / sum);
}

} // namespace Tebil
