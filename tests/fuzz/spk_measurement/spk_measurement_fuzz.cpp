// An SPK measurement file. A file that reads is written again with the same
// header values and channels, and must read back to the same values.

#include "fuzzsupport.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"
#include "tebik/curves/spkwriter.h"

#include <cstring>
#include <sstream>

using namespace Tebik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    std::vector<std::vector<std::complex<float>>> channels;
    SamplingMetaData sampling;
    try {
        SpkReader reader(std::make_unique<std::istringstream>(
            std::string(reinterpret_cast<const char *>(data), size)));
        sampling = reader.sampling;
        for (int c = 0; c < reader.channels; ++c)
            channels.push_back(reader.readChannel());
    } catch (const SpkReadError &) {
        return 0;
    }
    auto out = std::make_shared<std::stringstream>();
    try {
        SpkWriter writer(out, sampling, int(channels.size()));
        for (const auto &channel : channels)
            writer.writeData(channel);
    } catch (const SpkWriteError &) {
        return 0; // header values the writer refuses to store
    }
    SpkReader again(std::make_unique<std::istringstream>(out->str()));
    ZuvFuzz::check(again.sampling.nSamples == sampling.nSamples, "written sample count reads back");
    ZuvFuzz::check(int(again.channels) == int(channels.size()), "written channel count reads back");
    for (const auto &channel : channels) {
        const auto read = again.readChannel();
        // Bitwise, so that NaN values compare too.
        ZuvFuzz::check(read.size() == channel.size()
                           && (channel.empty()
                               || std::memcmp(read.data(), channel.data(), channel.size() * sizeof(channel[0])) == 0),
                       "written values read back");
    }
    return 0;
}
