#pragma once

#include "tebik/protocol/transport/slipdecoder.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

class QSerialPortInfo;

namespace Tebik {

/*!
 * SLIP framing (RFC 1055) on a serial line at 115200 baud. The line is opened
 * at construction; when that fails the object stays alive with the line
 * closed, and the owner is expected to check isOpen().
 */
class SlipPort : public QObject
{
    Q_OBJECT

public:
    static constexpr quint8 End = SlipDecoder::End;
    static constexpr quint8 Esc = SlipDecoder::Esc;
    static constexpr quint8 EscEnd = SlipDecoder::EscEnd;
    static constexpr quint8 EscEsc = SlipDecoder::EscEsc;
    static constexpr qint32 BaudRate = 115200;
    static constexpr int MinFrameSize = SlipDecoder::MinFrameSize;
    static constexpr int MaxFrameSize = SlipDecoder::MaxFrameSize;

    //! Opens the port at its system location ("/dev/ttyUSB0", "COM3").
    explicit SlipPort(const QString &systemLocation, QObject *parent = nullptr);
    explicit SlipPort(const QSerialPortInfo &port, QObject *parent = nullptr);
    ~SlipPort() override;

    bool isOpen() const;
    void close();
    QString systemLocation() const { return mSystemLocation; }

    //! Writes one frame: END, the bytes with END and ESC escaped, END.
    void sendFrame(const QByteArray &bytes);

    //! The frame on the wire for the given bytes.
    static QByteArray encode(const QByteArray &bytes);

Q_SIGNALS:
    void packetReceived(QByteArray bytes);
    void error(QSerialPort::SerialPortError error);

private:
    void readSlipFrames();

    QSerialPort *mSerial;
    QString mSystemLocation;
    SlipDecoder mDecoder;
};

} // namespace Tebik
