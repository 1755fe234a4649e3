#pragma once

#include <QList>

namespace Tebik {

/*!
 * Replaces the content of \a frequencies by \a n frequencies spaced
 * logarithmically from \a fmin to \a fmax, both ends included:
 * f_k = fmin * exp(k * ln(fmax / fmin) / (n - 1)).
 * n <= 0 gives an empty list and n == 1 the single value fmin.
 */
void logSpacedFrequencies(QList<double> &frequencies, int n, double fmin, double fmax);

} // namespace Tebik
