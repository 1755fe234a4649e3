#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <QtGlobal>

#include <complex>
#include <istream>
#include <memory>
#include <optional>
#include <vector>

namespace Tebik {

/*!
 * Reads an SPK measurement: a 256-byte header followed by the channels, each
 * N float32 real parts and then N float32 imaginary parts. The header is read
 * by the constructor, which throws SpkReadError when it is unusable.
 */
class SpkReader
{
public:
    explicit SpkReader(std::unique_ptr<std::istream> stream);

    //! The bytes of a whole file with this header: the header and every channel it announces.
    qint64 announcedBytes() const;
    //! The next channel, exactly sampling.nSamples values.
    std::vector<std::complex<float>> readChannel();

    SamplingMetaData sampling;
    quint8 channels = 0;

private:
    void readHeader();
    //! Bytes left behind the read position (negative when it lies past the end); empty when the stream cannot tell.
    std::optional<qint64> remainingBytes();

    std::unique_ptr<std::istream> mStream;
};

} // namespace Tebik
