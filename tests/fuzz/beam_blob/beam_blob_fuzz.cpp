// The archive of a beam blob as beam presets and project files carry it
// (compressed and Base64-encoded here, so the fuzzer works on the archive).
// A blob that reads is written, and the written text reads back to itself.

#include "fuzzsupport.h"

#include "tebil/scenario/beam/beamblob.h"

#include <stdexcept>

using Tebil::Mom::BeamBlob;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    const QString text = QString::fromLatin1(qCompress(ZuvFuzz::bytes(data, size)).toBase64());
    BeamBlob blob;
    try {
        blob = BeamBlob::fromString(text);
    } catch (const std::runtime_error &) {
        return 0;
    }
    const QString written = BeamBlob::toString(blob);
    BeamBlob again;
    try {
        again = BeamBlob::fromString(written);
    } catch (const std::runtime_error &) {
        ZuvFuzz::fail("a written blob reads again");
    }
    ZuvFuzz::check(BeamBlob::toString(again) == written, "a written blob reads back to the same text");
    return 0;
}
