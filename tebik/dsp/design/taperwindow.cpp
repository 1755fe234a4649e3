/*
 * Builds windows of ones whose ends are tapered by a selectable slope. makeTaperWindow()
 * overwrites the samples under each slope with slopeValue(), whose x runs from 0 at the outer end
 * towards 1 inside. halfTaperWindow() makes a window twice as long and keeps its second half.
 */
#include "tebik/dsp/design/taperwindow.h"

#include "tebik/dsp/kernels/dspmath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tebik {

namespace {

// Smallest slope share, 2^-23, so that a zero fraction still yields a slope of one sample.
constexpr float kMinFraction = 1.1920929e-07f;

bool slopeValue(int type, double x, double &w)
{
    switch (type) {
    case 0:
        w = (1.0 - std::cos(kPi * x)) / 2.0;
        return true;
    case 1:
        w = 1.0 / (1.0 + std::exp(1.0 / x + 1.0 / (x - 1.0)));
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<float> makeTaperWindow(unsigned n, int type0, float fraction0, int type1, float fraction1)
{
    fraction0 = std::max(fraction0, kMinFraction);
    fraction1 = std::max(fraction1, kMinFraction);
    std::vector<float> w(n, 1.0f);
    if (n == 0)
        return w;
    const double last = static_cast<double>(n) - 1.0;

    // The slope takes half of fraction0: for n = 9 and 0.5, last is 8 and g is 2, so a raised
    // cosine sets samples 0 and 1 to 0 and 0.5.
    const double g = last * fraction0 / 2.0;
    for (unsigned i = 0; i < n && i < g; ++i) {
        double v;
        if (slopeValue(type0, i / g, v))
            w[i] = static_cast<float>(v);
    }

    const double m = last * fraction1 / 2.0;
    const double start = std::ceil((1.0 - fraction1 / 2.0) * last);
    for (unsigned i = static_cast<unsigned>(std::max(0.0, start)); i < n; ++i) {
        double v;
        if (slopeValue(type1, (last - i) / m, v))
            w[i] = static_cast<float>(v);
    }
    return w;
}

std::vector<float> halfTaperWindow(unsigned n, float fraction)
{
    if (n == 0)
        throw std::out_of_range("Col::subvec(): indices out of bounds or incorrectly used");
    // Beyond this limit 2 * n would wrap around in 32 bits.
    if (n > 0x7fffffffu)
        throw std::length_error("halfTaperWindow: window too long");
    const std::vector<float> full = makeTaperWindow(2 * n, 0, fraction, 0, fraction);
    return std::vector<float>(full.begin() + n, full.end());
}

} // namespace Tebik
