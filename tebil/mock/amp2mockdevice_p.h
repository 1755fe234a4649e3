#pragma once

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/devicecommand.h"
#include "tebil/mock/amp2mockdevice.h"

#include <QByteArray>

namespace Tebil {

//! One received command as the handlers read it.
struct Amp2MockDevice::Message
{
    const Tebik::DeviceCommand &command;
    Tebik::BasicHeader header;
    //! The header's bytes after its 12-byte head.
    QByteArray payload;
    //! Where the CRT word starts: 4 behind a block size, else 0.
    int crtOffset = 0;
    quint32 crt = 0;
    int type = 0;
    bool request = false;

    bool crtBit(int bit) const { return (crt >> bit) & 1u; }
    quint8 crtByte(int n) const { return quint8(crt >> (8 * n)); }
    //! The payload from the CRT word on.
    QByteArray body() const { return payload.mid(crtOffset); }
    const QByteArray &blockData() const { return command.blockData; }
};

[[noreturn]] void answerStatus(quint16 code);

} // namespace Tebil
