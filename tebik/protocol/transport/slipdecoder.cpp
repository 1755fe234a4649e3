#include "tebik/protocol/transport/slipdecoder.h"

#include <utility>

namespace Tebik {

SlipDecoder::Result SlipDecoder::push(quint8 b)
{
    if (b == End) {
        mPreviousByte = End;
        const bool complete = !mDiscarding && mFrameBuffer.size() >= MinFrameSize;
        mDiscarding = false;
        if (!complete) {
            mFrameBuffer.clear();
            return Result::Pending;
        }
        mComplete = std::exchange(mFrameBuffer, QByteArray());
        return Result::FrameComplete;
    }
    if (b == Esc) {
        mPreviousByte = Esc;
        return Result::Pending;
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
        return Result::Pending;
    if (mFrameBuffer.size() >= MaxFrameSize) {
        mFrameBuffer.clear();
        mDiscarding = true;
        return Result::FrameDropped;
    }
    mFrameBuffer.append(char(decoded));
    return Result::Pending;
}

QByteArray SlipDecoder::takeFrame()
{
    return std::exchange(mComplete, QByteArray());
}

} // namespace Tebik
