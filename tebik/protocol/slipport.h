#pragma once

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
    static constexpr quint8 End = 0xC0;
    static constexpr quint8 Esc = 0xDB;
    static constexpr quint8 EscEnd = 0xDC;
    static constexpr quint8 EscEsc = 0xDD;
    static constexpr qint32 BaudRate = 115200;
    //! Shorter frames (noise, the empty frames between two END) are dropped silently.
    static constexpr int MinFrameSize = 8;
    /*!
     * No datagram on the line can be longer than its 16-bit length field says;
     * a longer frame is dropped so that a line without END cannot grow memory.
     */
    static constexpr int MaxFrameSize = 0xFFFF;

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
    void endFrame();

    QSerialPort *mSerial;
    QString mSystemLocation;
    quint8 mPreviousByte = 0;
    QByteArray mFrameBuffer;
    //! Set while the rest of an oversized frame is skipped up to the next END.
    bool mDiscarding = false;
};

} // namespace Tebik
