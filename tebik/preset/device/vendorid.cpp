/*
 * Formats a vendor number as lowercase hex padded to two digits, 10 as "0x0a", for text and debug
 * output.
 */
#include "tebik/preset/device/vendorid.h"

namespace Tebik {

QString VendorId::toString() const
{
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

QDebug operator<<(QDebug debug, VendorId id)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "VendorId(" << id.toString() << ')';
    return debug;
}

} // namespace Tebik
