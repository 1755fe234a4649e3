#include "tebil/zlinecon/systeminfotexts.h"

#include "tebil/devconfig/devicetexts.h"

#include <QCoreApplication>
#include <QStringList>

namespace ZlineCon {

QString runtimeText(quint64 seconds)
{
    // The device counts in 32 bits; a wider value is what it wrapped to.
    const quint32 s = quint32(seconds);
    return QCoreApplication::translate("ZlineCon::SystemInfoDialog", "%1 h %2 m")
        .arg(s / 3600)
        .arg((s % 3600) / 60, 2, 10, QLatin1Char(' '));
}

QString macAddressText(const Tebil::MacAddress &mac)
{
    if (!mac.valid)
        return QStringLiteral("-");
    QStringList pairs;
    for (uchar b : mac.bytes)
        pairs << QStringLiteral("%1").arg(uint(b), 2, 16, QLatin1Char('0'));
    return pairs.join(QLatin1Char('-'));
}

} // namespace ZlineCon
