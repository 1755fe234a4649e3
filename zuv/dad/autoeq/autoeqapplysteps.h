#pragma once

#include <QList>
#include <QVector>

#include <map>
#include <memory>

namespace Tebik {
class Filter;
class FirFilter;
} // namespace Tebik

namespace Tebil {
namespace Dad {
struct AutoEqCurves;
}
} // namespace Tebil

namespace Zuv {
namespace Dad {

//! Designed FIRs keyed by tap count; a count whose design failed holds null.
using FirsByTapCount = std::map<int, std::unique_ptr<Tebik::FirFilter>>;

/*!
 * One minimum-phase FIR of the model curve per distinct tap count, on the
 * standard grid (48000 Hz, 8193 bins). A count the design refuses (such as
 * 0) is kept with a null filter, so that it is asked only once.
 */
FirsByTapCount designModelCurveFirs(const Tebil::Dad::AutoEqCurves &curves, const QList<int> &tapCounts);

//! The FIR of the smallest tap count of at least 1, or null; its count goes to taps when given.
Tebik::FirFilter *smallestDesignedFir(const FirsByTapCount &firs, int *taps = nullptr);

/*!
 * The source curve with the EQ applied: bin i of the relative response times
 * |H(i * step)|, in dB over the bin frequency in Hz.
 */
void eqResultCurve(const Tebil::Dad::AutoEqCurves &curves, const Tebik::Filter &eq, QVector<double> &frequencies,
                   QVector<double> &levels);

} // namespace Dad
} // namespace Zuv
