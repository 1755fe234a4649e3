#pragma once

#include <QHostAddress>
#include <QMetaType>
#include <QString>

class QSerialPortInfo;

namespace Tebik {

/*!
 * Address of one device: an IP address, or a serial port named by its system
 * location. The location is kept as text because a port that the system does
 * not enumerate (a pseudo-terminal, for one) has a null QSerialPortInfo.
 */
class ConnectionInfo
{
public:
    ConnectionInfo() = default;
    ConnectionInfo(const QHostAddress &address);
    explicit ConnectionInfo(const QSerialPortInfo &port);
    //! A serial port given by its system location ("/dev/ttyUSB0", "COM3").
    static ConnectionInfo fromSerialLocation(const QString &systemLocation);

    //! Whether this names a serial port; the device manager picks the transport by it.
    bool isSerial() const { return !serialPort.isEmpty(); }
    //! Port name of a serial port, as QSerialPort names its location.
    QString serialPortName() const;

    //! Equal addresses and equal port locations (case-sensitive).
    bool operator==(const ConnectionInfo &other) const;
    bool operator!=(const ConnectionInfo &other) const { return !(*this == other); }

    //! The port name of a serial port, otherwise the IP address text.
    QString toString() const;

    QHostAddress ipAddress;
    //! System location of the serial port; empty for an IP device.
    QString serialPort;
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::ConnectionInfo)
