#pragma once

#include "zuv/dadui/autoeq/modelcurvesamples.h"

#include <QList>

class QAbstractItemView;
class QComboBox;
class QTableView;
class QwtPlotCurve;

namespace Tebik {
class Filter;
} // namespace Tebik

namespace Zuv {
namespace Dad {

//! The filter's magnitude in dB at each frequency (Hz); silence is floored near -3076.5 dB.
void setMagnitudeCurve(QwtPlotCurve *curve, const Tebik::Filter &filter, const QList<double> &frequencies);

//! Linear magnitudes on a bin grid, drawn in dB over the bin frequencies.
inline void setLinearBinDbCurve(QwtPlotCurve *curve, const QList<double> &magnitudes,
                                const Tebik::FrequencyGrid &grid)
{
    setDbCurveSamples(curve, magnitudes, grid);
}

/*!
 * Refills a filter-order box with the orders the characteristic allows
 * (0 critical, 1 Bessel, 2 Butterworth, 3 Linkwitz-Riley). An order still
 * allowed stays current without a signal; one that is not moves to the next
 * higher allowed order, or the highest.
 */
void fillFilterOrderBox(QComboBox *box, int characteristic);

//! Each item's index becomes its data (Qt::UserRole).
void setIndexAsItemData(QComboBox *box);

//! The compact look of the EQ tables; does nothing to views that are not tables.
void setupCompactTableView(QAbstractItemView *view);

/*!
 * A table in an editor page shows every row (a channel's EQ bands, an
 * averaging group's members): it is as high as its rows, without a scroll
 * bar of its own, and the page around it scrolls as a whole where the column
 * is lower.
 */
void showEveryRow(QTableView *view);

} // namespace Dad
} // namespace Zuv
