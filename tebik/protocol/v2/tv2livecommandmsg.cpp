/*
 * Converts a live command head to and from its fixed 16-byte form; the two functions mirror each
 * other and must use the same offsets.
 */
#include "tebik/protocol/v2/tv2livecommandmsg.h"

#include <QtEndian>

namespace Tebik {

tV2LiveCommandMsg tV2LiveCommandMsg::fromBytes(const char *data)
{
    tV2LiveCommandMsg head;
    head.crtFlags = quint8(data[0]);
    head.flags = quint8(data[1]);
    // Pair i takes bytes 2 + 2i and 3 + 2i, so the five pairs fill bytes 2 to 11.
    for (int i = 0; i < AddressPairs; ++i) {
        head.address[i].tagCode = quint8(data[2 + 2 * i]);
        head.address[i].index = quint8(data[3 + 2 * i]);
    }
    head.value = qFromLittleEndian<qint32>(data + 12);
    return head;
}

QByteArray tV2LiveCommandMsg::toBytes() const
{
    // The offsets cover all Size bytes, leaving no padding.
    QByteArray bytes(Size, '\0');
    char *p = bytes.data();
    p[0] = char(crtFlags);
    p[1] = char(flags);
    for (int i = 0; i < AddressPairs; ++i) {
        p[2 + 2 * i] = char(address[i].tagCode);
        p[3 + 2 * i] = char(address[i].index);
    }
    qToLittleEndian<qint32>(value, p + 12);
    return bytes;
}

} // namespace Tebik
