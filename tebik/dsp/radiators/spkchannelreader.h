#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <complex>
#include <functional>
#include <istream>
#include <memory>
#include <vector>

namespace Tebik {

/*!
 * Opens the SPK file of one direction: a V and an H angle in whole degrees.
 * The speaker-definition code supplies one over its archive.
 */
using SpkStreamGetter = std::function<std::unique_ptr<std::istream>(int v, int h)>;

//! The first channel of an SPK file with the file's grid.
struct SpkChannel
{
    SamplingMetaData sampling;
    std::vector<std::complex<float>> values;
};

/*!
 * Reads the first channel of the SPK file on the stream; the reader's own
 * errors propagate. The measurement-file library, which sits above this
 * one, registers its reader at start.
 */
using SpkChannelReader = SpkChannel (*)(std::unique_ptr<std::istream> stream);

void setSpkChannelReader(SpkChannelReader reader);
//! The registered reader; throws std::logic_error when none is registered.
SpkChannelReader spkChannelReader();

} // namespace Tebik
