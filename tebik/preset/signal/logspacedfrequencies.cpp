#include "tebik/preset/signal/logspacedfrequencies.h"

#include <cmath>

namespace Tebik {

void logSpacedFrequencies(QList<double> &frequencies, int n, double fmin, double fmax)
{
    frequencies.clear();
    if (n <= 0)
        return;
    frequencies.reserve(n);
    if (n == 1) {
        frequencies.append(fmin);
        return;
    }
    const double step = std::log(fmax / fmin) / (n - 1);
    for (int k = 0; k < n; ++k)
        frequencies.append(fmin * std::exp(k * step));
    // Pin the upper end so it is exact despite rounding in exp/log.
    frequencies.last() = fmax;
}

} // namespace Tebik
