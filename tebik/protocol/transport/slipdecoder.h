#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Tebik {

/*!
 * Turns the bytes of a SLIP line (RFC 1055) into frames, byte by byte, so a
 * frame may arrive in any number of chunks. Frames shorter than MinFrameSize
 * (noise, the empty frames between two END) are dropped silently; a frame
 * that grows past MaxFrameSize is dropped up to the next END, so a line
 * without END cannot grow memory.
 */
class SlipDecoder
{
public:
    static constexpr quint8 End = 0xC0;
    static constexpr quint8 Esc = 0xDB;
    static constexpr quint8 EscEnd = 0xDC;
    static constexpr quint8 EscEsc = 0xDD;
    static constexpr int MinFrameSize = 8;
    //! No datagram on the line can be longer than its 16-bit length field says.
    static constexpr int MaxFrameSize = 0xFFFF;

    enum class Result {
        Pending,        //!< the byte was taken, no frame ended
        FrameComplete,  //!< the byte ended a frame, which takeFrame() hands out
        FrameDropped,   //!< the frame grew too long and is being skipped up to the next END
    };

    Result push(quint8 byte);
    //! The frame that the last FrameComplete ended.
    QByteArray takeFrame();

private:
    QByteArray mFrameBuffer;
    QByteArray mComplete;
    quint8 mPreviousByte = 0;
    bool mDiscarding = false;
};

} // namespace Tebik
