/*
 * Puts the class name before the detail text in the message.
 */
#include "tebik/preset/signal/illegalcusconvalue.h"

namespace Tebik {

IllegalCusConValue::IllegalCusConValue(const QString &detail)
    : Exception(QStringLiteral("IllegalCusConValue: %1").arg(detail))
{
}

} // namespace Tebik
