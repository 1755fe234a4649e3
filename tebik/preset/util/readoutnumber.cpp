#include "tebik/preset/util/readoutnumber.h"

namespace Tebik {

QString readoutNumber(double value, int decimals, const QLocale &locale)
{
    const QString text = locale.toString(value, 'f', decimals);
    const QString zero = locale.toString(0.0, 'f', decimals);
    // A small negative value rounds to zero, but keeps its sign.
    return text == QString(locale.negativeSign()) + zero ? zero : text;
}

} // namespace Tebik
