// A foreign measurement file: the first byte picks the reader (MLSSA ".frq",
// CLIO ".mls" or CLIO Pocket ".crp"), the rest is the file. A file that reads
// must give exactly the bins its grid announces.

#include "fuzzsupport.h"

#include "tebik/curves/clioreaders.h"
#include "tebik/curves/mlssafrqreader.h"

#include <sstream>

using namespace Tebik;

namespace {

std::unique_ptr<std::istream> streamOf(const uint8_t *data, size_t size)
{
    return std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char *>(data), size));
}

// An MLSSA file announces its bin count and a short file is padded with zeros
// up to it, so 20 bytes can ask for ten million bins: about 0.4 s of padding
// under the instrumentation, and more than the 2 s time-out on a loaded
// machine, which ended the search on an input that is slow only by design.
// Real files carry some thousands of bins (8,193 from a 16k-point
// transform); a count past this one pads no differently from a smaller one,
// so such a file is skipped once its header has been checked.
constexpr quint64 kMaxPaddedBins = quint64(1) << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    try {
        if (kind == 0) {
            MlssaFrqReader reader(streamOf(data, size));
            if (reader.sampling.nSamples > kMaxPaddedBins)
                return 0;
            ZuvFuzz::check(reader.readData().size() == reader.sampling.nSamples, "MLSSA bins match the header");
        } else if (kind == 1) {
            ClioMlsReader reader(streamOf(data, size));
            ZuvFuzz::check(reader.readData().size() == reader.sampling.nSamples, "CLIO MLS bins match the header");
        } else {
            ClioCrpReader reader(streamOf(data, size));
            const SamplingMetaData sampling = reader.samplingMetaData();
            ZuvFuzz::check(reader.readData().size() == sampling.nSamples, "CLIO CRP bins match the header");
            ZuvFuzz::check(size >= 1110 + 4 * std::size_t(reader.header().chirpSize), "CRP samples were in the file");
        }
    } catch (const MlssaReadError &) {
    } catch (const ClioMlsReadError &) {
    } catch (const ClioCrpReadError &) {
    }
    return 0;
}
