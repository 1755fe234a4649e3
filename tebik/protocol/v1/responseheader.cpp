#include "tebik/protocol/v1/responseheader.h"

namespace Tebik {

ResponseHeader::ResponseHeader(const QByteArray &data)
    : mData(data.left(Size))
{
}

quint16 ResponseHeader::word16At(int i) const
{
    const auto byteAt = [this](int k) { return k < mData.size() ? quint8(mData.at(k)) : quint8(0); };
    return quint16(byteAt(i) | (byteAt(i + 1) << 8));
}

quint16 ResponseHeader::status() const
{
    return word16At(2);
}

bool ResponseHeader::testFlag(int bit) const
{
    if (bit < 0 || bit > 15)
        return false;
    return (status() >> bit) & 1u;
}

bool ResponseHeader::isFinal() const
{
    return testFlag(15);
}

bool ResponseHeader::isError() const
{
    return !testFlag(14) || testFlag(13);
}

quint32 ResponseHeader::uniqueId() const
{
    return quint32(word16At(4)) | (quint32(word16At(6)) << 16);
}

quint16 ResponseHeader::seqNumber() const
{
    return word16At(8);
}

int ResponseHeader::type() const
{
    return word16At(0);
}

QByteArray ResponseHeader::payload() const
{
    return mData.size() >= Size ? mData.mid(10, 2) : QByteArray();
}

QString ResponseHeader::toString() const
{
    return QStringLiteral("V1Response(type=0x%1, status=0b%2, uniqueId=0x%3, seqNumber=0x%4)")
        .arg(QString::number(type(), 16), QString::number(status(), 2),
             QString::number(uniqueId(), 16), QString::number(seqNumber(), 16));
}

} // namespace Tebik
