#include "tebik/protocol/transport/slipport.h"

#include <QDebug>
#include <QPointer>
#include <QSerialPortInfo>

namespace Tebik {

SlipPort::SlipPort(const QString &systemLocation, QObject *parent)
    : QObject(parent)
    , mSerial(new QSerialPort(this))
    , mSystemLocation(systemLocation)
{
    // QSerialPort takes a full location as its port name, which also reaches
    // ports the system does not enumerate.
    mSerial->setPortName(systemLocation);
    mSerial->setBaudRate(BaudRate, QSerialPort::AllDirections);
    connect(mSerial, &QSerialPort::readyRead, this, &SlipPort::readSlipFrames);
    connect(mSerial, &QSerialPort::errorOccurred, this, &SlipPort::error);
    if (!mSerial->open(QIODevice::ReadWrite))
        qWarning().noquote() << "Open failed:" << mSerial->error() << "(" << mSerial->errorString() << ")";
}

SlipPort::SlipPort(const QSerialPortInfo &port, QObject *parent)
    : SlipPort(port.systemLocation(), parent)
{
}

SlipPort::~SlipPort() = default;

bool SlipPort::isOpen() const
{
    return mSerial->isOpen();
}

void SlipPort::close()
{
    mSerial->close();
}

QByteArray SlipPort::encode(const QByteArray &bytes)
{
    QByteArray frame;
    frame.reserve(bytes.size() * 2 + 2);
    frame.append(char(End));
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if (b == End) {
            frame.append(char(Esc));
            frame.append(char(EscEnd));
        } else if (b == Esc) {
            frame.append(char(Esc));
            frame.append(char(EscEsc));
        } else {
            frame.append(c);
        }
    }
    frame.append(char(End));
    return frame;
}

void SlipPort::sendFrame(const QByteArray &bytes)
{
    if (mSerial->isOpen())
        mSerial->write(encode(bytes));
}

void SlipPort::readSlipFrames()
{
    // A listener may close the line or delete this object while it hears of a
    // frame; the rest of the bytes read so far are then of no use.
    const QPointer<SlipPort> guard(this);
    while (guard && mSerial->isOpen() && mSerial->bytesAvailable() > 0) {
        const QByteArray chunk = mSerial->readAll();
        for (const char c : chunk) {
            switch (mDecoder.push(quint8(c))) {
            case SlipDecoder::Result::Pending:
                break;
            case SlipDecoder::Result::FrameDropped:
                qWarning().noquote() << "Dropping SLIP frame longer than" << MaxFrameSize << "bytes on"
                                     << mSystemLocation;
                break;
            case SlipDecoder::Result::FrameComplete:
                Q_EMIT packetReceived(mDecoder.takeFrame());
                if (!guard || !mSerial->isOpen())
                    return;
                break;
            }
        }
    }
}

} // namespace Tebik
