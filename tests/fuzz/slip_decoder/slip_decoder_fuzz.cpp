// Bytes of a serial line fed to the SLIP decoder in chunks of varying size
// (the first byte seeds the chunking); the frames must not depend on it.

#include "fuzzsupport.h"

#include "tebik/protocol/transport/slipdecoder.h"
#include "tebik/protocol/transport/slipport.h"

using namespace Tebik;

namespace {

// Reference decoding: one fresh decoder takes the whole line byte by byte, and each completed
// frame is taken out before the next push.
QList<QByteArray> decode(const QByteArray &line)
{
    SlipDecoder decoder;
    QList<QByteArray> frames;
    for (const char c : line) {
        if (decoder.push(quint8(c)) == SlipDecoder::Result::FrameComplete)
            frames.append(decoder.takeFrame());
    }
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    // LLVMFuzzerInitialize passes an empty input, which ends here with init() already done.
    if (size < 1)
        return 0;
    quint32 state = data[0] * 2654435761u + 1u;
    const QByteArray line = ZuvFuzz::bytes(data + 1, size - 1);

    SlipDecoder decoder;
    QList<QByteArray> frames;
    int pos = 0;
    while (pos < line.size()) {
        state = state * 1664525u + 1013904223u;
        // Between 1 and 97, so pos always advances. Seed byte 0 gives state 1, then 1015568748;
        // its upper half 15496 leaves 73, so the first chunk is 74 bytes.
        const int chunk = 1 + int((state >> 16) % 97u);
        for (const char c : line.mid(pos, chunk)) {
            if (decoder.push(quint8(c)) == SlipDecoder::Result::FrameComplete)
                frames.append(decoder.takeFrame());
        }
        // May step past the end, since mid() shortens the last chunk.
        pos += chunk;
    }
    ZuvFuzz::check(frames == decode(line), "frames do not depend on the chunking");
    for (const QByteArray &frame : frames) {
        ZuvFuzz::check(frame.size() >= SlipDecoder::MinFrameSize && frame.size() <= SlipDecoder::MaxFrameSize,
                       "frame size within limits");
        // Comparing whole lists also rejects extra frames.
        ZuvFuzz::check(decode(SlipPort::encode(frame)) == QList<QByteArray>{frame}, "an encoded frame decodes to itself");
    }
    return 0;
}
