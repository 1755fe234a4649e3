/*
 * Judges typed IPv4 text in steps: mask blanks are filled, the octets are rewritten as plain
 * decimals, and QHostAddress parses the result. The two helpers work on copies, so validate()
 * leaves the user's text as typed.
 */
#include "tebik/widgets/inputs/ipvalidator.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace Tebik {

IpValidator::IpValidator(QObject *parent)
    : QValidator(parent)
{
}

QString IpValidator::withoutMaskBlanks(const QString &text)
{
    QString filled = text;
    filled.replace(QLatin1String("___"), QLatin1String("0"));
    filled.remove(QLatin1Char('_'));
    return filled;
}

QString IpValidator::normalizedAddress(const QString &text)
{
    static const QRegularExpression dottedQuad(QStringLiteral(
        "^(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
        "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$"));
    const QRegularExpressionMatch match = dottedQuad.match(text);
    if (!match.hasMatch())
        return text;
    // toInt() reads base 10, so "010" gives 10, not the octal 8.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(match.captured(1).toInt())
        .arg(match.captured(2).toInt())
        .arg(match.captured(3).toInt())
        .arg(match.captured(4).toInt());
}

QValidator::State IpValidator::validate(QString &input, int &) const
{
    const QHostAddress address(normalizedAddress(withoutMaskBlanks(input)));
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.toString().isEmpty())
        return Invalid;
    if (address.toIPv4Address() == 0)
        return Intermediate;
    return Acceptable;
}

} // namespace Tebik
