/*
 * Holds one process-wide reader pointer in an atomic, so registration and lookup may happen on
 * different threads; a later registration replaces the earlier one.
 */
#include "tebik/dsp/radiators/spkchannelreader.h"

#include <atomic>
#include <stdexcept>

namespace Tebik {

namespace {
std::atomic<SpkChannelReader> sReader{nullptr};
} // namespace

void setSpkChannelReader(SpkChannelReader reader)
{
    sReader.store(reader);
}

SpkChannelReader spkChannelReader()
{
    const SpkChannelReader reader = sReader.load();
    if (!reader)
        throw std::logic_error("No SPK reader registered");
    return reader;
}

} // namespace Tebik
