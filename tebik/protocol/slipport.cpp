#include "tebik/protocol/slipport.h"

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

void SlipPort::endFrame()
{
    mPreviousByte = End;
    const bool complete = !mDiscarding && mFrameBuffer.size() >= MinFrameSize;
    const QByteArray frame = mFrameBuffer;
    mFrameBuffer.clear();
    mDiscarding = false;
    if (complete)
        Q_EMIT packetReceived(frame);
}

void SlipPort::readSlipFrames()
{
    // A listener may close the line or delete this object while it hears of a
    // frame; the rest of the bytes read so far are then of no use.
    const QPointer<SlipPort> guard(this);
    while (guard && mSerial->isOpen() && mSerial->bytesAvailable() > 0) {
        const QByteArray chunk = mSerial->readAll();
        for (const char c : chunk) {
            const quint8 b = quint8(c);
            if (b == End) {
                endFrame();
                if (!guard || !mSerial->isOpen())
                    return;
                continue;
            }
            if (b == Esc) {
                mPreviousByte = Esc;
                continue;
            }
            quint8 decoded = b;
            if (mPreviousByte == Esc) {
                if (b == EscEnd)
                    decoded = End;
                else if (b == EscEsc)
                    decoded = Esc;
            }
            mPreviousByte = b;
            if (mDiscarding)
                continue;
            if (mFrameBuffer.size() >= MaxFrameSize) {
                qWarning().noquote() << "Dropping SLIP frame longer than" << MaxFrameSize << "bytes on"
                                     << mSystemLocation;
                mFrameBuffer.clear();
                mDiscarding = true;
                continue;
            }
            mFrameBuffer.append(char(decoded));
        }
    }
}

} // namespace Tebik
