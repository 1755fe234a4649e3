#include "tebik/protocol/connectioninfo.h"

#include <QSerialPort>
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
    if (serialPort.isEmpty())
        return QString();
    // The name the serial port itself gives the location ("pts/3" for "/dev/pts/3").
    QSerialPort port;
    port.setPortName(serialPort);
    return port.portName();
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
