#pragma once

#include <QList>
#include <complex>

namespace Tebik {
class Filter;
class TreeItem;
} // namespace Tebik

namespace Tebil {

//! Multiplies value i by the filter's response at 2*pi*frequencies[i]; the product is formed in double precision.
void applyFilter(QList<std::complex<float>> &values, const QList<double> &frequencies, const Tebik::Filter &filter);
/*!
 * Multiplies the values by the filter of each active item (its "active"
 * child true) at the sample rate fs, in list order. Tree errors propagate.
 */
void applyFilterItems(QList<std::complex<float>> &values, const QList<double> &frequencies,
                      const QList<Tebik::TreeItem *> &items, double fs);

} // namespace Tebil
