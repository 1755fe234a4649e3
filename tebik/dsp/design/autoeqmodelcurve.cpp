/*
 * Forms the two curves of automatic EQ from a magnitude response: the source relative to its own
 * reference level, and the correction that leads it to the target. Both curves divide by or scale
 * with the mean over a fixed reference band, which makes them independent of the source's overall
 * level. The model curve also smooths the source, multiplies in the target filters and limits the
 * boost.
 */
#include "tebik/dsp/design/autoeqmodelcurve.h"

#include "tebik/dsp/design/autoeqconfig.h"
#include "tebik/dsp/design/targetresponse.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace Tebik {

namespace {

constexpr double kAutoEqTwoPi = 6.283185307179586;
constexpr double kReferenceLowHz = 750.0;
constexpr double kReferenceHighHz = 1500.0;

//! The bins [first, last) of the reference band of a source of n values.
std::pair<size_t, size_t> referenceBand(size_t n, const SamplingMetaData &grid)
{
    // The negated test below also catches a spacing that is not a number. With 10 Hz bins the band
    // is bins 75 to 149, so the source needs at least 150 values; bins wider than 1500 Hz leave
    // the band empty and throw.
    const double spacing = grid.angularStep / kAutoEqTwoPi;
    if (!(spacing > 0.0) || !std::isfinite(spacing))
        throw std::invalid_argument("Frequency grid without a bin spacing");
    const double first = std::floor(kReferenceLowHz / spacing);
    const double last = std::floor(kReferenceHighHz / spacing);
    if (last > static_cast<double>(n) || last <= first)
        throw std::out_of_range("Source does not cover the reference band from 750 Hz to 1500 Hz");
    return {static_cast<size_t>(first), static_cast<size_t>(last)};
}

template <class Values, class Magnitude>
double referenceLevel(const Values &values, const SamplingMetaData &grid, Magnitude magnitude)
{
    const auto [first, last] = referenceBand(static_cast<size_t>(values.size()), grid);
    double sum = 0.0;
    for (size_t k = first; k < last; ++k)
        sum += magnitude(values[k]);
    return sum / static_cast<double>(last - first);
}

// A single NaN or infinity would otherwise spread through the running sums of the smoothing into
// every window after it.
double finiteMagnitude(float value)
{
    const double m = std::fabs(static_cast<double>(value));
    return std::isfinite(m) ? m : 0.0;
}

} // namespace

std::vector<double> fractionalOctaveSmoothing(const std::vector<double> &values, double fraction)
{
    const size_t n = values.size();
    std::vector<double> smoothed(n);
    if (n == 0)
        return smoothed;
    // A stored fraction of zero, below zero or not a number describes no
    // window at all; the values are taken as they are rather than averaged
    // over a window the formula makes up.
    if (!(fraction > 0.0) || !std::isfinite(fraction))
        return values;

    // Long double keeps the differences of large running sums exact enough
    // for the quiet bins that follow loud ones.
    std::vector<long double> prefix(n + 1, 0.0L);
    // prefix[i] is the sum of the first i values, so any window's sum is one subtraction, whatever
    // its width.
    for (size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + static_cast<long double>(values[i]);

    const double c = std::pow(2.0, 1.0 / fraction);
    const double lastBin = static_cast<double>(n - 1);
    // Clamping comes before the cast, because the upper edge runs past the last bin near the end
    // of the list.
    const auto binAt = [lastBin](double position) -> size_t {
        return static_cast<size_t>(std::clamp(std::round(position), 0.0, lastBin));
    };
    for (size_t i = 0; i < n; ++i) {
        const double centre = static_cast<double>(i);
        // With fraction 3, c is about 1.26 and bin 100 averages bins 79 to 126, 48 values. Bin 0
        // has only itself as its window.
        const size_t lo = binAt(centre / c);
        const size_t hi = binAt(centre * c);
        const long double mean = (prefix[hi + 1] - prefix[lo]) / static_cast<long double>(hi - lo + 1);
        // Subtracting nearly equal sums can leave a tiny negative rest, which is raised to zero.
        smoothed[i] = std::max(0.0, static_cast<double>(mean));
    }
    return smoothed;
}

QList<double> autoEqSourceCurve(const std::vector<float> &source, const SamplingMetaData &grid)
{
    // The reference is built from absolute values, while the curve keeps the sign of each value.
    const double reference = referenceLevel(source, grid, [](float v) { return std::fabs(static_cast<double>(v)); });
    QList<double> curve;
    curve.reserve(static_cast<int>(source.size()));
    for (float value : source)
        curve.append(static_cast<double>(value) / reference);
    return curve;
}

std::vector<double> autoEqModelCurve(const AutoEqConfig &config, const std::vector<float> &source,
                                     const SamplingMetaData &grid)
{
    std::vector<double> magnitudes(source.size());
    std::transform(source.cbegin(), source.cend(), magnitudes.begin(), finiteMagnitude);
    // The reference comes from the magnitudes before smoothing, so the smoothing width does not
    // move the overall level.
    const double reference = referenceLevel(magnitudes, grid, [](double v) { return v; });
    std::vector<double> curve = fractionalOctaveSmoothing(magnitudes, config.logSmoothBWOctFraction);

    const TargetResponse target(config, standardGrid());
    // 20 dB, for example, is a largest gain factor of 10. Only boosts are limited; cuts pass
    // unchanged.
    const double limit = std::pow(10.0, config.maxBoost_dB / 20.0);
    for (size_t k = 0; k < curve.size(); ++k) {
        const double gain = reference / curve[k] * filterMagnitude(target, static_cast<double>(k) * grid.angularStep);
        // A smoothed value of zero gives an infinite gain, which the minimum turns into the limit.
        // Zero divided by zero, or infinity times a zero target, gives NaN, which std::min would
        // pass on, hence the separate test.
        curve[k] = std::isnan(gain) ? limit : std::min(gain, limit);
    }
    return curve;
}

} // namespace Tebik
