#pragma once

#include <QLocale>
#include <QString>

namespace Tebik {

/*!
 * A value as readouts show it: \a decimals fixed decimals in \a locale, and
 * no sign on a value that shows as zero ("0.00", never "-0.00").
 */
QString readoutNumber(double value, int decimals, const QLocale &locale = QLocale());

} // namespace Tebik
