#include "tebik/protocol/connectioninfo.h"

#include <QSerialPortInfo>

namespace Tebik {

ConnectionInfo::ConnectionInfo(const QHostAddress &address)
    : ipAddress(address)
{
}

ConnectionInfo::ConnectionInfo(const QSerialPortInfo &port)
    : serialPort(port.systemLocation())
{
}

ConnectionInfo ConnectionInfo::fromSerialLocation(const QString &systemLocation)
{
    ConnectionInfo info;
    info.serialPort = systemLocation;
    return info;
}

QString ConnectionInfo::serialPortName() const
{
    const int slash = qMax(serialPort.lastIndexOf(QLatin1Char('/')), serialPort.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? serialPort : serialPort.mid(slash + 1);
}

bool ConnectionInfo::operator==(const ConnectionInfo &other) const
{
    return ipAddress == other.ipAddress
        && serialPort.compare(other.serialPort, Qt::CaseSensitive) == 0;
}

QString ConnectionInfo::toString() const
{
    if (isSerial())
        return serialPortName();
    return ipAddress.toString();
}

} // namespace Tebik
