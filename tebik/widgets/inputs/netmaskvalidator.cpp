/*
 * Counts the mask's leading one bits, then looks for a stray one bit after them. Text that does
 * not parse as IPv4 is Invalid.
 */
#include "tebik/widgets/inputs/netmaskvalidator.h"

#include "tebik/widgets/inputs/ipvalidator.h"

#include <QHostAddress>

namespace Tebik {

NetmaskValidator::NetmaskValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State NetmaskValidator::validate(QString &input, int &) const
{
    const QHostAddress address(IpValidator::withoutMaskBlanks(input));
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.toString().isEmpty())
        return Invalid;
    const quint32 mask = address.toIPv4Address();
    int prefix = 0;
    while (prefix < 32 && (mask & (quint32(1) << (31 - prefix))))
        ++prefix;
    // A one bit after the first zero bit: not a mask of contiguous bits.
    const quint32 hostBits = prefix == 32 ? 0 : (quint32(0xFFFFFFFF) >> prefix);
    if (mask & hostBits)
        return Intermediate;
    return prefix >= 1 && prefix <= 30 ? Acceptable : Intermediate;
}

} // namespace Tebik
