#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace Tebik {

/*!
 * Head of one live command, 16 bytes little-endian on the wire: CRT flags,
 * flags, five address pairs {tag code, index} with the deepest element first
 * (tag code 0 ends the address), and an int32 that holds the numeric value,
 * a structural special value or the length of the string that follows.
 */
struct tV2LiveCommandMsg
{
    static constexpr int Size = 16;
    static constexpr int AddressPairs = 5;
    //! CRT bit 0: a string value follows the head.
    static constexpr quint8 CrtString = 0x01;
    //! CRT bit 7: accepted, carries nothing for us.
    static constexpr quint8 CrtIgnored = 0x80;

    struct AddressPair
    {
        quint8 tagCode = 0;
        quint8 index = 0;
    };

    quint8 crtFlags = 0;
    quint8 flags = 0;
    std::array<AddressPair, AddressPairs> address{};
    qint32 value = 0;

    bool hasString() const { return crtFlags & CrtString; }

    //! Reads a head from \a data, which must hold at least Size bytes.
    static tV2LiveCommandMsg fromBytes(const char *data);
    QByteArray toBytes() const;

    bool operator==(const tV2LiveCommandMsg &other) const { return toBytes() == other.toBytes(); }
    bool operator!=(const tV2LiveCommandMsg &other) const { return !(*this == other); }
};

} // namespace Tebik
