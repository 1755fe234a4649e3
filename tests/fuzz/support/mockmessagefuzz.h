#pragma once

// The request a simulated-device fuzz target hands to handleMessage: head byte
// 0 the message type, byte 1 bit 0 the REQ flag, the header payload after
// them; a non-empty block travels with its size in the header.

#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/devicecommand.h"

#include <QByteArray>

namespace ZuvFuzz {

inline Tebik::DeviceCommand mockRequest(const QByteArray &head, const QByteArray &blockData)
{
    Tebik::BasicHeader header;
    header.setType(quint8(head.at(0)));
    header.setFlag(Tebik::BasicHeader::EXP);
    header.setFlag(Tebik::BasicHeader::REQ, head.size() > 1 && (head.at(1) & 1));
    header.appendPayload(head.mid(2));
    if (!blockData.isEmpty()) {
        header.setFlag(Tebik::BasicHeader::BLS);
        header.insertBlockSize(quint32(blockData.size()));
    }
    return Tebik::DeviceCommand(Tebik::ConnectionInfo(), Tebik::AbstractHeaderPtr(new Tebik::BasicHeader(header)),
                                blockData);
}

} // namespace ZuvFuzz
