#pragma once

#include "tebik/dsp/samplingmetadata.h"

#include <complex>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Tebik {

/*!
 * Writes an SPK measurement. The constructor writes the header; the caller
 * then appends exactly as many channels as it announced, in order.
 */
class SpkWriter
{
public:
    SpkWriter(const std::string &path, const SamplingMetaData &sampling, int channels);
    SpkWriter(std::shared_ptr<std::ostream> stream, const SamplingMetaData &sampling, int channels);

    //! Appends one channel of sampling.nSamples values; a shorter list throws std::out_of_range.
    void writeData(const std::vector<std::complex<float>> &values);

private:
    void checkHeaderValues(int channels) const;
    void writeDefaultHeader(int channels);

    std::shared_ptr<std::ostream> mStream;
    SamplingMetaData mSampling;
};

} // namespace Tebik
