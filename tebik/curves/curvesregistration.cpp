#include "tebik/curves/curvesregistration.h"

#include "tebik/curves/spkreader.h"
#include "tebik/dsp/dspregistration.h"
#include "tebik/dsp/radiators/spkchannelreader.h"

namespace Tebik {

namespace {

SpkChannel readFirstSpkChannel(std::unique_ptr<std::istream> stream)
{
    SpkReader reader(std::move(stream));
    SpkChannel channel;
    channel.values = reader.readChannel();
    channel.sampling = reader.sampling;
    return channel;
}

} // namespace

void registerCurvesLibrary()
{
    static const bool registered = [] {
        registerDspLibrary();
        setSpkChannelReader(&readFirstSpkChannel);
        return true;
    }();
    static_cast<void>(registered);
}

} // namespace Tebik
