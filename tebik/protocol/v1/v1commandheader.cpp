#include "tebik/protocol/v1/v1commandheader.h"

#include <QtEndian>

#include <atomic>

namespace Tebik {

namespace {

std::atomic<quint16> sV1SeqCounter{0};

quint16 word16(const QByteArray &data, int i)
{
    return qFromLittleEndian<quint16>(data.constData() + i);
}

} // namespace

V1CommandHeader::V1CommandHeader(const QByteArray &body, quint8 target)
    : mTarget(target)
    , mBody(body.left(BodySize))
{
    if (mBody.size() < BodySize)
        mBody.append(QByteArray(BodySize - mBody.size(), '\0'));
}

quint16 V1CommandHeader::nextSeqNumber()
{
    return sV1SeqCounter.fetch_add(1);
}

QByteArray V1CommandHeader::makeBody(quint16 type, quint16 status, quint16 value,
                                     const QByteArray &arguments)
{
    QByteArray body(BodySize, '\0');
    char *p = body.data();
    qToLittleEndian<quint16>(type, p);
    qToLittleEndian<quint16>(status, p + 2);
    for (int i = 0; i < 4; ++i)
        p[4 + i] = i < arguments.size() ? arguments.at(i) : char(0xFF);
    qToLittleEndian<quint16>(value, p + 8);
    qToLittleEndian<quint16>(nextSeqNumber(), p + 10);
    return body;
}

QByteArray V1CommandHeader::bytes() const
{
    if (mTarget == NoComponent)
        return mBody;
    QByteArray wire;
    wire.reserve(4 + BodySize);
    wire.append(char(0xB7)).append(char(0xE4)).append(char(mTarget)).append('\0');
    wire.append(mBody);
    return wire;
}

quint16 V1CommandHeader::status() const
{
    return word16(mBody, 2);
}

quint16 V1CommandHeader::value() const
{
    return word16(mBody, 8);
}

bool V1CommandHeader::testFlag(int bit) const
{
    if (bit < 0 || bit > 15)
        return false;
    return (status() >> bit) & 1u;
}

bool V1CommandHeader::isError() const
{
    return !testFlag(14);
}

bool V1CommandHeader::isRequest() const
{
    return testFlag(0);
}

bool V1CommandHeader::isBlockStart() const
{
    return testFlag(2);
}

quint16 V1CommandHeader::seqNumber() const
{
    return word16(mBody, 10);
}

int V1CommandHeader::type() const
{
    return word16(mBody, 0);
}

QString V1CommandHeader::toString() const
{
    return QStringLiteral("V1Command(type=0x%1, status=0b%2, value=0x%3, seqNumber=0x%4)")
        .arg(QString::number(type(), 16), QString::number(status(), 2),
             QString::number(value(), 16), QString::number(seqNumber(), 16));
}

} // namespace Tebik
