/*
 * Shapes a sampled response with filters, in place. The item version builds a filter for each
 * active item and passes it to the single-filter version, so the responses multiply up one after
 * another.
 */
#include "tebil/curves/filterapplication.h"

#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/tree/treeitem.h"

#include <cmath>

namespace Tebil {

void applyFilter(QList<std::complex<float>> &values, const QList<double> &frequencies, const Tebik::Filter &filter)
{
    // Where the lists differ in length, values beyond the shorter one stay unchanged.
    const int n = std::min(values.size(), frequencies.size());
    for (int i = 0; i < n; ++i) {
        const std::complex<double> v(values.at(i));
        values[i] = std::complex<float>(v * filter.response(2.0 * M_PI * frequencies.at(i)));
    }
}

void applyFilterItems(QList<std::complex<float>> &values, const QList<double> &frequencies,
                      const QList<Tebik::TreeItem *> &items, double fs)
{
    for (const Tebik::TreeItem *item : items) {
        if (!item->childValue(QStringLiteral("active")).toBool())
            continue;
        const std::unique_ptr<Tebik::Filter> filter = Tebik::filterFromItem(item, fs);
        applyFilter(values, frequencies, *filter);
    }
}

} // namespace Tebil
